SELECT
  'dbms_job.manter_dono()'::regprocedure,
  'dbms_job.marca_de_execucao'::regclass;
