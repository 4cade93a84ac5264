SELECT
  'dbms_job.isubmit(numeric, text, timestamp, text)'::regprocedure,
  'dbms_job.run(numeric)'::regprocedure;
