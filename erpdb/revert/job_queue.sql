BEGIN;

DROP VIEW oracompat.dba_jobs;

DROP SCHEMA dbms_job CASCADE;

COMMIT;
