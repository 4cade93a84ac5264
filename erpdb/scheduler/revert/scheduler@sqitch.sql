BEGIN;

DROP PROCEDURE kravo_job_tick.conciliar(timestamptz);

-- The scheduler lives in the database that pg_cron serves (cron.database_name = 'postgres'). It
-- serves the databases that an administrator registered there (kravo_job_tick.registrar): for each
-- owner of jobs in each of them, a pg_cron job runs dbms_job.servir_fila() every minute in that
-- database, logged in as that owner (pg_cron's background workers need no password). So each
-- database's queue, and each owner's, runs on its own, and no job runs in a superuser's session. A
-- session of its own (run every minute, looking again every second) finds the owners, reading in
-- a served database only the queue's table, and only when the registered owner owns it: nothing a
-- database's users could have defined runs in the scheduler's superuser session. The queue's
-- sessions are ended by DROP DATABASE ... WITH (FORCE).
SET client_min_messages = warning;

CREATE EXTENSION IF NOT EXISTS pg_cron;

CREATE EXTENSION IF NOT EXISTS dblink;

CREATE SCHEMA IF NOT EXISTS kravo_job_tick;

REVOKE ALL ON SCHEMA kravo_job_tick FROM PUBLIC;

-- The databases the scheduler serves, by oid (a database made later under a dropped one's name is
-- not served), with the role that must own their queue's table. Only the superuser writes here.
CREATE TABLE IF NOT EXISTS kravo_job_tick.banco_servido(
  banco oid PRIMARY KEY,
  dono_fila name NOT NULL
);

REVOKE ALL ON kravo_job_tick.banco_servido FROM PUBLIC;

-- Registers a database, whose queue's table the current user (the one who loaded its scripts) owns.
CREATE OR REPLACE PROCEDURE kravo_job_tick.registrar(p_banco name)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  BEGIN
    INSERT INTO kravo_job_tick.banco_servido (banco, dono_fila)
    SELECT oid, current_user FROM pg_database WHERE datname = p_banco
    ON CONFLICT (banco) DO UPDATE SET dono_fila = excluded.dono_fila;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'o banco % não existe', p_banco;
    END IF;
  END $$;

REVOKE ALL ON PROCEDURE kravo_job_tick.registrar(name) FROM PUBLIC;

-- The owners of jobs that are not broken in a served database, through a connection kept open for
-- it; null when the database cannot be asked now (being created or dropped), empty when it has no
-- queue or its queue's table is not a table of the registered owner.
CREATE OR REPLACE FUNCTION kravo_job_tick.donos(p_banco oid, p_dono_fila name)
  RETURNS name[]
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    conexao constant text := 'kravo_fila:' || p_banco;
    nome name;
    tem_fila boolean;
    donos name[];
  BEGIN
    SELECT datname INTO nome FROM pg_database WHERE oid = p_banco;
    IF NOT conexao = ANY (coalesce(public.dblink_get_connections(), '{}')) THEN
      -- A database being dropped holds its lock: a connection would wait for the drop, and the drop
      -- for the connection.
      IF EXISTS (SELECT 1 FROM pg_locks l
                  WHERE l.locktype = 'object' AND l.classid = 'pg_database'::regclass
                    AND l.mode = 'AccessExclusiveLock' AND l.objid = p_banco) THEN
        RETURN NULL;
      END IF;
      -- A superuser's session: it resolves nothing through the database's own search path.
      PERFORM public.dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_job_tick options=''-c search_path=pg_catalog''',
        coalesce(nullif(split_part(current_setting('unix_socket_directories'), ',', 1), ''), 'localhost'),
        current_setting('port'), replace(replace(nome, '\', '\\'), '''', '\'''), current_user));
    END IF;
    SELECT t INTO tem_fila
      FROM public.dblink(conexao, format(
        'SELECT EXISTS (SELECT FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace'
        '                WHERE n.nspname OPERATOR(pg_catalog.=) ''dbms_job'' AND c.relname OPERATOR(pg_catalog.=) ''job'''
        '                  AND c.relkind OPERATOR(pg_catalog.=) ''r'' AND NOT c.relrowsecurity'
        '                  AND c.relowner OPERATOR(pg_catalog.=) (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname OPERATOR(pg_catalog.=) %L))',
        p_dono_fila)) AS r(t boolean);
    IF NOT tem_fila THEN
      PERFORM public.dblink_disconnect(conexao);
      RETURN '{}';
    END IF;
    SELECT coalesce(array_agg(d), '{}') INTO donos
      FROM public.dblink(conexao, 'SELECT DISTINCT log_user FROM dbms_job.job WHERE broken OPERATOR(pg_catalog.=) ''N''') AS r(d name);
    RETURN donos;
  EXCEPTION WHEN OTHERS THEN
    IF conexao = ANY (coalesce(public.dblink_get_connections(), '{}')) THEN
      PERFORM public.dblink_disconnect(conexao);
    END IF;
    RETURN NULL;
  END $$;

-- One look: a pg_cron job for each owner that can log in and is no superuser, in each served
-- database, named after the database's oid (pg_cron keeps 63 bytes of a name); the pg_cron jobs,
-- registrations and connections of databases and owners that are gone are dropped.
CREATE OR REPLACE PROCEDURE kravo_job_tick.conciliar()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    servido record;
    donos name[];
    dono name;
    conexao text;
    agendado record;
  BEGIN
    DELETE FROM kravo_job_tick.banco_servido b WHERE NOT EXISTS (SELECT 1 FROM pg_database d WHERE d.oid = b.banco);
    FOR servido IN SELECT d.oid, d.datname, b.dono_fila FROM kravo_job_tick.banco_servido b
                     JOIN pg_database d ON d.oid = b.banco
                    WHERE d.datallowconn AND NOT d.datistemplate AND d.datname <> current_database() LOOP
      donos := kravo_job_tick.donos(servido.oid, servido.dono_fila);
      CONTINUE WHEN donos IS NULL;
      FOREACH dono IN ARRAY donos LOOP
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = dono AND rolcanlogin AND NOT rolsuper)
           AND NOT EXISTS (SELECT 1 FROM cron.job WHERE jobname = 'kravo_fila ' || servido.oid AND username = dono) THEN
          PERFORM cron.schedule_in_database('kravo_fila ' || servido.oid, '* * * * *', 'CALL dbms_job.servir_fila()',
                                            servido.datname, dono);
        END IF;
      END LOOP;
      FOR agendado IN SELECT jobid FROM cron.job
                       WHERE jobname = 'kravo_fila ' || servido.oid AND NOT username = ANY (donos) LOOP
        PERFORM cron.unschedule(agendado.jobid);
      END LOOP;
    END LOOP;
    FOR agendado IN SELECT j.jobid FROM cron.job j
                     WHERE j.jobname LIKE 'kravo_fila %'
                       AND NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                                        WHERE j.jobname = 'kravo_fila ' || d.oid AND j.database = d.datname
                                          AND d.datallowconn AND NOT d.datistemplate) LOOP
      PERFORM cron.unschedule(agendado.jobid);
    END LOOP;
    FOREACH conexao IN ARRAY coalesce(public.dblink_get_connections(), '{}') LOOP
      IF NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                      WHERE 'kravo_fila:' || d.oid = conexao AND d.datallowconn AND NOT d.datistemplate) THEN
        PERFORM public.dblink_disconnect(conexao);
      END IF;
    END LOOP;
  END $$;

-- Cancels the jobs of served databases that run past their limit: the queue's session names the
-- job and the limit in its application name while the job runs.
CREATE OR REPLACE PROCEDURE kravo_job_tick.vigiar()
LANGUAGE sql
SET search_path = pg_catalog, pg_temp
AS $$
    SELECT pg_cancel_backend(a.pid)
      FROM pg_stat_activity a
      JOIN kravo_job_tick.banco_servido b ON b.banco = a.datid
     WHERE CASE WHEN a.application_name ~ '^kravo_fila job [0-9.]+ ate [0-9]+( desde [0-9]+)?$'
                THEN split_part(a.application_name, ' ', 5)::bigint < extract(epoch FROM clock_timestamp()) END
       AND NOT (SELECT rolsuper FROM pg_roles WHERE oid = a.usesysid);
  $$;

-- Looks every second until the minute is nearly over; pg_cron starts it again every minute.
CREATE OR REPLACE PROCEDURE kravo_job_tick.executar()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim constant timestamptz := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
  BEGIN
    LOOP
      CALL kravo_job_tick.conciliar();
      CALL kravo_job_tick.vigiar();
      COMMIT;
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_catalog.pg_sleep(1);
    END LOOP;
  END $$;

SELECT
  cron.schedule('kravo_job_tick', '* * * * *', 'CALL kravo_job_tick.executar()') AS kravo_job_tick_id \gset

COMMIT;
