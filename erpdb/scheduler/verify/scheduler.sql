SELECT
  'kravo_fila.conciliar(timestamptz)'::regprocedure,
  1 / count(*)
FROM
  cron.job
WHERE
  jobname = 'kravo_fila';
