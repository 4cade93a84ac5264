SELECT
  'kravo_job_tick.conciliar(timestamptz)'::regprocedure,
  1 / count(*)
FROM
  cron.job
WHERE
  jobname = 'kravo_job_tick';
