BEGIN;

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

-- The look takes the end of its minute.
DROP PROCEDURE IF EXISTS kravo_job_tick.conciliar();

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
      -- A superuser's session: it resolves nothing through the database's own search path, and
      -- nothing there keeps it waiting.
      PERFORM public.dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_job_tick options=''-c search_path=pg_catalog -c statement_timeout=5000 -c lock_timeout=2000 -c client_min_messages=warning''',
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
-- database that the registered owner still owns, named after the database's oid (pg_cron keeps 63
-- bytes of a name); the pg_cron jobs, registrations and connections of databases and owners that
-- are gone are dropped. One database's failure is its own; databases not reached by p_ate wait for
-- the next look.
CREATE OR REPLACE PROCEDURE kravo_job_tick.conciliar(p_ate timestamptz DEFAULT NULL)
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
                    WHERE d.datallowconn AND NOT d.datistemplate AND d.datname <> current_database()
                      AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila) LOOP
      EXIT WHEN clock_timestamp() >= p_ate;
      donos := kravo_job_tick.donos(servido.oid, servido.dono_fila);
      CONTINUE WHEN donos IS NULL;
      BEGIN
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
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick: o banco % não foi conciliado: %', servido.datname, SQLERRM;
      END;
    END LOOP;
    FOR agendado IN SELECT j.jobid FROM cron.job j
                     WHERE j.jobname LIKE 'kravo_fila %'
                       AND NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                                        WHERE j.jobname = 'kravo_fila ' || d.oid AND j.database = d.datname
                                          AND d.datallowconn AND NOT d.datistemplate
                                          AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila)) LOOP
      PERFORM cron.unschedule(agendado.jobid);
    END LOOP;
    FOREACH conexao IN ARRAY coalesce(public.dblink_get_connections(), '{}') LOOP
      IF NOT EXISTS (SELECT 1 FROM kravo_job_tick.banco_servido b JOIN pg_database d ON d.oid = b.banco
                      WHERE 'kravo_fila:' || d.oid = conexao AND d.datallowconn AND NOT d.datistemplate) THEN
        PERFORM public.dblink_disconnect(conexao);
      END IF;
    END LOOP;
  END $$;

-- Cancels the jobs of served databases that run past their limit, and ends the session of one
-- that still runs a second later: the queue's session names the job and the limit in its
-- application name while the job runs. Only sessions of the queue's owners are read, and any other
-- text in an application name is no job.
CREATE OR REPLACE PROCEDURE kravo_job_tick.vigiar()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    sessao record;
  BEGIN
    FOR sessao IN
      WITH da_fila AS MATERIALIZED (
        SELECT a.pid, a.application_name
          FROM pg_stat_activity a
          JOIN kravo_job_tick.banco_servido b ON b.banco = a.datid
         WHERE a.usename IN (SELECT j.username FROM cron.job j WHERE j.jobname LIKE 'kravo_fila %')
           AND NOT (SELECT r.rolsuper FROM pg_roles r WHERE r.oid = a.usesysid))
      SELECT f.pid, (regexp_match(f.application_name, '^kravo_fila job [0-9]{1,18} ate ([0-9]{1,18})( desde [0-9]{1,18})?$'))[1]::bigint AS ate
        FROM da_fila f
    LOOP
      IF sessao.ate + 1 < extract(epoch FROM clock_timestamp()) THEN
        PERFORM pg_terminate_backend(sessao.pid);
      ELSIF sessao.ate < extract(epoch FROM clock_timestamp()) THEN
        PERFORM pg_cancel_backend(sessao.pid);
      END IF;
    END LOOP;
  END $$;

-- Looks every second until the minute is nearly over; pg_cron starts it again every minute. Each
-- look is whole by itself: a failure of one leaves the next to try again.
CREATE OR REPLACE PROCEDURE kravo_job_tick.executar()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim timestamptz;
  BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', false);
    fim := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
    LOOP
      BEGIN
        CALL kravo_job_tick.vigiar();
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick.vigiar: %', SQLERRM;
      END;
      BEGIN
        CALL kravo_job_tick.conciliar(fim - interval '8 seconds');
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_job_tick.conciliar: %', SQLERRM;
      END;
      COMMIT;
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_sleep(least(1, greatest(0, extract(epoch FROM fim - clock_timestamp()))));
    END LOOP;
  END $$;

SELECT
  cron.schedule('kravo_job_tick', '* * * * *', 'CALL kravo_job_tick.executar()') AS kravo_job_tick_id \gset

COMMIT;
