-- Deployment settings of the reference database for the test run.
-- The role password is a test value; real deployments pass their own to the loader.
SELECT
  oracompat.protect_role('kravo_user', 'KRAVOTESTROLEPASSWORD00000001');
