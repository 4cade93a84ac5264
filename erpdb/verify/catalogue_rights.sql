SELECT
  'kravo_mat.usuario_agente()'::regprocedure,
  'kravo_mat.apis_do_usuario()'::regprocedure,
  'kravo_mat.integracao_api_cadastro'::regclass,
  'pkg_integracao_recurso.excluir_recurso(numeric)'::regprocedure;
