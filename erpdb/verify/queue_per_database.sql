SELECT
  'dbms_job.marca_de_execucao'::regclass,
  'dbms_job.job_da_transacao()'::regprocedure,
  'dbms_job.executar_job(numeric, timestamptz)'::regprocedure,
  'dbms_job.jobs_da_sessao()'::regprocedure;
