SELECT
  1 / has_table_privilege('kravo_user', 'kravo_pec.lote_abate', 'SELECT')::integer;
