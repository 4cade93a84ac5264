-- The job queue: numbered jobs that run an Oracle block at a time given by an Oracle date
-- expression. A job belongs to the role that created it (inside a definer's-rights package, the
-- package's owner) and runs with exactly that role's rights: in a session of that role, or in the
-- database's queue session of another owner through a definer's-rights routine of its own (the
-- scheduler, end of this file, opens one queue session per database).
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
  last_error varchar(4000),
  -- The user of the session that created the job, also through a definer's-rights package.
  criador name NOT NULL DEFAULT session_user
);
CREATE INDEX job_next_date ON dbms_job.job (next_date) WHERE broken = 'N';

-- The owner and the creator of a job are whoever created it and never change.
CREATE FUNCTION dbms_job.keep_log_user() RETURNS trigger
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
CREATE TRIGGER job_log_user BEFORE INSERT OR UPDATE ON dbms_job.job
  FOR EACH ROW EXECUTE FUNCTION dbms_job.keep_log_user();

-- A job's runs go with it: a later job of the same number starts without them.
CREATE FUNCTION dbms_job.apagar_execucoes() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    DELETE FROM dbms_job.execucao WHERE job = OLD.job;
    RETURN NULL;
  END $$;

CREATE VIEW oracompat.dba_jobs AS
  SELECT job, log_user::varchar AS log_user, log_user::varchar AS priv_user, what, "interval",
         last_date, next_date, broken, failures
    FROM dbms_job.job;

-- Every run of every job: start and end with milliseconds, the outcome (S success, F failure,
-- T timed out, B skipped because the job is broken) and a failure's error. Only the queue writes
-- it, through the definer routines below; the catalogue offers it to users through a view under
-- row security, where a bigint job number lets a query's equality reach the index before the
-- policy's check (numeric equality is not leakproof).
CREATE TABLE dbms_job.execucao (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  job bigint NOT NULL,
  inicio timestamp(3) NOT NULL,
  fim timestamp(3) NOT NULL,
  resultado varchar(1) NOT NULL CHECK (resultado IN ('S', 'F', 'T', 'B')),
  erro varchar(4000),
  sob_demanda boolean NOT NULL DEFAULT false
);
CREATE INDEX execucao_job_inicio ON dbms_job.execucao (job, inicio);
-- The last failure of each job, which the resource list shows, without reading its successes.
CREATE INDEX execucao_job_falha ON dbms_job.execucao (job, inicio) WHERE resultado IN ('F', 'T');
CREATE INDEX execucao_inicio ON dbms_job.execucao (inicio);
REVOKE ALL ON dbms_job.execucao FROM PUBLIC;

-- The queue's settings are the database's (ALTER DATABASE ... SET kravo_fila.historico_dias = '30'),
-- never a session's: a caller who sets one in his own session before running a job changes nothing.
CREATE FUNCTION dbms_job.configuracao(p_nome text, p_padrao text) RETURNS text
  LANGUAGE sql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT coalesce((SELECT nullif(substr(c, length(p_nome) + 2), '')
                       FROM pg_db_role_setting s, unnest(s.setconfig) c
                      WHERE s.setdatabase = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
                        AND s.setrole = 0 AND c LIKE p_nome || '=%'
                      LIMIT 1), p_padrao)
  $$;

-- How long runs are kept and how many of each job: 90 days and 10,000 runs by default.
CREATE FUNCTION dbms_job.historico_dias() RETURNS integer
  LANGUAGE sql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.historico_dias', '90')::integer $$;
CREATE FUNCTION dbms_job.historico_por_job() RETURNS integer
  LANGUAGE sql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.historico_por_job', '10000')::integer $$;

-- A run's error as kept: the first 4,000 characters, cut after the last whole word that fits.
-- Texts are characters here, so no cut falls inside a multibyte character.
CREATE FUNCTION dbms_job.texto_do_erro(p_erro text) RETURNS varchar
  LANGUAGE sql IMMUTABLE
  AS $$
    SELECT CASE WHEN length(p_erro) <= 4000 THEN p_erro
                ELSE coalesce(substring(left(p_erro, 4001) FROM '^(.*[^[:space:]])[[:space:]]'), left(p_erro, 4000)) END
  $$;

CREATE TRIGGER job_execucoes AFTER DELETE ON dbms_job.job
  FOR EACH ROW EXECUTE FUNCTION dbms_job.apagar_execucoes();

-- Records one run and drops the job's runs beyond its cap, a small batch at a time and skipping
-- rows another session holds, so that nobody waits on it. The job number is compared as the
-- history's bigint, so both statements reach the index on (job, inicio); the cap's boundary is read
-- from that index without locking the runs it keeps, and only the runs past it are locked.
CREATE FUNCTION dbms_job.registrar_execucao(p_job numeric, p_inicio timestamp, p_fim timestamp, p_resultado varchar,
                                            p_erro text, p_sob_demanda boolean) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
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
CREATE TABLE dbms_job.marca_de_execucao (
  pid integer NOT NULL,
  transacao xid8 NOT NULL,
  job numeric NOT NULL,
  PRIMARY KEY (pid, transacao)
);
-- Whether p_dono owns the job p_job, for the mark's check by owners who may not read the queue.
CREATE FUNCTION dbms_job.job_do_dono(p_job numeric, p_dono name) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT EXISTS (SELECT 1 FROM dbms_job.job WHERE job = p_job AND log_user = p_dono) $$;
ALTER TABLE dbms_job.marca_de_execucao ENABLE ROW LEVEL SECURITY;
CREATE POLICY marca_do_dono ON dbms_job.marca_de_execucao FOR INSERT
  WITH CHECK (pid = pg_catalog.pg_backend_pid() AND transacao = pg_catalog.pg_current_xact_id()
              AND dbms_job.job_do_dono(job, current_user));
REVOKE ALL ON dbms_job.marca_de_execucao FROM PUBLIC;
GRANT INSERT ON dbms_job.marca_de_execucao TO PUBLIC;

-- The owner and the creator of the job that the current transaction runs; nulls outside a job.
CREATE FUNCTION dbms_job.job_da_transacao(OUT dono name, OUT criador name) RETURNS record
  LANGUAGE sql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT j.log_user, j.criador
      FROM dbms_job.marca_de_execucao m JOIN dbms_job.job j ON j.job = m.job
     WHERE m.pid = pg_backend_pid() AND m.transacao = pg_current_xact_id_if_assigned()
  $$;

-- Records once that a broken job came due and was skipped, then drops a batch of runs older than
-- the retention period and one of marks of ended transactions, skipping rows another session holds.
CREATE FUNCTION dbms_job.manter_historico() RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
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
CREATE VIEW dbms_job.em_execucao AS
  SELECT j.job, pg_catalog.to_timestamp(a.marca[2]::bigint)::timestamp(0) AS desde
    FROM (SELECT s.usesysid, s.backend_type,
                 pg_catalog.regexp_match(s.application_name,
                                         '^kravo_fila job ([0-9]{1,18}) ate [0-9]{1,18} desde ([0-9]{1,18})$') AS marca
            FROM pg_catalog.pg_stat_activity s
           WHERE s.datid = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database())) a
    JOIN dbms_job.job j ON j.job = a.marca[1]::numeric
                       AND (a.backend_type = 'pg_cron'
                            OR a.usesysid = (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = j.log_user));

-- The pieces of a job's block: identifiers in lower case ("i:name"), numbers ("n:1.5"), texts
-- between single quotes with '' for a quote ("s:text") and the punctuation ( ) , ; . + - * /
-- ("p:;"). Anything else (other quotes, dollar quoting, comments, backslashes outside a text) is
-- refused, so no text can end where the server would see it end differently. One pass over the
-- text, after its length is checked.
CREATE FUNCTION dbms_job.elementos(p_what text) RETURNS text[]
  LANGUAGE plpgsql IMMUTABLE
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
CREATE TYPE dbms_job.chamada AS (esquema text, procedimento text, argumentos text, quantidade integer);

-- The calls of a job's block, as the queue runs them. A block is "begin <statement>; ... end;"
-- whose statements are procedure calls (owner.package.member, owner.procedure or procedure) with
-- arguments made of texts, numbers, NULL and SYSDATE arithmetic, or COMMIT or NULL. COMMIT is
-- dropped: every run is a transaction of its own (or the caller's, when run now). Each call is
-- written anew from its pieces, so nothing of the block reaches the server as it was written. A
-- job may not call the queue's own routines nor the catalogue's packages, which decide who may
-- create, drop and run jobs and who writes the log.
CREATE FUNCTION dbms_job.chamadas(p_what text) RETURNS SETOF dbms_job.chamada
  LANGUAGE plpgsql IMMUTABLE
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
CREATE FUNCTION dbms_job.comandos(p_what text) RETURNS text[]
  LANGUAGE sql IMMUTABLE
  AS $$
    SELECT coalesce(array_agg(format('CALL %s(%s)', concat_ws('.', quote_ident(esquema), quote_ident(procedimento)),
                                     argumentos)), '{}')
      FROM dbms_job.chamadas(p_what)
  $$;

-- Evaluates an interval such as "(sysdate + (1/24/60) *2.5)" for the time p_agora. Only SYSDATE,
-- numbers, arithmetic and parentheses are accepted; numbers are decimal, as on Oracle, so that
-- 1/24/60 is a minute and not zero. An interval that cannot be computed (a date out of range,
-- beyond Oracle's last date included) raises ORA-23420.
CREATE FUNCTION dbms_job.proxima_data(p_interval text, p_agora timestamp) RETURNS timestamp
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
    PERFORM pg_catalog.set_config('kravo_fila.criador', definicao.criador, true);
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
    PERFORM dbms_job.registrar_execucao(p_job, inicio_exato, clock_timestamp()::timestamp(3), 'S', NULL, true);
  END $$;

-- How long a job may wait for a lock, and the least time it may run: settings of the database
-- (ALTER DATABASE ... SET kravo_fila.espera_bloqueio = '5s'), 30 seconds each by default. A job may
-- run for its own interval, at least that least time and at most an hour, and in the scheduler's
-- sessions no longer than their minute.
CREATE FUNCTION dbms_job.espera_bloqueio() RETURNS interval
  LANGUAGE sql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT dbms_job.configuracao('kravo_fila.espera_bloqueio', '30s')::interval $$;
CREATE FUNCTION dbms_job.limite_execucao(p_interval text, p_inicio timestamp) RETURNS interval
  LANGUAGE plpgsql STABLE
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
CREATE FUNCTION dbms_job.cancelar_atrasados() RETURNS void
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
CREATE FUNCTION dbms_job.rotina_do_dono(p_dono oid) RETURNS text
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT 'executar_de_' || p_dono $$;

-- What a job of another owner may have left in the session (settings, temporary tables, advisory
-- locks) is dropped before the next job runs, and the session's own settings are set again.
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
CREATE FUNCTION dbms_job.jobs_da_sessao() RETURNS TABLE (job numeric, next_date timestamp, dono oid, proprio boolean)
  LANGUAGE sql STABLE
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
-- after p_fim.
CREATE PROCEDURE dbms_job.executar_pendentes(p_fim timestamptz DEFAULT NULL)
  LANGUAGE plpgsql
  AS $$
  DECLARE
    pendente record;
    de_outro boolean := false;
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    PERFORM dbms_job.manter_historico();
    COMMIT;
    FOR pendente IN SELECT s.job, s.dono, s.proprio FROM dbms_job.jobs_da_sessao() s
                     WHERE s.next_date <= localtimestamp
                     ORDER BY s.next_date, s.job LOOP
      EXIT WHEN pg_catalog.clock_timestamp() >= p_fim;
      IF de_outro THEN
        CALL dbms_job.preparar_sessao(true);
      END IF;
      IF pendente.proprio THEN
        CALL dbms_job.executar_job(pendente.job, p_fim);
      ELSE
        EXECUTE pg_catalog.format('CALL dbms_job.%I($1, $2)', dbms_job.rotina_do_dono(pendente.dono))
          USING pendente.job, p_fim;
      END IF;
      de_outro := NOT pendente.proprio;
      COMMIT;
    END LOOP;
    IF de_outro THEN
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
CREATE PROCEDURE dbms_job.servir_fila()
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

-- The scheduler lives in the database that pg_cron serves (cron.database_name = 'postgres'). It
-- serves the databases that an administrator registered there (kravo_job_tick.registrar): in each of
-- them, one pg_cron job runs dbms_job.servir_fila() every minute, logged in as one of the owners of
-- its jobs (pg_cron's background workers need no password), who runs the other owners' jobs
-- through their own definer's-rights routines. So each database's queue runs on its own, a
-- database takes one pg_cron run slot whatever the number of its owners, and no job runs in a
-- superuser's session. A session of its own (run every minute, looking again every second) finds
-- the owners, reading in a served database only the queue's table, and only when the registered
-- owner owns it: nothing a database's users could have defined runs in the scheduler's superuser
-- session. The queue's sessions are ended by DROP DATABASE ... WITH (FORCE).
\set kravo_target_db :DBNAME
\connect postgres
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS pg_cron;
CREATE EXTENSION IF NOT EXISTS dblink;
CREATE SCHEMA IF NOT EXISTS kravo_job_tick;
REVOKE ALL ON SCHEMA kravo_job_tick FROM PUBLIC;

-- The databases the scheduler serves, by oid (a database made later under a dropped one's name is
-- not served), with the role that must own their queue's table. Only the superuser writes here.
CREATE TABLE IF NOT EXISTS kravo_job_tick.banco_servido (
  banco oid PRIMARY KEY,
  dono_fila name NOT NULL
);
REVOKE ALL ON kravo_job_tick.banco_servido FROM PUBLIC;

-- Registers a database, whose queue's table the current user (the one who loaded its scripts) owns.
CREATE OR REPLACE PROCEDURE kravo_job_tick.registrar(p_banco name)
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    INSERT INTO kravo_job_tick.banco_servido (banco, dono_fila)
    SELECT oid, current_user FROM pg_database WHERE datname = p_banco
    ON CONFLICT (banco) DO UPDATE SET dono_fila = excluded.dono_fila;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'o banco % não existe', p_banco;
    END IF;
  END $$;
REVOKE ALL ON PROCEDURE kravo_job_tick.registrar(name) FROM PUBLIC;

-- The owners of jobs that are not broken in a served database, most jobs first, through a
-- connection kept open for it; null when the database cannot be asked now (being created or
-- dropped), empty when it has no queue or its queue's table or schema is not the registered owner's.
CREATE OR REPLACE FUNCTION kravo_job_tick.donos(p_banco oid, p_dono_fila name) RETURNS name[]
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    conexao constant text := 'kravo_fila:' || p_banco;
    nome name;
    tem_fila boolean;
    donos name[];
  BEGIN
    SELECT datname INTO nome FROM pg_database WHERE oid = p_banco;
    IF NOT conexao = ANY (coalesce(public.dblink_get_connections(), '{}')) THEN
      -- A database being dropped holds its lock: a connection would wait for the drop, and the drop
      -- for the connection.
      IF EXISTS (SELECT 1 FROM pg_locks l
                  WHERE l.locktype = 'object' AND l.classid = 'pg_database'::regclass
                    AND l.mode = 'AccessExclusiveLock' AND l.objid = p_banco) THEN
        RETURN NULL;
      END IF;
      -- A superuser's session: it resolves nothing through the database's own search path, and
      -- nothing there keeps it waiting.
      PERFORM public.dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_job_tick options=''-c search_path=pg_catalog -c statement_timeout=5000 -c lock_timeout=2000 -c client_min_messages=warning''',
        coalesce(nullif(split_part(current_setting('unix_socket_directories'), ',', 1), ''), 'localhost'),
        current_setting('port'), replace(replace(nome, '\', '\\'), '''', '\'''), current_user));
    END IF;
    SELECT t INTO tem_fila
      FROM public.dblink(conexao, format(
        'SELECT EXISTS (SELECT FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace'
        '                WHERE n.nspname OPERATOR(pg_catalog.=) ''dbms_job'' AND c.relname OPERATOR(pg_catalog.=) ''job'''
        '                  AND c.relkind OPERATOR(pg_catalog.=) ''r'' AND NOT c.relrowsecurity'
        '                  AND c.relowner OPERATOR(pg_catalog.=) (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname OPERATOR(pg_catalog.=) %L)'
        '                  AND n.nspowner OPERATOR(pg_catalog.=) c.relowner)',
        p_dono_fila)) AS r(t boolean);
    IF NOT tem_fila THEN
      PERFORM public.dblink_disconnect(conexao);
      RETURN '{}';
    END IF;
    SELECT coalesce(array_agg(d ORDER BY n DESC, d), '{}') INTO donos
      FROM public.dblink(conexao, 'SELECT log_user, count(*) FROM dbms_job.job WHERE broken OPERATOR(pg_catalog.=) ''N'' GROUP BY log_user')
             AS r(d name, n bigint);
    RETURN donos;
  EXCEPTION WHEN OTHERS THEN
    IF conexao = ANY (coalesce(public.dblink_get_connections(), '{}')) THEN
      PERFORM public.dblink_disconnect(conexao);
    END IF;
    RETURN NULL;
  END $$;

-- Makes, in a served database whose connection donos opened, each owner's routine through which
-- the queue's session of p_sessao runs that owner's jobs (dbms_job.rotina_do_dono), owned by the
-- owner and run only by that session's user. The text is the scheduler's own; only role names and
-- oids of the database's owners go into it, quoted.
CREATE OR REPLACE PROCEDURE kravo_job_tick.preparar_donos(p_banco oid, p_sessao name, p_donos name[])
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    conexao constant text := 'kravo_fila:' || p_banco;
    dono record;
  BEGIN
    FOR dono IN
      SELECT * FROM public.dblink(conexao, format(
        'SELECT r.rolname, r.oid FROM pg_catalog.pg_roles r'
        ' WHERE r.rolname OPERATOR(pg_catalog.=) ANY (%L::pg_catalog.name[]) AND r.rolname OPERATOR(pg_catalog.<>) %L'
        '   AND NOT coalesce((SELECT p.proowner OPERATOR(pg_catalog.=) r.oid'
        '                                       AND pg_catalog.has_function_privilege(%L, p.oid, ''EXECUTE'')'
        '                                  FROM pg_catalog.pg_proc p'
        '                                 WHERE p.oid OPERATOR(pg_catalog.=) pg_catalog.to_regprocedure(''dbms_job.executar_de_'' OPERATOR(pg_catalog.||) r.oid'
        '                                         OPERATOR(pg_catalog.||) ''(numeric,timestamp with time zone)'')), false)',
        p_donos, p_sessao, p_sessao)) AS r(rolname name, oid oid) LOOP
      PERFORM public.dblink_exec(conexao, format(
        'CREATE OR REPLACE PROCEDURE dbms_job.%1$I(p_job numeric, p_fim timestamptz)'
        '  LANGUAGE sql SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp'
        '  AS ''CALL dbms_job.executar_job(p_job, p_fim)'';'
        'ALTER PROCEDURE dbms_job.%1$I(numeric, timestamptz) OWNER TO %2$I;'
        'REVOKE ALL ON PROCEDURE dbms_job.%1$I(numeric, timestamptz) FROM PUBLIC;'
        'GRANT EXECUTE ON PROCEDURE dbms_job.%1$I(numeric, timestamptz) TO %3$I',
        'executar_de_' || dono.oid, dono.rolname, p_sessao));
    END LOOP;
  END $$;

-- One look: in each served database that the registered owner still owns, one pg_cron job named
-- after the database's oid (pg_cron keeps 63 bytes of a name), logged in as the owner of most of its
-- jobs among those that can log in and are no superuser, and kept on that owner while he has jobs;
-- the other owners' routines are made for him. The pg_cron jobs, registrations and connections of
-- databases that are gone or have no such owner are dropped. One database's failure is its own;
-- databases not reached by p_ate wait for the next look.
CREATE OR REPLACE PROCEDURE kravo_job_tick.conciliar(p_ate timestamptz DEFAULT NULL)
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    servido record;
    donos name[];
    sessao name;
    conexao text;
    agendado record;
  BEGIN
    DELETE FROM kravo_job_tick.banco_servido b WHERE NOT EXISTS (SELECT 1 FROM pg_database d WHERE d.oid = b.banco);
    FOR servido IN SELECT d.oid, d.datname, b.dono_fila FROM kravo_job_tick.banco_servido b
                     JOIN pg_database d ON d.oid = b.banco
                    WHERE d.datallowconn AND NOT d.datistemplate AND d.datname <> current_database()
                      AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila) LOOP
      EXIT WHEN clock_timestamp() >= p_ate;
      donos := kravo_job_tick.donos(servido.oid, servido.dono_fila);
      CONTINUE WHEN donos IS NULL;
      BEGIN
        SELECT coalesce(array_agg(d ORDER BY i), '{}') INTO donos
          FROM unnest(donos) WITH ORDINALITY AS u(d, i)
         WHERE EXISTS (SELECT 1 FROM pg_roles WHERE rolname = d AND rolcanlogin AND NOT rolsuper);
        SELECT coalesce((SELECT j.username FROM cron.job j
                          WHERE j.jobname = 'kravo_fila ' || servido.oid AND j.username = ANY (donos)
                          ORDER BY j.jobid LIMIT 1), donos[1])
          INTO sessao;
        FOR agendado IN SELECT jobid FROM cron.job
                         WHERE jobname = 'kravo_fila ' || servido.oid AND username IS DISTINCT FROM sessao LOOP
          PERFORM cron.unschedule(agendado.jobid);
        END LOOP;
        IF sessao IS NOT NULL THEN
          IF cardinality(donos) > 1 THEN
            CALL kravo_job_tick.preparar_donos(servido.oid, sessao, donos);
          END IF;
          IF NOT EXISTS (SELECT 1 FROM cron.job WHERE jobname = 'kravo_fila ' || servido.oid) THEN
            PERFORM cron.schedule_in_database('kravo_fila ' || servido.oid, '* * * * *', 'CALL dbms_job.servir_fila()',
                                              servido.datname, sessao);
          END IF;
        END IF;
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick: o banco % não foi conciliado: %', servido.datname, SQLERRM;
      END;
    END LOOP;
    FOR agendado IN SELECT j.jobid FROM cron.job j
                     WHERE j.jobname LIKE 'kravo_fila %'
                       AND NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                                        WHERE j.jobname = 'kravo_fila ' || d.oid AND j.database = d.datname
                                          AND d.datallowconn AND NOT d.datistemplate
                                          AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila)) LOOP
      PERFORM cron.unschedule(agendado.jobid);
    END LOOP;
    FOREACH conexao IN ARRAY coalesce(public.dblink_get_connections(), '{}') LOOP
      IF NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                      WHERE 'kravo_fila:' || d.oid = conexao AND d.datallowconn AND NOT d.datistemplate) THEN
        PERFORM public.dblink_disconnect(conexao);
      END IF;
    END LOOP;
  END $$;

-- Cancels the jobs of served databases that run past their limit, and ends the session of one
-- that still runs a second later: the queue's session names the job and the limit in its
-- application name while the job runs. Only sessions of the queues' users are read, and any other
-- text in an application name is no job. A queue's session of pg_cron still running 57 s into a
-- minute is ended whatever its application name says (its jobs stop at 56 s), so that no pg_cron run
-- outlives its minute.
CREATE OR REPLACE PROCEDURE kravo_job_tick.vigiar()
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    sessao record;
  BEGIN
    FOR sessao IN
      WITH da_fila AS MATERIALIZED (
        SELECT a.pid, a.application_name, a.backend_type
          FROM pg_stat_activity a
          JOIN kravo_job_tick.banco_servido b ON b.banco = a.datid
         WHERE a.usename IN (SELECT j.username FROM cron.job j WHERE j.jobname LIKE 'kravo_fila %')
           AND NOT (SELECT r.rolsuper FROM pg_roles r WHERE r.oid = a.usesysid))
      SELECT f.pid, f.backend_type,
             (regexp_match(f.application_name, '^kravo_fila job [0-9]{1,18} ate ([0-9]{1,18})( desde [0-9]{1,18})?$'))[1]::bigint AS ate
        FROM da_fila f
    LOOP
      IF sessao.ate + 1 < extract(epoch FROM clock_timestamp())
         OR (sessao.backend_type = 'pg_cron' AND extract(second FROM clock_timestamp()) >= 57) THEN
        PERFORM pg_terminate_backend(sessao.pid);
      ELSIF sessao.ate < extract(epoch FROM clock_timestamp()) THEN
        PERFORM pg_cancel_backend(sessao.pid);
      END IF;
    END LOOP;
  END $$;

-- Looks every second until the minute is nearly over; pg_cron starts it again every minute. Each
-- look is whole by itself: a failure of one leaves the next to try again. Last, it has pg_cron read
-- its jobs again: pg_cron 1.4's launcher, which reads the server's invalidations only between the
-- waits for its runs, loses a change to its jobs when too many invalidations came meanwhile (the
-- overflow resets its caches, and that reset does not reach its job list), and a database
-- scheduled then would never run; at this point it reads them before the next full minute.
CREATE OR REPLACE PROCEDURE kravo_job_tick.executar()
  LANGUAGE plpgsql
  AS $$
  DECLARE
    fim timestamptz;
  BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', false);
    fim := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
    LOOP
      BEGIN
        CALL kravo_job_tick.vigiar();
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick.vigiar: %', SQLERRM;
      END;
      BEGIN
        CALL kravo_job_tick.conciliar(fim - interval '8 seconds');
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick.conciliar: %', SQLERRM;
      END;
      COMMIT;
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_sleep(least(1, greatest(0, extract(epoch FROM fim - clock_timestamp()))));
    END LOOP;
    -- A statement on pg_cron's jobs that changes none: its trigger tells pg_cron to read them again.
    UPDATE cron.job SET active = active WHERE false;
  END $$;

SELECT cron.schedule('kravo_job_tick', '* * * * *', 'CALL kravo_job_tick.executar()') AS kravo_job_tick_id \gset
CALL kravo_job_tick.registrar(:'kravo_target_db');
\connect :kravo_target_db
