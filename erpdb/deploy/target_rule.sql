-- A resource's target is one procedure call with literal arguments, read by the job queue's lexer of
-- blocks, and one statement: no COMMIT or NULL beside the call. The resource's trigger applies the
-- rule when a target is written, and the module asks it before it runs one.
BEGIN;

-- Why the target is refused, or null when it is one such call.
CREATE FUNCTION kravo_mat.alvo_recusado(p_alvo text)
  RETURNS text
  LANGUAGE plpgsql
  IMMUTABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    bloco constant text := 'begin ' || p_alvo || '; end;';
    chamadas integer;
  BEGIN
    IF p_alvo IS NULL THEN
      RETURN 'o alvo está vazio';
    END IF;
    IF 'p:;' = ANY (dbms_job.elementos(p_alvo)) THEN
      RETURN 'há mais de um comando';
    END IF;
    SELECT count(*) INTO chamadas FROM dbms_job.chamadas(bloco);
    IF chamadas <> 1 THEN
      RETURN 'não há chamada de procedimento';
    END IF;
    RETURN NULL;
  EXCEPTION WHEN OTHERS THEN
    -- The lexer's words for a job's block, said of the target.
    RETURN replace(replace(replace(regexp_replace(SQLERRM, '^ORA-[0-9]+: ', ''), ': ' || bloco, ''), ': ' || p_alvo, ''),
                   ' no bloco do job', '');
  END $$;

CREATE OR REPLACE FUNCTION kravo_mat.exigir_direito_recurso()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  AS $$
  DECLARE
    recusa text;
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
      recusa := kravo_mat.alvo_recusado(NEW.stored_procedure);
      IF recusa IS NOT NULL THEN
        RAISE EXCEPTION 'ORA-20001: O alvo do recurso % deve ser uma única chamada de procedimento com argumentos literais: %',
          NEW.nome_recurso, NEW.stored_procedure
          USING ERRCODE = 'check_violation', DETAIL = recusa;
      END IF;
    END IF;
    RETURN NEW;
  END $$;

COMMIT;
