SELECT
  1 / count(*)
FROM
  kravo_fis.empresa;
