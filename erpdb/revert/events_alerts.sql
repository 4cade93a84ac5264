-- Revert erpdb:events_alerts from pg
BEGIN;

DROP TRIGGER integracao_log_evento ON kravo_mat.integracao_log;

DROP TRIGGER execucao_evento ON dbms_job.execucao;

DROP TRIGGER integracao_log_falha ON kravo_mat.integracao_log;

DROP TRIGGER execucao_falha ON dbms_job.execucao;

DROP TRIGGER job_quebra_evento ON dbms_job.job;

DROP FUNCTION kravo_mat.verificar_alertas();

DROP FUNCTION kravo_mat.avisar_log();

DROP FUNCTION kravo_mat.avisar_execucao();

DROP FUNCTION kravo_mat.avisar_quebra();

DROP FUNCTION kravo_mat.avaliar_falha_log();

DROP FUNCTION kravo_mat.avaliar_falha_execucao();

DROP FUNCTION kravo_mat.registrar_falha(numeric, numeric);

DROP FUNCTION kravo_mat.falhas_desde(kravo_mat.integracao_alerta, timestamp);

DROP FUNCTION kravo_mat.alertas_do_recurso(numeric, text);

DROP FUNCTION kravo_mat.disparar_alerta(numeric, numeric, numeric, integer, text);

DROP TABLE kravo_mat.integracao_alerta_entrega, kravo_mat.integracao_alerta_disparo, kravo_mat.integracao_alerta_aviso, kravo_mat.integracao_alerta_estado, kravo_mat.integracao_alerta;

DROP FUNCTION kravo_mat.exigir_direito_alerta();

DROP SEQUENCE kravo_mat.seq_integracao_alerta;

-- The role is the cluster's: other databases of the cluster may still grant it rights.
REVOKE ALL ON SCHEMA kravo_mat FROM kravo_notificador;

COMMIT;
