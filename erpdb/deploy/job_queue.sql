BEGIN;

-- The job queue: numbered jobs that run an Oracle block at a time given by an Oracle date
-- expression. A job belongs to the role that created it (inside a definer's-rights package, the
-- package's owner) and runs only in sessions logged in as that role, so it has exactly that role's
-- rights: the scheduler (end of this file) opens one such session per owner and database.
CREATE SCHEMA IF NOT EXISTS dbms_job;

CREATE TABLE dbms_job.job(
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

CREATE INDEX job_next_date ON dbms_job.job(next_date)
WHERE
  broken = 'N';

-- The owner and the creator of a job are whoever created it and never change.
CREATE FUNCTION dbms_job.keep_log_user()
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

CREATE TRIGGER job_log_user
  BEFORE INSERT OR UPDATE ON dbms_job.job
  FOR EACH ROW
  EXECUTE FUNCTION dbms_job.keep_log_user();

CREATE VIEW oracompat.dba_jobs AS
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
CREATE TABLE dbms_job.execucao(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  job bigint NOT NULL,
  inicio timestamp(3) NOT NULL,
  fim timestamp(3) NOT NULL,
  resultado varchar(1) NOT NULL CHECK (resultado IN ('S', 'F', 'T', 'B')),
  erro varchar(4000),
  sob_demanda boolean NOT NULL DEFAULT FALSE
);

CREATE INDEX execucao_job_inicio ON dbms_job.execucao(job, inicio);

-- The last failure of each job, which the resource list shows, without reading its successes.
CREATE INDEX execucao_job_falha ON dbms_job.execucao(job, inicio)
WHERE
  resultado IN ('F', 'T');

CREATE INDEX execucao_inicio ON dbms_job.execucao(inicio);

REVOKE ALL ON dbms_job.execucao FROM PUBLIC;

-- How long runs are kept and how many of each job: settings of the database
-- (ALTER DATABASE ... SET kravo_fila.historico_dias = '30'), 90 days and 10,000 runs by default.
CREATE FUNCTION dbms_job.historico_dias()
  RETURNS integer
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.historico_dias', true), ''), '90')::integer $$;

CREATE FUNCTION dbms_job.historico_por_job()
  RETURNS integer
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.historico_por_job', true), ''), '10000')::integer $$;

-- A run's error as kept: the first 4,000 characters, cut after the last whole word that fits.
-- Texts are characters here, so no cut falls inside a multibyte character.
CREATE FUNCTION dbms_job.texto_do_erro(p_erro text)
  RETURNS varchar
  LANGUAGE sql
  IMMUTABLE
  AS $$
    SELECT CASE WHEN length(p_erro) <= 4000 THEN p_erro
                ELSE coalesce(substring(left(p_erro, 4001) FROM '^(.*[^[:space:]])[[:space:]]'), left(p_erro, 4000)) END
  $$;

-- Records one run and drops the job's runs beyond its cap, a small batch at a time and skipping
-- rows another session holds, so that nobody waits on it.
CREATE FUNCTION dbms_job.registrar_execucao(p_job numeric, p_inicio timestamp, p_fim timestamp, p_resultado varchar, p_erro text, p_sob_demanda boolean)
  RETURNS void
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    INSERT INTO dbms_job.execucao (job, inicio, fim, resultado, erro, sob_demanda)
    VALUES (p_job, p_inicio, p_fim, p_resultado, dbms_job.texto_do_erro(p_erro), p_sob_demanda);
    DELETE FROM dbms_job.execucao
     WHERE id IN (SELECT id FROM dbms_job.execucao WHERE job = p_job
                   ORDER BY inicio DESC OFFSET dbms_job.historico_por_job() LIMIT 100
                     FOR UPDATE SKIP LOCKED);
  END $$;

-- Records once that a broken job came due and was skipped, then drops a batch of runs older than
-- the retention period.
CREATE FUNCTION dbms_job.manter_historico()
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
                        WHERE e.job = j.job AND e.resultado = 'B' AND e.inicio >= j.next_date);
    DELETE FROM dbms_job.execucao
     WHERE id IN (SELECT id FROM dbms_job.execucao
                   WHERE inicio < localtimestamp - make_interval(days => dbms_job.historico_dias())
                   ORDER BY inicio LIMIT 1000
                     FOR UPDATE SKIP LOCKED);
  END $$;

-- The jobs running now in the queue's sessions of this database, and since when: the session's
-- application name says so while a job runs, and every user may read it.
CREATE VIEW dbms_job.em_execucao AS
SELECT
  j.job,
  to_timestamp(a.desde)::timestamp(0) AS desde
FROM (
  SELECT
    s.usesysid,
    CASE WHEN s.application_name ~ '^kravo_fila job [0-9]+ ate [0-9]+ desde [0-9]+$' THEN
      split_part(s.application_name, ' ', 3)::numeric
    END AS job,
    CASE WHEN s.application_name ~ '^kravo_fila job [0-9]+ ate [0-9]+ desde [0-9]+$' THEN
      split_part(s.application_name, ' ', 7)::bigint
    END AS desde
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
  JOIN dbms_job.job j ON j.job = a.job
    AND a.usesysid =(
      SELECT
        r.oid
      FROM
        pg_catalog.pg_roles r
    WHERE
      r.rolname = j.log_user);

-- The pieces of a job's block: identifiers in lower case ("i:name"), numbers ("n:1.5"), texts
-- between single quotes with '' for a quote ("s:text") and the punctuation ( ) , ; . + - * /
-- ("p:;"). Anything else (other quotes, dollar quoting, comments, backslashes outside a text) is
-- refused, so no text can end where the server would see it end differently. One pass over the
-- text, after its length is checked.
CREATE FUNCTION dbms_job.elementos(p_what text)
  RETURNS text[]
  LANGUAGE plpgsql
  IMMUTABLE
  AS $$
  DECLARE
    trecho text[];
    elementos text[] := '{}';
  BEGIN
    IF length(p_what) > 4000 THEN
      RAISE EXCEPTION 'ORA-06550: bloco do job com mais de 4000 caracteres (%)', length(p_what);
    END IF;
    FOR trecho IN
      SELECT regexp_matches(p_what, '(\s+)|(--|/\*)|([A-Za-z_][A-Za-z0-9_$#]*)|([0-9]+(?:\.[0-9]+)?|\.[0-9]+)'
                                    '|(''(?:[^'']|'''')*'')|([(),;.+*/-])|(.)', 'g')
    LOOP
      CASE
        WHEN trecho[1] IS NOT NULL THEN
          NULL;
        WHEN trecho[2] IS NOT NULL THEN
          RAISE EXCEPTION 'ORA-06550: comentário não permitido no bloco do job: %', p_what;
        WHEN trecho[3] IS NOT NULL THEN
          elementos := elementos || ('i:' || lower(trecho[3]));
        WHEN trecho[4] IS NOT NULL THEN
          elementos := elementos || ('n:' || trecho[4]);
        WHEN trecho[5] IS NOT NULL THEN
          elementos := elementos || ('s:' || replace(substr(trecho[5], 2, length(trecho[5]) - 2), '''''', ''''));
        WHEN trecho[6] IS NOT NULL THEN
          elementos := elementos || ('p:' || trecho[6]);
        WHEN trecho[7] = '''' THEN
          RAISE EXCEPTION 'ORA-01756: texto sem aspas de fechamento no bloco do job: %', p_what;
        ELSE
          RAISE EXCEPTION 'ORA-06550: caractere não permitido no bloco do job: %', trecho[7];
      END CASE;
    END LOOP;
    RETURN elementos;
  END $$;

-- One procedure call of a job's block: the schema (null for a name the search path resolves), the
-- procedure, the arguments as SQL and how many there are.
CREATE TYPE dbms_job.chamada AS (
  esquema text,
  procedimento text,
  argumentos text,
  quantidade integer
);

-- The calls of a job's block, as the queue runs them. A block is "begin <statement>; ... end;"
-- whose statements are procedure calls (owner.package.member, owner.procedure or procedure) with
-- arguments made of texts, numbers, NULL and SYSDATE arithmetic, or COMMIT or NULL. COMMIT is
-- dropped: every run is a transaction of its own (or the caller's, when run now). Each call is
-- written anew from its pieces, so nothing of the block reaches the server as it was written. A
-- job may not call the queue's own routines nor the catalogue's packages, which decide who may
-- create, drop and run jobs and who writes the log.
CREATE FUNCTION dbms_job.chamadas(p_what text)
  RETURNS SETOF dbms_job.chamada
  LANGUAGE plpgsql
  IMMUTABLE
  AS $$
  DECLARE
    elementos constant text[] := dbms_job.elementos(p_what);
    i integer := 2;
    nome text[];
    argumentos text[];
    quantidade integer;
    profundidade integer;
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
        RETURN;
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
      IF cardinality(nome) = 2 AND nome[1] IN ('dbms_job', 'pkg_integracao_recurso', 'pkg_integracao_log') THEN
        RAISE EXCEPTION 'ORA-06550: um job não chama %.%: a fila de jobs e os pacotes do catálogo não são chamados por jobs',
          nome[1], nome[2]
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      argumentos := '{}';
      quantidade := 0;
      IF elementos[i] = 'p:(' THEN
        profundidade := 1;
        i := i + 1;
        IF elementos[i] IS DISTINCT FROM 'p:)' THEN
          quantidade := 1;
        END IF;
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
              IF elementos[i] = 'p:,' AND profundidade = 1 THEN
                quantidade := quantidade + 1;
              END IF;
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
      RETURN NEXT (CASE WHEN cardinality(nome) = 2 THEN nome[1] END, nome[cardinality(nome)],
                   array_to_string(argumentos, ' '), quantidade)::dbms_job.chamada;
    END LOOP;
  END $$;

-- The statements of a job's block, as the queue runs them.
CREATE FUNCTION dbms_job.comandos(p_what text)
  RETURNS text[]
  LANGUAGE sql
  IMMUTABLE
  AS $$
    SELECT coalesce(array_agg(format('CALL %s(%s)', concat_ws('.', quote_ident(esquema), quote_ident(procedimento)),
                                     argumentos)), '{}')
      FROM dbms_job.chamadas(p_what)
  $$;

-- Evaluates an interval such as "(sysdate + (1/24/60) *2.5)" for the time p_agora. Only SYSDATE,
-- numbers, arithmetic and parentheses are accepted; numbers are decimal, as on Oracle, so that
-- 1/24/60 is a minute and not zero. An interval that cannot be computed (a date out of range,
-- beyond Oracle's last date included) raises ORA-23420.
CREATE FUNCTION dbms_job.proxima_data(p_interval text, p_agora timestamp)
  RETURNS timestamp
  LANGUAGE plpgsql
  SET search_path = oracompat, oracle, pg_catalog, pg_temp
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
    IF proxima >= timestamp '10000-01-01' THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: % (a data passa de 31/12/9999)', p_interval;
    END IF;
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

-- Refuses a block that can only fail when it runs: a call of something that is not a procedure the
-- current user may run with that many arguments, or arguments that do not compute.
CREATE PROCEDURE dbms_job.exigir_bloco_executavel(p_what text)
LANGUAGE plpgsql
AS $$
  DECLARE
    chamada dbms_job.chamada;
  BEGIN
    FOR chamada IN SELECT * FROM dbms_job.chamadas(p_what) LOOP
      IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p
                      WHERE p.prokind = 'p' AND p.proname = chamada.procedimento
                        AND p.pronamespace = ANY (SELECT n.oid FROM pg_catalog.pg_namespace n
                                                   WHERE n.nspname = coalesce(chamada.esquema, '')
                                                      OR (chamada.esquema IS NULL AND n.nspname = ANY (current_schemas(false))))
                        AND chamada.quantidade BETWEEN p.pronargs - p.pronargdefaults AND p.pronargs
                        AND has_schema_privilege(p.pronamespace, 'USAGE')
                        AND has_function_privilege(p.oid, 'EXECUTE')) THEN
        RAISE EXCEPTION 'ORA-06550: o bloco do job chama %, que não é um procedimento que % possa executar com % argumento(s)',
          concat_ws('.', chamada.esquema, chamada.procedimento), current_user, chamada.quantidade
          USING ERRCODE = 'undefined_function';
      END IF;
      IF chamada.argumentos <> '' THEN
        BEGIN
          EXECUTE 'SELECT ' || chamada.argumentos;
        EXCEPTION WHEN OTHERS THEN
          RAISE EXCEPTION 'ORA-06550: argumentos inválidos na chamada de % no bloco do job: %',
            concat_ws('.', chamada.esquema, chamada.procedimento), SQLERRM;
        END;
      END IF;
    END LOOP;
  END $$;

-- Creates the job with the given number; an existing number is refused. The job belongs to the
-- current user, who must be able to log in (the scheduler runs it in a session of that user) and
-- must not be a superuser (a job never runs in a superuser's session). A block or an interval that
-- could only fail or misbehave later is refused now: the next run of the interval may not come
-- before the present (an interval of zero runs the job again at once, as the console's default
-- frequency asks).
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
    CALL dbms_job.exigir_bloco_executavel(p_what);
    IF dbms_job.proxima_data(p_interval, localtimestamp(0)) < localtimestamp(0) THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: % (a próxima execução fica antes de agora)', p_interval;
    END IF;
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

-- A job never runs in a superuser's session: its code could reset the role a superuser had set.
CREATE PROCEDURE dbms_job.exigir_sessao_comum()
LANGUAGE plpgsql
AS $$
  BEGIN
    IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: um job não roda em sessão de superusuário'
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Runs one of the current user's jobs now, in the caller's session and transaction; the job's own
-- error reaches the caller.
CREATE PROCEDURE dbms_job.run(p_job numeric)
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
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
    PERFORM dbms_job.registrar_execucao(p_job, inicio_exato, clock_timestamp()::timestamp(3), 'S', NULL, true);
  END $$;

-- How long a job may wait for a lock, and the least time it may run: settings of the database
-- (ALTER DATABASE ... SET kravo_fila.espera_bloqueio = '5s'), 30 seconds each by default. A job may
-- run for its own interval, at least that least time and at most an hour.
CREATE FUNCTION dbms_job.espera_bloqueio()
  RETURNS text
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.espera_bloqueio', true), ''), '30s') $$;

CREATE FUNCTION dbms_job.limite_execucao(p_interval text, p_inicio timestamp)
  RETURNS interval
  LANGUAGE plpgsql
  STABLE
  AS $$
  DECLARE
    minimo constant interval := coalesce(nullif(current_setting('kravo_fila.execucao_minima', true), ''), '30s')::interval;
    intervalo interval;
  BEGIN
    BEGIN
      intervalo := dbms_job.proxima_data(p_interval, p_inicio) - p_inicio;
    EXCEPTION WHEN OTHERS THEN
      intervalo := minimo;
    END;
    RETURN least(greatest(intervalo, minimo), interval '1 hour');
  END $$;

-- Runs every due job of the current user once, each in a transaction of its own. A failure (an
-- interval that cannot be computed included) is that job's alone: it is counted, and 16 failures
-- in a row break the job; an interval that cannot be computed leaves the job due. A job waits for
-- a lock at most dbms_job.espera_bloqueio(); while it runs, the session's application name says
-- until when it may run, and the scheduler cancels it after that (kravo_job_tick.vigiar).
CREATE PROCEDURE dbms_job.executar_pendentes()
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
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    PERFORM dbms_job.manter_historico();
    COMMIT;
    FOR pendente IN SELECT job FROM dbms_job.job
                     WHERE log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
                     ORDER BY next_date, job LOOP
      SELECT * INTO definicao FROM dbms_job.job
       WHERE job = pendente.job AND log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
         FOR UPDATE SKIP LOCKED;
      IF FOUND THEN
        inicio := date_trunc('second', clock_timestamp())::timestamp;
        inicio_exato := clock_timestamp()::timestamp(3);
        PERFORM pg_catalog.set_config('lock_timeout', dbms_job.espera_bloqueio(), true);
        PERFORM pg_catalog.set_config('application_name',
          format('kravo_fila job %s ate %s desde %s', definicao.job,
                 floor(extract(epoch FROM clock_timestamp() + dbms_job.limite_execucao(definicao."interval", inicio))),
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
            erro := format('ORA-01013: o job %s passou do tempo limite de execução e foi cancelado', definicao.job);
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
                 last_error = left(erro, 4000)
           WHERE job = definicao.job;
        END IF;
        PERFORM dbms_job.registrar_execucao(definicao.job, inicio_exato, clock_timestamp()::timestamp(3), resultado,
                                            erro, false);
      END IF;
      COMMIT;
    END LOOP;
  END $$;

-- The scheduler's session of one owner in one database: runs the owner's due jobs every second
-- until the minute is nearly over; the scheduler opens the next session at the next minute. A
-- cancel meant for a job that ended just before it arrived ends only the pause.
CREATE PROCEDURE dbms_job.servir_fila()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim constant timestamptz := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
  BEGIN
    LOOP
      CALL dbms_job.executar_pendentes();
      EXIT WHEN clock_timestamp() >= fim;
      BEGIN
        PERFORM pg_catalog.pg_sleep(1);
      EXCEPTION WHEN query_canceled THEN
        NULL;
      END;
      COMMIT;
    END LOOP;
  END $$;

COMMIT;
