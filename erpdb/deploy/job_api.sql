-- The Oracle-style API of the queue (DBMS_JOB.ISUBMIT, REMOVE, RUN) and the checks it makes before it
-- keeps or runs a job.
BEGIN;

-- Refuses a job that does not exist or belongs to another owner than the current user.
CREATE OR REPLACE PROCEDURE dbms_job.exigir_proprio(p_job numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    dono name;
  BEGIN
    SELECT log_user INTO dono FROM dbms_job.job WHERE job = p_job;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'ORA-23421: o job % não existe na fila', p_job;
    END IF;
    IF dono <> current_user THEN
      RAISE EXCEPTION 'ORA-23421: o job % pertence a outro usuário (%)', p_job, dono
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Refuses a block that can only fail when it runs: a call of something that is not a procedure the
-- current user may run with that many arguments, or arguments that do not compute.
CREATE OR REPLACE PROCEDURE dbms_job.exigir_bloco_executavel(p_what text)
LANGUAGE plpgsql
AS $$
  DECLARE
    chamada dbms_job.chamada;
  BEGIN
    FOR chamada IN SELECT * FROM dbms_job.chamadas(p_what) LOOP
      IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p
                      WHERE p.prokind = 'p' AND p.proname = chamada.procedimento
                        AND p.pronamespace = ANY (SELECT n.oid FROM pg_catalog.pg_namespace n
                                                   WHERE n.nspname = coalesce(chamada.esquema, '')
                                                      OR (chamada.esquema IS NULL AND n.nspname = ANY (current_schemas(false))))
                        AND chamada.quantidade BETWEEN p.pronargs - p.pronargdefaults AND p.pronargs
                        AND has_schema_privilege(p.pronamespace, 'USAGE')
                        AND has_function_privilege(p.oid, 'EXECUTE')) THEN
        RAISE EXCEPTION 'ORA-06550: o bloco do job chama %, que não é um procedimento que % possa executar com % argumento(s)',
          concat_ws('.', chamada.esquema, chamada.procedimento), current_user, chamada.quantidade
          USING ERRCODE = 'undefined_function';
      END IF;
      IF chamada.argumentos <> '' THEN
        BEGIN
          EXECUTE 'SELECT ' || chamada.argumentos;
        EXCEPTION WHEN OTHERS THEN
          RAISE EXCEPTION 'ORA-06550: argumentos inválidos na chamada de % no bloco do job: %',
            concat_ws('.', chamada.esquema, chamada.procedimento), SQLERRM;
        END;
      END IF;
    END LOOP;
  END $$;

-- Creates the job with the given number; an existing number is refused. The job belongs to the
-- current user, who must be able to log in (the scheduler runs it in a session of that user) and
-- must not be a superuser (a job never runs in a superuser's session). A block or an interval that
-- could only fail or misbehave later is refused now: the next run of the interval may not come
-- before the present (an interval of zero runs the job again at once, as the console's default
-- frequency asks).
CREATE OR REPLACE PROCEDURE dbms_job.isubmit(p_job numeric, p_what text, p_next_date timestamp, p_interval text)
LANGUAGE plpgsql
AS $$
  BEGIN
    IF p_job IS NULL OR p_job <= 0 OR p_job <> trunc(p_job) THEN
      RAISE EXCEPTION 'ORA-23421: número de job inválido: %', coalesce(p_job::text, '(nulo)');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = current_user AND rolcanlogin AND NOT rolsuper) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: um job pertence a um usuário que entra no banco e não é superusuário, não a %', current_user
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    CALL dbms_job.exigir_bloco_executavel(p_what);
    IF dbms_job.proxima_data(p_interval, localtimestamp(0)) < localtimestamp(0) THEN
      RAISE EXCEPTION 'ORA-23420: intervalo de job inválido: % (a próxima execução fica antes de agora)', p_interval;
    END IF;
    INSERT INTO dbms_job.job (job, what, "interval", next_date)
    VALUES (p_job, p_what, p_interval, coalesce(p_next_date, localtimestamp(0)));
  EXCEPTION
    WHEN unique_violation THEN
      RAISE EXCEPTION 'ORA-00001: restrição exclusiva (SYS.I_JOB_JOB) violada: o job % já existe', p_job
        USING ERRCODE = 'unique_violation';
  END $$;

CREATE OR REPLACE PROCEDURE dbms_job.remove(p_job numeric)
LANGUAGE plpgsql
AS $$
  BEGIN
    CALL dbms_job.exigir_proprio(p_job);
    DELETE FROM dbms_job.job WHERE job = p_job;
  END $$;

-- Runs the statements of a job in the current session.
CREATE OR REPLACE PROCEDURE dbms_job.executar_comandos(p_what text)
LANGUAGE plpgsql
AS $$
  DECLARE
    comando text;
  BEGIN
    FOREACH comando IN ARRAY dbms_job.comandos(p_what) LOOP
      EXECUTE comando;
    END LOOP;
  END $$;

-- A job never runs in a superuser's session: its code could reset the role a superuser had set.
CREATE OR REPLACE PROCEDURE dbms_job.exigir_sessao_comum()
LANGUAGE plpgsql
AS $$
  BEGIN
    IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user) THEN
      RAISE EXCEPTION 'ORA-01031: privilégios insuficientes: um job não roda em sessão de superusuário'
        USING ERRCODE = 'insufficient_privilege';
    END IF;
  END $$;

-- Runs one of the current user's jobs now, in the caller's session and transaction; the job's own
-- error reaches the caller.
CREATE OR REPLACE PROCEDURE dbms_job.run(p_job numeric)
LANGUAGE plpgsql
AS $$
  DECLARE
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp := date_trunc('second', clock_timestamp())::timestamp;
    inicio_exato constant timestamp(3) := clock_timestamp()::timestamp(3);
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    CALL dbms_job.exigir_proprio(p_job);
    SELECT * INTO definicao FROM dbms_job.job WHERE job = p_job FOR UPDATE;
    PERFORM pg_catalog.set_config('kravo_fila.criador', definicao.criador, true);
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
    PERFORM dbms_job.registrar_execucao(p_job, inicio_exato, clock_timestamp()::timestamp(3), 'S', NULL, true);
  END $$;

-- Nobody but the catalogue's owner, who keeps the console's jobs, runs the family's routines.
REVOKE ALL ON ROUTINE dbms_job.executar_comandos(text), dbms_job.exigir_bloco_executavel(text), dbms_job.exigir_proprio(numeric), dbms_job.exigir_sessao_comum(), dbms_job.isubmit(numeric, text, timestamp WITHOUT time zone, text), dbms_job.remove(numeric), dbms_job.run(numeric) FROM PUBLIC;

GRANT EXECUTE ON ROUTINE dbms_job.executar_comandos(text), dbms_job.exigir_bloco_executavel(text), dbms_job.exigir_proprio(numeric), dbms_job.exigir_sessao_comum(), dbms_job.isubmit(numeric, text, timestamp WITHOUT time zone, text), dbms_job.remove(numeric), dbms_job.run(numeric) TO kravo_mat;

COMMIT;
