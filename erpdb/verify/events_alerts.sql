-- Verify erpdb:events_alerts on pg
BEGIN;

SELECT
  'kravo_mat.integracao_alerta'::regclass,
  'kravo_mat.integracao_alerta_entrega'::regclass,
  'kravo_mat.verificar_alertas()'::regprocedure;

SELECT
  1 /(count(DISTINCT tgname) = 5)::integer
FROM
  pg_trigger
WHERE
  tgname IN ('integracao_log_evento', 'integracao_log_falha', 'execucao_evento', 'execucao_falha', 'job_quebra_evento');

SELECT
  1 / count(*)
FROM
  pg_roles
WHERE
  rolname = 'kravo_notificador';

ROLLBACK;
