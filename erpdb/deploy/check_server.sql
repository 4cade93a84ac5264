BEGIN;

-- What the server must offer the reference database, checked before anything is loaded: the load
-- stops here naming every missing piece, rather than halfway through the scripts. README's
-- "Deploying on a PostgreSQL server" sets each one up.
DO $$
DECLARE
  missing text[] := '{}';
  extension record;
BEGIN
  -- Only a superuser may read the server's settings, and the scripts create extensions.
  IF NOT (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN
    RAISE EXCEPTION 'the reference database must be loaded by a superuser; nothing was loaded'
      USING HINT = 'Load it as the postgres user (runuser -u postgres -- psql ...), as README.md shows.';
  END IF;
  FOR extension IN SELECT * FROM (VALUES ('orafce', 'postgresql-15-orafce'), ('pg_cron', 'postgresql-15-cron'),
                                         ('dblink', 'postgresql-contrib')) AS e(name, package)
                    WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_available_extensions a WHERE a.name = e.name) LOOP
    missing := missing || format('the extension %s is not installed on the server (Debian package %s)',
                                 extension.name, extension.package);
  END LOOP;
  IF NOT 'pg_cron' = ANY (string_to_array(replace(current_setting('shared_preload_libraries'), ' ', ''), ',')) THEN
    missing := missing || 'shared_preload_libraries must include pg_cron (a change takes effect when the server restarts)'::text;
  END IF;
  IF coalesce(current_setting('cron.database_name', true), '') <> 'postgres' THEN
    missing := missing || 'cron.database_name must be ''postgres'': the job queue''s scheduler lives there'::text;
  END IF;
  IF coalesce(current_setting('cron.use_background_workers', true), 'off') <> 'on' THEN
    missing := missing || 'cron.use_background_workers must be on: the queue''s jobs run in sessions that log in without a password'::text;
  END IF;
  IF current_setting('max_worker_processes')::integer < 8 THEN
    missing := missing || format('max_worker_processes is %s; the job queue needs at least 8 (pg_cron''s launcher, the scheduler and one worker per served database)',
                                 current_setting('max_worker_processes'));
  END IF;
  IF cardinality(missing) > 0 THEN
    RAISE EXCEPTION E'the server is not ready for the reference database; nothing was loaded:\n- %',
      array_to_string(missing, E'\n- ')
      USING HINT = 'See README.md, "Deploying on a PostgreSQL server".';
  END IF;
END $$;

COMMIT;
