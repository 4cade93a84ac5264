SELECT
  1 /(NOT has_table_privilege('kravo_user', 'kravo_mat.integracao_recurso', 'DELETE'))::integer;
