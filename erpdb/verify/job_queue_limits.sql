SELECT
  'dbms_job.configuracao(text, text)'::regprocedure,
  'dbms_job.cancelar_atrasados()'::regprocedure,
  'dbms_job.executar_pendentes(timestamptz)'::regprocedure;
