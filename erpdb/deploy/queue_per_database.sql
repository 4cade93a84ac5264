-- One pg_cron job serves each database, whatever the owners of its jobs: the session's user runs
-- his own jobs, and another owner's through a definer's-rights routine of that owner which the
-- scheduler makes (kravo_job_tick.preparar_donos). A job's transaction is marked with its job, so
-- that the catalogue knows whom a job acts for whatever the session's settings say.
BEGIN;

-- The job that a transaction of a queue's session runs, marked by the job's owner before the job's
-- code runs. One session runs the jobs of every owner of its database, and a job's code may set any
-- setting of that session: this mark, which a job can neither remove nor make for a job of another
-- owner or another transaction, is what tells the catalogue whom the job acts for. Marks of ended
-- transactions are dropped by the queue's passes. A logged table: the windows that read from a
-- standby ask it too, and a standby reads no unlogged table.
CREATE TABLE dbms_job.marca_de_execucao(
  pid integer NOT NULL,
  transacao xid8 NOT NULL,
  job numeric NOT NULL,
  PRIMARY KEY (pid, transacao)
);

-- Whether p_dono owns the job p_job, for the mark's check by owners who may not read the queue.
CREATE FUNCTION dbms_job.job_do_dono(p_job numeric, p_dono name)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT EXISTS (SELECT 1 FROM dbms_job.job WHERE job = p_job AND log_user = p_dono) $$;

ALTER TABLE dbms_job.marca_de_execucao ENABLE ROW LEVEL SECURITY;

CREATE POLICY marca_do_dono ON dbms_job.marca_de_execucao
  FOR INSERT
    WITH CHECK (pid = pg_catalog.pg_backend_pid()
    AND transacao = pg_catalog.pg_current_xact_id()
    AND dbms_job.job_do_dono(job, CURRENT_USER));

REVOKE ALL ON dbms_job.marca_de_execucao FROM PUBLIC;

GRANT INSERT ON dbms_job.marca_de_execucao TO PUBLIC;

-- The owner and the creator of the job that the current transaction runs; nulls outside a job.
CREATE FUNCTION dbms_job.job_da_transacao(OUT dono name, OUT criador name)
  RETURNS record
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT j.log_user, j.criador
      FROM dbms_job.marca_de_execucao m JOIN dbms_job.job j ON j.job = m.job
     WHERE m.pid = pg_backend_pid() AND m.transacao = pg_current_xact_id_if_assigned()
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
    DELETE FROM dbms_job.marca_de_execucao WHERE transacao < pg_snapshot_xmin(pg_current_snapshot());
  END $$;

-- The jobs running now in the queue's sessions of this database, and since when: the session's
-- application name says so while a job runs, and every user may read it. Only sessions of a job's
-- owner and the scheduler's sessions (pg_cron's workers, which run every owner's jobs) count, and
-- any other text in an application name is no job.
CREATE OR REPLACE VIEW dbms_job.em_execucao AS
SELECT
  j.job,
  pg_catalog.to_timestamp(a.marca[2]::bigint)::timestamp(0) AS desde
FROM (
  SELECT
    s.usesysid,
    s.backend_type,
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
    AND (a.backend_type = 'pg_cron'
      OR a.usesysid =(
        SELECT
          r.oid
        FROM
          pg_catalog.pg_roles r
      WHERE
        r.rolname = j.log_user));

-- Runs the job p_job once if it is a due job of the current user that is not broken and that no other
-- session runs now, in the caller's transaction. A failure (an interval that cannot be computed
-- included) is that job's alone: it is counted, and 16 failures in a row break the job; an interval
-- that cannot be computed leaves the job due. A job waits for a lock at most
-- dbms_job.espera_bloqueio() and runs at most its limit, and neither past p_fim (the end of the
-- scheduler's pass) when given; while it runs, the session's application name says until when, and
-- the scheduler cancels it after that (kravo_job_tick.vigiar).
CREATE PROCEDURE dbms_job.executar_job(p_job numeric, p_fim timestamptz DEFAULT NULL)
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
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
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
-- rights procedure of that role, which the scheduler makes (kravo_job_tick.preparar_donos) and lets
-- only the database's queue session run. It takes a job number, never code, and runs only a due job
-- of its owner, with its owner's rights: inside it PostgreSQL refuses SET ROLE and SET SESSION
-- AUTHORIZATION, so a job cannot take the rights of the session it runs in.
CREATE FUNCTION dbms_job.rotina_do_dono(p_dono oid)
  RETURNS text
  LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT 'executar_de_' || p_dono $$;

-- What a job of one owner may have left in the session (settings, temporary tables, advisory
-- locks) is dropped before a job of another owner runs, and the session's own settings are set again.
CREATE PROCEDURE dbms_job.preparar_sessao(p_limpar boolean)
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
CREATE FUNCTION dbms_job.jobs_da_sessao()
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

-- Who may do what in the catalogue. Each check is made for the acting user: while the job queue runs
-- a job, the job's owner, or for a job of the catalogue's owner KRAVO_MAT the job's creator (the
-- queue marks the job its transaction runs, since one session runs the jobs of every owner, and a
-- job's code could set any setting of it); otherwise the session's user or, in a session of
-- KRAVO_MAT that runs one of its jobs now (dbms_job.run), that job's creator. The owner's session
-- outside a job, a superuser's session and a job a superuser made act for every API, and so do the
-- catalogue's packages and the resources' procedures, which run as KRAVO_MAT once they have checked
-- the acting user. Anyone else acts through his rows of INTEGRACAO_USUARIO.
CREATE OR REPLACE FUNCTION kravo_mat.usuario_agente()
  RETURNS name
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT coalesce((SELECT CASE WHEN t.dono = 'kravo_mat' THEN t.criador ELSE t.dono END
                       FROM dbms_job.job_da_transacao() t),
                    CASE WHEN session_user = 'kravo_mat'
                         THEN coalesce(nullif(current_setting('kravo_fila.criador', true), '')::name, session_user)
                         ELSE session_user END)
  $$;

REVOKE ALL ON FUNCTION dbms_job.rotina_do_dono(oid), dbms_job.jobs_da_sessao() FROM PUBLIC;

REVOKE ALL ON PROCEDURE dbms_job.executar_job(numeric, timestamptz), dbms_job.preparar_sessao(boolean) FROM PUBLIC;

GRANT EXECUTE ON FUNCTION dbms_job.rotina_do_dono(oid), dbms_job.jobs_da_sessao() TO kravo_mat;

GRANT EXECUTE ON PROCEDURE dbms_job.executar_job(numeric, timestamptz), dbms_job.preparar_sessao(boolean) TO kravo_mat;

-- Any owner's job marks itself, and the catalogue asks for whom the current transaction's job acts.
GRANT EXECUTE ON FUNCTION dbms_job.job_do_dono(numeric, name), dbms_job.job_da_transacao() TO PUBLIC;

COMMIT;
