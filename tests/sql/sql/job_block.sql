-- What a job's block may be: "begin <call>; ... end;" of procedure calls with literal arguments,
-- each written anew for the server; and a procedure resource's target, one such call. The kinds of
-- blocks: what the console writes, literal arguments, arguments that are no literal, texts the
-- server would read otherwise than the queue, texts that are not one block, and calls of the queue
-- or the catalogue's packages however named.
\set VERBOSITY terse
-- A block's statements as the queue runs them, or the server's refusal.
CREATE FUNCTION pg_temp.block_statements(p_block text)
  RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    RETURN array_to_string(dbms_job.comandos(p_block), E'\n');
  EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
  END $$;

SELECT
  kind,
  block,
  pg_temp.block_statements(block) AS runs
FROM (
  VALUES ('console', ' begin     KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES;     COMMIT;        end;             '),
('console', 'BEGIN pkg_integ_sif.exportar_estoque(1, ''S''); END;'),
('console', 'begin a.b(1); c(2); null; commit; end'),
('console', 'begin end;'),
('literals', 'begin x(''a''''b'', NULL, -1.5, .5); end;'),
('literals', 'begin x(''a\b''); end;'),
('literals', 'begin x(''; end; drop table t; --''); end;'),
('literals', 'begin x(sysdate + 1/24, (1 + 2) * 3); end;'),
('literals', 'begin x$y#(1); end;'),
('no literal', 'begin x((select 1)); end;'),
('no literal', 'begin x(y); end;'),
('no literal', 'begin x(E''a''); end;'),
('no literal', 'begin x(1e3); end;'),
('no literal', 'begin x(1; end;'),
('read otherwise', 'begin x(1); -- y(2);' || chr(10) || ' end;'),
('read otherwise', 'begin x(1); /* y */ end;'),
('read otherwise', 'begin x($$1$$); end;'),
('read otherwise', 'begin "X"(1); end;'),
('read otherwise', 'begin x(1) \; y(2); end;'),
('read otherwise', 'begin x(''1); end;'),
('read otherwise', 'begin ação(1); end;'),
('no one block', 'x(1);'),
('no one block', 'begin x(1);'),
('no one block', 'begin x(1); end; y(2);'),
('no one block', 'begin x(1) end;'),
('no one block', 'begin a.b.c.d(1); end;'),
('no one block', 'begin x := 1; end;'),
('queue, catalogue', 'begin DBMS_JOB.RUN(2); end;'),
('queue, catalogue', 'begin SYS.DBMS_JOB.REMOVE(2); end;'),
('queue, catalogue', 'begin dbms_job . isubmit(9, ''begin x; end;'', sysdate, ''sysdate + 1''); end;'),
('queue, catalogue', 'begin KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(1); end;'),
('queue, catalogue', 'begin pkg_integracao_log.inserir_log(1); end;')) AS c(kind, block);

-- A procedure resource's target: one call, as a block of one statement would hold. The server
-- checks it for every session, a superuser's too.
CREATE FUNCTION pg_temp.target_outcome(p_target text)
  RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    UPDATE kravo_mat.integracao_recurso SET stored_procedure = p_target WHERE id_integracao_recurso = 7;
    RAISE EXCEPTION USING ERRCODE = 'KT000';
  EXCEPTION
    WHEN SQLSTATE 'KT000' THEN
      RETURN 'taken';
    WHEN OTHERS THEN
      RETURN SQLERRM;
  END $$;

SELECT
  target,
  pg_temp.target_outcome(target) AS outcome
FROM (
  VALUES ('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES'),
('KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1, ''S'')'),
('X(1)'),
(''),
('NULL'),
('COMMIT'),
('X(1);'),
('X(1); COMMIT; Y(2)'),
('X(1); end; begin Y(2)'),
('X((SELECT 1))'),
('X(1) -- comentário'),
('DBMS_JOB.RUN(1)')) AS c(target);

-- What a new job may run: procedures its owner may call, with as many arguments as they take,
-- whose arguments compute. The owner logs in and is no superuser: the queue runs the job in his
-- sessions.
CREATE FUNCTION pg_temp.submit_outcome(p_block text, p_interval text)
  RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    CALL dbms_job.isubmit(900, p_block, NULL, p_interval);
    RAISE EXCEPTION USING ERRCODE = 'KT000';
  EXCEPTION
    WHEN SQLSTATE 'KT000' THEN
      RETURN 'submitted';
    WHEN OTHERS THEN
      RETURN SQLERRM;
  END $$;

SELECT
  pg_temp.submit_outcome('begin pkg_integ_sif.enviar_abates; end;', 'sysdate + 1') AS as_a_superuser;

CREATE SCHEMA job_block_private;

CREATE PROCEDURE job_block_private.p()
LANGUAGE sql
AS $$ SELECT 1 $$;

SET ROLE kravo_mat;

SELECT
  block,
  pg_temp.submit_outcome(block, 'sysdate + 1') AS outcome
FROM (
  VALUES ('begin pkg_integ_sif.enviar_abates; end;'),
('begin pkg_integ_sif.enviar_abates(1, ''S''); commit; end;'),
('begin pkg_integ_sif.exportar_estoque(1); end;'),
('begin pkg_integ_sif.exportar_estoque(1, 2, 3); end;'),
('begin pkg_integ_sif.nao_existe; end;'),
('begin pkg_integ_sif.recurso(''x''); end;'),
('begin pkg_integ_sif.exportar_estoque(1/0); end;'),
('begin job_block_private.p(); end;'),
('begin pkg_integ_sif.enviar_abates; x(1); end;')) AS c(block);

RESET ROLE;

DROP SCHEMA job_block_private CASCADE;
