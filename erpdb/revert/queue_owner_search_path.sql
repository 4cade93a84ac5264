BEGIN;

ALTER ROLE kravo_mat RESET search_path;

COMMIT;
