SELECT
  'dbms_job.chamadas(text)'::regprocedure,
  'dbms_job.comandos(text)'::regprocedure;
