SELECT
  1 / count(*)
FROM
  pg_catalog.pg_proc
WHERE
  oid = 'pkg_integ_sif.registrar(numeric, text)'::regprocedure
  AND prosrc LIKE '%exige_usuario_do_recurso%';
