-- The queue's runs go with their job, its settings are the database's alone, and each session of
-- the scheduler ends within its minute: a job runs at most its limit and never past the minute.
BEGIN;

-- A job's runs go with it: a later job of the same number starts without them.
CREATE FUNCTION dbms_job.apagar_execucoes()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    DELETE FROM dbms_job.execucao WHERE job = OLD.job;
    RETURN NULL;
  END $$;

CREATE TRIGGER job_execucoes
  AFTER DELETE ON dbms_job.job
  FOR EACH ROW
  EXECUTE FUNCTION dbms_job.apagar_execucoes();

-- The queue's settings are the database's (ALTER DATABASE ... SET kravo_fila.historico_dias = '30'),
-- never a session's: a caller who sets one in his own session before running a job changes nothing.
CREATE FUNCTION dbms_job.configuracao(p_nome text, p_padrao text)
  RETURNS text
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT coalesce((SELECT nullif(substr(c, length(p_nome) + 2), '')
                       FROM pg_db_role_setting s, unnest(s.setconfig) c
                      WHERE s.setdatabase = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
                        AND s.setrole = 0 AND c LIKE p_nome || '=%'
                      LIMIT 1), p_padrao)
  $$;

-- How long runs are kept and how many of each job: 90 days and 10,000 runs by default.
CREATE OR REPLACE FUNCTION dbms_job.historico_dias()
  RETURNS integer
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.historico_dias', '90')::integer $$;

CREATE OR REPLACE FUNCTION dbms_job.historico_por_job()
  RETURNS integer
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.historico_por_job', '10000')::integer $$;

-- Records one run and drops the job's runs beyond its cap, a small batch at a time and skipping
-- rows another session holds, so that nobody waits on it. The job number is compared as the
-- history's bigint, so both statements reach the index on (job, inicio); the cap's boundary is read
-- from that index without locking the runs it keeps, and only the runs past it are locked.
CREATE OR REPLACE FUNCTION dbms_job.registrar_execucao(p_job numeric, p_inicio timestamp, p_fim timestamp, p_resultado varchar, p_erro text, p_sob_demanda boolean)
  RETURNS void
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    job_execucao constant bigint := p_job;
    limite_de_execucoes constant integer := dbms_job.historico_por_job();
    limite timestamp(3);
  BEGIN
    INSERT INTO dbms_job.execucao (job, inicio, fim, resultado, erro, sob_demanda)
    VALUES (job_execucao, p_inicio, p_fim, p_resultado, dbms_job.texto_do_erro(p_erro), p_sob_demanda);
    IF limite_de_execucoes < 1 THEN
      limite := 'infinity';
    ELSE
      SELECT inicio INTO limite FROM dbms_job.execucao WHERE job = job_execucao
       ORDER BY inicio DESC OFFSET limite_de_execucoes - 1 LIMIT 1;
    END IF;
    IF limite IS NOT NULL THEN
      DELETE FROM dbms_job.execucao
       WHERE id IN (SELECT id FROM dbms_job.execucao WHERE job = job_execucao AND inicio < limite
                     ORDER BY inicio LIMIT 100
                       FOR UPDATE SKIP LOCKED);
    END IF;
  END $$;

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

-- Runs one of the current user's jobs now, in the caller's session and transaction; the job's own
-- error reaches the caller.
CREATE OR REPLACE PROCEDURE dbms_job.run(p_job numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp := date_trunc('second', clock_timestamp())::timestamp;
    inicio_exato constant timestamp(3) := clock_timestamp()::timestamp(3);
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    CALL dbms_job.exigir_proprio(p_job);
    SELECT * INTO definicao FROM dbms_job.job WHERE job = p_job FOR UPDATE;
    PERFORM pg_catalog.set_config('kravo_fila.criador', definicao.criador, true);
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
    PERFORM dbms_job.registrar_execucao(p_job, inicio_exato, clock_timestamp()::timestamp(3), 'S', NULL, true);
  END $$;

DROP FUNCTION dbms_job.espera_bloqueio();

-- How long a job may wait for a lock, and the least time it may run: settings of the database
-- (ALTER DATABASE ... SET kravo_fila.espera_bloqueio = '5s'), 30 seconds each by default. A job may
-- run for its own interval, at least that least time and at most an hour, and in the scheduler's
-- sessions no longer than their minute.
CREATE FUNCTION dbms_job.espera_bloqueio()
  RETURNS interval
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.espera_bloqueio', '30s')::interval $$;

CREATE OR REPLACE FUNCTION dbms_job.limite_execucao(p_interval text, p_inicio timestamp)
  RETURNS interval
  LANGUAGE plpgsql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    minimo constant interval := dbms_job.configuracao('kravo_fila.execucao_minima', '30s')::interval;
    intervalo interval;
  BEGIN
    BEGIN
      intervalo := dbms_job.proxima_data(p_interval, p_inicio) - p_inicio;
    EXCEPTION WHEN OTHERS THEN
      intervalo := minimo;
    END;
    RETURN least(greatest(intervalo, minimo), interval '1 hour');
  END $$;

-- Cancels the jobs of the current user in any database that run past the limit their session's
-- application name states: every pass of the queue does, so that limits hold even while the
-- scheduler's own look (kravo_job_tick.vigiar) does not run. Sessions of other users are not read.
CREATE FUNCTION dbms_job.cancelar_atrasados()
  RETURNS void
  LANGUAGE sql
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT pg_cancel_backend(a.pid)
      FROM (SELECT s.pid, s.application_name FROM pg_stat_activity s
             WHERE s.usesysid = (SELECT r.oid FROM pg_roles r WHERE r.rolname = current_user)
               AND s.pid <> pg_backend_pid()
            OFFSET 0) a
     WHERE (regexp_match(a.application_name, '^kravo_fila job [0-9]{1,18} ate ([0-9]{1,18}) desde [0-9]{1,18}$'))[1]::bigint
           < extract(epoch FROM clock_timestamp())
  $$;

DROP PROCEDURE dbms_job.executar_pendentes();

-- Runs every due job of the current user once, each in a transaction of its own. A failure (an
-- interval that cannot be computed included) is that job's alone: it is counted, and 16 failures
-- in a row break the job; an interval that cannot be computed leaves the job due. A job waits for
-- a lock at most dbms_job.espera_bloqueio() and runs at most its limit, and neither past p_fim
-- (the end of the scheduler's pass) when given; while it runs, the session's application name says
-- until when, and the scheduler cancels it after that (kravo_job_tick.vigiar).
CREATE PROCEDURE dbms_job.executar_pendentes(p_fim timestamptz DEFAULT NULL)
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

REVOKE ALL ON ALL ROUTINES IN SCHEMA dbms_job FROM PUBLIC;

GRANT EXECUTE ON ALL ROUTINES IN SCHEMA dbms_job TO kravo_mat;

GRANT EXECUTE ON FUNCTION dbms_job.elementos(text), dbms_job.chamadas(text) TO kravo_user;

COMMIT;
