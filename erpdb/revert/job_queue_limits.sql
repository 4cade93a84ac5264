BEGIN;

DROP TRIGGER job_execucoes ON dbms_job.job;

DROP FUNCTION dbms_job.apagar_execucoes(), dbms_job.cancelar_atrasados();

DROP PROCEDURE dbms_job.executar_pendentes(timestamptz);

CREATE PROCEDURE dbms_job.executar_pendentes()
LANGUAGE plpgsql
AS $$
  DECLARE
    pendente record;
    definicao dbms_job.job%ROWTYPE;
    inicio timestamp;
    proxima timestamp;
    erro text;
    resultado varchar(1);
    inicio_exato timestamp(3);
  BEGIN
    CALL dbms_job.exigir_sessao_comum();
    PERFORM dbms_job.manter_historico();
    COMMIT;
    FOR pendente IN SELECT job FROM dbms_job.job
                     WHERE log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
                     ORDER BY next_date, job LOOP
      SELECT * INTO definicao FROM dbms_job.job
       WHERE job = pendente.job AND log_user = current_user AND broken = 'N' AND next_date <= localtimestamp
         FOR UPDATE SKIP LOCKED;
      IF FOUND THEN
        inicio := date_trunc('second', clock_timestamp())::timestamp;
        inicio_exato := clock_timestamp()::timestamp(3);
        PERFORM pg_catalog.set_config('lock_timeout', dbms_job.espera_bloqueio(), true);
        PERFORM pg_catalog.set_config('application_name',
          format('kravo_fila job %s ate %s desde %s', definicao.job,
                 floor(extract(epoch FROM clock_timestamp() + dbms_job.limite_execucao(definicao."interval", inicio))),
                 floor(extract(epoch FROM inicio_exato::timestamptz))), true);
        erro := NULL;
        resultado := 'S';
        BEGIN
          CALL dbms_job.executar_comandos(definicao.what);
          UPDATE dbms_job.job
             SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
                 failures = 0, last_error = NULL
           WHERE job = definicao.job;
        EXCEPTION
          WHEN query_canceled THEN
            erro := format('ORA-01013: o job %s passou do tempo limite de execução e foi cancelado', definicao.job);
            resultado := 'T';
          WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS erro = MESSAGE_TEXT;
            resultado := 'F';
        END;
        IF erro IS NOT NULL THEN
          BEGIN
            proxima := dbms_job.proxima_data(definicao."interval", inicio);
          EXCEPTION WHEN OTHERS THEN
            proxima := definicao.next_date;
          END;
          UPDATE dbms_job.job
             SET failures = failures + 1,
                 broken = CASE WHEN failures + 1 >= 16 THEN 'Y' ELSE 'N' END,
                 next_date = proxima,
                 last_error = left(erro, 4000)
           WHERE job = definicao.job;
        END IF;
        PERFORM dbms_job.registrar_execucao(definicao.job, inicio_exato, clock_timestamp()::timestamp(3), resultado,
                                            erro, false);
      END IF;
      COMMIT;
    END LOOP;
  END $$;

DROP FUNCTION dbms_job.espera_bloqueio();

CREATE FUNCTION dbms_job.espera_bloqueio()
  RETURNS text
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.espera_bloqueio', true), ''), '30s') $$;

CREATE OR REPLACE FUNCTION dbms_job.historico_dias()
  RETURNS integer
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.historico_dias', true), ''), '90')::integer $$;

CREATE OR REPLACE FUNCTION dbms_job.historico_por_job()
  RETURNS integer
  LANGUAGE sql
  STABLE
  AS $$ SELECT coalesce(nullif(current_setting('kravo_fila.historico_por_job', true), ''), '10000')::integer $$;

CREATE OR REPLACE FUNCTION dbms_job.registrar_execucao(p_job numeric, p_inicio timestamp, p_fim timestamp, p_resultado varchar, p_erro text, p_sob_demanda boolean)
  RETURNS void
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    INSERT INTO dbms_job.execucao (job, inicio, fim, resultado, erro, sob_demanda)
    VALUES (p_job, p_inicio, p_fim, p_resultado, dbms_job.texto_do_erro(p_erro), p_sob_demanda);
    DELETE FROM dbms_job.execucao
     WHERE id IN (SELECT id FROM dbms_job.execucao WHERE job = p_job
                   ORDER BY inicio DESC OFFSET dbms_job.historico_por_job() LIMIT 100
                     FOR UPDATE SKIP LOCKED);
  END $$;

CREATE OR REPLACE FUNCTION dbms_job.manter_historico()
  RETURNS void
  LANGUAGE plpgsql
  SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    INSERT INTO dbms_job.execucao (job, inicio, fim, resultado)
    SELECT j.job, clock_timestamp()::timestamp(3), clock_timestamp()::timestamp(3), 'B'
      FROM dbms_job.job j
     WHERE j.broken = 'Y' AND j.next_date <= localtimestamp
       AND NOT EXISTS (SELECT 1 FROM dbms_job.execucao e
                        WHERE e.job = j.job AND e.resultado = 'B' AND e.inicio >= j.next_date);
    DELETE FROM dbms_job.execucao
     WHERE id IN (SELECT id FROM dbms_job.execucao
                   WHERE inicio < localtimestamp - make_interval(days => dbms_job.historico_dias())
                   ORDER BY inicio LIMIT 1000
                     FOR UPDATE SKIP LOCKED);
  END $$;

CREATE OR REPLACE FUNCTION dbms_job.limite_execucao(p_interval text, p_inicio timestamp)
  RETURNS interval
  LANGUAGE plpgsql
  STABLE
  AS $$
  DECLARE
    minimo constant interval := coalesce(nullif(current_setting('kravo_fila.execucao_minima', true), ''), '30s')::interval;
    intervalo interval;
  BEGIN
    BEGIN
      intervalo := dbms_job.proxima_data(p_interval, p_inicio) - p_inicio;
    EXCEPTION WHEN OTHERS THEN
      intervalo := minimo;
    END;
    RETURN least(greatest(intervalo, minimo), interval '1 hour');
  END $$;

DROP FUNCTION dbms_job.configuracao(text, text);

CREATE OR REPLACE VIEW dbms_job.em_execucao AS
SELECT
  j.job,
  to_timestamp(a.desde)::timestamp(0) AS desde
FROM (
  SELECT
    s.usesysid,
    CASE WHEN s.application_name ~ '^kravo_fila job [0-9]+ ate [0-9]+ desde [0-9]+$' THEN
      split_part(s.application_name, ' ', 3)::numeric
    END AS job,
    CASE WHEN s.application_name ~ '^kravo_fila job [0-9]+ ate [0-9]+ desde [0-9]+$' THEN
      split_part(s.application_name, ' ', 7)::bigint
    END AS desde
  FROM
    pg_catalog.pg_stat_activity s
  WHERE
    s.datid =(
      SELECT
        d.oid
      FROM
        pg_catalog.pg_database d
      WHERE
        d.datname = current_database())) a
  JOIN dbms_job.job j ON j.job = a.job
    AND a.usesysid =(
      SELECT
        r.oid
      FROM
        pg_catalog.pg_roles r
    WHERE
      r.rolname = j.log_user);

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
    CALL dbms_job.executar_comandos(definicao.what);
    UPDATE dbms_job.job
       SET last_date = inicio, next_date = dbms_job.proxima_data(definicao."interval", inicio),
           failures = 0, broken = 'N', last_error = NULL
     WHERE job = p_job;
    PERFORM dbms_job.registrar_execucao(p_job, inicio_exato, clock_timestamp()::timestamp(3), 'S', NULL, true);
  END $$;

CREATE OR REPLACE PROCEDURE dbms_job.servir_fila()
LANGUAGE plpgsql
AS $$
  DECLARE
    fim constant timestamptz := date_trunc('minute', clock_timestamp()) + interval '58 seconds';
  BEGIN
    LOOP
      CALL dbms_job.executar_pendentes();
      EXIT WHEN clock_timestamp() >= fim;
      BEGIN
        PERFORM pg_catalog.pg_sleep(1);
      EXCEPTION WHEN query_canceled THEN
        NULL;
      END;
      COMMIT;
    END LOOP;
  END $$;

REVOKE ALL ON ALL ROUTINES IN SCHEMA dbms_job FROM PUBLIC;

GRANT EXECUTE ON ALL ROUTINES IN SCHEMA dbms_job TO kravo_mat;

COMMIT;
