SELECT
  'oracompat.decode(numeric, integer, numeric, numeric)'::regprocedure;
