BEGIN;

-- What the role KRAVO_USER may do: read the ERP's tables, keep the catalogue's resources (its
-- trigger decides which), call the services and packages, and keep jobs through the catalogue's
-- package. Log entries are written through the log package and the resources' procedures, which
-- run as the catalogue's owner KRAVO_MAT.
GRANT USAGE ON SCHEMA kravo, kravo_fis, kravo_mat, kravo_pec, kravo_pcp, pkg_kravo, pkg_erro, pkg_inconsistencia_contabil, pkg_integracao_recurso, pkg_integracao_log TO kravo_user;

GRANT SELECT ON ALL TABLES IN SCHEMA kravo_fis, kravo_mat, kravo_pec, kravo_pcp TO kravo_user;

GRANT SELECT ON kravo.dual, kravo.erro_mensagem, oracompat.dba_jobs TO kravo_user;

-- A session's own rows are reached through its views only, never through the tables behind them.
REVOKE ALL ON kravo.kravo_session_linha, kravo_fis.inconsistencia_contabil_linha FROM PUBLIC, kravo_user;

GRANT SELECT, INSERT, DELETE ON kravo.kravo_session TO kravo_user;

GRANT SELECT, INSERT, DELETE ON kravo_fis.inconsistencia_contabilizacao TO kravo_user;

GRANT UPDATE (contabilizado) ON kravo_fis.documento_contabil TO kravo_user;

GRANT INSERT, UPDATE, DELETE ON kravo_mat.integracao_recurso TO kravo_user;

GRANT INSERT, UPDATE ON kravo_mat.integracao_log, kravo_mat.integracao_log_item TO kravo_mat;

GRANT USAGE ON ALL SEQUENCES IN SCHEMA kravo_mat, kravo_pcp TO kravo_user;

-- The lexer of job blocks checks the resources' targets too.
GRANT USAGE ON SCHEMA dbms_job TO kravo_user;

-- Jobs: users see the queue and keep the catalogue's jobs through its package, whose owner
-- KRAVO_MAT creates, drops and runs its own jobs, but never changes what an existing job runs.
GRANT USAGE ON SCHEMA dbms_job TO kravo_mat;

REVOKE ALL ON ALL ROUTINES IN SCHEMA dbms_job FROM PUBLIC;

GRANT EXECUTE ON ALL ROUTINES IN SCHEMA dbms_job TO kravo_mat;

GRANT EXECUTE ON FUNCTION dbms_job.elementos(text), dbms_job.chamadas(text) TO kravo_user;

GRANT SELECT, INSERT, DELETE ON dbms_job.job TO kravo_mat;

GRANT UPDATE (last_date, next_date, failures, broken, last_error) ON dbms_job.job TO kravo_mat;

-- The run history is read through the view of its runs, which belongs to KRAVO_MAT; row security
-- limits it to the runs the session's user may see. Only the queue's routines write it.
GRANT SELECT ON dbms_job.execucao TO kravo_mat;

-- An extension's definer routine that does not pin its search path runs its owner's rights with
-- the caller's search path, where a temporary table or function of the caller's can stand in for
-- what it names: nobody but its owner may call one.
DO $$
DECLARE
  rotina regprocedure;
BEGIN
  FOR rotina IN SELECT p.oid FROM pg_catalog.pg_proc p
                  JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid
                                             AND d.deptype = 'e'
                 WHERE p.prosecdef
                   AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%') LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', rotina);
  END LOOP;
END $$;

COMMIT;
