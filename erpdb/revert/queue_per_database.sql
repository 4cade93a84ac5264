BEGIN;

CREATE OR REPLACE FUNCTION kravo_mat.usuario_agente()
  RETURNS name
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT CASE WHEN session_user = 'kravo_mat'
                THEN coalesce(nullif(current_setting('kravo_fila.criador', true), '')::name, session_user)
                ELSE session_user END
  $$;

-- Records once that a broken job came due and was skipped, then drops a batch of runs older than
-- the retention period.
CREATE OR REPLACE FUNCTION dbms_job.manter_historico()
  RETURNS void
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    INSERT INTO dbms_job.execucao (job, inicio, fim, resultado)
    SELECT j.job, clock_timestamp()::timestamp(3), clock_timestamp()::timestamp(3), 'B'
      FROM dbms_job.job j
     WHERE j.broken = 'Y' AND j.next_date <= localtimestamp
       AND NOT EXISTS (SELECT 1 FROM dbms_job.execucao e
                        WHERE e.job = j.job::bigint AND e.resultado = 'B' AND e.inicio >= j.next_date);
    DELETE FROM dbms_job.execucao
     WHERE id IN (SELECT id FROM dbms_job.execucao
                   WHERE inicio < localtimestamp - make_interval(days => dbms_job.historico_dias())
                   ORDER BY inicio LIMIT 1000
                     FOR UPDATE SKIP LOCKED);
  END $$;

-- The jobs running now in the queue's sessions of this database, and since when: the session's
-- application name says so while a job runs, and every user may read it. Only sessions of a job's
-- owner count, and any other text in an application name is no job.
CREATE OR REPLACE VIEW dbms_job.em_execucao AS
SELECT
  j.job,
  pg_catalog.to_timestamp(a.marca[2]::bigint)::timestamp(0) AS desde
FROM (
  SELECT
    s.usesysid,
    pg_catalog.regexp_match(s.application_name, '^kravo_fila job ([0-9]{1,18}) ate [0-9]{1,18} desde ([0-9]{1,18})$') AS marca
  FROM
    pg_catalog.pg_stat_activity s
  WHERE
    s.datid =(
      SELECT
        d.oid
      FROM
        pg_catalog.pg_database d
      WHERE
        d.datname = current_database())) a
  JOIN dbms_job.job j ON j.job = a.marca[1]::numeric
    AND a.usesysid =(
      SELECT
        r.oid
      FROM
        pg_catalog.pg_roles r
    WHERE
      r.rolname = j.log_user);

-- Runs every due job of the current user once, each in a transaction of its own. A failure (an
-- interval that cannot be computed included) is that job's alone: it is counted, and 16 failures
-- in a row break the job; an interval that cannot be computed leaves the job due. A job waits for
-- a lock at most dbms_job.espera_bloqueio() and runs at most its limit, and neither past p_fim
-- (the end of the scheduler's pass) when given; while it runs, the session's application name says
-- until when, and the scheduler cancels it after that (kravo_job_tick.vigiar).
CREATE OR REPLACE PROCEDURE dbms_job.executar_pendentes(p_fim timestamptz DEFAULT NULL)
LANGUAGE plpgsql
AS $$
  DECLARE
    pendente record;
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp;
    proxima timestamp;
    erro text;
    resultado varchar(1);
    inicio_exato timestamp(3);
    ate timestamptz;
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    PERFORM dbms_job.manter_historico();
    COMMIT;
    FOR pendente IN SELECT job FROM dbms_job.job
                     WHERE log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
                     ORDER BY next_date, job LOOP
      EXIT WHEN pg_catalog.clock_timestamp() >= p_fim;
      SELECT * INTO definicao FROM dbms_job.job
       WHERE job = pendente.job AND log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
         FOR UPDATE SKIP LOCKED;
      IF FOUND THEN
        inicio := pg_catalog.date_trunc('second', pg_catalog.clock_timestamp())::timestamp;
        inicio_exato := pg_catalog.clock_timestamp()::timestamp(3);
        ate := least(pg_catalog.clock_timestamp() + dbms_job.limite_execucao(definicao."interval", inicio), p_fim);
        PERFORM pg_catalog.set_config('lock_timeout',
          greatest(1, floor(extract(epoch FROM least(dbms_job.espera_bloqueio(), ate - pg_catalog.clock_timestamp())) * 1000))::text,
          true);
        PERFORM pg_catalog.set_config('application_name',
          pg_catalog.format('kravo_fila job %s ate %s desde %s', definicao.job, floor(extract(epoch FROM ate)),
                            floor(extract(epoch FROM inicio_exato::timestamptz))), true);
        -- The catalogue's checks act for the job's creator while it runs.
        PERFORM pg_catalog.set_config('kravo_fila.criador', definicao.criador, true);
        erro := NULL;
        resultado := 'S';
        BEGIN
          CALL dbms_job.executar_comandos(definicao.what);
          UPDATE dbms_job.job
             SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
                 failures = 0, last_error = NULL
           WHERE job = definicao.job;
        EXCEPTION
          WHEN query_canceled THEN
            erro := pg_catalog.format('ORA-01013: o job %s passou do tempo limite de execução e foi cancelado', definicao.job);
            resultado := 'T';
          WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS erro = MESSAGE_TEXT;
            resultado := 'F';
        END;
        IF erro IS NOT NULL THEN
          BEGIN
            proxima := dbms_job.proxima_data(definicao."interval", inicio);
          EXCEPTION WHEN OTHERS THEN
            proxima := definicao.next_date;
          END;
          UPDATE dbms_job.job
             SET failures = failures + 1,
                 broken = CASE WHEN failures + 1 >= 16 THEN 'Y' ELSE 'N' END,
                 next_date = proxima,
                 last_error = pg_catalog.left(erro, 4000)
           WHERE job = definicao.job;
        END IF;
        PERFORM dbms_job.registrar_execucao(definicao.job, inicio_exato, pg_catalog.clock_timestamp()::timestamp(3),
                                            resultado, erro, false);
      END IF;
      COMMIT;
    END LOOP;
  END $$;

-- The scheduler's session of one owner in one database: runs the owner's due jobs every second
-- and ends within its minute, whatever its jobs do, since pg_cron (1.4, with background workers)
-- starts nothing anywhere while one of its runs outlives the minute it was started for. Its jobs
-- stop 56 s into the minute; the scheduler opens the next session at the next minute. A session
-- whose owner has no job due before its end ends a pass later, giving its pg_cron run slot back: the
-- slots bound the queues busy at once, not the queues served. The session resolves names through
-- the owner's pinned search path, set again here against the database's. A cancel meant for a job
-- that ended just before it arrived ends only the pause.
CREATE OR REPLACE PROCEDURE dbms_job.servir_fila()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim timestamptz;
    nada_devido boolean;
    ocioso boolean := false;
  BEGIN
    PERFORM pg_catalog.set_config('search_path', 'oracompat, oracle, pg_catalog, pg_temp', false);
    PERFORM pg_catalog.set_config('client_min_messages', 'warning', false);
    fim := pg_catalog.date_trunc('minute', pg_catalog.clock_timestamp()) + interval '56 seconds';
    LOOP
      PERFORM dbms_job.cancelar_atrasados();
      CALL dbms_job.executar_pendentes(fim);
      EXIT WHEN pg_catalog.clock_timestamp() >= fim - interval '1 second';
      -- Nothing due before the end after two passes (the second records what the first broke).
      nada_devido := NOT EXISTS (SELECT 1 FROM dbms_job.job
                                  WHERE log_user = current_user AND broken = 'N'
                                    AND next_date < (fim - interval '1 second')::timestamp);
      EXIT WHEN nada_devido AND ocioso;
      ocioso := nada_devido;
      BEGIN
        PERFORM pg_catalog.pg_sleep(1);
      EXCEPTION WHEN query_canceled THEN
        NULL;
      END;
      COMMIT;
    END LOOP;
  END $$;

-- The owners' routines the scheduler made.
DO $$
DECLARE
  rotina regprocedure;
BEGIN
  FOR rotina IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
                 WHERE p.pronamespace = 'dbms_job'::regnamespace AND p.proname LIKE 'executar\_de\_%' LOOP
    EXECUTE format('DROP PROCEDURE %s', rotina);
  END LOOP;
END $$;

DROP FUNCTION dbms_job.jobs_da_sessao();

DROP PROCEDURE dbms_job.preparar_sessao(boolean);

DROP FUNCTION dbms_job.rotina_do_dono(oid);

DROP PROCEDURE dbms_job.executar_job(numeric, timestamptz);

DROP FUNCTION dbms_job.job_da_transacao();

DROP TABLE dbms_job.marca_de_execucao;

DROP FUNCTION dbms_job.job_do_dono(numeric, name);

COMMIT;
