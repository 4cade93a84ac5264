-- A job's interval: an Oracle date expression of SYSDATE, numbers, arithmetic and parentheses, whose
-- numbers are decimal (1/24 is an hour), computed for the time a run starts.
\set VERBOSITY terse
SET datestyle = ISO;

-- The next run after a run that started at 2027-01-04 10:00:00, or the server's refusal.
CREATE FUNCTION pg_temp.next_run(p_interval text)
  RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    RETURN dbms_job.proxima_data(p_interval, timestamp '2027-01-04 10:00:00')::text;
  EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
  END $$;

SELECT
  kind,
  "interval",
  pg_temp.next_run("interval") AS next_run
FROM (
  VALUES ('console', '(sysdate + (1/24/60) *15)'),
('console', '(sysdate + (1/24/60) *2.5)'),
('console', '(sysdate + (1/24/60) *0)'),
('arithmetic', 'SYSDATE + 1/24'),
('arithmetic', 'sysdate+1'),
('arithmetic', 'sysdate + .5'),
('arithmetic', 'sysdate + 1/7'),
('arithmetic', 'sysdate + 1/24/60/60 * 0.5'),
('arithmetic', 'sysdate - 1'),
('arithmetic', '(sysdate + 7) - 1/24'),
('not computable', 'sysdate + 3000000'),
('not computable', 'sysdate + 99999999999'),
('not computable', 'sysdate + 1/0'),
('not computable', '2 * sysdate'),
('not computable', '(sysdate + 1'),
('not computable', 'sysdatesysdate'),
('no interval', '1/24'),
('no interval', ''),
('no interval', NULL),
('no interval', 'trunc(sysdate) + 1'),
('no interval', 'sysdate + 1e3'),
('no interval', 'sysdate; select 1'),
('no interval', 'sysdate + interval ''1 day''')) AS c(kind, "interval");

-- A new job's interval may not put its next run before the present; an interval of zero runs the
-- job again at once.
CREATE FUNCTION pg_temp.submit_outcome(p_interval text)
  RETURNS text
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

SELECT
  "interval",
  pg_temp.submit_outcome("interval") AS outcome
FROM (
  VALUES ('sysdate + 1'),
('sysdate'),
('sysdate - 1/24/60/60'),
('sysdate - 1'),
('x')) AS c("interval");

RESET ROLE;
