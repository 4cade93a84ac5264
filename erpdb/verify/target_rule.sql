SELECT
  1 /(kravo_mat.alvo_recusado('x(1)') IS NULL
    AND kravo_mat.alvo_recusado('x(1); y') IS NOT NULL)::integer;
