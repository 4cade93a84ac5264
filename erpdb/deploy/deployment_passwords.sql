-- The deployment's passwords, read from the deployer's environment (never a command line, which
-- every user of the machine can read): KRAVO_ROLE_PASSWORD, the module's ROLE PASSWORD, of which only
-- a hash is kept, and KRAVO_API_PASSWORD, the demo's plant API password. Either left unset keeps what
-- the database has.
\getenv kravo_user_password KRAVO_ROLE_PASSWORD
\getenv quillory_api_password KRAVO_API_PASSWORD
BEGIN;

\if :{?kravo_user_password}
SELECT
  oracompat.protect_role('kravo_user', :'kravo_user_password') AS kravo_user_protected \gset

\endif
\if :{?quillory_api_password}
UPDATE
  kravo_mat.integracao_api
SET
  senha = :'quillory_api_password'
WHERE
  nome = 'QUILLORYAPI';

\endif
COMMIT;
