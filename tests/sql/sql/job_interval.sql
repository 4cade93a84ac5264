-- A job's interval: an Oracle date expression of SYSDATE, numbers, arithmetic and parentheses, whose
-- numbers are decimal (1/24 is an hour), computed for the time a run starts.
\set VERBOSITY terse
SET datestyle = ISO;

-- The next run after a run that started at 2027-01-04 10:00:00, or the server's refusal.
CREATE FUNCTION pg_temp.next_run(p_interval text) RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    RETURN dbms_job.proxima_data(p_interval, timestamp '2027-01-04 10:00:00')::text;
  EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
  END $$;

SELECT "interval", pg_temp.next_run("interval") AS next_run
  FROM (VALUES
    -- what the console writes for a frequency in minutes
    ('(sysdate + (1/24/60) *15)'),
    ('(sysdate + (1/24/60) *2.5)'),
    ('(sysdate + (1/24/60) *0)'),
    -- decimal arithmetic, cut to the second
    ('SYSDATE + 1/24'),
    ('sysdate+1'),
    ('sysdate + .5'),
    ('sysdate + 1/7'),
    ('sysdate + 1/24/60/60 * 0.5'),
    ('sysdate - 1'),
    ('(sysdate + 7) - 1/24'),
    -- what cannot be computed
    ('sysdate + 3000000'),
    ('sysdate + 99999999999'),
    ('sysdate + 1/0'),
    ('2 * sysdate'),
    ('(sysdate + 1'),
    ('sysdatesysdate'),
    -- what is no interval
    ('1/24'),
    (''),
    (NULL),
    ('trunc(sysdate) + 1'),
    ('sysdate + 1e3'),
    ('sysdate; select 1'),
    ('sysdate + interval ''1 day''')
  ) AS c("interval");

-- A new job's interval may not put its next run before the present; an interval of zero runs the
-- job again at once.
CREATE FUNCTION pg_temp.submit_outcome(p_interval text) RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    CALL dbms_job.isubmit(900, 'begin pkg_integ_sif.enviar_abates; end;', NULL, p_interval);
    RAISE EXCEPTION USING ERRCODE = 'KT000';
  EXCEPTION
    WHEN SQLSTATE 'KT000' THEN
      RETURN 'submitted';
    WHEN OTHERS THEN
      RETURN SQLERRM;
  END $$;

SET ROLE kravo_mat;
SELECT "interval", pg_temp.submit_outcome("interval") AS outcome
  FROM (VALUES ('sysdate + 1'), ('sysdate'), ('sysdate - 1/24/60/60'), ('sysdate - 1'), ('x')) AS c("interval");
RESET ROLE;
