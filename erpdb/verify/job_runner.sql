SELECT
  'dbms_job.servir_fila()'::regprocedure,
  'dbms_job.executar_pendentes(timestamptz)'::regprocedure;
