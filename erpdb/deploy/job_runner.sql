-- The queue's runner: the session the scheduler opens in each served database runs every due job
-- of the database, each in a transaction of its own and within its limits, and ends within its
-- minute.
BEGIN;

-- How long a job may wait for a lock, and the least time it may run: settings of the database
-- (ALTER DATABASE ... SET kravo_fila.espera_bloqueio = '5s'), 30 seconds each by default. A job may
-- run for its own interval, at least that least time and at most an hour, and in the scheduler's
-- sessions no longer than their minute.
CREATE OR REPLACE FUNCTION dbms_job.espera_bloqueio()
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
-- scheduler's own look (kravo_fila.vigiar) does not run. Sessions of other users are not read.
CREATE OR REPLACE FUNCTION dbms_job.cancelar_atrasados()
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

-- Runs the job p_job once if it is a due job of the current user that is not broken and that no other
-- session runs now, in the caller's transaction. A failure (an interval that cannot be computed
-- included) is that job's alone: it is counted, and 16 failures in a row break the job; an interval
-- that cannot be computed leaves the job due. A job waits for a lock at most
-- dbms_job.espera_bloqueio() and runs at most its limit, and neither past p_fim (the end of the
-- scheduler's pass) when given; while it runs, the session's application name says until when, and
-- the scheduler cancels it after that (kravo_fila.vigiar).
CREATE OR REPLACE PROCEDURE dbms_job.executar_job(p_job numeric, p_fim timestamptz DEFAULT NULL)
LANGUAGE plpgsql
AS $$
  DECLARE
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp;
    proxima timestamp;
    erro text;
    resultado varchar(1);
    inicio_exato timestamp(3);
    ate timestamptz;
    contexto text;
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    -- Another owner's job runs only from the queue's pass, which commits right after it: its mark
    -- must never outlast the job in a transaction of the session's user, who would then act for the
    -- job's owner. The outermost frames of the call stack are the session's own statement, which no
    -- statement text can forge.
    IF current_user <> session_user THEN
      GET DIAGNOSTICS contexto = PG_CONTEXT;
      IF contexto !~ ('\nSQL statement "CALL dbms_job\.executar_de_[0-9]+\(\$1, \$2\)"'
                      '\nPL/pgSQL function dbms_job\.executar_pendentes\(timestamp with time zone\) line [0-9]+ at EXECUTE'
                      '(\nPL/pgSQL function dbms_job\.servir_fila\(\) line [0-9]+ at CALL)?$') THEN
        RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: um job de % só roda pela fila do banco', current_user;
      END IF;
    END IF;
    SELECT * INTO definicao FROM dbms_job.job
     WHERE job = p_job AND log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
       FOR UPDATE SKIP LOCKED;
    IF NOT FOUND THEN
      RETURN;
    END IF;
    INSERT INTO dbms_job.marca_de_execucao (pid, transacao, job)
    VALUES (pg_catalog.pg_backend_pid(), pg_catalog.pg_current_xact_id(), definicao.job);
    inicio := pg_catalog.date_trunc('second', pg_catalog.clock_timestamp())::timestamp;
    inicio_exato := pg_catalog.clock_timestamp()::timestamp(3);
    ate := least(pg_catalog.clock_timestamp() + dbms_job.limite_execucao(definicao."interval", inicio), p_fim);
    PERFORM pg_catalog.set_config('lock_timeout',
      greatest(1, floor(extract(epoch FROM least(dbms_job.espera_bloqueio(), ate - pg_catalog.clock_timestamp())) * 1000))::text,
      true);
    PERFORM pg_catalog.set_config('application_name',
      pg_catalog.format('kravo_fila job %s ate %s desde %s', definicao.job, floor(extract(epoch FROM ate)),
                        floor(extract(epoch FROM inicio_exato::timestamptz))), true);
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
  END $$;

-- The routine through which a session of another user runs the jobs of the role p_dono: a definer's
-- rights procedure of that role, which the scheduler makes (kravo_fila.preparar_donos) and lets
-- only the database's queue session run. It takes a job number, never code, and runs only a due job
-- of its owner, with its owner's rights: inside it PostgreSQL refuses SET ROLE and SET SESSION
-- AUTHORIZATION, so a job cannot take the rights of the session it runs in.
CREATE OR REPLACE FUNCTION dbms_job.rotina_do_dono(p_dono oid)
  RETURNS text
  LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT 'executar_de_' || p_dono $$;

-- What a job of one owner may have left in the session (settings, temporary tables, advisory
-- locks) is dropped before a job of another owner runs, and the session's own settings are set again.
CREATE OR REPLACE PROCEDURE dbms_job.preparar_sessao(p_limpar boolean)
LANGUAGE plpgsql
AS $$
  BEGIN
    IF p_limpar THEN
      RESET ALL;
      DISCARD TEMP;
      PERFORM pg_catalog.pg_advisory_unlock_all();
    END IF;
    PERFORM pg_catalog.set_config('search_path', 'oracompat, oracle, pg_catalog, pg_temp', false);
    PERFORM pg_catalog.set_config('client_min_messages', 'warning', false);
  END $$;

-- The jobs, not broken, that the current user's session runs: his own, and those of each owner whose
-- routine the scheduler made for him.
CREATE OR REPLACE FUNCTION dbms_job.jobs_da_sessao()
  RETURNS TABLE(
    job numeric,
    next_date timestamp,
    dono oid,
    proprio boolean)
  LANGUAGE sql
  STABLE
  AS $$
    SELECT j.job, j.next_date, d.oid, d.proprio
      FROM (SELECT r.oid, r.rolname, r.rolname = current_user AS proprio
              FROM pg_catalog.pg_roles r
             WHERE r.rolname IN (SELECT log_user FROM dbms_job.job WHERE broken = 'N')) d
      JOIN dbms_job.job j ON j.log_user = d.rolname AND j.broken = 'N'
     WHERE d.proprio
        OR pg_catalog.has_function_privilege(
             pg_catalog.to_regprocedure('dbms_job.' || dbms_job.rotina_do_dono(d.oid) || '(numeric,timestamp with time zone)'),
             'EXECUTE')
  $$;

-- Runs every due job of the session once, oldest due first, each in a transaction of its own: the
-- current user's jobs in his rights, another owner's through that owner's routine. No job starts
-- after p_fim. Whenever the owner changes (the session's user counts as the owner before the first
-- job and after the last), what the previous owner left in the session is dropped first, so that no
-- owner's job sees another's temporary tables or settings.
CREATE OR REPLACE PROCEDURE dbms_job.executar_pendentes(p_fim timestamptz DEFAULT NULL)
LANGUAGE plpgsql
AS $$
  DECLARE
    pendente record;
    proprio constant oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_user);
    anterior oid := proprio;
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    PERFORM dbms_job.manter_historico();
    COMMIT;
    FOR pendente IN SELECT s.job, s.dono, s.proprio FROM dbms_job.jobs_da_sessao() s
                     WHERE s.next_date <= localtimestamp
                     ORDER BY s.next_date, s.job LOOP
      EXIT WHEN pg_catalog.clock_timestamp() >= p_fim;
      IF anterior <> pendente.dono THEN
        CALL dbms_job.preparar_sessao(true);
      END IF;
      IF pendente.proprio THEN
        CALL dbms_job.executar_job(pendente.job, p_fim);
      ELSE
        EXECUTE pg_catalog.format('CALL dbms_job.%I($1, $2)', dbms_job.rotina_do_dono(pendente.dono))
          USING pendente.job, p_fim;
      END IF;
      anterior := pendente.dono;
      COMMIT;
    END LOOP;
    IF anterior <> proprio THEN
      CALL dbms_job.preparar_sessao(true);
    END IF;
  END $$;

-- The scheduler's session of one database: runs the database's due jobs every second and ends
-- within its minute, whatever its jobs do, since pg_cron (1.4, with background workers) starts
-- nothing anywhere while one of its runs outlives the minute it was started for. Its jobs stop 56 s
-- into the minute; the scheduler opens the next session at the next minute. A session with no job
-- due before its end ends a pass later, giving its pg_cron run slot back. The session resolves names
-- through its pinned search path, set again here against the database's. A cancel meant for a job
-- that ended just before it arrived ends only the pause.
CREATE OR REPLACE PROCEDURE dbms_job.servir_fila()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim timestamptz;
    nada_devido boolean;
    ocioso boolean := false;
  BEGIN
    CALL dbms_job.preparar_sessao(false);
    fim := pg_catalog.date_trunc('minute', pg_catalog.clock_timestamp()) + interval '56 seconds';
    LOOP
      PERFORM dbms_job.cancelar_atrasados();
      CALL dbms_job.executar_pendentes(fim);
      EXIT WHEN pg_catalog.clock_timestamp() >= fim - interval '1 second';
      -- Nothing due before the end after two passes (the second records what the first broke).
      nada_devido := NOT EXISTS (SELECT 1 FROM dbms_job.jobs_da_sessao()
                                  WHERE next_date < (fim - interval '1 second')::timestamp);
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

-- Nobody but the catalogue's owner, who keeps the console's jobs, runs the family's routines.
REVOKE ALL ON ROUTINE dbms_job.cancelar_atrasados(), dbms_job.espera_bloqueio(), dbms_job.executar_job(numeric, timestamp with time zone), dbms_job.executar_pendentes(timestamp with time zone), dbms_job.jobs_da_sessao(), dbms_job.limite_execucao(text, timestamp WITHOUT time zone), dbms_job.preparar_sessao(boolean), dbms_job.rotina_do_dono(oid), dbms_job.servir_fila() FROM PUBLIC;

GRANT EXECUTE ON ROUTINE dbms_job.cancelar_atrasados(), dbms_job.espera_bloqueio(), dbms_job.executar_job(numeric, timestamp with time zone), dbms_job.executar_pendentes(timestamp with time zone), dbms_job.jobs_da_sessao(), dbms_job.limite_execucao(text, timestamp WITHOUT time zone), dbms_job.preparar_sessao(boolean), dbms_job.rotina_do_dono(oid), dbms_job.servir_fila() TO kravo_mat;

COMMIT;
