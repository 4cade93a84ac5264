-- The scheduler lives in the database that pg_cron serves (cron.database_name = 'postgres'). It
-- serves the databases that an administrator registered there (kravo_fila.registrar): in each of
-- them, one pg_cron job runs dbms_job.servir_fila() every minute, logged in as one of the owners of
-- its jobs (pg_cron's background workers need no password), who runs the other owners' jobs
-- through their own definer's-rights routines. So each database's queue runs on its own, a
-- database takes one pg_cron run slot whatever the number of its owners, and no job runs in a
-- superuser's session. A session of its own (run every minute, looking again every second) finds
-- the owners, reading in a served database only the queue's table, and only when the registered
-- owner owns it: nothing a database's users could have defined runs in the scheduler's superuser
-- session. The queue's sessions are ended by DROP DATABASE ... WITH (FORCE).
-- The scheduler's schema and pg_cron job are named as the queue's settings and sessions are.
BEGIN;

ALTER SCHEMA kravo_job_tick RENAME TO kravo_fila;

DO $$
BEGIN
  PERFORM cron.unschedule(jobid) FROM cron.job WHERE jobname = 'kravo_job_tick';
END $$;

SET client_min_messages = warning;

CREATE EXTENSION IF NOT EXISTS pg_cron;

CREATE EXTENSION IF NOT EXISTS dblink;

CREATE SCHEMA IF NOT EXISTS kravo_fila;

REVOKE ALL ON SCHEMA kravo_fila FROM PUBLIC;

-- The databases the scheduler serves, by oid (a database made later under a dropped one's name is
-- not served), with the role that must own their queue's table. Only the superuser writes here.
CREATE TABLE IF NOT EXISTS kravo_fila.banco_servido(
  banco oid PRIMARY KEY,
  dono_fila name NOT NULL
);

REVOKE ALL ON kravo_fila.banco_servido FROM PUBLIC;

-- Registers a database, whose queue's table the current user (the one who loaded its scripts) owns.
CREATE OR REPLACE PROCEDURE kravo_fila.registrar(p_banco name)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  BEGIN
    INSERT INTO kravo_fila.banco_servido (banco, dono_fila)
    SELECT oid, current_user FROM pg_database WHERE datname = p_banco
    ON CONFLICT (banco) DO UPDATE SET dono_fila = excluded.dono_fila;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'o banco % não existe', p_banco;
    END IF;
  END $$;

REVOKE ALL ON PROCEDURE kravo_fila.registrar(name) FROM PUBLIC;

-- The owners of jobs that are not broken in a served database, most jobs first, through a
-- connection kept open for it; null when the database cannot be asked now (being created or
-- dropped), empty when it has no queue or its queue's table or schema is not the registered owner's.
CREATE OR REPLACE FUNCTION kravo_fila.donos(p_banco oid, p_dono_fila name)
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
      PERFORM public.dblink_connect(conexao, format('host=''%s'' port=%s dbname=''%s'' user=''%s'' connect_timeout=2 application_name=kravo_fila options=''-c search_path=pg_catalog -c statement_timeout=5000 -c lock_timeout=2000 -c client_min_messages=warning''',
        coalesce(nullif(split_part(current_setting('unix_socket_directories'), ',', 1), ''), 'localhost'),
        current_setting('port'), replace(replace(nome, '\', '\\'), '''', '\'''), current_user));
    END IF;
    SELECT t INTO tem_fila
      FROM public.dblink(conexao, format(
        'SELECT EXISTS (SELECT FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace'
        '                WHERE n.nspname OPERATOR(pg_catalog.=) ''dbms_job'' AND c.relname OPERATOR(pg_catalog.=) ''job'''
        '                  AND c.relkind OPERATOR(pg_catalog.=) ''r'' AND NOT c.relrowsecurity'
        '                  AND c.relowner OPERATOR(pg_catalog.=) (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname OPERATOR(pg_catalog.=) %L)'
        '                  AND n.nspowner OPERATOR(pg_catalog.=) c.relowner)',
        p_dono_fila)) AS r(t boolean);
    IF NOT tem_fila THEN
      PERFORM public.dblink_disconnect(conexao);
      RETURN '{}';
    END IF;
    SELECT coalesce(array_agg(d ORDER BY n DESC, d), '{}') INTO donos
      FROM public.dblink(conexao, 'SELECT log_user, count(*) FROM dbms_job.job WHERE broken OPERATOR(pg_catalog.=) ''N'' GROUP BY log_user')
             AS r(d name, n bigint);
    RETURN donos;
  EXCEPTION WHEN OTHERS THEN
    IF conexao = ANY (coalesce(public.dblink_get_connections(), '{}')) THEN
      PERFORM public.dblink_disconnect(conexao);
    END IF;
    RETURN NULL;
  END $$;

-- Makes, in a served database whose connection donos opened, each owner's routine through which
-- the queue's session of p_sessao runs that owner's jobs (dbms_job.rotina_do_dono), owned by the
-- owner and run only by that session's user. The text is the scheduler's own; only role names and
-- oids of the database's owners go into it, quoted.
CREATE OR REPLACE PROCEDURE kravo_fila.preparar_donos(p_banco oid, p_sessao name, p_donos name[])
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    conexao constant text := 'kravo_fila:' || p_banco;
    dono record;
  BEGIN
    FOR dono IN
      SELECT * FROM public.dblink(conexao, format(
        'SELECT r.rolname, r.oid FROM pg_catalog.pg_roles r'
        ' WHERE r.rolname OPERATOR(pg_catalog.=) ANY (%L::pg_catalog.name[]) AND r.rolname OPERATOR(pg_catalog.<>) %L'
        '   AND NOT coalesce((SELECT p.proowner OPERATOR(pg_catalog.=) r.oid'
        '                                       AND pg_catalog.has_function_privilege(%L, p.oid, ''EXECUTE'')'
        '                                  FROM pg_catalog.pg_proc p'
        '                                 WHERE p.oid OPERATOR(pg_catalog.=) pg_catalog.to_regprocedure(''dbms_job.executar_de_'' OPERATOR(pg_catalog.||) r.oid'
        '                                         OPERATOR(pg_catalog.||) ''(numeric,timestamp with time zone)'')), false)',
        p_donos, p_sessao, p_sessao)) AS r(rolname name, oid oid) LOOP
      PERFORM public.dblink_exec(conexao, format(
        'CREATE OR REPLACE PROCEDURE dbms_job.%1$I(p_job numeric, p_fim timestamptz)'
        '  LANGUAGE sql SECURITY DEFINER SET search_path = oracompat, oracle, pg_catalog, pg_temp'
        '  AS ''CALL dbms_job.executar_job(p_job, p_fim)'';'
        'ALTER PROCEDURE dbms_job.%1$I(numeric, timestamptz) OWNER TO %2$I;'
        'REVOKE ALL ON PROCEDURE dbms_job.%1$I(numeric, timestamptz) FROM PUBLIC;'
        'GRANT EXECUTE ON PROCEDURE dbms_job.%1$I(numeric, timestamptz) TO %3$I',
        'executar_de_' || dono.oid, dono.rolname, p_sessao));
    END LOOP;
  END $$;

-- One look: in each served database that the registered owner still owns, one pg_cron job named
-- after the database's oid (pg_cron keeps 63 bytes of a name), logged in as the owner of most of its
-- jobs among those that can log in and are no superuser, and kept on that owner while he has jobs;
-- the other owners' routines are made for him. The pg_cron jobs, registrations and connections of
-- databases that are gone or have no such owner are dropped. One database's failure is its own;
-- databases not reached by p_ate wait for the next look.
CREATE OR REPLACE PROCEDURE kravo_fila.conciliar(p_ate timestamptz DEFAULT NULL)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    servido record;
    donos name[];
    sessao name;
    conexao text;
    agendado record;
  BEGIN
    DELETE FROM kravo_fila.banco_servido b WHERE NOT EXISTS (SELECT 1 FROM pg_database d WHERE d.oid = b.banco);
    FOR servido IN SELECT d.oid, d.datname, b.dono_fila FROM kravo_fila.banco_servido b
                     JOIN pg_database d ON d.oid = b.banco
                    WHERE d.datallowconn AND NOT d.datistemplate AND d.datname <> current_database()
                      AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila) LOOP
      EXIT WHEN clock_timestamp() >= p_ate;
      donos := kravo_fila.donos(servido.oid, servido.dono_fila);
      CONTINUE WHEN donos IS NULL;
      BEGIN
        SELECT coalesce(array_agg(d ORDER BY i), '{}') INTO donos
          FROM unnest(donos) WITH ORDINALITY AS u(d, i)
         WHERE EXISTS (SELECT 1 FROM pg_roles WHERE rolname = d AND rolcanlogin AND NOT rolsuper);
        SELECT coalesce((SELECT j.username FROM cron.job j
                          WHERE j.jobname = 'kravo_fila ' || servido.oid AND j.username = ANY (donos)
                          ORDER BY j.jobid LIMIT 1), donos[1])
          INTO sessao;
        FOR agendado IN SELECT jobid FROM cron.job
                         WHERE jobname = 'kravo_fila ' || servido.oid AND username IS DISTINCT FROM sessao LOOP
          PERFORM cron.unschedule(agendado.jobid);
        END LOOP;
        IF sessao IS NOT NULL THEN
          IF cardinality(donos) > 1 THEN
            CALL kravo_fila.preparar_donos(servido.oid, sessao, donos);
          END IF;
          IF NOT EXISTS (SELECT 1 FROM cron.job WHERE jobname = 'kravo_fila ' || servido.oid) THEN
            PERFORM cron.schedule_in_database('kravo_fila ' || servido.oid, '* * * * *', 'CALL dbms_job.servir_fila()',
                                              servido.datname, sessao);
          END IF;
        END IF;
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_fila: o banco % não foi conciliado: %', servido.datname, SQLERRM;
      END;
    END LOOP;
    FOR agendado IN SELECT j.jobid FROM cron.job j
                     WHERE j.jobname LIKE 'kravo_fila %'
                       AND NOT EXISTS (SELECT 1 FROM kravo_fila.banco_servido b JOIN pg_database d ON d.oid = b.banco
                                        WHERE j.jobname = 'kravo_fila ' || d.oid AND j.database = d.datname
                                          AND d.datallowconn AND NOT d.datistemplate
                                          AND d.datdba = (SELECT r.oid FROM pg_roles r WHERE r.rolname = b.dono_fila)) LOOP
      PERFORM cron.unschedule(agendado.jobid);
    END LOOP;
    FOREACH conexao IN ARRAY coalesce(public.dblink_get_connections(), '{}') LOOP
      IF NOT EXISTS (SELECT 1 FROM kravo_fila.banco_servido b JOIN pg_database d ON d.oid = b.banco
                      WHERE 'kravo_fila:' || d.oid = conexao AND d.datallowconn AND NOT d.datistemplate) THEN
        PERFORM public.dblink_disconnect(conexao);
      END IF;
    END LOOP;
  END $$;

-- Cancels the jobs of served databases that run past their limit, and ends the session of one
-- that still runs a second after its cancel: the queue's session names the job and the limit in its
-- application name while the job runs. A job is always cancelled first, however late a look finds
-- it (a look over many databases takes seconds), so that its run is recorded as cancelled; an
-- ended session records nothing. Only sessions of the queues' users are read, and any other
-- text in an application name is no job. A queue's session of pg_cron still running 57 s into a
-- minute is ended whatever its application name says (its jobs stop at 56 s), so that no pg_cron run
-- outlives its minute.
CREATE OR REPLACE PROCEDURE kravo_fila.vigiar()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    sessao record;
    cancelado timestamptz;
  BEGIN
    CREATE TEMP TABLE IF NOT EXISTS cancelado (pid integer, ate bigint, em timestamptz NOT NULL, PRIMARY KEY (pid, ate));
    DELETE FROM pg_temp.cancelado c WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = c.pid);
    FOR sessao IN
      WITH da_fila AS MATERIALIZED (
        SELECT a.pid, a.application_name, a.backend_type
          FROM pg_stat_activity a
          JOIN kravo_fila.banco_servido b ON b.banco = a.datid
         WHERE a.usename IN (SELECT j.username FROM cron.job j WHERE j.jobname LIKE 'kravo_fila %')
           AND NOT (SELECT r.rolsuper FROM pg_roles r WHERE r.oid = a.usesysid))
      SELECT f.pid, f.backend_type,
             (regexp_match(f.application_name, '^kravo_fila job [0-9]{1,18} ate ([0-9]{1,18})( desde [0-9]{1,18})?$'))[1]::bigint AS ate
        FROM da_fila f
    LOOP
      SELECT c.em INTO cancelado FROM pg_temp.cancelado c WHERE c.pid = sessao.pid AND c.ate = sessao.ate;
      IF cancelado < clock_timestamp() - interval '1 second'
         OR (sessao.backend_type = 'pg_cron' AND extract(second FROM clock_timestamp()) >= 57) THEN
        PERFORM pg_terminate_backend(sessao.pid);
      ELSIF cancelado IS NULL AND sessao.ate < extract(epoch FROM clock_timestamp()) THEN
        PERFORM pg_cancel_backend(sessao.pid);
        INSERT INTO pg_temp.cancelado VALUES (sessao.pid, sessao.ate, clock_timestamp());
      END IF;
    END LOOP;
  END $$;

-- Looks every second until the minute is nearly over; pg_cron starts it again every minute. Each
-- look is whole by itself: a failure of one leaves the next to try again. Last, it has pg_cron read
-- its jobs again: pg_cron 1.4's launcher, which reads the server's invalidations only between the
-- waits for its runs, loses a change to its jobs when too many invalidations came meanwhile (the
-- overflow resets its caches, and that reset does not reach its job list), and a database
-- scheduled then would never run; at this point it reads them before the next full minute.
CREATE OR REPLACE PROCEDURE kravo_fila.executar()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim timestamptz;
  BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', false);
    fim := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
    LOOP
      BEGIN
        CALL kravo_fila.vigiar();
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_fila.vigiar: %', SQLERRM;
      END;
      BEGIN
        CALL kravo_fila.conciliar(fim - interval '8 seconds');
      EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'kravo_fila.conciliar: %', SQLERRM;
      END;
      COMMIT;
      EXIT WHEN clock_timestamp() >= fim;
      PERFORM pg_sleep(least(1, greatest(0, extract(epoch FROM fim - clock_timestamp()))));
    END LOOP;
    -- A statement on pg_cron's jobs that changes none: its trigger tells pg_cron to read them again.
    UPDATE cron.job SET active = active WHERE false;
  END $$;

REVOKE ALL ON PROCEDURE kravo_fila.preparar_donos(oid, name, name[]) FROM PUBLIC;

SELECT
  cron.schedule('kravo_fila', '* * * * *', 'CALL kravo_fila.executar()') AS kravo_fila_id \gset

COMMIT;
