BEGIN;

DROP SCHEMA pkg_integracao_recurso, pkg_integracao_log CASCADE;

DROP TABLE kravo_mat.integracao_log_item, kravo_mat.integracao_log, kravo_mat.integracao_usuario, kravo_mat.integracao_recurso, kravo_mat.integracao_api CASCADE;

DROP SEQUENCE kravo_mat.seq_integracao_api
, kravo_mat.seq_integracao_recurso, kravo_mat.seq_integracao_log, kravo_mat.seq_integracao_log_item;

DROP FUNCTION kravo_mat.atribuir_id(), kravo_mat.sessao_do_catalogo(), kravo_mat.age_pelo_catalogo(), kravo_mat.usuario_ve_api(numeric), kravo_mat.usuario_administra_api(numeric), kravo_mat.usuario_ve_job(bigint), kravo_mat.exige_usuario_do_recurso(numeric), kravo_mat.exigir_direito_recurso() CASCADE;

COMMIT;
