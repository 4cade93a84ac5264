SELECT
  'kravo_mat.exigir_usuario_do_recurso(numeric)'::regprocedure;
