SELECT
  'kravo.linhas_da_sessao()'::regprocedure,
  'kravo_fis.inconsistencias_da_sessao()'::regprocedure;
