BEGIN;

REVOKE ALL ON ALL TABLES IN SCHEMA kravo_fis, kravo_mat, kravo_pec, kravo_pcp FROM kravo_user;

REVOKE ALL ON ALL SEQUENCES IN SCHEMA kravo_mat, kravo_pcp FROM kravo_user;

REVOKE USAGE ON SCHEMA kravo, kravo_fis, kravo_mat, kravo_pec, kravo_pcp, pkg_kravo, pkg_erro, pkg_inconsistencia_contabil, pkg_integracao_recurso, pkg_integracao_log, dbms_job FROM kravo_user;

COMMIT;
