BEGIN;

DROP VIEW kravo_mat.integracao_log_vinculo;

DROP PROCEDURE pkg_integracao_log.iniciar_resolucao(numeric), pkg_integracao_log.encerrar_resolucao();

DROP TRIGGER integracao_log_tentativa ON kravo_mat.integracao_log;

DROP FUNCTION kravo_mat.registrar_tentativa();

DROP INDEX kravo_mat.integracao_log_resolve;

DROP TABLE kravo_mat.integracao_log_tentativa;

COMMIT;
