SELECT
  'kravo_pec.lote_abate'::regclass,
  'kravo_pec.carcaca_pesagem'::regclass,
  'kravo_pcp.quilloryapi_contingencia'::regclass;
