SELECT
  'kravo_mat.integracao_log_tentativa'::regclass,
  'kravo_mat.integracao_log_vinculo'::regclass;
