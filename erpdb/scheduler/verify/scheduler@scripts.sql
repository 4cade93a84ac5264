SELECT
  'kravo_job_tick.banco_servido'::regclass,
  1 / count(*)
FROM
  cron.job
WHERE
  jobname = 'kravo_job_tick';
