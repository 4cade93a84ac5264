BEGIN;

DROP SCHEMA kravo, kravo_fis, kravo_mat, kravo_pec, kravo_pcp, pkg_kravo, pkg_erro, pkg_inconsistencia_contabil CASCADE;

DELETE FROM oracompat.role_password
WHERE role_name = 'kravo_user';

COMMIT;
