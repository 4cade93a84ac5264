-- Takes back the failures' counts, the reactivation and the documents' search; a month leaves as
-- before.
BEGIN;

CREATE OR REPLACE PROCEDURE kravo_mat.retirar_mes_log(p_mes date)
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

DROP FUNCTION kravo_mat.padrao_contem(text);

DROP INDEX kravo_mat.integracao_log_json_envio_trgm, kravo_mat.integracao_log_json_retorno_trgm;

DROP EXTENSION pg_trgm;

DROP PROCEDURE pkg_integracao_recurso.reativar_job(numeric, timestamp);

DROP PROCEDURE dbms_job.broken(numeric, boolean, timestamp);

DROP FUNCTION kravo_mat.falhas_do_periodo_entradas(timestamp, timestamp, integer);

DROP FUNCTION kravo_mat.falhas_do_periodo(timestamp, timestamp);

DROP VIEW kravo_mat.integracao_recurso_visivel;

DROP FUNCTION kravo_mat.descontar_mes_das_falhas(pg_catalog.date);

DROP PROCEDURE kravo_mat.recontar_falhas();

DROP TRIGGER integracao_log_falhas ON kravo_mat.integracao_log;

DROP FUNCTION kravo_mat.contar_falhas();

DROP FUNCTION kravo_mat.somar_falhas(numeric, pg_catalog.date, integer, integer);

DROP TABLE kravo_mat.integracao_recurso_pendencia, kravo_mat.integracao_falha_dia;

DROP INDEX kravo_mat.integracao_log_falha;

COMMIT;
