BEGIN;

ALTER FUNCTION dbms_job.manter_dono() RENAME TO keep_log_user;

COMMIT;
