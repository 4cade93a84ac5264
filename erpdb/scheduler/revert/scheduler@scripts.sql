BEGIN;

SELECT
  cron.unschedule(jobid)
FROM
  cron.job
WHERE
  jobname = 'kravo_job_tick'
  OR jobname LIKE 'kravo_fila %';

DROP SCHEMA kravo_job_tick CASCADE;

COMMIT;
