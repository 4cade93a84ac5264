SELECT
  'kravo_mat.falhas_do_periodo(timestamp, timestamp)'::regprocedure,
  'pkg_integracao_recurso.reativar_job(numeric, timestamp)'::regprocedure,
  'kravo_mat.integracao_log_json_envio_trgm'::regclass,
  'kravo_mat.integracao_falha_dia'::regclass;
