SELECT
  1 / count(*)
FROM
  kravo.erro_mensagem
WHERE
  ordem = 90
  AND padrao LIKE '%lock timeout%';
