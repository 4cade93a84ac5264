SELECT
  1 /(count(*) = 2)::integer
FROM
  pg_catalog.pg_partitioned_table
WHERE
  partrelid IN ('kravo_mat.integracao_log'::regclass, 'kravo_mat.integracao_log_item_dados'::regclass)
