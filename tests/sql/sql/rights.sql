-- Who may read and write what in the catalogue and the job queue. The demo's users, all members of
-- KRAVO_USER: kravo_admin administers every API; kravo_operador administers API 1 (the plant API,
-- QUILLORYAPI) and sees API 2; kravo_restrito sees API 3, whose resources 5 and 6 have the jobs 1
-- and 2; rights_outsider is a member with no API at all. Each probe runs by itself and is undone;
-- a refusal shows its ORA code, or the server's own refusal of a grant.
\set VERBOSITY terse
BEGIN;

CREATE ROLE rights_outsider LOGIN NOINHERIT IN ROLE kravo_user;

UPDATE
  kravo_mat.integracao_api
SET
  senha = 'senha-' || id_integracao_api;

-- Resources without log entries, which may be deleted: 90 of API 2, 91 of API 1.
INSERT INTO kravo_mat.integracao_recurso(id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, forma_consumo, metodo)
  VALUES (90, 2, 'Sem log 2', '/sem-log', 'R', 'D'),
(91, 1, 'Sem log 1', '/sem-log', 'R', 'D');

-- A probe's outcome: a query's single value, how many rows a statement changed, "done" for a call.
CREATE FUNCTION pg_temp.outcome(p_statement text)
  RETURNS text
  LANGUAGE plpgsql
  AS $$
  DECLARE
    result text;
    changed bigint;
  BEGIN
    BEGIN
      IF p_statement LIKE 'SELECT %' THEN
        EXECUTE p_statement INTO result;
        result := coalesce(result, '(none)');
      ELSIF p_statement LIKE 'CALL %' THEN
        EXECUTE p_statement;
        result := 'done';
      ELSE
        EXECUTE p_statement;
        GET DIAGNOSTICS changed = ROW_COUNT;
        result := changed || ' row(s)';
      END IF;
      RAISE EXCEPTION USING ERRCODE = 'KT000';
    EXCEPTION
      WHEN SQLSTATE 'KT000' THEN
        RETURN result;
      WHEN OTHERS THEN
        RETURN coalesce(substring(SQLERRM FROM '^ORA-[0-9]{5}'), SQLERRM);
    END;
  END $$;

CREATE TEMPORARY TABLE probe(
  n integer PRIMARY KEY,
  what text NOT NULL,
  statement text NOT NULL
);

INSERT INTO probe
  VALUES
    -- reading
(1, 'APIs seen, with their passwords', 'SELECT string_agg(nome || '' '' || senha, '', '' ORDER BY id_integracao_api) FROM kravo_mat.integracao_api'),
(2, 'the table behind them', 'SELECT count(*) FROM kravo_mat.integracao_api_cadastro'),
(3, 'resources', 'SELECT count(*) FROM kravo_mat.integracao_recurso'),
(4, 'resources whose log is read', 'SELECT count(DISTINCT id_integracao_recurso) FROM kravo_mat.integracao_log'),
(5, 'jobs', 'SELECT string_agg(job::text, '','' ORDER BY job) FROM dba_jobs'),
(6, 'runs of the jobs', 'SELECT string_agg(DISTINCT id_job::text, '','') FROM kravo_mat.integracao_job_execucao'),
(7, 'last failures of the jobs', 'SELECT string_agg(id_job::text, '','' ORDER BY id_job) FROM kravo_mat.integracao_job_ultima_falha'),
(8, 'the queue''s run history table', 'SELECT count(*) FROM dbms_job.execucao'),
    -- resources
(10, 'frequency of resource 5 (API 3)', 'UPDATE kravo_mat.integracao_recurso SET frequencia = 30 WHERE id_integracao_recurso = 5'),
(11, 'name of resource 5 (API 3)', 'UPDATE kravo_mat.integracao_recurso SET nome_recurso = ''Outro'' WHERE id_integracao_recurso = 5'),
(12, 'name of resource 1 (API 1)', 'UPDATE kravo_mat.integracao_recurso SET nome_recurso = ''Outro'' WHERE id_integracao_recurso = 1'),
(13, 'resource 1 moved to API 4', 'UPDATE kravo_mat.integracao_recurso SET id_integracao_api = 4 WHERE id_integracao_recurso = 1'),
(14, 'job 1 handed to resource 7', 'UPDATE kravo_mat.integracao_recurso SET id_job = 1 WHERE id_integracao_recurso = 7'),
(15, 'new resource of API 1', 'INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, forma_consumo, metodo) VALUES (1, ''Novo'', ''/novo'', ''R'', ''D'')'),
(16, 'new resource of API 2', 'INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, forma_consumo, metodo) VALUES (2, ''Novo'', ''/novo'', ''R'', ''D'')'),
(17, 'resource 91 (API 1) deleted', 'CALL pkg_integracao_recurso.excluir_recurso(91)'),
(18, 'resource 90 (API 2) deleted', 'CALL pkg_integracao_recurso.excluir_recurso(90)'),
(19, 'resource 90 deleted in the table', 'DELETE FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 90'),
(20, 'the resources'' table locked', 'LOCK TABLE kravo_mat.integracao_recurso'),
    -- the log
    (30, 'log entry of resource 1 (API 1)', 'CALL pkg_integracao_log.inserir_log(1, ''x'', ''1'', ''Executada'', ''{}'', ''{}'', ''OK'', 0, NULL)'),
(31, 'log entry of resource 5 (API 3)', 'CALL pkg_integracao_log.inserir_log(5, ''x'', ''1'', ''Executada'', ''{}'', ''{}'', ''OK'', 0, NULL)'),
(32, 'log entry written in the table', 'INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, situacao) VALUES (1, ''OK'')'),
    -- jobs
(40, 'new job through the catalogue', 'CALL pkg_integracao_recurso.criar_job_integracao_recurso(901, NULL, ''sysdate + 1'', ''begin pkg_integ_sif.enviar_abates; end;'')'),
(41, 'job 1 (API 3) run now', 'CALL pkg_integracao_recurso.executa_job(1)'),
(42, 'job 2 (API 3) dropped', 'CALL pkg_integracao_recurso.drop_job_integracao_recurso(2)'),
(43, 'job 2 dropped through the queue', 'CALL dbms_job.remove(2)'),
(44, 'job 1''s block changed in the table', 'UPDATE dbms_job.job SET what = ''begin null; end;'' WHERE job = 1');

CREATE TEMPORARY TABLE seen(
  username name,
  n integer,
  outcome text
);

GRANT SELECT ON probe TO PUBLIC;

GRANT INSERT ON seen TO PUBLIC;

-- Each user's session, as the module opens it: logged in as the user, with KRAVO_USER enabled.
CREATE FUNCTION pg_temp.probe_all()
  RETURNS void
  LANGUAGE sql
  AS $$ INSERT INTO seen SELECT session_user, n, pg_temp.outcome(statement) FROM probe $$;

SET SESSION AUTHORIZATION kravo_admin;

SET ROLE kravo_user;

SELECT
  pg_temp.probe_all();

SET SESSION AUTHORIZATION kravo_operador;

SET ROLE kravo_user;

SELECT
  pg_temp.probe_all();

SET SESSION AUTHORIZATION kravo_restrito;

SET ROLE kravo_user;

SELECT
  pg_temp.probe_all();

SET SESSION AUTHORIZATION rights_outsider;

SET ROLE kravo_user;

SELECT
  pg_temp.probe_all();

RESET SESSION AUTHORIZATION;

SELECT
  p.what,
  max(s.outcome) FILTER (WHERE s.username = 'kravo_admin') AS kravo_admin,
  max(s.outcome) FILTER (WHERE s.username = 'kravo_operador') AS kravo_operador,
  max(s.outcome) FILTER (WHERE s.username = 'kravo_restrito') AS kravo_restrito,
  max(s.outcome) FILTER (WHERE s.username = 'rights_outsider') AS rights_outsider
FROM
  probe p
  JOIN seen s USING (n)
GROUP BY
  p.n,
  p.what
ORDER BY
  p.n;

ROLLBACK;
