SELECT
  'kravo.kravo_session'::regclass,
  'pkg_erro.mensagem_erro(text)'::regprocedure,
  'kravo_fis.empresa'::regclass;
