BEGIN;

UPDATE
  kravo.erro_mensagem
SET
  padrao = '(could not obtain lock|ORA-00054)'
WHERE
  ordem = 90;

COMMIT;
