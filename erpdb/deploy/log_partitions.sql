-- The log in months: the entries and their sub-items move into tables partitioned by the month of
-- the entry, which replace the tables of the same names; the ties lose their foreign keys, which a
-- partitioned table's key (the id and the month) no longer serves. Every row is kept.
BEGIN;

DROP VIEW kravo_mat.integracao_log_vinculo;

ALTER TABLE kravo_mat.integracao_log_tentativa
  DROP CONSTRAINT integracao_log_tentativa_id_integracao_log_fkey,
  DROP CONSTRAINT integracao_log_tentativa_id_integracao_log_tentativa_fkey;

ALTER TABLE kravo_mat.integracao_log_item RENAME TO integracao_log_item_sem_meses;

ALTER INDEX kravo_mat.integracao_log_item_pkey RENAME TO integracao_log_item_sem_meses_pkey;

ALTER INDEX kravo_mat.integracao_log_item_log RENAME TO integracao_log_item_sem_meses_log;

ALTER TABLE kravo_mat.integracao_log RENAME TO integracao_log_sem_meses;

ALTER INDEX kravo_mat.integracao_log_pkey RENAME TO integracao_log_sem_meses_pkey;

ALTER INDEX kravo_mat.integracao_log_recurso_data RENAME TO integracao_log_sem_meses_recurso_data;

ALTER INDEX kravo_mat.integracao_log_resolve RENAME TO integracao_log_sem_meses_resolve;

ALTER TABLE kravo_mat.integracao_log_sem_meses RENAME CONSTRAINT integracao_log_id_integracao_recurso_fkey TO integracao_log_sem_meses_id_integracao_recurso_fkey;

CREATE TABLE kravo_mat.integracao_log(
  id_integracao_log numeric NOT NULL,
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
  id_quilloryapi_contingencia numeric,
  PRIMARY KEY (id_integracao_log, data_criacao_log)
)
PARTITION BY RANGE (data_criacao_log);

CREATE TRIGGER integracao_log_id
  BEFORE INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.atribuir_id('id_integracao_log', 'kravo_mat.seq_integracao_log');

-- The log viewer lists one resource's entries of a period, and counts them from the index alone.
CREATE INDEX integracao_log_recurso_data ON kravo_mat.integracao_log(id_integracao_recurso, data_criacao_log) INCLUDE (situacao, codigo_empresa);

CREATE TABLE kravo_mat.integracao_log_item_dados(
  id_integracao_log_item numeric NOT NULL,
  id_integracao_log numeric NOT NULL,
  chave varchar(100),
  situacao varchar(30),
  arquivo_envio oracompat.clob,
  arquivo_retorno oracompat.clob,
  mensagem_retorno varchar(4000),
  resolve_integracao numeric(1) NOT NULL DEFAULT 0,
  data_criacao_log timestamp(0) NOT NULL,
  PRIMARY KEY (id_integracao_log_item, data_criacao_log)
)
PARTITION BY RANGE (data_criacao_log);

CREATE INDEX integracao_log_item_log ON kravo_mat.integracao_log_item_dados(id_integracao_log);

CREATE VIEW kravo_mat.integracao_log_item AS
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
  kravo_mat.integracao_log_item_dados;

-- The entries a resolution settled, read from the entry it wrote.
CREATE INDEX integracao_log_resolve ON kravo_mat.integracao_log(id_resolve_integracao)
WHERE
  id_resolve_integracao IS NOT NULL;

CREATE TRIGGER integracao_log_tentativa
  AFTER INSERT ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.registrar_tentativa();

-- Per entry, what ties it to other entries: how many failed entries it settled, and how many tries
-- its chain of attempts holds (the first entry and each attempt) with the time of the newest. An
-- entry is looked up by its id in every month of the log: the entry itself is not.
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
      greatest(max(a.data_criacao_log), CASE WHEN r.raiz = i.id_integracao_log THEN
          i.data_criacao_log
        ELSE
          (
            SELECT
              p.data_criacao_log
            FROM kravo_mat.integracao_log p
            WHERE
              p.id_integracao_log = r.raiz)
        END) AS ultima_tentativa
    FROM
      kravo_mat.integracao_log_tentativa t
      JOIN kravo_mat.integracao_log a ON a.id_integracao_log = t.id_integracao_log_tentativa
    WHERE
      t.id_integracao_log = r.raiz) c;

-- The log at production size: years of entries, millions a resource. Every statement of the log
-- viewer reads what it lists through one of these indexes, not the resource's whole history.
-- The viewer's newest entries of a resource, in the order it lists them, with what its filters read:
-- a page's ids, and the sub-items and ties of a page from its smallest id up, come from the index
-- alone. Without the filter's columns the planner walked the primary key back from the newest entry
-- of the whole log, through every other resource's entries.
CREATE INDEX integracao_log_recurso_id ON kravo_mat.integracao_log(id_integracao_recurso, id_integracao_log) INCLUDE (data_criacao_log, situacao, codigo_empresa);

-- The companies a resource's log holds: one probe per company.
CREATE INDEX integracao_log_recurso_empresa ON kravo_mat.integracao_log(id_integracao_recurso, oracle.nvl(codigo_empresa, 0));

-- The key search: a key, or its beginning, within a resource's whole log.
CREATE INDEX integracao_log_recurso_chave ON kravo_mat.integracao_log(id_integracao_recurso, oracle.nvl(chave_caracter, chave) text_pattern_ops);

-- The situation filter compares the upper-case situation: without statistics of its own the planner
-- takes it for one row in two hundred, and a year of errors for a handful of rows.
CREATE STATISTICS kravo_mat.integracao_log_situacao ON (upper(situacao::text))
FROM kravo_mat.integracao_log;

-- JIT compiles a long statement in 0.2 to 0.5 s, more than the log's bounded statements take; the
-- sorts that remain (a page of entries, the company list) fit in 16 MB.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
  EXECUTE format('ALTER DATABASE %I SET work_mem = %L', current_database(), '16MB');
END $$;

-- The log in months. INTEGRACAO_LOG and the sub-items' table INTEGRACAO_LOG_ITEM_DADOS are
-- partitioned by the month of the entry's DATA_CRIACAO_LOG: the searches of a period read the
-- months of the period alone, and an old month leaves by dropping its two tables
-- (kravo_mat.retirar_mes_log), without a row deleted. Months are made ahead by
-- kravo_mat.criar_meses_log, which a DBA schedules monthly; an entry of a month not yet made is kept
-- in the default partition, which never leaves by month.
CREATE TABLE kravo_mat.integracao_log_padrao PARTITION OF kravo_mat.integracao_log DEFAULT;

CREATE TABLE kravo_mat.integracao_log_item_padrao PARTITION OF kravo_mat.integracao_log_item_dados DEFAULT;

-- The table of one month, named after it: integracao_log_202701, integracao_log_item_202701.
CREATE FUNCTION kravo_mat.tabela_do_mes(p_tabela text, p_mes date)
  RETURNS text
  LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT p_tabela || '_' || to_char(p_mes, 'YYYYMM') $$;

-- Makes the months from p_de's to p_ate's that are not made yet, for the entries and their
-- sub-items. A month whose entries already wait in the default partition is left there (it leaves
-- by DELETE only) and said so: the DBA makes months before they come.
CREATE FUNCTION kravo_mat.criar_meses_log(p_de date, p_ate date)
  RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    mes date := date_trunc('month', p_de)::date;
    tabela text;
  BEGIN
    WHILE mes <= p_ate LOOP
      IF EXISTS (SELECT 1 FROM kravo_mat.integracao_log_padrao
                  WHERE data_criacao_log >= mes AND data_criacao_log < mes + interval '1 month') THEN
        RAISE EXCEPTION 'ORA-20001: O mês % do log já tem entradas na partição padrão e não ganha tabela própria',
          to_char(mes, 'MM/YYYY');
      END IF;
      FOREACH tabela IN ARRAY ARRAY['integracao_log', 'integracao_log_item'] LOOP
        IF to_regclass('kravo_mat.' || kravo_mat.tabela_do_mes(tabela, mes)) IS NULL THEN
          EXECUTE format('CREATE TABLE kravo_mat.%I PARTITION OF kravo_mat.%I FOR VALUES FROM (%L) TO (%L)',
                         kravo_mat.tabela_do_mes(tabela, mes),
                         CASE tabela WHEN 'integracao_log' THEN 'integracao_log' ELSE 'integracao_log_item_dados' END,
                         mes, (mes + interval '1 month')::date);
        END IF;
      END LOOP;
      mes := (mes + interval '1 month')::date;
    END LOOP;
  END $$;

-- Drops the month of p_mes: its entries, their sub-items, and the ties (INTEGRACAO_LOG_TENTATIVA) of
-- its entries with any other. The current month and later ones stay, and so does a month kept in
-- the default partition. Each table leaves by DETACH and DROP, under a lock held for as long as it
-- takes to drop two tables; only the ties are deleted row by row, from their own indexes.
CREATE PROCEDURE kravo_mat.retirar_mes_log(p_mes date)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    mes constant date := date_trunc('month', p_mes)::date;
    entradas constant text := kravo_mat.tabela_do_mes('integracao_log', mes);
    itens constant text := kravo_mat.tabela_do_mes('integracao_log_item', mes);
  BEGIN
    IF mes >= date_trunc('month', localtimestamp)::date THEN
      RAISE EXCEPTION 'ORA-20001: O mês % do log é o corrente ou futuro e não pode ser retirado', to_char(mes, 'MM/YYYY');
    END IF;
    IF to_regclass('kravo_mat.' || entradas) IS NULL OR to_regclass('kravo_mat.' || itens) IS NULL THEN
      RAISE EXCEPTION 'ORA-20001: O mês % do log não tem tabela própria (suas entradas estão na partição padrão)',
        to_char(mes, 'MM/YYYY');
    END IF;
    -- Detached first, so that nothing is written into the month while its ties go.
    EXECUTE format('ALTER TABLE kravo_mat.integracao_log DETACH PARTITION kravo_mat.%I', entradas);
    EXECUTE format('ALTER TABLE kravo_mat.integracao_log_item_dados DETACH PARTITION kravo_mat.%I', itens);
    EXECUTE format('DELETE FROM kravo_mat.integracao_log_tentativa t WHERE EXISTS '
                   '(SELECT 1 FROM kravo_mat.%I l WHERE l.id_integracao_log = t.id_integracao_log_tentativa)', entradas);
    EXECUTE format('DELETE FROM kravo_mat.integracao_log_tentativa t WHERE EXISTS '
                   '(SELECT 1 FROM kravo_mat.%I l WHERE l.id_integracao_log = t.id_integracao_log)', entradas);
    EXECUTE format('DROP TABLE kravo_mat.%I, kravo_mat.%I', itens, entradas);
  END $$;

REVOKE ALL ON FUNCTION kravo_mat.criar_meses_log(date, date) FROM PUBLIC;

REVOKE ALL ON PROCEDURE kravo_mat.retirar_mes_log(date) FROM PUBLIC;

-- The ties' entries are found by their ids alone, in each month's primary key.
CREATE FUNCTION kravo_mat.existe_log(p_id_integracao_log numeric)
  RETURNS boolean
  LANGUAGE sql
  STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT EXISTS (SELECT 1 FROM kravo_mat.integracao_log WHERE id_integracao_log = p_id_integracao_log) $$;

-- A sub-item is written through the view of the table's former name, which keeps the entry's date
-- with it: the month it is kept in.
CREATE FUNCTION kravo_mat.inserir_log_item()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    data_do_log timestamp(0);
  BEGIN
    SELECT l.data_criacao_log INTO data_do_log FROM kravo_mat.integracao_log l
     WHERE l.id_integracao_log = NEW.id_integracao_log;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-02291: restrição de integridade violada: o log % do sub-item não existe', NEW.id_integracao_log
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    NEW.id_integracao_log_item := coalesce(NEW.id_integracao_log_item, nextval('kravo_mat.seq_integracao_log_item'));
    INSERT INTO kravo_mat.integracao_log_item_dados (id_integracao_log_item, id_integracao_log, chave, situacao,
                                                     arquivo_envio, arquivo_retorno, mensagem_retorno,
                                                     resolve_integracao, data_criacao_log)
    VALUES (NEW.id_integracao_log_item, NEW.id_integracao_log, NEW.chave, NEW.situacao, NEW.arquivo_envio,
            NEW.arquivo_retorno, NEW.mensagem_retorno, NEW.resolve_integracao, data_do_log);
    RETURN NEW;
  END $$;

CREATE TRIGGER integracao_log_item_inclusao
  INSTEAD OF INSERT ON kravo_mat.integracao_log_item
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.inserir_log_item();

ALTER VIEW kravo_mat.integracao_log_item
  ALTER COLUMN resolve_integracao SET DEFAULT 0;

-- What the foreign keys did: a sub-item names an entry of its own month...
CREATE FUNCTION kravo_mat.exigir_log_do_item()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF NOT EXISTS (SELECT 1 FROM kravo_mat.integracao_log l
                    WHERE l.id_integracao_log = NEW.id_integracao_log AND l.data_criacao_log = NEW.data_criacao_log) THEN
      RAISE EXCEPTION 'ORA-02291: restrição de integridade violada: o log % do sub-item % não existe em %',
        NEW.id_integracao_log, NEW.id_integracao_log_item, NEW.data_criacao_log
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
  END $$;

CREATE CONSTRAINT TRIGGER integracao_log_item_log
  AFTER INSERT OR UPDATE OF id_integracao_log,
  data_criacao_log ON kravo_mat.integracao_log_item_dados
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.exigir_log_do_item();

-- ... a tie names two entries that exist ...
CREATE FUNCTION kravo_mat.exigir_logs_da_tentativa()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF NOT kravo_mat.existe_log(NEW.id_integracao_log) OR NOT kravo_mat.existe_log(NEW.id_integracao_log_tentativa) THEN
      RAISE EXCEPTION 'ORA-02291: restrição de integridade violada: o log % ou % da tentativa não existe',
        NEW.id_integracao_log, NEW.id_integracao_log_tentativa
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
  END $$;

CREATE CONSTRAINT TRIGGER integracao_log_tentativa_logs
  AFTER INSERT OR UPDATE ON kravo_mat.integracao_log_tentativa
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.exigir_logs_da_tentativa();

-- ... an entry with sub-items is not deleted, an entry with sub-items or ties is not given another
-- id, the ties of a deleted entry go with it, and an entry moved to another date takes its
-- sub-items along. An entry moved to another month is deleted from its month's table and inserted
-- into the other's: its delete finds it there.
CREATE FUNCTION kravo_mat.manter_dependentes_do_log()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    tem_itens constant boolean := EXISTS (SELECT 1 FROM kravo_mat.integracao_log_item_dados i
                                           WHERE i.id_integracao_log = OLD.id_integracao_log
                                             AND i.data_criacao_log = OLD.data_criacao_log);
    nova_data timestamp(0);
  BEGIN
    IF TG_OP = 'DELETE' THEN
      SELECT l.data_criacao_log INTO nova_data FROM kravo_mat.integracao_log l
       WHERE l.id_integracao_log = OLD.id_integracao_log;
    ELSIF NEW.id_integracao_log = OLD.id_integracao_log THEN
      nova_data := NEW.data_criacao_log;
    END IF;
    IF nova_data IS NOT NULL THEN
      IF tem_itens AND nova_data <> OLD.data_criacao_log THEN
        UPDATE kravo_mat.integracao_log_item_dados i SET data_criacao_log = nova_data
         WHERE i.id_integracao_log = OLD.id_integracao_log AND i.data_criacao_log = OLD.data_criacao_log;
      END IF;
    ELSIF TG_OP = 'DELETE' THEN
      IF tem_itens THEN
        RAISE EXCEPTION 'ORA-02292: restrição de integridade violada: o log % tem sub-itens', OLD.id_integracao_log
          USING ERRCODE = 'foreign_key_violation';
      END IF;
      DELETE FROM kravo_mat.integracao_log_tentativa t
       WHERE t.id_integracao_log = OLD.id_integracao_log OR t.id_integracao_log_tentativa = OLD.id_integracao_log;
    ELSIF tem_itens OR EXISTS (SELECT 1 FROM kravo_mat.integracao_log_tentativa t
                                WHERE t.id_integracao_log = OLD.id_integracao_log
                                   OR t.id_integracao_log_tentativa = OLD.id_integracao_log) THEN
      RAISE EXCEPTION 'ORA-02292: restrição de integridade violada: o log % tem sub-itens ou tentativas',
        OLD.id_integracao_log
        USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
  END $$;

CREATE TRIGGER integracao_log_dependentes
  AFTER DELETE OR UPDATE OF id_integracao_log,
  data_criacao_log ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.manter_dependentes_do_log();

-- The months of the entries kept, from the year before now at the latest, and up to a quarter ahead;
-- then the rows, each into its month.
DO $$
BEGIN
  PERFORM kravo_mat.criar_meses_log(least((SELECT min(data_criacao_log) FROM kravo_mat.integracao_log_sem_meses)::date,
                                          (current_date - interval '12 months')::date),
                                    (current_date + interval '3 months')::date);
END $$;

INSERT INTO kravo_mat.integracao_log(id_integracao_log, id_integracao_recurso, timestamp_log, data_criacao_log, identificador, chave, chave_caracter, situacao, json_envio, json_retorno, mensagem_retorno, informacoes, resolve_integracao, id_resolve_integracao, codigo_empresa, id_quilloryapi_contingencia)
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
  kravo_mat.integracao_log_sem_meses
ORDER BY
  id_integracao_log;

INSERT INTO kravo_mat.integracao_log_item_dados(id_integracao_log_item, id_integracao_log, chave, situacao, arquivo_envio, arquivo_retorno, mensagem_retorno, resolve_integracao, data_criacao_log)
SELECT
  i.id_integracao_log_item,
  i.id_integracao_log,
  i.chave,
  i.situacao,
  i.arquivo_envio,
  i.arquivo_retorno,
  i.mensagem_retorno,
  i.resolve_integracao,
  l.data_criacao_log
FROM
  kravo_mat.integracao_log_item_sem_meses i
  JOIN kravo_mat.integracao_log_sem_meses l USING (id_integracao_log)
ORDER BY
  i.id_integracao_log_item;

DROP TABLE kravo_mat.integracao_log_item_sem_meses, kravo_mat.integracao_log_sem_meses;

GRANT SELECT ON ALL TABLES IN SCHEMA kravo_mat TO kravo_user;

GRANT INSERT, UPDATE ON kravo_mat.integracao_log, kravo_mat.integracao_log_item, kravo_mat.integracao_log_item_dados TO kravo_mat;

COMMIT;
