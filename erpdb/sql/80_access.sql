-- What the role KRAVO_USER may do: read the ERP's tables, keep the catalogue's resources, call the
-- services and packages, and keep jobs through the catalogue's package. Log entries are written
-- through their package.
GRANT USAGE ON SCHEMA kravo, kravo_fis, kravo_mat, kravo_pec, kravo_pcp,
  pkg_kravo, pkg_erro, pkg_inconsistencia_contabil, pkg_integracao_recurso, pkg_integracao_log TO kravo_user;
GRANT SELECT ON ALL TABLES IN SCHEMA kravo_fis, kravo_mat, kravo_pec, kravo_pcp TO kravo_user;
GRANT SELECT ON kravo.dual, kravo.erro_mensagem, oracompat.dba_jobs TO kravo_user;
-- A session's own rows are reached through its views only, never through the tables behind them.
GRANT SELECT, INSERT, DELETE ON kravo.kravo_session TO kravo_user;
GRANT SELECT, INSERT, DELETE ON kravo_fis.inconsistencia_contabilizacao TO kravo_user;
GRANT UPDATE (contabilizado) ON kravo_fis.documento_contabil TO kravo_user;
GRANT INSERT, UPDATE, DELETE ON kravo_mat.integracao_recurso TO kravo_user;
GRANT INSERT, UPDATE ON kravo_mat.integracao_log, kravo_mat.integracao_log_item TO kravo_user;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA kravo_mat, kravo_pcp TO kravo_user;
-- Jobs: users see the queue and keep the catalogue's jobs through its package, whose owner
-- KRAVO_MAT creates, drops and runs its own jobs, but never changes what an existing job runs.
GRANT USAGE ON SCHEMA dbms_job TO kravo_mat;
REVOKE ALL ON ALL ROUTINES IN SCHEMA dbms_job FROM PUBLIC;
GRANT EXECUTE ON ALL ROUTINES IN SCHEMA dbms_job TO kravo_mat;
GRANT SELECT, INSERT, DELETE ON dbms_job.job TO kravo_mat;
GRANT UPDATE (last_date, next_date, failures, broken, last_error) ON dbms_job.job TO kravo_mat;
