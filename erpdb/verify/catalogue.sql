SELECT
  'kravo_mat.integracao_recurso'::regclass,
  'kravo_mat.integracao_log'::regclass,
  'pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric)'::regprocedure;
