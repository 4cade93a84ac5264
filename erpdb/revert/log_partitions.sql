BEGIN;

DROP VIEW kravo_mat.integracao_log_vinculo;

DROP TRIGGER integracao_log_item_inclusao ON kravo_mat.integracao_log_item;

DROP TRIGGER integracao_log_tentativa_logs ON kravo_mat.integracao_log_tentativa;

DROP FUNCTION kravo_mat.exigir_logs_da_tentativa();

DROP VIEW kravo_mat.integracao_log_item;

ALTER TABLE kravo_mat.integracao_log_item_dados RENAME TO integracao_log_item_em_meses;

ALTER INDEX kravo_mat.integracao_log_item_dados_pkey RENAME TO integracao_log_item_em_meses_pkey;

ALTER INDEX kravo_mat.integracao_log_item_log RENAME TO integracao_log_item_em_meses_log;

ALTER TABLE kravo_mat.integracao_log RENAME TO integracao_log_em_meses;

ALTER INDEX kravo_mat.integracao_log_pkey RENAME TO integracao_log_em_meses_pkey;

ALTER INDEX kravo_mat.integracao_log_recurso_data RENAME TO integracao_log_em_meses_recurso_data;

ALTER INDEX kravo_mat.integracao_log_resolve RENAME TO integracao_log_em_meses_resolve;

ALTER TABLE kravo_mat.integracao_log_em_meses RENAME CONSTRAINT integracao_log_id_integracao_recurso_fkey TO integracao_log_em_meses_id_integracao_recurso_fkey;

DROP STATISTICS kravo_mat.integracao_log_situacao;

DROP INDEX kravo_mat.integracao_log_recurso_id, kravo_mat.integracao_log_recurso_empresa, kravo_mat.integracao_log_recurso_chave;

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

CREATE INDEX integracao_log_recurso_data ON kravo_mat.integracao_log(id_integracao_recurso, data_criacao_log);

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

CREATE INDEX integracao_log_resolve ON kravo_mat.integracao_log(id_resolve_integracao)
WHERE
  id_resolve_integracao IS NOT NULL;

INSERT INTO kravo_mat.integracao_log
SELECT
  id_integracao_log,
  id_integracao_recurso,
  timestamp_log,
  data_criacao_log,
  identificador,
  chave,
  chave_caracter,
  situacao,
  json_envio,
  json_retorno,
  mensagem_retorno,
  informacoes,
  resolve_integracao,
  id_resolve_integracao,
  codigo_empresa,
  id_quilloryapi_contingencia
FROM
  kravo_mat.integracao_log_em_meses;

INSERT INTO kravo_mat.integracao_log_item
SELECT
  id_integracao_log_item,
  id_integracao_log,
  chave,
  situacao,
  arquivo_envio,
  arquivo_retorno,
  mensagem_retorno,
  resolve_integracao
FROM
  kravo_mat.integracao_log_item_em_meses;

DROP TABLE kravo_mat.integracao_log_item_em_meses, kravo_mat.integracao_log_em_meses;

ALTER TABLE kravo_mat.integracao_log RENAME CONSTRAINT integracao_log_id_integracao_recurso_fkey1 TO integracao_log_id_integracao_recurso_fkey;

DROP PROCEDURE kravo_mat.retirar_mes_log(date);

DROP FUNCTION kravo_mat.criar_meses_log(date, date), kravo_mat.tabela_do_mes(text, date), kravo_mat.existe_log(numeric), kravo_mat.inserir_log_item(), kravo_mat.exigir_log_do_item(), kravo_mat.manter_dependentes_do_log();

CREATE TRIGGER integracao_log_tentativa
  AFTER INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.registrar_tentativa();

ALTER TABLE kravo_mat.integracao_log_tentativa
  ADD FOREIGN KEY (id_integracao_log) REFERENCES kravo_mat.integracao_log ON DELETE CASCADE,
  ADD FOREIGN KEY (id_integracao_log_tentativa) REFERENCES kravo_mat.integracao_log ON DELETE CASCADE;

DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I RESET jit', current_database());
  EXECUTE format('ALTER DATABASE %I RESET work_mem', current_database());
END $$;

CREATE VIEW kravo_mat.integracao_log_vinculo AS
SELECT
  i.id_integracao_log,
  i.id_integracao_recurso,
  i.data_criacao_log,
  i.situacao,
  i.codigo_empresa,
(
    SELECT
      count(*)
    FROM
      kravo_mat.integracao_log s
    WHERE
      s.id_resolve_integracao = i.id_integracao_log
      AND s.id_integracao_recurso = i.id_integracao_recurso) AS resolvidos,
  c.tentativas,
  c.ultima_tentativa
FROM
  kravo_mat.integracao_log i
  CROSS JOIN LATERAL (
    SELECT
      coalesce((
        SELECT
          t.id_integracao_log
        FROM kravo_mat.integracao_log_tentativa t
        WHERE
          t.id_integracao_log_tentativa = i.id_integracao_log), i.id_integracao_log) AS raiz) r
  CROSS JOIN LATERAL (
    SELECT
      1 + count(*) AS tentativas,
      greatest(max(a.data_criacao_log),(
          SELECT
            p.data_criacao_log
          FROM kravo_mat.integracao_log p
          WHERE
            p.id_integracao_log = r.raiz)) AS ultima_tentativa
    FROM
      kravo_mat.integracao_log_tentativa t
      JOIN kravo_mat.integracao_log a ON a.id_integracao_log = t.id_integracao_log_tentativa
    WHERE
      t.id_integracao_log = r.raiz) c;

GRANT SELECT ON ALL TABLES IN SCHEMA kravo_mat TO kravo_user;

GRANT INSERT, UPDATE ON kravo_mat.integracao_log, kravo_mat.integracao_log_item TO kravo_mat;

COMMIT;
