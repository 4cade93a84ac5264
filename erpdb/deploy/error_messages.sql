-- A lock the module's save waited for too long (its lock timeout) reads like Oracle's NOWAIT.
BEGIN;

UPDATE
  kravo.erro_mensagem
SET
  padrao = '(could not obtain lock|lock timeout|ORA-00054)'
WHERE
  ordem = 90;

COMMIT;
