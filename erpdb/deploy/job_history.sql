-- The job queue's jobs and their history: the queue's table (a job belongs to the role that created
-- it and runs with that role's rights alone), the runs of every job with their outcome, the queue's settings
-- (the database's own), the mark by which a job's transaction tells whom it acts for, and the jobs
-- running now. Only the queue's routines write the runs.
BEGIN;

SET LOCAL client_min_messages = warning;

-- The job queue: numbered jobs that run an Oracle block at a time given by an Oracle date
-- expression. A job belongs to the role that created it (inside a definer's-rights package, the
-- package's owner) and runs with exactly that role's rights: in a session of that role, or in the
-- database's queue session of another owner through a definer's-rights routine of its own (the
-- scheduler, in the postgres database, opens one queue session per database).
CREATE SCHEMA IF NOT EXISTS dbms_job;

CREATE TABLE IF NOT EXISTS dbms_job.job(
  job numeric PRIMARY KEY,
  log_user name NOT NULL DEFAULT CURRENT_USER,
  what varchar(4000) NOT NULL,
  "interval" varchar(200) NOT NULL,
  last_date timestamp(0),
  next_date timestamp(0) NOT NULL,
  broken varchar(1) NOT NULL DEFAULT 'N' CHECK (broken IN ('Y', 'N')),
  failures numeric NOT NULL DEFAULT 0,
  last_error varchar(4000),
  -- The user of the session that created the job, also through a definer's-rights package.
  criador name NOT NULL DEFAULT SESSION_USER
);

CREATE INDEX IF NOT EXISTS job_next_date ON dbms_job.job(next_date)
WHERE
  broken = 'N';

-- The owner and the creator of a job are whoever created it and never change.
CREATE OR REPLACE FUNCTION dbms_job.manter_dono()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  BEGIN
    IF TG_OP = 'INSERT' THEN
      NEW.log_user := current_user;
      NEW.criador := session_user;
    ELSE
      NEW.log_user := OLD.log_user;
      NEW.criador := OLD.criador;
    END IF;
    RETURN NEW;
  END $$;

CREATE OR REPLACE TRIGGER job_log_user
  BEFORE INSERT OR UPDATE ON dbms_job.job
  FOR EACH ROW
  EXECUTE FUNCTION dbms_job.manter_dono();

DROP FUNCTION IF EXISTS dbms_job.keep_log_user();

-- A job's runs go with it: a later job of the same number starts without them.
CREATE OR REPLACE FUNCTION dbms_job.apagar_execucoes()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    DELETE FROM dbms_job.execucao WHERE job = OLD.job;
    RETURN NULL;
  END $$;

CREATE OR REPLACE VIEW oracompat.dba_jobs AS
SELECT
  job,
  log_user::varchar AS log_user,
  log_user::varchar AS priv_user,
  what,
  "interval",
  last_date,
  next_date,
  broken,
  failures
FROM
  dbms_job.job;

-- Every run of every job: start and end with milliseconds, the outcome (S success, F failure,
-- T timed out, B skipped because the job is broken) and a failure's error. Only the queue writes
-- it, through the definer routines below; the catalogue offers it to users through a view under
-- row security, where a bigint job number lets a query's equality reach the index before the
-- policy's check (numeric equality is not leakproof).
CREATE TABLE IF NOT EXISTS dbms_job.execucao(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  job bigint NOT NULL,
  inicio timestamp(3) NOT NULL,
  fim timestamp(3) NOT NULL,
  resultado varchar(1) NOT NULL CHECK (resultado IN ('S', 'F', 'T', 'B')),
  erro varchar(4000),
  sob_demanda boolean NOT NULL DEFAULT FALSE
);

CREATE INDEX IF NOT EXISTS execucao_job_inicio ON dbms_job.execucao(job, inicio);

-- The last failure of each job, which the resource list shows, without reading its successes.
CREATE INDEX IF NOT EXISTS execucao_job_falha ON dbms_job.execucao(job, inicio)
WHERE
  resultado IN ('F', 'T');

CREATE INDEX IF NOT EXISTS execucao_inicio ON dbms_job.execucao(inicio);

REVOKE ALL ON dbms_job.execucao FROM PUBLIC;

-- The queue's settings are the database's (ALTER DATABASE ... SET kravo_fila.historico_dias = '30'),
-- never a session's: a caller who sets one in his own session before running a job changes nothing.
CREATE OR REPLACE FUNCTION dbms_job.configuracao(p_nome text, p_padrao text)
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

-- A run's error as kept: the first 4,000 characters, cut after the last whole word that fits.
-- Texts are characters here, so no cut falls inside a multibyte character.
CREATE OR REPLACE FUNCTION dbms_job.texto_do_erro(p_erro text)
  RETURNS varchar
  LANGUAGE sql
  IMMUTABLE
  AS $$
    SELECT CASE WHEN length(p_erro) <= 4000 THEN p_erro
                ELSE coalesce(substring(left(p_erro, 4001) FROM '^(.*[^[:space:]])[[:space:]]'), left(p_erro, 4000)) END
  $$;

CREATE OR REPLACE TRIGGER job_execucoes
  AFTER DELETE ON dbms_job.job
  FOR EACH ROW
  EXECUTE FUNCTION dbms_job.apagar_execucoes();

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

-- The job that a transaction of a queue's session runs, marked by the job's owner before the job's
-- code runs. One session runs the jobs of every owner of its database, and a job's code may set any
-- setting of that session: this mark, which a job can neither remove nor make for a job of another
-- owner or another transaction, is what tells the catalogue whom the job acts for. Marks of ended
-- transactions are dropped by the queue's passes. A logged table: the windows that read from a
-- standby ask it too, and a standby reads no unlogged table.
CREATE TABLE IF NOT EXISTS dbms_job.marca_de_execucao(
  pid integer NOT NULL,
  transacao xid8 NOT NULL,
  job numeric NOT NULL,
  PRIMARY KEY (pid, transacao)
);

-- Whether p_dono owns the job p_job, for the mark's check by owners who may not read the queue.
CREATE OR REPLACE FUNCTION dbms_job.job_do_dono(p_job numeric, p_dono name)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT EXISTS (SELECT 1 FROM dbms_job.job WHERE job = p_job AND log_user = p_dono) $$;

ALTER TABLE dbms_job.marca_de_execucao ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS marca_do_dono ON dbms_job.marca_de_execucao;

CREATE POLICY marca_do_dono ON dbms_job.marca_de_execucao
  FOR INSERT
    WITH CHECK (pid = pg_catalog.pg_backend_pid()
    AND transacao = pg_catalog.pg_current_xact_id()
    AND dbms_job.job_do_dono(job, CURRENT_USER));

REVOKE ALL ON dbms_job.marca_de_execucao FROM PUBLIC;

GRANT INSERT ON dbms_job.marca_de_execucao TO PUBLIC;

-- The owner and the creator of the job that the current transaction runs; nulls outside a job.
CREATE OR REPLACE FUNCTION dbms_job.job_da_transacao(OUT dono name, OUT criador name)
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
-- the retention period and one of marks of ended transactions, skipping rows another session holds.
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
    DELETE FROM dbms_job.marca_de_execucao
     WHERE (pid, transacao) IN (SELECT pid, transacao FROM dbms_job.marca_de_execucao
                                 WHERE transacao < pg_snapshot_xmin(pg_current_snapshot())
                                 LIMIT 1000
                                   FOR UPDATE SKIP LOCKED);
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

-- Nobody but the catalogue's owner, who keeps the console's jobs, runs the family's routines.
REVOKE ALL ON ROUTINE dbms_job.apagar_execucoes(), dbms_job.configuracao(text, text), dbms_job.historico_dias(), dbms_job.historico_por_job(), dbms_job.manter_dono(), dbms_job.manter_historico(), dbms_job.registrar_execucao(numeric, timestamp WITHOUT time zone, timestamp WITHOUT time zone, character varying, text, boolean), dbms_job.texto_do_erro(text) FROM PUBLIC;

GRANT EXECUTE ON ROUTINE dbms_job.apagar_execucoes(), dbms_job.configuracao(text, text), dbms_job.historico_dias(), dbms_job.historico_por_job(), dbms_job.manter_dono(), dbms_job.manter_historico(), dbms_job.registrar_execucao(numeric, timestamp WITHOUT time zone, timestamp WITHOUT time zone, character varying, text, boolean), dbms_job.texto_do_erro(text) TO kravo_mat;

-- The catalogue's owner keeps its jobs through the package, never changing what an existing job runs,
-- and reads the runs; any owner's job marks itself, and the catalogue asks for whom a job acts.
GRANT USAGE ON SCHEMA dbms_job TO kravo_mat, kravo_user;

GRANT SELECT, INSERT, DELETE ON dbms_job.job TO kravo_mat;

GRANT UPDATE (last_date, next_date, failures, broken, last_error) ON dbms_job.job TO kravo_mat;

GRANT SELECT ON dbms_job.execucao TO kravo_mat;

GRANT SELECT ON oracompat.dba_jobs TO kravo_user;

GRANT EXECUTE ON FUNCTION dbms_job.job_do_dono(numeric, name), dbms_job.job_da_transacao() TO PUBLIC;

COMMIT;
