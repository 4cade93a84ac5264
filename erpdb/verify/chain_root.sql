SELECT
  'kravo_mat.raiz_da_cadeia(numeric)'::regprocedure;
