BEGIN;

-- The integration catalogue: APIs, their resources, who may see and administer them, and the log.
-- A key column filled from its sequence when a row arrives without it (the module inserts null).
CREATE FUNCTION kravo_mat.atribuir_id()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  DECLARE
    coluna constant text := TG_ARGV[0];
    linha jsonb := to_jsonb(NEW);
  BEGIN
    IF linha ->> coluna IS NULL THEN
      NEW := jsonb_populate_record(NEW, jsonb_build_object(coluna, nextval(TG_ARGV[1]::regclass)));
    END IF;
    RETURN NEW;
  END $$;

CREATE SEQUENCE kravo_mat.seq_integracao_api;

CREATE TABLE kravo_mat.integracao_api(
  id_integracao_api numeric PRIMARY KEY,
  nome varchar(60) NOT NULL UNIQUE,
  url varchar(400),
  usuario varchar(100),
  senha varchar(100)
);

CREATE TRIGGER integracao_api_id
  BEFORE INSERT ON kravo_mat.integracao_api
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_api', 'kravo_mat.seq_integracao_api');

CREATE SEQUENCE kravo_mat.seq_integracao_recurso;

CREATE TABLE kravo_mat.integracao_recurso(
  id_integracao_recurso numeric PRIMARY KEY,
  id_integracao_api numeric NOT NULL REFERENCES kravo_mat.integracao_api,
  nome_recurso varchar(100) NOT NULL,
  stored_procedure varchar(400) NOT NULL,
  forma_consumo varchar(1) NOT NULL,
  metodo varchar(1) NOT NULL,
  frequencia numeric NOT NULL DEFAULT 0,
  id_job numeric,
  ponteiro_integracao varchar(40),
  ultima_mensagem oracompat.clob,
  resolve_automatico numeric(1) NOT NULL DEFAULT 1,
  carga_inicial numeric(1) NOT NULL DEFAULT 0,
  gravar_log_subitem numeric(1) NOT NULL DEFAULT 0,
  CONSTRAINT integracao_recurso_nome_uk UNIQUE (id_integracao_api, nome_recurso)
);

CREATE TRIGGER integracao_recurso_id
  BEFORE INSERT ON kravo_mat.integracao_recurso
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_recurso', 'kravo_mat.seq_integracao_recurso');

CREATE TABLE kravo_mat.integracao_usuario(
  id_integracao_api numeric NOT NULL REFERENCES kravo_mat.integracao_api,
  username varchar(63) NOT NULL,
  admin numeric(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_integracao_api, username)
);

CREATE SEQUENCE kravo_mat.seq_integracao_log;

CREATE TABLE kravo_mat.integracao_log(
  id_integracao_log numeric PRIMARY KEY,
  id_integracao_recurso numeric NOT NULL REFERENCES kravo_mat.integracao_recurso,
  timestamp_log timestamp(6) NOT NULL DEFAULT clock_timestamp(),
  data_criacao_log timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  identificador varchar(200),
  chave varchar(100),
  chave_caracter varchar(100),
  situacao varchar(30),
  json_envio oracompat.clob,
  json_retorno oracompat.clob,
  mensagem_retorno varchar(4000),
  informacoes varchar(4000),
  resolve_integracao numeric(1) NOT NULL DEFAULT 0,
  id_resolve_integracao numeric,
  codigo_empresa numeric(4),
  id_quilloryapi_contingencia numeric
);

CREATE TRIGGER integracao_log_id
  BEFORE INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_log', 'kravo_mat.seq_integracao_log');

-- The log viewer lists one resource's entries of a period.
CREATE INDEX integracao_log_recurso_data ON kravo_mat.integracao_log(id_integracao_recurso, data_criacao_log);

CREATE SEQUENCE kravo_mat.seq_integracao_log_item;

CREATE TABLE kravo_mat.integracao_log_item(
  id_integracao_log_item numeric PRIMARY KEY,
  id_integracao_log numeric NOT NULL REFERENCES kravo_mat.integracao_log,
  chave varchar(100),
  situacao varchar(30),
  arquivo_envio oracompat.clob,
  arquivo_retorno oracompat.clob,
  mensagem_retorno varchar(4000),
  resolve_integracao numeric(1) NOT NULL DEFAULT 0
);

CREATE TRIGGER integracao_log_item_id
  BEFORE INSERT ON kravo_mat.integracao_log_item
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_log_item', 'kravo_mat.seq_integracao_log_item');

CREATE INDEX integracao_log_item_log ON kravo_mat.integracao_log_item(id_integracao_log);

-- Who may do what in the catalogue. The queue's sessions of the catalogue's owner KRAVO_MAT and a
-- superuser's session act for every API, and so do the catalogue's packages and the resources'
-- procedures, which run as KRAVO_MAT. Anyone else acts as the session's user, through the rows of
-- INTEGRACAO_USUARIO.
CREATE FUNCTION kravo_mat.sessao_do_catalogo()
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT session_user = 'kravo_mat'
        OR coalesce((SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user), false)
  $$;

CREATE FUNCTION kravo_mat.age_pelo_catalogo()
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$ SELECT current_user = 'kravo_mat' OR kravo_mat.sessao_do_catalogo() $$;

CREATE FUNCTION kravo_mat.usuario_ve_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = session_user)
  $$;

CREATE FUNCTION kravo_mat.usuario_administra_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = session_user AND u.admin = 1)
  $$;

-- The runs of the resources' jobs, their last failures and the jobs running now: the catalogue's
-- sessions see every resource's, a user those of jobs whose resources belong to APIs he has a row for
-- (kravo_mat.usuario_ve_api's rule). The session's kind and the user's APIs are read once per query,
-- not once per row: the resource list reads the last failure of thousands of jobs.
CREATE INDEX integracao_recurso_job ON kravo_mat.integracao_recurso(id_job);

-- The jobs of the resources a user sees.
CREATE VIEW kravo_mat.integracao_job_visivel WITH ( security_barrier
) AS SELECT DISTINCT
  r.id_job
FROM
  kravo_mat.integracao_recurso r
WHERE
  r.id_job IS NOT NULL
  AND ((
      SELECT
        kravo_mat.sessao_do_catalogo())
      OR r.id_integracao_api IN (
        SELECT
          u.id_integracao_api
        FROM
          kravo_mat.integracao_usuario u
        WHERE
          u.username = SESSION_USER));

-- One job's runs. Row security rather than a barrier view: the policy filters the rows as the
-- index gives them, so a query's ORDER BY and LIMIT read a job's newest runs alone, whatever its
-- history. The view belongs to KRAVO_MAT, to whom the policy applies (the table's owner bypasses it).
CREATE FUNCTION kravo_mat.usuario_ve_job(p_job bigint)
  RETURNS boolean
  LANGUAGE plpgsql
  STABLE
  AS $$
  BEGIN
    RETURN kravo_mat.sessao_do_catalogo()
        OR EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r
                    WHERE r.id_job = p_job AND kravo_mat.usuario_ve_api(r.id_integracao_api));
  END $$;

ALTER TABLE dbms_job.execucao ENABLE ROW LEVEL SECURITY;

CREATE POLICY execucao_leitura ON dbms_job.execucao
  FOR SELECT TO kravo_mat
    USING (kravo_mat.usuario_ve_job(job));

CREATE VIEW kravo_mat.integracao_job_execucao AS
SELECT
  e.job AS id_job,
  e.inicio,
  e.fim,
  e.resultado,
  e.erro,
  e.sob_demanda
FROM
  dbms_job.execucao e;

ALTER VIEW kravo_mat.integracao_job_execucao OWNER TO kravo_mat;

-- The last failure of each job a user may see, for the resource list: one index probe per job.
CREATE VIEW kravo_mat.integracao_job_ultima_falha WITH ( security_barrier
) AS
SELECT
  v.id_job,
  f.inicio,
  f.erro
FROM
  kravo_mat.integracao_job_visivel v
  CROSS JOIN LATERAL (
    SELECT
      e.inicio,
      e.erro
    FROM
      dbms_job.execucao e
    WHERE
      e.job = v.id_job::bigint
      AND e.resultado IN (
        'F', 'T'
)
    ORDER BY
      e.inicio DESC
    LIMIT 1) f;

CREATE VIEW kravo_mat.integracao_job_em_execucao WITH ( security_barrier
) AS
SELECT
  x.job AS id_job,
  x.desde
FROM
  dbms_job.em_execucao x
WHERE
  x.job IN (
    SELECT
      v.id_job
    FROM
      kravo_mat.integracao_job_visivel v);

-- For the resources' procedures that act on a resource's log for the user who asked.
CREATE FUNCTION kravo_mat.exige_usuario_do_recurso(p_id_integracao_recurso numeric)
  RETURNS void
  LANGUAGE plpgsql
  STABLE
  AS $$
  BEGIN
    IF NOT kravo_mat.sessao_do_catalogo()
       AND NOT kravo_mat.usuario_ve_api((SELECT id_integracao_api FROM kravo_mat.integracao_recurso
                                          WHERE id_integracao_recurso = p_id_integracao_recurso)) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não usa a API do recurso %', session_user, p_id_integracao_recurso
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Writes to a resource: administrators of its API change anything; a user who only sees the API
-- changes the frequency, the initial load and the sub-item log, as the editor lets him. A resource
-- consumed through a procedure names one call with literal arguments, as a job's block does, so
-- running it runs nothing else.
CREATE FUNCTION kravo_mat.exigir_direito_recurso()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  DECLARE
    chamadas integer;
  BEGIN
    IF NOT kravo_mat.age_pelo_catalogo() THEN
      IF TG_OP IN ('UPDATE', 'DELETE') AND NOT kravo_mat.usuario_administra_api(OLD.id_integracao_api)
         AND NOT (TG_OP = 'UPDATE' AND kravo_mat.usuario_ve_api(OLD.id_integracao_api)
                  AND (to_jsonb(NEW) - ARRAY['frequencia', 'carga_inicial', 'gravar_log_subitem'])
                    = (to_jsonb(OLD) - ARRAY['frequencia', 'carga_inicial', 'gravar_log_subitem'])) THEN
        RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra a API do recurso %', session_user, OLD.nome_recurso
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      IF TG_OP <> 'DELETE' AND NOT kravo_mat.usuario_administra_api(NEW.id_integracao_api)
         AND (TG_OP = 'INSERT' OR NEW.id_integracao_api IS DISTINCT FROM OLD.id_integracao_api) THEN
        RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra a API do recurso %', session_user, NEW.nome_recurso
          USING ERRCODE = 'insufficient_privilege';
      END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN
      RETURN OLD;
    END IF;
    IF NEW.forma_consumo = 'P' THEN
      BEGIN
        SELECT count(*) INTO chamadas FROM dbms_job.chamadas('begin ' || NEW.stored_procedure || '; end;');
      EXCEPTION WHEN OTHERS THEN
        chamadas := 0;
      END;
      IF chamadas <> 1 THEN
        RAISE EXCEPTION 'ORA-20001: O alvo do recurso % deve ser uma única chamada de procedimento com argumentos literais: %',
          NEW.nome_recurso, NEW.stored_procedure
          USING ERRCODE = 'check_violation';
      END IF;
    END IF;
    RETURN NEW;
  END $$;

CREATE TRIGGER integracao_recurso_direito
  BEFORE INSERT OR UPDATE OR DELETE ON kravo_mat.integracao_recurso
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.exigir_direito_recurso();

-- An API's row, and with it its password, is seen by the users of that API. The plant API's row is
-- seen by every user of the module: its client reads it in the session of whoever sends.
ALTER TABLE kravo_mat.integracao_api ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_api_leitura ON kravo_mat.integracao_api
  FOR SELECT
    USING (nome = 'QUILLORYAPI'
      OR kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_ve_api(id_integracao_api));

CREATE SCHEMA IF NOT EXISTS pkg_integracao_recurso;

CREATE SCHEMA IF NOT EXISTS pkg_integracao_log;

-- Jobs of the resources, in the caller's transaction. The package runs with the rights of its
-- owner KRAVO_MAT, so the jobs it makes belong to KRAVO_MAT whoever calls it. Who may call it is
-- checked here. A job is made by an administrator of some API (the resource that will have it is
-- saved after it), who is kept as its creator. A job that a resource has is dropped or run by the
-- administrators of that resource's API; a job no resource has, by its creator only, so taking the
-- job from a resource grants nothing. A superuser's session may drop any job.
CREATE PROCEDURE pkg_integracao_recurso.exigir_administrador(p_job numeric)
LANGUAGE plpgsql
AS $$
  BEGIN
    IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user) THEN
      RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbms_job.job WHERE job = p_job) THEN
      -- Left to the queue, which says the job does not exist.
      RETURN;
    ELSIF EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r WHERE r.id_job = p_job) THEN
      IF NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r
                      WHERE r.id_job = p_job
                        AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                                         WHERE u.id_integracao_api = r.id_integracao_api
                                           AND u.username = session_user AND u.admin = 1)) THEN
        RETURN;
      END IF;
    ELSIF (SELECT criador FROM dbms_job.job WHERE job = p_job) = session_user THEN
      RETURN;
    END IF;
    RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra o job %', session_user, p_job
      USING ERRCODE = 'insufficient_privilege';
  END $$;

CREATE PROCEDURE pkg_integracao_recurso.exigir_administrador_de_api()
LANGUAGE plpgsql
AS $$
  BEGIN
    IF NOT (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user)
       AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u WHERE u.username = session_user AND u.admin = 1) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra nenhuma API', session_user
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

CREATE PROCEDURE pkg_integracao_recurso.criar_job_integracao_recurso(job numeric, p_nextdate timestamp, p_interval varchar, p_what varchar)
LANGUAGE sql
SECURITY DEFINER
SET search_path = oracompat, oracle, pg_catalog, pg_temp
AS $$
    CALL pkg_integracao_recurso.exigir_administrador_de_api();
    CALL dbms_job.isubmit(job, p_what, p_nextdate, p_interval);
  $$;

CREATE PROCEDURE pkg_integracao_recurso.drop_job_integracao_recurso(job numeric)
LANGUAGE sql
SECURITY DEFINER
SET search_path = oracompat, oracle, pg_catalog, pg_temp
AS $$
    CALL pkg_integracao_recurso.exigir_administrador(job);
    CALL dbms_job.remove(job);
  $$;

CREATE PROCEDURE pkg_integracao_recurso.executa_job(job numeric)
LANGUAGE sql
SECURITY DEFINER
SET search_path = oracompat, oracle, pg_catalog, pg_temp
AS $$
    CALL pkg_integracao_recurso.exigir_administrador(job);
    CALL dbms_job.run(job);
  $$;

ALTER PROCEDURE pkg_integracao_recurso.criar_job_integracao_recurso(numeric, timestamp, varchar, varchar) OWNER TO kravo_mat;

ALTER PROCEDURE pkg_integracao_recurso.drop_job_integracao_recurso(numeric) OWNER TO kravo_mat;

ALTER PROCEDURE pkg_integracao_recurso.executa_job(numeric) OWNER TO kravo_mat;

-- One log entry per call. The outcome word of the REST client becomes the situation the log
-- viewer filters on, and a failure stays pending until a resolution settles it:
--   Executada, Resolvido -> OK, not pending; Falha na Execução -> ERRO, pending;
--   Offline -> OFFLINE, pending (not sent yet); any other word is kept in upper case, not pending.
-- The word as given is kept in INFORMACOES. A resolved exchange settles the pending entries of
-- the same resource, operation and key. The words are upper-cased by ICU, so that "Execução" maps
-- whatever the database's character type; a message longer than its column keeps what fits (the
-- whole answer is in JSON_RETORNO), so that every exchange leaves its row.
CREATE PROCEDURE pkg_integracao_log.inserir_log(p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar, p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer, p_id_quilloryapi_contingencia numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    palavra constant text := upper(btrim(coalesce(p_situacao, '')) COLLATE "und-x-icu");
    situacao text;
    pendente integer;
    novo_id numeric;
  BEGIN
    situacao := CASE palavra
                  WHEN 'EXECUTADA' THEN 'OK'
                  WHEN 'RESOLVIDO' THEN 'OK'
                  WHEN 'FALHA NA EXECUÇÃO' THEN 'ERRO'
                  ELSE nullif(palavra, '')
                END;
    pendente := CASE WHEN situacao IN ('ERRO', 'OFFLINE') OR p_resolve_pendencia = 1 THEN 1 ELSE 0 END;
    INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, situacao,
                                          json_envio, json_retorno, mensagem_retorno, informacoes,
                                          resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
    VALUES (p_id_integracao_recurso, p_identificador,
            CASE WHEN p_chave ~ '^-?[0-9]+(\.[0-9]+)?$' THEN p_chave END,
            p_chave, situacao, p_jsonenvio, p_jsonretorno, left(p_mensagemretorno, 4000),
            'Situação informada: ' || p_situacao, pendente, nullif(pkg_kravo.get_empresa(), 0),
            p_id_quilloryapi_contingencia)
    RETURNING id_integracao_log INTO novo_id;
    IF palavra = 'RESOLVIDO' THEN
      UPDATE kravo_mat.integracao_log
         SET resolve_integracao = 0, id_resolve_integracao = novo_id
       WHERE id_integracao_recurso = p_id_integracao_recurso
         AND identificador IS NOT DISTINCT FROM p_identificador
         AND chave_caracter IS NOT DISTINCT FROM p_chave
         AND resolve_integracao = 1
         AND id_integracao_log <> novo_id;
    END IF;
  END $$;

-- Every user of the module logs the exchanges he makes, but only through this procedure: the log's
-- tables are written by the catalogue's owner alone.
ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp;

ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) OWNER TO kravo_mat;

COMMIT;
