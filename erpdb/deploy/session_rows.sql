-- The session's own rows (host parameters, accounting inconsistencies) are read through definer
-- functions that return the session's rows alone, and written through the views' triggers: a
-- user's own conditions never see another session's rows, however the planner orders them.
BEGIN;

DROP VIEW kravo.kravo_session;

CREATE FUNCTION kravo.linhas_da_sessao()
  RETURNS SETOF kravo.kravo_session_linha
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT * FROM kravo.kravo_session_linha WHERE sessao = kravo.sessao_atual() $$;

CREATE VIEW kravo.kravo_session AS
SELECT
  l.name,
  l.c_value,
  l.n_value
FROM
  kravo.linhas_da_sessao() l;

CREATE FUNCTION kravo.manter_linha_da_sessao()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF TG_OP = 'INSERT' THEN
      INSERT INTO kravo.kravo_session_linha (name, c_value, n_value) VALUES (NEW.name, NEW.c_value, NEW.n_value);
      RETURN NEW;
    END IF;
    DELETE FROM kravo.kravo_session_linha
     WHERE ctid = (SELECT l.ctid FROM kravo.kravo_session_linha l
                    WHERE l.sessao = kravo.sessao_atual() AND l.name = OLD.name
                      AND l.c_value IS NOT DISTINCT FROM OLD.c_value AND l.n_value IS NOT DISTINCT FROM OLD.n_value
                    LIMIT 1);
    RETURN OLD;
  END $$;

CREATE TRIGGER kravo_session_manter
  INSTEAD OF INSERT OR DELETE ON kravo.kravo_session
  FOR EACH ROW
  EXECUTE FUNCTION kravo.manter_linha_da_sessao();

REVOKE ALL ON FUNCTION kravo.manter_linha_da_sessao() FROM PUBLIC;

DROP VIEW kravo_fis.inconsistencia_contabilizacao;

CREATE FUNCTION kravo_fis.inconsistencias_da_sessao()
  RETURNS SETOF kravo_fis.inconsistencia_contabil_linha
  LANGUAGE sql
  STABLE
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT * FROM kravo_fis.inconsistencia_contabil_linha WHERE sessao = kravo.sessao_atual() $$;

CREATE VIEW kravo_fis.inconsistencia_contabilizacao AS
SELECT
  i.codigo_empresa,
  i.data,
  i.chave,
  i.especie,
  i.documento,
  i.descricao_erro
FROM
  kravo_fis.inconsistencias_da_sessao() i;

CREATE FUNCTION kravo_fis.manter_inconsistencia_da_sessao()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF TG_OP = 'INSERT' THEN
      INSERT INTO kravo_fis.inconsistencia_contabil_linha (codigo_empresa, data, chave, especie, documento, descricao_erro)
      VALUES (NEW.codigo_empresa, NEW.data, NEW.chave, NEW.especie, NEW.documento, NEW.descricao_erro);
      RETURN NEW;
    END IF;
    DELETE FROM kravo_fis.inconsistencia_contabil_linha
     WHERE ctid = (SELECT l.ctid FROM kravo_fis.inconsistencia_contabil_linha l
                    WHERE l.sessao = kravo.sessao_atual()
                      AND (l.codigo_empresa, l.data, l.chave, l.especie, l.documento, l.descricao_erro)
                          IS NOT DISTINCT FROM (OLD.codigo_empresa, OLD.data, OLD.chave, OLD.especie, OLD.documento,
                                                OLD.descricao_erro)
                    LIMIT 1);
    RETURN OLD;
  END $$;

CREATE TRIGGER inconsistencia_contabilizacao_manter
  INSTEAD OF INSERT OR DELETE ON kravo_fis.inconsistencia_contabilizacao
  FOR EACH ROW
  EXECUTE FUNCTION kravo_fis.manter_inconsistencia_da_sessao();

REVOKE ALL ON FUNCTION kravo_fis.manter_inconsistencia_da_sessao() FROM PUBLIC;

GRANT SELECT, INSERT, DELETE ON kravo.kravo_session, kravo_fis.inconsistencia_contabilizacao TO kravo_user;

COMMIT;
