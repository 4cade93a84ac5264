BEGIN;

DROP PROCEDURE pkg_integracao_recurso.excluir_recurso(numeric);

DROP VIEW kravo_mat.integracao_api;

DROP FUNCTION kravo_mat.manter_api(), kravo_mat.apis_do_usuario();

ALTER TABLE kravo_mat.integracao_api_cadastro RENAME TO integracao_api;

GRANT SELECT ON kravo_mat.integracao_api TO kravo_user;

ALTER TABLE kravo_mat.integracao_api ENABLE ROW LEVEL SECURITY;

CREATE POLICY integracao_api_leitura ON kravo_mat.integracao_api
  FOR SELECT
    USING (nome = 'QUILLORYAPI'
      OR kravo_mat.age_pelo_catalogo()
      OR kravo_mat.usuario_ve_api(id_integracao_api));

DROP POLICY integracao_recurso_leitura ON kravo_mat.integracao_recurso;

DROP POLICY integracao_recurso_inclusao ON kravo_mat.integracao_recurso;

DROP POLICY integracao_recurso_alteracao ON kravo_mat.integracao_recurso;

DROP POLICY integracao_recurso_exclusao ON kravo_mat.integracao_recurso;

ALTER TABLE kravo_mat.integracao_recurso DISABLE ROW LEVEL SECURITY;

ALTER TABLE kravo_mat.integracao_recurso
  DROP CONSTRAINT integracao_recurso_forma_consumo;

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

CREATE OR REPLACE FUNCTION kravo_mat.exige_usuario_do_recurso(p_id_integracao_recurso numeric)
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

DROP FUNCTION kravo_mat.job_do_usuario(numeric, numeric);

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
          u.username = SESSION_USER));

CREATE OR REPLACE FUNCTION kravo_mat.sessao_do_catalogo()
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT session_user = 'kravo_mat'
        OR coalesce((SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user), false)
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.usuario_ve_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = session_user)
  $$;

CREATE OR REPLACE FUNCTION kravo_mat.usuario_administra_api(p_id_integracao_api numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  AS $$
    SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_usuario u
                    WHERE u.id_integracao_api = p_id_integracao_api AND u.username = session_user AND u.admin = 1)
  $$;

DROP FUNCTION kravo_mat.usuario_agente();

CREATE OR REPLACE PROCEDURE pkg_integracao_log.inserir_log(p_id_integracao_recurso numeric, p_identificador varchar, p_chave varchar, p_situacao varchar, p_jsonenvio text, p_jsonretorno text, p_mensagemretorno varchar, p_resolve_pendencia integer, p_id_quilloryapi_contingencia numeric)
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

ALTER PROCEDURE pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric) SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp;

COMMIT;
