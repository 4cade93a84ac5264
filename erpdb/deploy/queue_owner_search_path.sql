-- The queue's owner's sessions resolve names through this path, whatever a database's owner sets
-- for the database (a role's setting wins over a database's): no object a database's owner made
-- stands in for one the queue names.
BEGIN;

ALTER ROLE kravo_mat SET search_path = oracompat, oracle, pg_catalog, pg_temp;

COMMIT;
