BEGIN;

DROP VIEW kravo.kravo_session;

DROP FUNCTION kravo.linhas_da_sessao(), kravo.manter_linha_da_sessao();

CREATE VIEW kravo.kravo_session WITH ( security_barrier
) AS
SELECT
  name,
  c_value,
  n_value
FROM
  kravo.kravo_session_linha
WHERE
  sessao = kravo.sessao_atual(
) WITH CHECK OPTION;

DROP VIEW kravo_fis.inconsistencia_contabilizacao;

DROP FUNCTION kravo_fis.inconsistencias_da_sessao(), kravo_fis.manter_inconsistencia_da_sessao();

CREATE VIEW kravo_fis.inconsistencia_contabilizacao WITH ( security_barrier
) AS
SELECT
  codigo_empresa,
  data,
  chave,
  especie,
  documento,
  descricao_erro
FROM
  kravo_fis.inconsistencia_contabil_linha
WHERE
  sessao = kravo.sessao_atual(
) WITH CHECK OPTION;

GRANT SELECT, INSERT, DELETE ON kravo.kravo_session, kravo_fis.inconsistencia_contabilizacao TO kravo_user;

COMMIT;
