SELECT
  1 / count(*)
FROM
  pg_catalog.pg_db_role_setting s
  JOIN pg_catalog.pg_roles r ON r.oid = s.setrole
WHERE
  r.rolname = 'kravo_mat'
  AND s.setdatabase = 0
  AND 'search_path=oracompat, oracle, pg_catalog, pg_temp' = ANY (s.setconfig);
