-- The integration catalogue: APIs, their resources, who may see and administer them, and the log.

-- A key column filled from its sequence when a row arrives without it (the module inserts null).
CREATE FUNCTION kravo_mat.atribuir_id() RETURNS trigger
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
CREATE TABLE kravo_mat.integracao_api (
  id_integracao_api numeric PRIMARY KEY,
  nome varchar(60) NOT NULL UNIQUE,
  url varchar(400),
  usuario varchar(100),
  senha varchar(100)
);
CREATE TRIGGER integracao_api_id BEFORE INSERT ON kravo_mat.integracao_api
  FOR EACH ROW EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_api', 'kravo_mat.seq_integracao_api');

CREATE SEQUENCE kravo_mat.seq_integracao_recurso;
CREATE TABLE kravo_mat.integracao_recurso (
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
CREATE TRIGGER integracao_recurso_id BEFORE INSERT ON kravo_mat.integracao_recurso
  FOR EACH ROW EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_recurso', 'kravo_mat.seq_integracao_recurso');

CREATE TABLE kravo_mat.integracao_usuario (
  id_integracao_api numeric NOT NULL REFERENCES kravo_mat.integracao_api,
  username varchar(63) NOT NULL,
  admin numeric(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_integracao_api, username)
);

CREATE SEQUENCE kravo_mat.seq_integracao_log;
CREATE TABLE kravo_mat.integracao_log (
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
CREATE TRIGGER integracao_log_id BEFORE INSERT ON kravo_mat.integracao_log
  FOR EACH ROW EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_log', 'kravo_mat.seq_integracao_log');
-- The log viewer lists one resource's entries of a period.
CREATE INDEX integracao_log_recurso_data ON kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log);

CREATE SEQUENCE kravo_mat.seq_integracao_log_item;
CREATE TABLE kravo_mat.integracao_log_item (
  id_integracao_log_item numeric PRIMARY KEY,
  id_integracao_log numeric NOT NULL REFERENCES kravo_mat.integracao_log,
  chave varchar(100),
  situacao varchar(30),
  arquivo_envio oracompat.clob,
  arquivo_retorno oracompat.clob,
  mensagem_retorno varchar(4000),
  resolve_integracao numeric(1) NOT NULL DEFAULT 0
);
CREATE TRIGGER integracao_log_item_id BEFORE INSERT ON kravo_mat.integracao_log_item
  FOR EACH ROW EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_log_item', 'kravo_mat.seq_integracao_log_item');
CREATE INDEX integracao_log_item_log ON kravo_mat.integracao_log_item (id_integracao_log);

CREATE SCHEMA IF NOT EXISTS pkg_integracao_recurso;
CREATE SCHEMA IF NOT EXISTS pkg_integracao_log;

-- Jobs of the resources, in the caller's transaction. The package runs with the rights of its
-- owner KRAVO_MAT, so the jobs it makes belong to KRAVO_MAT whoever calls it. Who may call it is
-- checked here: a user who administers the API of the resource that has the job, or, for a job no
-- resource has yet, some API.
CREATE PROCEDURE pkg_integracao_recurso.exigir_administrador(p_job numeric)
  LANGUAGE plpgsql
  AS $$
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = session_user AND rolsuper)
       AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                        WHERE u.username = session_user AND u.admin = 1
                          AND (u.id_integracao_api IN (SELECT r.id_integracao_api FROM kravo_mat.integracao_recurso r
                                                        WHERE r.id_job = p_job)
                               OR NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r WHERE r.id_job = p_job))) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra o job %', session_user, p_job
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;
CREATE PROCEDURE pkg_integracao_recurso.criar_job_integracao_recurso(
    job numeric, p_nextdate timestamp, p_interval varchar, p_what varchar)
  LANGUAGE sql SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp
  AS $$
    CALL pkg_integracao_recurso.exigir_administrador(job);
    CALL dbms_job.isubmit(job, p_what, p_nextdate, p_interval);
  $$;
CREATE PROCEDURE pkg_integracao_recurso.drop_job_integracao_recurso(job numeric)
  LANGUAGE sql SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp
  AS $$
    CALL pkg_integracao_recurso.exigir_administrador(job);
    CALL dbms_job.remove(job);
  $$;
CREATE PROCEDURE pkg_integracao_recurso.executa_job(job numeric)
  LANGUAGE sql SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp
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
CREATE PROCEDURE pkg_integracao_log.inserir_log(
    p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar,
    p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer,
    p_id_quilloryapi_contingencia numeric)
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
