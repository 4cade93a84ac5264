BEGIN;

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

DROP FUNCTION kravo_mat.alvo_recusado(text);

COMMIT;
