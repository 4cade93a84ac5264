-- The job queue: numbered jobs that run an Oracle block at a time given by an Oracle date
-- expression. Due jobs are run by a pg_cron tick (end of this file); a job runs with the rights of
-- the user who created it.
CREATE SCHEMA IF NOT EXISTS dbms_job;

CREATE TABLE dbms_job.job (
  job numeric PRIMARY KEY,
  log_user name NOT NULL DEFAULT session_user,
  what varchar(4000) NOT NULL,
  "interval" varchar(200) NOT NULL,
  last_date timestamp(0),
  next_date timestamp(0) NOT NULL,
  broken varchar(1) NOT NULL DEFAULT 'N' CHECK (broken IN ('Y', 'N')),
  failures numeric NOT NULL DEFAULT 0,
  last_error varchar(4000)
);
CREATE INDEX job_next_date ON dbms_job.job (next_date) WHERE broken = 'N';

-- The owner of a job is whoever created it and never changes: the tick runs the job as that user.
CREATE FUNCTION dbms_job.keep_log_user() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
  BEGIN
    NEW.log_user := CASE WHEN TG_OP = 'INSERT' THEN session_user ELSE OLD.log_user END;
    RETURN NEW;
  END $$;
CREATE TRIGGER job_log_user BEFORE INSERT OR UPDATE ON dbms_job.job
  FOR EACH ROW EXECUTE FUNCTION dbms_job.keep_log_user();

CREATE VIEW oracompat.dba_jobs AS
  SELECT job, log_user::varchar AS log_user, log_user::varchar AS priv_user, what, "interval",
         last_date, next_date, broken, failures
    FROM dbms_job.job;

-- The statements of a job's block. A block is "begin <statement>; ... end;" whose statements are
-- procedure calls (owner.package.member or owner.procedure, with or without arguments), COMMIT
-- or NULL. COMMIT is dropped: every run is a transaction of its own (or the caller's, when run
-- now). Anything else is refused, so that a job never holds text the queue cannot run.
CREATE FUNCTION dbms_job.comandos(p_what text) RETURNS text[]
  LANGUAGE plpgsql IMMUTABLE
  AS $$
  DECLARE
    corpo text;
    comando text;
    partes text[];
    nome text;
    argumentos text;
    resultado text[] := '{}';
  BEGIN
    corpo := substring(p_what FROM '(?i)^\s*begin\s(.*)\mend\s*;?\s*$');
    IF corpo IS NULL THEN
      RAISE EXCEPTION 'ORA-06550: bloco do job inválido: %', p_what;
    END IF;
    -- Statements end at semicolons outside quoted texts.
    FOREACH comando IN ARRAY regexp_split_to_array(corpo, ';(?=(?:[^'']*''[^'']*'')*[^'']*$)') LOOP
      comando := btrim(comando, E' \t\r\n');
      CONTINUE WHEN comando = '' OR lower(comando) IN ('commit', 'null');
      partes := regexp_match(comando, '^([A-Za-z_][A-Za-z0-9_$#]*(?:\s*\.\s*[A-Za-z_][A-Za-z0-9_$#]*){0,2})\s*(\(.*\))?$');
      IF partes IS NULL THEN
        RAISE EXCEPTION 'ORA-06550: comando não permitido no bloco do job: %', comando;
      END IF;
      nome := lower(regexp_replace(partes[1], '\s', '', 'g'));
      argumentos := coalesce(partes[2], '()');
      -- owner.package.member: each package is a schema of its own name.
      IF nome ~ '^[^.]+\.pkg_[^.]+\.[^.]+$' THEN
        nome := substring(nome FROM '^[^.]+\.(.*)$');
      END IF;
      resultado := resultado || ('CALL ' || nome || argumentos);
    END LOOP;
    RETURN resultado;
  END $$;

-- Evaluates an interval such as "(sysdate + (1/24/60) *2.5)" for the time p_agora. Only SYSDATE,
-- numbers, arithmetic and parentheses are accepted; numbers are decimal, as on Oracle, so that
-- 1/24/60 is a minute and not zero.
CREATE FUNCTION dbms_job.proxima_data(p_interval text, p_agora timestamp) RETURNS timestamp
  LANGUAGE plpgsql
  AS $$
  DECLARE
    expressao text;
    proxima timestamp;
  BEGIN
    IF p_interval IS NULL OR p_interval !~* '^([[:space:]0-9.+*/()-]|sysdate)+$' OR p_interval !~* 'sysdate' THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: %', coalesce(p_interval, '(nulo)');
    END IF;
    expressao := regexp_replace(p_interval, '([0-9]+(\.[0-9]+)?|\.[0-9]+)', '(\1::numeric)', 'g');
    expressao := regexp_replace(expressao, 'sysdate', '$1', 'gi');
    EXECUTE 'SELECT (' || expressao || ')::timestamp' INTO proxima USING p_agora;
    RETURN date_trunc('second', proxima);
  EXCEPTION
    WHEN syntax_error OR undefined_function OR division_by_zero OR datatype_mismatch THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: %', p_interval;
  END $$;

-- Creates the job with the given number; an existing number is refused.
CREATE PROCEDURE dbms_job.isubmit(p_job numeric, p_what text, p_next_date timestamp, p_interval text)
  LANGUAGE plpgsql
  AS $$
  BEGIN
    IF p_job IS NULL OR p_job <= 0 OR p_job <> trunc(p_job) THEN
      RAISE EXCEPTION 'ORA-23421: número de job inválido: %', coalesce(p_job::text, '(nulo)');
    END IF;
    PERFORM dbms_job.comandos(p_what);
    PERFORM dbms_job.proxima_data(p_interval, localtimestamp);
    INSERT INTO dbms_job.job (job, what, "interval", next_date)
    VALUES (p_job, p_what, p_interval, coalesce(p_next_date, localtimestamp(0)));
  EXCEPTION
    WHEN unique_violation THEN
      RAISE EXCEPTION 'ORA-00001: restrição exclusiva (SYS.I_JOB_JOB) violada: o job % já existe', p_job
        USING ERRCODE = 'unique_violation';
  END $$;

CREATE PROCEDURE dbms_job.remove(p_job numeric)
  LANGUAGE plpgsql
  AS $$
  BEGIN
    DELETE FROM dbms_job.job WHERE job = p_job;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-23421: o job % não existe na fila', p_job;
    END IF;
  END $$;

-- Runs the statements of a job in the current session.
CREATE PROCEDURE dbms_job.executar_comandos(p_what text)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    comando text;
  BEGIN
    FOREACH comando IN ARRAY dbms_job.comandos(p_what) LOOP
      EXECUTE comando;
    END LOOP;
  END $$;

-- Runs a job now, in the caller's session and transaction; the job's own error reaches the caller.
CREATE PROCEDURE dbms_job.run(p_job numeric)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp := date_trunc('second', clock_timestamp())::timestamp;
  BEGIN
    SELECT * INTO definicao FROM dbms_job.job WHERE job = p_job FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-23421: o job % não existe na fila', p_job;
    END IF;
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
  END $$;

-- Runs every due job once, each in a transaction of its own, as the job's owner. A failure is
-- counted; 16 failures in a row break the job.
CREATE PROCEDURE dbms_job.executar_pendentes()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    pendente record;
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp;
    erro text;
  BEGIN
    FOR pendente IN SELECT job FROM dbms_job.job WHERE broken = 'N' AND next_date <= localtimestamp ORDER BY next_date, job LOOP
      SELECT * INTO definicao FROM dbms_job.job
       WHERE job = pendente.job AND broken = 'N' AND next_date <= localtimestamp FOR UPDATE SKIP LOCKED;
      IF FOUND THEN
        inicio := date_trunc('second', clock_timestamp())::timestamp;
        BEGIN
          PERFORM set_config('role', definicao.log_user, true);
          CALL dbms_job.executar_comandos(definicao.what);
          PERFORM set_config('role', 'none', true);
          UPDATE dbms_job.job
             SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
                 failures = 0, last_error = NULL
           WHERE job = definicao.job;
        EXCEPTION WHEN OTHERS THEN
          GET STACKED DIAGNOSTICS erro = MESSAGE_TEXT;
          UPDATE dbms_job.job
             SET failures = failures + 1,
                 broken = CASE WHEN failures + 1 >= 16 THEN 'Y' ELSE 'N' END,
                 next_date = coalesce(dbms_job.proxima_data(definicao."interval", inicio), next_date),
                 last_error = left(erro, 4000)
           WHERE job = definicao.job;
        END;
      END IF;
      COMMIT;
    END LOOP;
  END $$;

-- The tick lives in the database that pg_cron serves (cron.database_name = 'postgres'). Every
-- minute (pg_cron's finest schedule here) it visits each database that allows connections and is
-- no template, and runs the due jobs of those that hold this queue. So test databases cloned from
-- a template and the local demo database are served alike, and a cloning never finds the tick
-- connected to its template. A round is kept short: while a pg_cron job runs, DROP DATABASE
-- waits for it.
\set kravo_target_db :DBNAME
\connect postgres
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS pg_cron;
CREATE EXTENSION IF NOT EXISTS dblink;
CREATE SCHEMA IF NOT EXISTS kravo_job_tick;

CREATE OR REPLACE PROCEDURE kravo_job_tick.visitar(p_banco name)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    conexao constant text := 'kravo_job_tick';
    tem_fila boolean;
  BEGIN
    -- A connection to a database that is being dropped waits for the drop, which in turn waits for
    -- this session; the connect timeout breaks that circle.
    PERFORM dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_job_tick',
      coalesce(nullif(split_part(current_setting('unix_socket_directories'), ',', 1), ''), 'localhost'),
      current_setting('port'), replace(replace(p_banco, '\', '\\'), '''', '\'''), current_user));
    SELECT t INTO tem_fila FROM dblink(conexao, 'SELECT to_regclass(''dbms_job.job'') IS NOT NULL') AS r(t boolean);
    IF tem_fila THEN
      PERFORM dblink_exec(conexao, 'CALL dbms_job.executar_pendentes()');
    END IF;
    PERFORM dblink_disconnect(conexao);
  EXCEPTION WHEN OTHERS THEN
    -- A database dropped or refusing connections during the visit is visited again next second.
    IF conexao = ANY (coalesce(dblink_get_connections(), '{}')) THEN
      PERFORM dblink_disconnect(conexao);
    END IF;
  END $$;

CREATE OR REPLACE PROCEDURE kravo_job_tick.executar()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    banco name;
  BEGIN
    FOR banco IN SELECT datname FROM pg_database
                  WHERE datallowconn AND NOT datistemplate AND datname <> current_database() LOOP
      CALL kravo_job_tick.visitar(banco);
    END LOOP;
  END $$;

SELECT cron.schedule('kravo_job_tick', '* * * * *', 'CALL kravo_job_tick.executar()') AS kravo_job_tick_id \gset
-- Without a TCP listener pg_cron must reach the server through its Unix socket.
UPDATE cron.job SET nodename = split_part(current_setting('unix_socket_directories'), ',', 1)
 WHERE jobname = 'kravo_job_tick' AND current_setting('listen_addresses') = '';
\connect :kravo_target_db
