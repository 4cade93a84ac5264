-- The log at production size: years of entries, millions a resource. Every statement of the log
-- viewer reads what it lists through one of these indexes, not the resource's whole history.

-- The viewer's newest entries of a resource, in the order it lists them, with what its filters read:
-- a page's ids, and the sub-items and ties of a page from its smallest id up, come from the index
-- alone. Without the filter's columns the planner walked the primary key back from the newest entry
-- of the whole log, through every other resource's entries.
CREATE INDEX integracao_log_recurso_id ON kravo_mat.integracao_log (id_integracao_recurso, id_integracao_log)
  INCLUDE (data_criacao_log, situacao, codigo_empresa);
-- The companies a resource's log holds: one probe per company.
CREATE INDEX integracao_log_recurso_empresa ON kravo_mat.integracao_log
  (id_integracao_recurso, oracle.nvl(codigo_empresa, 0));
-- The key search: a key, or its beginning, within a resource's whole log.
CREATE INDEX integracao_log_recurso_chave ON kravo_mat.integracao_log
  (id_integracao_recurso, oracle.nvl(chave_caracter, chave) text_pattern_ops);
-- The situation filter compares the upper-case situation: without statistics of its own the planner
-- takes it for one row in two hundred, and a year of errors for a handful of rows.
CREATE STATISTICS kravo_mat.integracao_log_situacao ON (upper(situacao::text)) FROM kravo_mat.integracao_log;

-- JIT compiles a long statement in 0.2 to 0.5 s, more than the log's bounded statements take; the
-- sorts that remain (a page of entries, the company list) fit in 16 MB.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
  EXECUTE format('ALTER DATABASE %I SET work_mem = %L', current_database(), '16MB');
END $$;
