-- Deployment settings of the reference database for the test run.
-- The role password is a test value; real deployments pass their own to the loader.
SELECT oracompat.protect_role('kravo_user', 'KRAVOTESTROLEPASSWORD00000001');
-- Clones are made from this database: marked as a template, the job tick leaves it alone.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I IS_TEMPLATE true', current_database());
END $$;
