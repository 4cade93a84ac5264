-- What a job's block may be: "begin <call>; ... end;" of procedure calls with literal arguments,
-- each written anew for the server; and a procedure resource's target, one such call.
\set VERBOSITY terse

-- A block's statements as the queue runs them, or the server's refusal.
CREATE FUNCTION pg_temp.block_statements(p_block text) RETURNS text
  LANGUAGE plpgsql
  AS $$
  BEGIN
    RETURN array_to_string(dbms_job.comandos(p_block), E'\n');
  EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
  END $$;

SELECT block, pg_temp.block_statements(block) AS runs
  FROM (VALUES
    -- what the console writes
    (' begin     KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES;     COMMIT;        end;             '),
    ('BEGIN pkg_integ_sif.exportar_estoque(1, ''S''); END;'),
    ('begin a.b(1); c(2); null; commit; end'),
    ('begin end;'),
    -- literal arguments
    ('begin x(''a''''b'', NULL, -1.5, .5); end;'),
    ('begin x(''a\b''); end;'),
    ('begin x(''; end; drop table t; --''); end;'),
    ('begin x(sysdate + 1/24, (1 + 2) * 3); end;'),
    ('begin x$y#(1); end;'),
    -- what is no literal argument
    ('begin x((select 1)); end;'),
    ('begin x(y); end;'),
    ('begin x(E''a''); end;'),
    ('begin x(1e3); end;'),
    ('begin x(1; end;'),
    -- what the server would read differently
    ('begin x(1); -- y(2);
 end;'),
    ('begin x(1); /* y */ end;'),
    ('begin x($$1$$); end;'),
    ('begin "X"(1); end;'),
    ('begin x(1) \; y(2); end;'),
    ('begin x(''1); end;'),
    ('begin ação(1); end;'),
    -- no block, or more than one
    ('x(1);'),
    ('begin x(1);'),
    ('begin x(1); end; y(2);'),
    ('begin x(1) end;'),
    ('begin a.b.c.d(1); end;'),
    ('begin x := 1; end;'),
    -- the queue and the catalogue's packages, however named
    ('begin DBMS_JOB.RUN(2); end;'),
    ('begin SYS.DBMS_JOB.REMOVE(2); end;'),
    ('begin dbms_job . isubmit(9, ''begin x; end;'', sysdate, ''sysdate + 1''); end;'),
    ('begin KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(1); end;'),
    ('begin pkg_integracao_log.inserir_log(1); end;')
  ) AS c(block);

-- A procedure resource's target: one call, as a block of one statement would hold. The server
-- checks it for every session, a superuser's too.
CREATE FUNCTION pg_temp.target_outcome(p_target text) RETURNS text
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

SELECT target, pg_temp.target_outcome(target) AS outcome
  FROM (VALUES
    ('KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES'),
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
    ('DBMS_JOB.RUN(1)')
  ) AS c(target);

-- What a new job may run: procedures its owner may call, with as many arguments as they take,
-- whose arguments compute. The owner logs in and is no superuser: the queue runs the job in his
-- sessions.
CREATE FUNCTION pg_temp.submit_outcome(p_block text, p_interval text) RETURNS text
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

SELECT pg_temp.submit_outcome('begin pkg_integ_sif.enviar_abates; end;', 'sysdate + 1') AS as_a_superuser;

CREATE SCHEMA job_block_private;
CREATE PROCEDURE job_block_private.p() LANGUAGE sql AS $$ SELECT 1 $$;
SET ROLE kravo_mat;
SELECT block, pg_temp.submit_outcome(block, 'sysdate + 1') AS outcome
  FROM (VALUES
    ('begin pkg_integ_sif.enviar_abates; end;'),
    ('begin pkg_integ_sif.enviar_abates(1, ''S''); commit; end;'),
    ('begin pkg_integ_sif.exportar_estoque(1); end;'),
    ('begin pkg_integ_sif.exportar_estoque(1, 2, 3); end;'),
    ('begin pkg_integ_sif.nao_existe; end;'),
    ('begin pkg_integ_sif.recurso(''x''); end;'),
    ('begin pkg_integ_sif.exportar_estoque(1/0); end;'),
    ('begin job_block_private.p(); end;'),
    ('begin pkg_integ_sif.enviar_abates; x(1); end;')
  ) AS c(block);
RESET ROLE;
DROP SCHEMA job_block_private CASCADE;
