BEGIN;

DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I RESET search_path', current_database());
END $$;

DROP SCHEMA oracompat CASCADE;

DROP EXTENSION orafce;

GRANT ALL ON SCHEMA dbms_alert, dbms_pipe, utl_file, dbms_sql TO PUBLIC;

COMMIT;
