-- The catalogue's checks act for the acting user (in the queue's session of the catalogue's owner,
-- the creator of the job it runs); a resource's job is one the package made for the user; rows of
-- resources are locked only by the users of their API; an API's row is handed out by a definer
-- function that checks the user before it reads; documents are kept cut at a size.
BEGIN;

-- Who may do what in the catalogue. Each check is made for the acting user: the session's user or,
-- in the job queue's session of the catalogue's owner KRAVO_MAT, the creator of the job it runs (the
-- queue carries him into the run). The owner's session outside a job, a superuser's session and a
-- job a superuser made act for every API, and so do the catalogue's packages and the resources'
-- procedures, which run as KRAVO_MAT once they have checked the acting user. Anyone else acts
-- through his rows of INTEGRACAO_USUARIO.
CREATE FUNCTION kravo_mat.usuario_agente()
  RETURNS name
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT CASE WHEN session_user = 'kravo_mat'
                THEN coalesce(nullif(current_setting('kravo_fila.criador', true), '')::name, session_user)
                ELSE session_user END
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.sessao_do_catalogo()
  RETURNS boolean
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT kravo_mat.usuario_agente() = 'kravo_mat'
        OR coalesce((SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = kravo_mat.usuario_agente()), false)
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.usuario_ve_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = kravo_mat.usuario_agente())
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.usuario_administra_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = kravo_mat.usuario_agente() AND u.admin = 1)
  $$;

-- The jobs of the resources a user sees.
CREATE OR REPLACE VIEW kravo_mat.integracao_job_visivel WITH ( security_barrier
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
          u.username =(
            SELECT
              kravo_mat.usuario_agente())));

-- The runs of the resources' jobs: every member reads them, as he reads the log.
DROP POLICY execucao_leitura ON dbms_job.execucao;

ALTER TABLE dbms_job.execucao DISABLE ROW LEVEL SECURITY;

DROP FUNCTION kravo_mat.usuario_ve_job(bigint);

-- For the routines that act on a resource, its log or its job for the user who asked: refuses a
-- user without a row for the resource's API, and a resource that does not exist.
CREATE OR REPLACE FUNCTION kravo_mat.exige_usuario_do_recurso(p_id_integracao_recurso numeric)
  RETURNS void
  LANGUAGE plpgsql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF NOT kravo_mat.sessao_do_catalogo()
       AND NOT kravo_mat.usuario_ve_api((SELECT id_integracao_api FROM kravo_mat.integracao_recurso
                                          WHERE id_integracao_recurso = p_id_integracao_recurso)) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não usa a API do recurso %', kravo_mat.usuario_agente(),
        p_id_integracao_recurso
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Whether the job was made through the catalogue's package by the acting user and no other resource
-- has it.
CREATE FUNCTION kravo_mat.job_do_usuario(p_job numeric, p_id_integracao_recurso numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT EXISTS (SELECT 1 FROM dbms_job.job j
                    WHERE j.job = p_job AND j.log_user = 'kravo_mat' AND j.criador = kravo_mat.usuario_agente())
       AND NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r
                        WHERE r.id_job = p_job AND r.id_integracao_recurso IS DISTINCT FROM p_id_integracao_recurso)
  $$;

ALTER FUNCTION kravo_mat.job_do_usuario(numeric, numeric) OWNER TO kravo_mat;

-- Writes to a resource: administrators of its API change anything; a user who only sees the API
-- changes the frequency, the initial load and the sub-item log, as the editor lets him. A resource
-- consumed through a procedure names one call with literal arguments, as a job's block does, so
-- running it runs nothing else.
CREATE OR REPLACE FUNCTION kravo_mat.exigir_direito_recurso()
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
    -- A resource's job is one the catalogue's package made for the user: a job number written by
    -- hand would hand over another resource's job.
    IF NOT kravo_mat.age_pelo_catalogo() AND NEW.id_job IS NOT NULL
       AND (TG_OP = 'INSERT' OR NEW.id_job IS DISTINCT FROM OLD.id_job)
       AND NOT kravo_mat.job_do_usuario(NEW.id_job, NEW.id_integracao_recurso) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: o job % não foi criado para o recurso % pelo pacote do catálogo',
        NEW.id_job, NEW.nome_recurso
        USING ERRCODE = 'insufficient_privilege';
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

ALTER TABLE kravo_mat.integracao_recurso
  ADD CONSTRAINT integracao_recurso_forma_consumo CHECK (forma_consumo IN ('P', 'R', 'S'));

-- Locks: members write resources through column grants (the change access), which let nobody
-- lock the table (LOCK TABLE asks for a table's own write grant), and delete them through the
-- catalogue's package. Row security lets an UPDATE, and with it SELECT ... FOR UPDATE, reach only
-- the resources of APIs the user has a row for, so nobody else's rows can be held.
ALTER TABLE kravo_mat.integracao_recurso ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_recurso_leitura ON kravo_mat.integracao_recurso
  FOR SELECT
    USING (TRUE);

CREATE POLICY integracao_recurso_inclusao ON kravo_mat.integracao_recurso
  FOR INSERT
    WITH CHECK (TRUE);

CREATE POLICY integracao_recurso_alteracao ON kravo_mat.integracao_recurso
  FOR UPDATE
    USING (kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_ve_api(id_integracao_api))
      WITH CHECK (TRUE);

CREATE POLICY integracao_recurso_exclusao ON kravo_mat.integracao_recurso
  FOR DELETE
    USING (kravo_mat.age_pelo_catalogo());

DROP POLICY integracao_api_leitura ON kravo_mat.integracao_api;

ALTER TABLE kravo_mat.integracao_api DISABLE ROW LEVEL SECURITY;

-- An API's row, and with it its password, is seen by the users of that API. The plant API's row is
-- seen by every user of the module: its client reads it in the session of whoever sends. The rows
-- are kept in a table nobody but the catalogue's owner reads, and handed out by a definer function
-- that checks the user before it reads: a user's own conditions (a comparison on the password) never
-- see a row he may not see, however the planner orders them. Users read them through the view of
-- the table's former name; the administrators keep them through the same view.
ALTER TABLE kravo_mat.integracao_api RENAME TO integracao_api_cadastro;

CREATE FUNCTION kravo_mat.apis_do_usuario()
  RETURNS SETOF kravo_mat.integracao_api_cadastro
  LANGUAGE plpgsql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF kravo_mat.sessao_do_catalogo() THEN
      RETURN QUERY SELECT * FROM kravo_mat.integracao_api_cadastro;
    ELSE
      RETURN QUERY SELECT a.* FROM kravo_mat.integracao_api_cadastro a
                    WHERE a.nome = 'QUILLORYAPI'
                       OR a.id_integracao_api IN (SELECT u.id_integracao_api FROM kravo_mat.integracao_usuario u
                                                   WHERE u.username = kravo_mat.usuario_agente());
    END IF;
  END $$;

CREATE VIEW kravo_mat.integracao_api AS
SELECT
  a.id_integracao_api,
  a.nome,
  a.url,
  a.usuario,
  a.senha
FROM
  kravo_mat.apis_do_usuario() a;

CREATE FUNCTION kravo_mat.manter_api()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF TG_OP = 'INSERT' THEN
      INSERT INTO kravo_mat.integracao_api_cadastro (id_integracao_api, nome, url, usuario, senha)
      VALUES (NEW.id_integracao_api, NEW.nome, NEW.url, NEW.usuario, NEW.senha);
      RETURN NEW;
    ELSIF TG_OP = 'UPDATE' THEN
      UPDATE kravo_mat.integracao_api_cadastro
         SET id_integracao_api = NEW.id_integracao_api, nome = NEW.nome, url = NEW.url, usuario = NEW.usuario,
             senha = NEW.senha
       WHERE id_integracao_api = OLD.id_integracao_api;
      RETURN NEW;
    END IF;
    DELETE FROM kravo_mat.integracao_api_cadastro WHERE id_integracao_api = OLD.id_integracao_api;
    RETURN OLD;
  END $$;

CREATE TRIGGER integracao_api_manter
  INSTEAD OF INSERT OR UPDATE OR DELETE ON kravo_mat.integracao_api
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.manter_api();

-- Deletes a resource for an administrator of its API (the resource editor's deletion).
CREATE PROCEDURE pkg_integracao_recurso.excluir_recurso(p_id_integracao_recurso numeric)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = oracompat, oracle, pg_catalog, pg_temp
AS $$
  DECLARE
    recurso kravo_mat.integracao_recurso%ROWTYPE;
  BEGIN
    SELECT * INTO recurso FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = p_id_integracao_recurso;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-01403: o recurso % não existe', p_id_integracao_recurso;
    END IF;
    IF NOT kravo_mat.sessao_do_catalogo() AND NOT kravo_mat.usuario_administra_api(recurso.id_integracao_api) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: % não administra a API do recurso %',
        kravo_mat.usuario_agente(), recurso.nome_recurso
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    DELETE FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = p_id_integracao_recurso;
  END $$;

ALTER PROCEDURE pkg_integracao_recurso.excluir_recurso(numeric) OWNER TO kravo_mat;

-- One log entry per call. The outcome word of the REST client becomes the situation the log
-- viewer filters on, and a failure stays pending until a resolution settles it:
--   Executada, Resolvido -> OK, not pending; Falha na Execução -> ERRO, pending;
--   Offline -> OFFLINE, pending (not sent yet); any other word is kept in upper case, not pending.
-- The word as given is kept in INFORMACOES. A resolved exchange settles the pending entries of
-- the same resource, operation and key. The words are upper-cased by ICU, so that "Execução" maps
-- whatever the database's character type; a message longer than its column keeps what fits (the
-- whole answer is in JSON_RETORNO), so that every exchange leaves its row.
CREATE OR REPLACE PROCEDURE pkg_integracao_log.inserir_log(p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar, p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer, p_id_quilloryapi_contingencia numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    -- Documents beyond this many characters are kept cut, and the entry says so.
    documento_maximo constant integer := 4194304;
    palavra constant text := upper(btrim(coalesce(p_situacao, '')) COLLATE "und-x-icu");
    situacao text;
    pendente integer;
    novo_id numeric;
  BEGIN
    -- The plant API's client logs in the session of whoever sends; any other API's exchanges are
    -- logged by its users only.
    IF NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_recurso r JOIN kravo_mat.integracao_api_cadastro a USING (id_integracao_api)
                    WHERE r.id_integracao_recurso = p_id_integracao_recurso AND a.nome = 'QUILLORYAPI') THEN
      PERFORM kravo_mat.exige_usuario_do_recurso(p_id_integracao_recurso);
    END IF;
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
            p_chave, situacao, left(p_jsonenvio, documento_maximo), left(p_jsonretorno, documento_maximo),
            left(p_mensagemretorno, 4000),
            left('Situação informada: ' || p_situacao
                 || CASE WHEN length(p_jsonenvio) > documento_maximo
                         THEN format('; envio cortado em %s de %s caracteres', documento_maximo, length(p_jsonenvio)) END
                 || CASE WHEN length(p_jsonretorno) > documento_maximo
                         THEN format('; retorno cortado em %s de %s caracteres', documento_maximo, length(p_jsonretorno)) END,
                 4000),
            pendente, nullif(pkg_kravo.get_empresa(), 0),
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

COMMIT;
