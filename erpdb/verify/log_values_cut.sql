-- The log procedure notes a cut key.
SELECT
  1 / count(*)
FROM
  pg_proc
WHERE
  oid = 'pkg_integracao_log.inserir_log(numeric, varchar, varchar, varchar, text, text, varchar, integer, numeric)'::regprocedure
  AND prosrc LIKE '%chave cortada em%';
