-- The job queue: numbered jobs that run an Oracle block at a time given by an Oracle date
-- expression. A job belongs to the role that created it (inside a definer's-rights package, the
-- package's owner) and runs only in sessions logged in as that role, so it has exactly that role's
-- rights: the scheduler (end of this file) opens one such session per owner and database.
CREATE SCHEMA IF NOT EXISTS dbms_job;

CREATE TABLE dbms_job.job (
  job numeric PRIMARY KEY,
  log_user name NOT NULL DEFAULT current_user,
  what varchar(4000) NOT NULL,
  "interval" varchar(200) NOT NULL,
  last_date timestamp(0),
  next_date timestamp(0) NOT NULL,
  broken varchar(1) NOT NULL DEFAULT 'N' CHECK (broken IN ('Y', 'N')),
  failures numeric NOT NULL DEFAULT 0,
  last_error varchar(4000)
);
CREATE INDEX job_next_date ON dbms_job.job (next_date) WHERE broken = 'N';

-- The owner of a job is whoever created it and never changes.
CREATE FUNCTION dbms_job.keep_log_user() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
  BEGIN
    NEW.log_user := CASE WHEN TG_OP = 'INSERT' THEN current_user ELSE OLD.log_user END;
    RETURN NEW;
  END $$;
CREATE TRIGGER job_log_user BEFORE INSERT OR UPDATE ON dbms_job.job
  FOR EACH ROW EXECUTE FUNCTION dbms_job.keep_log_user();

CREATE VIEW oracompat.dba_jobs AS
  SELECT job, log_user::varchar AS log_user, log_user::varchar AS priv_user, what, "interval",
         last_date, next_date, broken, failures
    FROM dbms_job.job;

-- The pieces of a job's block: identifiers in lower case ("i:name"), numbers ("n:1.5"), texts
-- between single quotes with '' for a quote ("s:text") and the punctuation ( ) , ; . + - * /
-- ("p:;"). Anything else (other quotes, dollar quoting, comments, backslashes outside a text) is
-- refused, so no text can end where the server would see it end differently.
CREATE FUNCTION dbms_job.elementos(p_what text) RETURNS text[]
  LANGUAGE plpgsql IMMUTABLE
  AS $$
  DECLARE
    resto text := p_what;
    trecho text[];
    elementos text[] := '{}';
  BEGIN
    LOOP
      resto := regexp_replace(resto, '^\s+', '');
      EXIT WHEN resto = '';
      IF resto ~ '^(--|/\*)' THEN
        RAISE EXCEPTION 'ORA-06550: comentário não permitido no bloco do job: %', p_what;
      END IF;
      trecho := regexp_match(resto, '^([A-Za-z_][A-Za-z0-9_$#]*)');
      IF trecho IS NOT NULL THEN
        elementos := elementos || ('i:' || lower(trecho[1]));
      ELSE
        trecho := regexp_match(resto, '^([0-9]+(?:\.[0-9]+)?|\.[0-9]+)');
        IF trecho IS NOT NULL THEN
          elementos := elementos || ('n:' || trecho[1]);
        ELSE
          trecho := regexp_match(resto, '^(''((?:[^'']|'''')*)'')');
          IF trecho IS NOT NULL THEN
            elementos := elementos || ('s:' || replace(trecho[2], '''''', ''''));
          ELSIF left(resto, 1) = '''' THEN
            RAISE EXCEPTION 'ORA-01756: texto sem aspas de fechamento no bloco do job: %', p_what;
          ELSIF left(resto, 1) IN ('(', ')', ',', ';', '.', '+', '-', '*', '/') THEN
            trecho := ARRAY[left(resto, 1)];
            elementos := elementos || ('p:' || trecho[1]);
          ELSE
            RAISE EXCEPTION 'ORA-06550: caractere não permitido no bloco do job: %', left(resto, 1);
          END IF;
        END IF;
      END IF;
      resto := substr(resto, length(trecho[1]) + 1);
    END LOOP;
    RETURN elementos;
  END $$;

-- The statements of a job's block, as the queue runs them. A block is "begin <statement>; ...
-- end;" whose statements are procedure calls (owner.package.member, owner.procedure or procedure)
-- with arguments made of texts, numbers, NULL and SYSDATE arithmetic, or COMMIT or NULL. COMMIT is
-- dropped: every run is a transaction of its own (or the caller's, when run now). Each call is
-- written anew from its pieces, so nothing of the block reaches the server as it was written.
CREATE FUNCTION dbms_job.comandos(p_what text) RETURNS text[]
  LANGUAGE plpgsql IMMUTABLE
  AS $$
  DECLARE
    elementos constant text[] := dbms_job.elementos(p_what);
    i integer := 2;
    nome text[];
    argumentos text[];
    profundidade integer;
    resultado text[] := '{}';
  BEGIN
    IF elementos[1] IS DISTINCT FROM 'i:begin' THEN
      RAISE EXCEPTION 'ORA-06550: bloco do job inválido: %', p_what;
    END IF;
    LOOP
      IF elementos[i] IS NULL THEN
        RAISE EXCEPTION 'ORA-06550: bloco do job sem END: %', p_what;
      END IF;
      IF elementos[i] = 'i:end' THEN
        IF elementos[i + 1] = 'p:;' THEN
          i := i + 1;
        END IF;
        IF elementos[i + 1] IS NOT NULL THEN
          RAISE EXCEPTION 'ORA-06550: texto depois do END do bloco do job: %', p_what;
        END IF;
        RETURN resultado;
      END IF;
      IF elementos[i] IN ('i:commit', 'i:null') AND elementos[i + 1] = 'p:;' THEN
        i := i + 2;
        CONTINUE;
      END IF;
      -- The procedure's name: up to three identifiers joined by dots.
      nome := '{}';
      LOOP
        IF left(elementos[i], 2) IS DISTINCT FROM 'i:' OR elementos[i] IN ('i:begin', 'i:end') THEN
          RAISE EXCEPTION 'ORA-06550: comando não permitido no bloco do job: %', p_what;
        END IF;
        nome := nome || substr(elementos[i], 3);
        i := i + 1;
        EXIT WHEN elementos[i] IS DISTINCT FROM 'p:.' OR cardinality(nome) = 3;
        i := i + 1;
      END LOOP;
      -- owner.package.member: each package is a schema of its own name.
      IF cardinality(nome) = 3 THEN
        nome := nome[2:3];
      END IF;
      argumentos := '{}';
      IF elementos[i] = 'p:(' THEN
        profundidade := 1;
        i := i + 1;
        WHILE profundidade > 0 LOOP
          CASE
            WHEN elementos[i] IS NULL THEN
              RAISE EXCEPTION 'ORA-06550: parêntese sem fechamento no bloco do job: %', p_what;
            WHEN elementos[i] IN ('p:(', 'p:)') THEN
              profundidade := profundidade + CASE elementos[i] WHEN 'p:(' THEN 1 ELSE -1 END;
              IF profundidade > 0 THEN
                argumentos := argumentos || substr(elementos[i], 3);
              END IF;
            WHEN elementos[i] IN ('p:,', 'p:+', 'p:-', 'p:*', 'p:/') THEN
              argumentos := argumentos || substr(elementos[i], 3);
            -- Division is decimal, as on Oracle: 1/24 is an hour, not zero.
            WHEN left(elementos[i], 2) = 'n:' AND 'p:/' IN (elementos[i - 1], elementos[i + 1]) THEN
              argumentos := argumentos || format('(%s::numeric)', substr(elementos[i], 3));
            WHEN left(elementos[i], 2) = 'n:' THEN
              argumentos := argumentos || substr(elementos[i], 3);
            WHEN elementos[i] = 'i:null' THEN
              argumentos := argumentos || 'NULL'::text;
            WHEN elementos[i] = 'i:sysdate' THEN
              argumentos := argumentos || 'localtimestamp(0)'::text;
            WHEN left(elementos[i], 2) = 's:' THEN
              argumentos := argumentos || quote_literal(substr(elementos[i], 3));
            ELSE
              RAISE EXCEPTION 'ORA-06550: argumento não permitido no bloco do job: %', p_what;
          END CASE;
          i := i + 1;
        END LOOP;
      END IF;
      IF elementos[i] IS DISTINCT FROM 'p:;' THEN
        RAISE EXCEPTION 'ORA-06550: comando não permitido no bloco do job: %', p_what;
      END IF;
      i := i + 1;
      resultado := resultado || format('CALL %s(%s)',
                                       (SELECT string_agg(quote_ident(parte), '.') FROM unnest(nome) parte),
                                       array_to_string(argumentos, ' '));
    END LOOP;
  END $$;

-- Evaluates an interval such as "(sysdate + (1/24/60) *2.5)" for the time p_agora. Only SYSDATE,
-- numbers, arithmetic and parentheses are accepted; numbers are decimal, as on Oracle, so that
-- 1/24/60 is a minute and not zero. An interval that cannot be computed (a date out of range
-- included) raises ORA-23420.
CREATE FUNCTION dbms_job.proxima_data(p_interval text, p_agora timestamp) RETURNS timestamp
  LANGUAGE plpgsql
  SET search_path = oracompat, oracle, pg_catalog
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
    BEGIN
      EXECUTE 'SELECT (' || expressao || ')::timestamp' INTO proxima USING p_agora;
    EXCEPTION WHEN OTHERS THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: %', p_interval;
    END;
    RETURN date_trunc('second', proxima);
  END $$;

-- Refuses a job that does not exist or belongs to another owner than the current user.
CREATE PROCEDURE dbms_job.exigir_proprio(p_job numeric)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    dono name;
  BEGIN
    SELECT log_user INTO dono FROM dbms_job.job WHERE job = p_job;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-23421: o job % não existe na fila', p_job;
    END IF;
    IF dono <> current_user THEN
      RAISE EXCEPTION 'ORA-23421: o job % pertence a outro usuário (%)', p_job, dono
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Creates the job with the given number; an existing number is refused. The job belongs to the
-- current user, who must be able to log in (the scheduler runs it in a session of that user) and
-- must not be a superuser (a job never runs in a superuser's session).
CREATE PROCEDURE dbms_job.isubmit(p_job numeric, p_what text, p_next_date timestamp, p_interval text)
  LANGUAGE plpgsql
  AS $$
  BEGIN
    IF p_job IS NULL OR p_job <= 0 OR p_job <> trunc(p_job) THEN
      RAISE EXCEPTION 'ORA-23421: número de job inválido: %', coalesce(p_job::text, '(nulo)');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = current_user AND rolcanlogin AND NOT rolsuper) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: um job pertence a um usuário que entra no banco e não é superusuário, não a %', current_user
        USING ERRCODE = 'insufficient_privilege';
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
    CALL dbms_job.exigir_proprio(p_job);
    DELETE FROM dbms_job.job WHERE job = p_job;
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

-- Runs one of the current user's jobs now, in the caller's session and transaction; the job's own
-- error reaches the caller.
CREATE PROCEDURE dbms_job.run(p_job numeric)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp := date_trunc('second', clock_timestamp())::timestamp;
  BEGIN
    CALL dbms_job.exigir_proprio(p_job);
    SELECT * INTO definicao FROM dbms_job.job WHERE job = p_job FOR UPDATE;
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
  END $$;

-- Runs every due job of the current user once, each in a transaction of its own. A failure (an
-- interval that cannot be computed included) is that job's alone: it is counted, and 16 failures
-- in a row break the job; an interval that cannot be computed leaves the job due.
CREATE PROCEDURE dbms_job.executar_pendentes()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    pendente record;
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp;
    proxima timestamp;
    erro text;
  BEGIN
    IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: a fila de jobs não roda em sessão de superusuário'
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    FOR pendente IN SELECT job FROM dbms_job.job
                     WHERE log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
                     ORDER BY next_date, job LOOP
      SELECT * INTO definicao FROM dbms_job.job
       WHERE job = pendente.job AND log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
         FOR UPDATE SKIP LOCKED;
      IF FOUND THEN
        inicio := date_trunc('second', clock_timestamp())::timestamp;
        BEGIN
          CALL dbms_job.executar_comandos(definicao.what);
          UPDATE dbms_job.job
             SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
                 failures = 0, last_error = NULL
           WHERE job = definicao.job;
        EXCEPTION WHEN OTHERS THEN
          GET STACKED DIAGNOSTICS erro = MESSAGE_TEXT;
          BEGIN
            proxima := dbms_job.proxima_data(definicao."interval", inicio);
          EXCEPTION WHEN OTHERS THEN
            proxima := definicao.next_date;
          END;
          UPDATE dbms_job.job
             SET failures = failures + 1,
                 broken = CASE WHEN failures + 1 >= 16 THEN 'Y' ELSE 'N' END,
                 next_date = proxima,
                 last_error = left(erro, 4000)
           WHERE job = definicao.job;
        END;
      END IF;
      COMMIT;
    END LOOP;
  END $$;

-- The scheduler's session of one owner in one database: runs the owner's due jobs every second
-- until the minute is nearly over; the scheduler opens the next session at the next minute.
CREATE PROCEDURE dbms_job.servir_fila()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    fim constant timestamptz := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
  BEGIN
    LOOP
      CALL dbms_job.executar_pendentes();
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_sleep(1);
      COMMIT;
    END LOOP;
  END $$;

-- The scheduler lives in the database that pg_cron serves (cron.database_name = 'postgres'). It
-- keeps, for each owner of jobs in each database that allows connections and is no template, a
-- pg_cron job that runs dbms_job.servir_fila() every minute in that database, logged in as that
-- owner (pg_cron's background workers need no password). So each database's queue, and each
-- owner's, runs on its own, and no job runs in a superuser's session. A session of its own (run
-- every minute, looking again every second) finds the owners; test databases cloned from a
-- template and the local demo database are served alike. The queue's sessions are ended by
-- DROP DATABASE ... WITH (FORCE).
\set kravo_target_db :DBNAME
\connect postgres
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS pg_cron;
CREATE EXTENSION IF NOT EXISTS dblink;
CREATE SCHEMA IF NOT EXISTS kravo_job_tick;

-- The owners of jobs that are not broken in a database, through a connection kept open for it; null
-- when the database cannot be asked now (being created or dropped), empty when it has no queue.
CREATE OR REPLACE FUNCTION kravo_job_tick.donos(p_banco name) RETURNS name[]
  LANGUAGE plpgsql
  AS $$
  DECLARE
    conexao constant text := 'kravo_fila:' || p_banco;
    tem_fila boolean;
    donos name[];
  BEGIN
    IF NOT conexao = ANY (coalesce(dblink_get_connections(), '{}')) THEN
      -- A database being dropped holds its lock: a connection would wait for the drop, and the drop
      -- for the connection.
      IF EXISTS (SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.objid
                  WHERE l.locktype = 'object' AND l.classid = 'pg_database'::regclass
                    AND l.mode = 'AccessExclusiveLock' AND d.datname = p_banco) THEN
        RETURN NULL;
      END IF;
      -- A superuser's session: it resolves nothing through the database's own search path.
      PERFORM dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_job_tick options=''-c search_path=pg_catalog''',
        coalesce(nullif(split_part(current_setting('unix_socket_directories'), ',', 1), ''), 'localhost'),
        current_setting('port'), replace(replace(p_banco, '\', '\\'), '''', '\'''), current_user));
    END IF;
    SELECT t INTO tem_fila FROM dblink(conexao, 'SELECT to_regclass(''dbms_job.job'') IS NOT NULL') AS r(t boolean);
    IF NOT tem_fila THEN
      PERFORM dblink_disconnect(conexao);
      RETURN '{}';
    END IF;
    SELECT coalesce(array_agg(d), '{}') INTO donos
      FROM dblink(conexao, 'SELECT DISTINCT log_user FROM dbms_job.job WHERE broken = ''N''') AS r(d name);
    RETURN donos;
  EXCEPTION WHEN OTHERS THEN
    IF conexao = ANY (coalesce(dblink_get_connections(), '{}')) THEN
      PERFORM dblink_disconnect(conexao);
    END IF;
    RETURN NULL;
  END $$;

-- One look: a pg_cron job for each owner that can log in and is no superuser, in each database; the
-- pg_cron jobs and connections of databases and owners that are gone are dropped.
CREATE OR REPLACE PROCEDURE kravo_job_tick.conciliar()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    banco name;
    donos name[];
    dono name;
    conexao text;
    agendado record;
  BEGIN
    FOR banco IN SELECT datname FROM pg_database
                  WHERE datallowconn AND NOT datistemplate AND datname <> current_database() LOOP
      donos := kravo_job_tick.donos(banco);
      CONTINUE WHEN donos IS NULL;
      FOREACH dono IN ARRAY donos LOOP
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = dono AND rolcanlogin AND NOT rolsuper)
           AND NOT EXISTS (SELECT 1 FROM cron.job WHERE jobname = 'kravo_fila ' || banco AND username = dono) THEN
          PERFORM cron.schedule_in_database('kravo_fila ' || banco, '* * * * *', 'CALL dbms_job.servir_fila()', banco, dono);
        END IF;
      END LOOP;
      FOR agendado IN SELECT jobid FROM cron.job
                       WHERE jobname = 'kravo_fila ' || banco AND NOT username = ANY (donos) LOOP
        PERFORM cron.unschedule(agendado.jobid);
      END LOOP;
    END LOOP;
    FOR agendado IN SELECT j.jobid FROM cron.job j
                     WHERE j.jobname LIKE 'kravo_fila %'
                       AND NOT EXISTS (SELECT 1 FROM pg_database d
                                        WHERE d.datname = j.database AND d.datallowconn AND NOT d.datistemplate) LOOP
      PERFORM cron.unschedule(agendado.jobid);
    END LOOP;
    FOREACH conexao IN ARRAY coalesce(dblink_get_connections(), '{}') LOOP
      IF NOT EXISTS (SELECT 1 FROM pg_database
                      WHERE 'kravo_fila:' || datname = conexao AND datallowconn AND NOT datistemplate) THEN
        PERFORM dblink_disconnect(conexao);
      END IF;
    END LOOP;
  END $$;

-- Looks every second until the minute is nearly over; pg_cron starts it again every minute.
CREATE OR REPLACE PROCEDURE kravo_job_tick.executar()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    fim constant timestamptz := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
  BEGIN
    LOOP
      CALL kravo_job_tick.conciliar();
      COMMIT;
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_sleep(1);
    END LOOP;
  END $$;

SELECT cron.schedule('kravo_job_tick', '* * * * *', 'CALL kravo_job_tick.executar()') AS kravo_job_tick_id \gset
\connect :kravo_target_db
