SELECT
  'kravo_job_tick.preparar_donos(oid, name, name[])'::regprocedure;
