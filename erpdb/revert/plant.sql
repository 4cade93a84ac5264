BEGIN;

DROP TABLE kravo_pec.carcaca_pesagem, kravo_pec.item_nota_fiscal_produtor, kravo_pec.nota_fiscal_produtor, kravo_pec.lote_abate_curral, kravo_pec.lote_abate, kravo_pec.item_recebimento_gado, kravo_pec.recebimento_gado, kravo_pec.pesagem_gado, kravo_pec.ordem_compra_gado, kravo_pcp.quilloryapi_contingencia, kravo_pcp.linha_producao;

DROP SEQUENCE kravo_pcp.seq_quilloryapi_contingencia;

COMMIT;
