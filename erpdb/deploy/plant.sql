BEGIN;

-- Slaughter-plant tables: production lines and the API contingency (kravo_pcp); cattle purchase
-- orders, receptions, pens, truck weighings, producer invoices, slaughter lots and carcass
-- weighings (kravo_pec).
CREATE TABLE kravo_pcp.linha_producao(
  id_linha_producao numeric PRIMARY KEY,
  codigo_empresa numeric(4) NOT NULL REFERENCES kravo_fis.empresa,
  descricao varchar(60) NOT NULL,
  utiliza_integ_api_quillory numeric(1) NOT NULL DEFAULT 0,
  modo_operacao_integracao numeric(1) NOT NULL DEFAULT 0
);

CREATE SEQUENCE kravo_pcp.seq_quilloryapi_contingencia;

CREATE TABLE kravo_pcp.quilloryapi_contingencia(
  id_quilloryapi_contingencia numeric PRIMARY KEY DEFAULT nextval('kravo_pcp.seq_quilloryapi_contingencia'),
  id_linha_producao numeric NOT NULL REFERENCES kravo_pcp.linha_producao,
  data_inicio timestamp(0) NOT NULL,
  data_fim timestamp(0),
  motivo varchar(200)
);

CREATE INDEX quilloryapi_contingencia_linha ON kravo_pcp.quilloryapi_contingencia(id_linha_producao)
WHERE
  data_fim IS NULL;

CREATE TABLE kravo_pec.ordem_compra_gado(
  id_ordem_compra_gado numeric PRIMARY KEY,
  codigo_empresa numeric(4) NOT NULL REFERENCES kravo_fis.empresa,
  id_linha_producao numeric NOT NULL REFERENCES kravo_pcp.linha_producao,
  id_ordem_compra_integracao numeric,
  data_emissao timestamp(0) NOT NULL,
  data_abate timestamp(0),
  id_entidade_fornecedor numeric,
  quantidade_cabecas numeric,
  valor_arroba numeric(15, 2)
);

CREATE TABLE kravo_pec.pesagem_gado(
  id_pesagem_gado numeric PRIMARY KEY,
  data_pesagem timestamp(0) NOT NULL,
  placa_caminhao varchar(8),
  peso_bruto numeric(12, 2),
  peso_tara numeric(12, 2),
  peso_liquido numeric(12, 2),
  operador varchar(30),
  observacao varchar(200)
);

CREATE TABLE kravo_pec.recebimento_gado(
  id_recebimento_gado numeric PRIMARY KEY,
  data_emissao timestamp(0) NOT NULL,
  conferente varchar(60),
  id_propriedade_rural numeric,
  id_ordem_compra_gado numeric NOT NULL REFERENCES kravo_pec.ordem_compra_gado,
  id_entidade_proprietario numeric,
  observacao varchar(400),
  id_pesagem_gado numeric REFERENCES kravo_pec.pesagem_gado,
  meio_transporte varchar(1),
  pecuarista_principal varchar(1),
  km_recebimento numeric,
  km_negociado numeric,
  data_embarque timestamp(0),
  data_chegada timestamp(0),
  placa_caminhao varchar(8),
  valor_frete numeric(15, 2),
  km_negociado_terra numeric,
  tempo_viagem numeric,
  cabecas_negociada numeric,
  uf_placa varchar(2),
  usuario_fechamento varchar(30),
  data_fechamento timestamp(0)
);

CREATE INDEX recebimento_gado_ordem ON kravo_pec.recebimento_gado(id_ordem_compra_gado);

CREATE TABLE kravo_pec.item_recebimento_gado(
  id_item_recebimento_gado numeric PRIMARY KEY,
  id_especie_gado numeric NOT NULL,
  id_recebimento_gado numeric NOT NULL REFERENCES kravo_pec.recebimento_gado,
  quantidade numeric NOT NULL,
  id_raca numeric
);

CREATE TABLE kravo_pec.lote_abate(
  id_lote_abate numeric PRIMARY KEY,
  data timestamp(0) NOT NULL,
  sequencia numeric,
  numero_lote varchar(20),
  id_ordem_compra_gado numeric NOT NULL REFERENCES kravo_pec.ordem_compra_gado,
  integral varchar(1),
  situacao_lote varchar(1),
  rastreado varchar(1),
  habilitado_ue varchar(1),
  qtde_graxa_boi numeric,
  qtde_graxa_vaca numeric,
  data_fechamento timestamp(0),
  usuario_fechamento varchar(30),
  data_encerramento timestamp(0),
  usuario_encerramento varchar(30)
);

CREATE INDEX lote_abate_data ON kravo_pec.lote_abate(data);

CREATE TABLE kravo_pec.lote_abate_curral(
  id_lote_abate_curral numeric PRIMARY KEY,
  id_lote_abate numeric NOT NULL REFERENCES kravo_pec.lote_abate,
  quantidade numeric,
  numero_curral varchar(10),
  observacao varchar(200),
  id_item_recebimento_gado numeric REFERENCES kravo_pec.item_recebimento_gado,
  situacao varchar(1),
  quantidade_morto numeric,
  quantidade_rejeitado numeric,
  rastreado varchar(1),
  quantidade_emergencia numeric
);

CREATE TABLE kravo_pec.nota_fiscal_produtor(
  id_nota_fiscal_produtor numeric PRIMARY KEY,
  id_ordem_compra_gado numeric NOT NULL REFERENCES kravo_pec.ordem_compra_gado,
  numero_nota numeric NOT NULL,
  serie varchar(3),
  data_emissao timestamp(0) NOT NULL,
  cpf_cnpj_produtor varchar(14),
  nome_produtor varchar(100),
  inscricao_estadual varchar(20),
  valor_total numeric(15, 2),
  chave_acesso varchar(44)
);

CREATE TABLE kravo_pec.item_nota_fiscal_produtor(
  id_item_nota_fiscal_produtor numeric PRIMARY KEY,
  id_nota_fiscal_produtor numeric NOT NULL REFERENCES kravo_pec.nota_fiscal_produtor,
  id_especie_gado numeric,
  descricao varchar(100),
  quantidade numeric,
  peso numeric(12, 2),
  valor_unitario numeric(15, 4),
  valor_total numeric(15, 2)
);

CREATE TABLE kravo_pec.carcaca_pesagem(
  id_carcaca_pesagem numeric PRIMARY KEY,
  id_classificacao_pesagem numeric,
  carcaca1 numeric,
  carcaca2 numeric,
  peso1 numeric(10, 3),
  peso2 numeric(10, 3),
  id_qualidade_carcaca numeric,
  id_tipificacao_gado numeric,
  id_lote_abate numeric NOT NULL REFERENCES kravo_pec.lote_abate,
  id_especie_gado numeric,
  id_tipificacao_carcaca numeric,
  id_endereco_almoxarifado numeric,
  origem varchar(1),
  modificado varchar(1),
  tara numeric(10, 3),
  id_ocorrencia_abate numeric,
  nome_terminal varchar(30)
);

CREATE INDEX carcaca_pesagem_lote ON kravo_pec.carcaca_pesagem(id_lote_abate);

COMMIT;
