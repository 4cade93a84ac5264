SELECT
  'dbms_job.job'::regclass,
  'dbms_job.execucao'::regclass,
  'dbms_job.chamadas(text)'::regprocedure;
