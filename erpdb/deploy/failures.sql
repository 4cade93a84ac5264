-- Every failure in one place: the failed or still pending entries of a period over every resource
-- a user sees, each resource's pending count, the jobs' reactivation, and the search inside the
-- documents of a resource's log.
BEGIN;

-- pg_trgm serves the documents' search; the deploy stops with the package to install when the server
-- lacks it, as the first change does for the others.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_available_extensions WHERE name = 'pg_trgm') THEN
    RAISE EXCEPTION 'the extension pg_trgm is not installed on the server (Debian package postgresql-contrib)'
      USING HINT = 'See README.md, "Deploying on a PostgreSQL server".';
  END IF;
END $$;

-- An entry is a failure when it failed (situation ERRO) or still waits for its resolution. The
-- newest failures of a resource in a period, and the pieces of days a period cuts, are read here.
CREATE INDEX integracao_log_falha ON kravo_mat.integracao_log(id_integracao_recurso, data_criacao_log) INCLUDE (id_integracao_log, resolve_integracao)
WHERE
  resolve_integracao = 1 OR upper(situacao::text) = 'ERRO';

-- How many failures each resource logged each day, and how many of them are still pending: a
-- month's counts are 31 rows a resource at any size of the log. Kept by the log's trigger below in
-- the writer's transaction, so they are exact for every reader (on a standby too); two sessions that
-- log failures of one resource on one day wait for each other's commit at this row.
CREATE TABLE kravo_mat.integracao_falha_dia(
  id_integracao_recurso numeric NOT NULL,
  dia pg_catalog.date NOT NULL,
  falhas bigint NOT NULL,
  pendentes bigint NOT NULL,
  PRIMARY KEY (id_integracao_recurso, dia)
);

-- Each resource's pending failures over its whole log, for the resource list.
CREATE TABLE kravo_mat.integracao_recurso_pendencia(
  id_integracao_recurso numeric PRIMARY KEY,
  pendentes bigint NOT NULL
);

CREATE FUNCTION kravo_mat.somar_falhas(p_id_integracao_recurso numeric, p_dia pg_catalog.date, p_falhas integer, p_pendentes integer)
  RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    IF p_falhas <> 0 OR p_pendentes <> 0 THEN
      INSERT INTO kravo_mat.integracao_falha_dia AS d (id_integracao_recurso, dia, falhas, pendentes)
      VALUES (p_id_integracao_recurso, p_dia, p_falhas, p_pendentes)
      ON CONFLICT (id_integracao_recurso, dia)
        DO UPDATE SET falhas = d.falhas + EXCLUDED.falhas, pendentes = d.pendentes + EXCLUDED.pendentes;
    END IF;
    IF p_pendentes <> 0 THEN
      INSERT INTO kravo_mat.integracao_recurso_pendencia AS p (id_integracao_recurso, pendentes)
      VALUES (p_id_integracao_recurso, p_pendentes)
      ON CONFLICT (id_integracao_recurso) DO UPDATE SET pendentes = p.pendentes + EXCLUDED.pendentes;
    END IF;
  END $$;

CREATE FUNCTION kravo_mat.contar_falhas()
  RETURNS TRIGGER
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  DECLARE
    falha_antes integer := 0;
    pendente_antes integer := 0;
    falha_depois integer := 0;
    pendente_depois integer := 0;
  BEGIN
    IF TG_OP <> 'INSERT' THEN
      pendente_antes := (OLD.resolve_integracao = 1)::integer;
      falha_antes := (OLD.resolve_integracao = 1 OR upper(OLD.situacao::text) = 'ERRO')::integer;
    END IF;
    IF TG_OP <> 'DELETE' THEN
      pendente_depois := (NEW.resolve_integracao = 1)::integer;
      falha_depois := (NEW.resolve_integracao = 1 OR upper(NEW.situacao::text) = 'ERRO')::integer;
    END IF;
    IF TG_OP = 'UPDATE' AND NEW.id_integracao_recurso = OLD.id_integracao_recurso
       AND NEW.data_criacao_log::date = OLD.data_criacao_log::date THEN
      PERFORM kravo_mat.somar_falhas(NEW.id_integracao_recurso, NEW.data_criacao_log::date,
                                     falha_depois - falha_antes, pendente_depois - pendente_antes);
      RETURN NULL;
    END IF;
    IF TG_OP <> 'INSERT' THEN
      PERFORM kravo_mat.somar_falhas(OLD.id_integracao_recurso, OLD.data_criacao_log::date, -falha_antes,
                                     -pendente_antes);
    END IF;
    IF TG_OP <> 'DELETE' THEN
      PERFORM kravo_mat.somar_falhas(NEW.id_integracao_recurso, NEW.data_criacao_log::date, falha_depois,
                                     pendente_depois);
    END IF;
    RETURN NULL;
  END $$;

CREATE TRIGGER integracao_log_falhas
  AFTER INSERT OR DELETE OR UPDATE OF id_integracao_recurso,
  data_criacao_log,
  situacao,
  resolve_integracao ON kravo_mat.integracao_log
  FOR EACH ROW
  EXECUTE FUNCTION kravo_mat.contar_falhas();

-- Counts the whole log again: after entries were loaded with the triggers off, and on a database
-- whose log is older than the counts. Writers of the log wait meanwhile.
CREATE PROCEDURE kravo_mat.recontar_falhas()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  BEGIN
    LOCK TABLE kravo_mat.integracao_log IN SHARE MODE;
    DELETE FROM kravo_mat.integracao_falha_dia;
    DELETE FROM kravo_mat.integracao_recurso_pendencia;
    INSERT INTO kravo_mat.integracao_falha_dia (id_integracao_recurso, dia, falhas, pendentes)
    SELECT l.id_integracao_recurso, l.data_criacao_log::date, count(*), count(*) FILTER (WHERE l.resolve_integracao = 1)
      FROM kravo_mat.integracao_log l
     WHERE l.resolve_integracao = 1 OR upper(l.situacao::text) = 'ERRO'
     GROUP BY 1, 2;
    INSERT INTO kravo_mat.integracao_recurso_pendencia (id_integracao_recurso, pendentes)
    SELECT d.id_integracao_recurso, sum(d.pendentes) FROM kravo_mat.integracao_falha_dia d
     GROUP BY 1 HAVING sum(d.pendentes) <> 0;
  END $$;

-- A month that leaves the log (kravo_mat.retirar_mes_log, below) takes its days' counts along.
CREATE FUNCTION kravo_mat.descontar_mes_das_falhas(p_mes pg_catalog.date)
  RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
  BEGIN
    WITH retirados AS (
      DELETE FROM kravo_mat.integracao_falha_dia d
       WHERE d.dia >= p_mes AND d.dia < p_mes + interval '1 month'
      RETURNING d.id_integracao_recurso, d.pendentes)
    UPDATE kravo_mat.integracao_recurso_pendencia p
       SET pendentes = p.pendentes - r.pendentes
      FROM (SELECT id_integracao_recurso, sum(pendentes) AS pendentes FROM retirados GROUP BY 1) r
     WHERE p.id_integracao_recurso = r.id_integracao_recurso;
  END $$;

REVOKE ALL ON PROCEDURE kravo_mat.recontar_falhas() FROM PUBLIC;

REVOKE ALL ON FUNCTION kravo_mat.descontar_mes_das_falhas(pg_catalog.date) FROM PUBLIC;

REVOKE ALL ON FUNCTION kravo_mat.somar_falhas(numeric, pg_catalog.date, integer, integer) FROM PUBLIC;

GRANT SELECT, INSERT, UPDATE ON kravo_mat.integracao_falha_dia, kravo_mat.integracao_recurso_pendencia TO kravo_mat;

GRANT EXECUTE ON FUNCTION kravo_mat.somar_falhas(numeric, pg_catalog.date, integer, integer) TO kravo_mat;

-- The resources a user sees in the console: every one in the catalogue's sessions, else those of
-- the APIs he has a row for (the resource list's and the job views' rule).
CREATE VIEW kravo_mat.integracao_recurso_visivel WITH ( security_barrier
) AS
SELECT
  r.id_integracao_recurso,
  r.id_integracao_api,
  r.nome_recurso
FROM
  kravo_mat.integracao_recurso r
WHERE (
  SELECT
    kravo_mat.sessao_do_catalogo(
))
  OR r.id_integracao_api IN (
    SELECT
      u.id_integracao_api
    FROM
      kravo_mat.integracao_usuario u
    WHERE
      u.username =(
        SELECT
          kravo_mat.usuario_agente()));

-- The failures of a period for each resource the user sees that has any: how many, how many still
-- pending, and the newest with its message, newest first. The whole days of the period are read
-- from the day counts, the hours before its first and after its last whole day from the index, so a
-- month costs the same at any size of the log.
CREATE FUNCTION kravo_mat.falhas_do_periodo(p_data_ini timestamp, p_data_fim timestamp)
  RETURNS TABLE(
    id_integracao_api numeric,
    nome_api varchar,
    id_integracao_recurso numeric,
    nome_recurso varchar,
    falhas bigint,
    pendentes bigint,
    data_ultima_falha timestamp,
    id_ultima_falha numeric,
    ultimo_erro varchar)
  LANGUAGE sql
  STABLE
  AS $$
    WITH dias AS (
      -- The whole days [inicio, fim) inside the period (none when fim <= inicio).
      SELECT d.inicio, greatest(d.inicio, date_trunc('day', p_data_fim + interval '1 second')) AS fim
        FROM (SELECT date_trunc('day', p_data_ini)
                     + CASE WHEN p_data_ini > date_trunc('day', p_data_ini) THEN interval '1 day' ELSE interval '0' END
                     AS inicio) d)
    SELECT r.id_integracao_api, a.nome, r.id_integracao_recurso, r.nome_recurso,
           c.falhas + antes.falhas + depois.falhas, c.pendentes + antes.pendentes + depois.pendentes,
           u.data_criacao_log, u.id_integracao_log, u.mensagem_retorno
      FROM dias
     CROSS JOIN kravo_mat.integracao_recurso_visivel r
      JOIN kravo_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api
     CROSS JOIN LATERAL (
       SELECT l.id_integracao_log, l.data_criacao_log, substr(l.mensagem_retorno, 1, 200)::varchar AS mensagem_retorno
         FROM kravo_mat.integracao_log l
        WHERE l.id_integracao_recurso = r.id_integracao_recurso
          AND l.data_criacao_log BETWEEN p_data_ini AND p_data_fim
          AND (l.resolve_integracao = 1 OR upper(l.situacao::text) = 'ERRO')
        ORDER BY l.data_criacao_log DESC, l.id_integracao_log DESC
        LIMIT 1) u
     CROSS JOIN LATERAL (
       SELECT coalesce(sum(d.falhas), 0)::bigint AS falhas, coalesce(sum(d.pendentes), 0)::bigint AS pendentes
         FROM kravo_mat.integracao_falha_dia d
        WHERE d.id_integracao_recurso = r.id_integracao_recurso AND d.dia >= dias.inicio AND d.dia < dias.fim) c
     CROSS JOIN LATERAL (
       SELECT count(*) AS falhas, count(*) FILTER (WHERE l.resolve_integracao = 1) AS pendentes
         FROM kravo_mat.integracao_log l
        WHERE l.id_integracao_recurso = r.id_integracao_recurso
          AND l.data_criacao_log >= p_data_ini AND l.data_criacao_log <= p_data_fim
          AND l.data_criacao_log < dias.inicio
          AND (l.resolve_integracao = 1 OR upper(l.situacao::text) = 'ERRO')) antes
     CROSS JOIN LATERAL (
       SELECT count(*) AS falhas, count(*) FILTER (WHERE l.resolve_integracao = 1) AS pendentes
         FROM kravo_mat.integracao_log l
        WHERE l.id_integracao_recurso = r.id_integracao_recurso
          AND l.data_criacao_log >= p_data_ini AND l.data_criacao_log <= p_data_fim
          AND l.data_criacao_log >= dias.fim
          AND (l.resolve_integracao = 1 OR upper(l.situacao::text) = 'ERRO')) depois
     ORDER BY u.data_criacao_log DESC, r.id_integracao_recurso
  $$;

-- The newest failures of the period of each resource the user sees, at most p_por_recurso each
-- (the log viewer lists the rest), newest first.
CREATE FUNCTION kravo_mat.falhas_do_periodo_entradas(p_data_ini timestamp, p_data_fim timestamp, p_por_recurso integer)
  RETURNS TABLE(
    id_integracao_log numeric,
    id_integracao_recurso numeric,
    data_criacao_log timestamp,
    identificador varchar,
    chave varchar,
    situacao varchar,
    resolve_integracao numeric,
    id_resolve_integracao numeric,
    mensagem_retorno varchar)
  LANGUAGE sql
  STABLE
  AS $$
    SELECT f.id_integracao_log, r.id_integracao_recurso, f.data_criacao_log, f.identificador, f.chave, f.situacao,
           f.resolve_integracao, f.id_resolve_integracao, f.mensagem_retorno
      FROM kravo_mat.integracao_recurso_visivel r
     CROSS JOIN LATERAL (
       SELECT l.id_integracao_log, l.data_criacao_log, l.identificador,
              oracle.nvl(l.chave_caracter, l.chave)::varchar AS chave, l.situacao, l.resolve_integracao,
              l.id_resolve_integracao, substr(l.mensagem_retorno, 1, 200)::varchar AS mensagem_retorno
         FROM kravo_mat.integracao_log l
        WHERE l.id_integracao_recurso = r.id_integracao_recurso
          AND l.data_criacao_log BETWEEN p_data_ini AND p_data_fim
          AND (l.resolve_integracao = 1 OR upper(l.situacao::text) = 'ERRO')
        ORDER BY l.data_criacao_log DESC, l.id_integracao_log DESC
        LIMIT greatest(p_por_recurso, 0)) f
     ORDER BY f.data_criacao_log DESC, f.id_integracao_log DESC
  $$;

-- Marks a broken job as not broken, to run next at p_next_date (now when null), with its failures
-- counted from zero again: Oracle's DBMS_JOB.BROKEN, for the job's owner. A job that is not broken
-- is marked broken with broken = true, and its next run stays.
CREATE PROCEDURE dbms_job.broken(p_job numeric, p_broken boolean, p_next_date timestamp DEFAULT NULL)
LANGUAGE plpgsql
AS $$
  BEGIN
    CALL dbms_job.exigir_proprio(p_job);
    IF p_next_date >= timestamp '10000-01-01' THEN
      RAISE EXCEPTION 'ORA-23420: a próxima execução do job % passa de 31/12/9999', p_job;
    END IF;
    IF p_broken THEN
      UPDATE dbms_job.job SET broken = 'Y' WHERE job = p_job;
    ELSE
      UPDATE dbms_job.job
         SET broken = 'N', failures = 0, next_date = date_trunc('second', coalesce(p_next_date, localtimestamp))
       WHERE job = p_job;
    END IF;
  END $$;

-- "Reativar": an administrator of the job's resource's API (the rule of running or dropping it)
-- marks the broken job as not broken, to run next at p_next_date.
CREATE PROCEDURE pkg_integracao_recurso.reativar_job(job numeric, p_next_date timestamp)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = oracompat, oracle, pg_catalog, pg_temp
AS $$
  BEGIN
    CALL pkg_integracao_recurso.exigir_administrador(job);
    IF NOT EXISTS (SELECT 1 FROM dbms_job.job j WHERE j.job = reativar_job.job AND j.broken = 'Y') THEN
      IF NOT EXISTS (SELECT 1 FROM dbms_job.job j WHERE j.job = reativar_job.job) THEN
        RAISE EXCEPTION 'ORA-23421: o job % não existe na fila', job;
      END IF;
      RAISE EXCEPTION 'ORA-20001: O job % não está parado', job;
    END IF;
    IF p_next_date IS NULL THEN
      RAISE EXCEPTION 'ORA-20001: A próxima execução do job % deve ser informada', job;
    END IF;
    CALL dbms_job.broken(job, false, p_next_date);
  END $$;

ALTER PROCEDURE pkg_integracao_recurso.reativar_job(numeric, timestamp) OWNER TO kravo_mat;

-- The search inside the documents of a resource's log: a trigram index finds the entries whose
-- document sent or received holds a text, in any case, within the months of the period.
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;

CREATE INDEX integracao_log_json_envio_trgm ON kravo_mat.integracao_log USING gin(json_envio public.gin_trgm_ops);

CREATE INDEX integracao_log_json_retorno_trgm ON kravo_mat.integracao_log USING gin(json_retorno public.gin_trgm_ops);

-- A LIKE pattern that matches p_texto anywhere, its wildcards taken as plain characters.
CREATE FUNCTION kravo_mat.padrao_contem(p_texto text)
  RETURNS text
  LANGUAGE sql
  IMMUTABLE STRICT
  AS $$ SELECT '%' || replace(replace(replace(p_texto, '\', '\\'), '%', '\%'), '_', '\_') || '%' $$;

-- Grants of what this change made (the access change ran before it): every member reads the counts,
-- as he reads the log; only the queue's owner marks its jobs broken or not.
GRANT SELECT ON kravo_mat.integracao_falha_dia, kravo_mat.integracao_recurso_pendencia, kravo_mat.integracao_recurso_visivel TO kravo_user;

REVOKE ALL ON PROCEDURE dbms_job.broken(numeric, boolean, timestamp) FROM PUBLIC;

GRANT EXECUTE ON PROCEDURE dbms_job.broken(numeric, boolean, timestamp) TO kravo_mat;

CREATE OR REPLACE PROCEDURE kravo_mat.retirar_mes_log(p_mes date)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
  DECLARE
    mes constant date := date_trunc('month', p_mes)::date;
    entradas constant text := kravo_mat.tabela_do_mes('integracao_log', mes);
    itens constant text := kravo_mat.tabela_do_mes('integracao_log_item', mes);
  BEGIN
    IF mes >= date_trunc('month', localtimestamp)::date THEN
      RAISE EXCEPTION 'ORA-20001: O mês % do log é o corrente ou futuro e não pode ser retirado', to_char(mes, 'MM/YYYY');
    END IF;
    IF to_regclass('kravo_mat.' || entradas) IS NULL OR to_regclass('kravo_mat.' || itens) IS NULL THEN
      RAISE EXCEPTION 'ORA-20001: O mês % do log não tem tabela própria (suas entradas estão na partição padrão)',
        to_char(mes, 'MM/YYYY');
    END IF;
    -- Detached first, so that nothing is written into the month while its ties go.
    EXECUTE format('ALTER TABLE kravo_mat.integracao_log DETACH PARTITION kravo_mat.%I', entradas);
    EXECUTE format('ALTER TABLE kravo_mat.integracao_log_item_dados DETACH PARTITION kravo_mat.%I', itens);
    -- The month's failure counts go with it.
    PERFORM kravo_mat.descontar_mes_das_falhas(mes);
    EXECUTE format('DELETE FROM kravo_mat.integracao_log_tentativa t WHERE EXISTS '
                   '(SELECT 1 FROM kravo_mat.%I l WHERE l.id_integracao_log = t.id_integracao_log_tentativa)', entradas);
    EXECUTE format('DELETE FROM kravo_mat.integracao_log_tentativa t WHERE EXISTS '
                   '(SELECT 1 FROM kravo_mat.%I l WHERE l.id_integracao_log = t.id_integracao_log)', entradas);
    EXECUTE format('DROP TABLE kravo_mat.%I, kravo_mat.%I', itens, entradas);
  END $$;

-- The failures the log already holds.
CALL kravo_mat.recontar_falhas();

COMMIT;
