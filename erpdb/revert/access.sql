BEGIN;

REVOKE INSERT, UPDATE ON kravo_mat.integracao_recurso FROM kravo_user;

REVOKE ALL ON kravo_mat.integracao_log_item_dados FROM kravo_mat;

REVOKE INSERT, UPDATE, DELETE ON kravo_mat.integracao_recurso FROM kravo_mat;

REVOKE SELECT ON kravo_mat.integracao_api_cadastro FROM kravo_mat;

COMMIT;

\ir ../deploy/access@scripts.sql
