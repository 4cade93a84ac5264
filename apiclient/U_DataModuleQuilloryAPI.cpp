/*
 * Holds the SQL of the API client's queries and controls the lifetime of the one object that
 * carries them. The TDMQuilloryAPI constructor only assigns text; callers later bind the
 * parameters, open a query and read its rows. DataModuleInstance creates the object, publishes it
 * in DMQuilloryAPI and withdraws it again. The queries are shared state: reopening one replaces
 * the rows its previous user was reading. Column aliases matter beyond the SQL, since the client
 * reads them by name or turns them into JSON member names.
 */
#include "apiclient/U_DataModuleQuilloryAPI.h"

#include <stdexcept>

#include "catalogue/U_CatalogoIntegracao.h"

// Borrowed pointer: DataModuleInstance owns the object. The client dereferences it without a test
// for null, so an instance must be alive whenever an exchange runs.
TDMQuilloryAPI* DMQuilloryAPI = nullptr;

TDMQuilloryAPI::TDMQuilloryAPI() {
    // gravarLog fills this query through catalogue::bindLogRecord, so the parameters in this text
    // must stay the ones that function binds.
    Q_InsereLog.sql().assign(catalogue::insertLogLines());
    Q_LinhaProducao.sql().assign({
        "SELECT MAX(lp.utiliza_integ_api_quillory) utiliza_integ_api_quillory",
        "      ,MAX(lp.modo_operacao_integracao) modo_operacao_integracao",
        "      ,max(lp.id_linha_producao) id_linha_producao",
        "  FROM kravo_pcp.linha_producao lp",
        "      ,kravo_pec.ordem_compra_gado oc",
        "      ,kravo_pec.lote_abate l",
        " WHERE lp.id_linha_producao = oc.id_linha_producao",
        "   AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado",
        "   AND oc.id_ordem_compra_integracao is NOT NULL",
        "   and l.data = :data_abate",
    });
    // Settings of one order's own line, hence no aggregates. A null id_ordem_compra_integracao is
    // returned too, because integrarRecebimentoGado has to see it to refuse the order.
    Q_LinhaProducaoOrdemCompra.sql().assign({
        "SELECT lp.utiliza_integ_api_quillory utiliza_integ_api_quillory",
        "      ,lp.modo_operacao_integracao modo_operacao_integracao",
        "      ,lp.id_linha_producao",
        "      ,oc.id_ordem_compra_integracao",
        "  FROM kravo_pcp.linha_producao lp",
        "      ,kravo_pec.ordem_compra_gado oc",
        " WHERE lp.id_linha_producao = oc.id_linha_producao",
        "   and oc.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    // A contingency is open while data_fim is null. The highest open id wins; with none open, MAX
    // still returns one row holding null, which gravarLog stores as 0.
    Q_QuilloryApi_Contingencia.sql().assign({
        "SELECT MAX(c.id_quilloryapi_contingencia) id_quilloryapi_contingencia",
        "  FROM kravo_pcp.quilloryapi_contingencia c",
        " WHERE c.id_linha_producao = :id_linha_producao",
        "   AND c.data_fim IS NULL",
    });
    // What a re-send needs from a log row: identificador picks the exchange, and chave is its key,
    // taken from chave_caracter unless that is null. The joins reach the API name, by which
    // exchangeFromLog passes over rows of other APIs.
    q_log_integracao.sql().assign({
        "SELECT l.identificador",
        "      ,a.nome nomeAPI",
        "      ,nvl(l.chave_caracter,l.chave) chave",
        "      ,l.id_quilloryapi_contingencia",
        "  FROM kravo_mat.integracao_log l",
        "      ,kravo_mat.integracao_recurso r",
        "      ,kravo_mat.integracao_api a",
        " WHERE r.id_integracao_recurso = l.id_integracao_recurso",
        "   AND a.id_integracao_api = r.id_integracao_api",
        "   AND l.id_integracao_log = :id_integracao_log",
    });
    Q_OrdemCompraGado.sql().assign({
        "SELECT o.id_ordem_compra_integracao",
        "  FROM kravo_pec.ordem_compra_gado o",
        " WHERE o.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    // The company is found through the order, so this list does not depend on a reception being
    // there.
    Q_recebimento_cnpj.sql().assign({
        "SELECT substr(kravo.so_numero(e.cgc),1,20) cnpj",
        "  FROM kravo_fis.empresa e",
        "      ,kravo_pec.ordem_compra_gado o",
        " WHERE e.codigo_empresa = o.codigo_empresa",
        "   AND o.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    // The upper-case names do not reach the document: gerarListaJSON lower-cases them.
    q_recebimento_gado.sql().assign({
        "SELECT R.ID_RECEBIMENTO_GADO",
        "      ,R.DATA_EMISSAO",
        "      ,R.CONFERENTE",
        "      ,R.ID_PROPRIEDADE_RURAL",
        "      ,R.ID_ORDEM_COMPRA_GADO",
        "      ,R.ID_ENTIDADE_PROPRIETARIO",
        "      ,R.OBSERVACAO",
        "      ,R.ID_PESAGEM_GADO",
        "      ,R.MEIO_TRANSPORTE",
        "      ,R.PECUARISTA_PRINCIPAL",
        "      ,R.KM_RECEBIMENTO",
        "      ,R.KM_NEGOCIADO",
        "      ,R.DATA_EMBARQUE",
        "      ,R.DATA_CHEGADA",
        "      ,R.PLACA_CAMINHAO",
        "      ,R.VALOR_FRETE",
        "      ,R.KM_NEGOCIADO_TERRA",
        "      ,R.TEMPO_VIAGEM",
        "      ,R.CABECAS_NEGOCIADA",
        "      ,R.UF_PLACA",
        "      ,R.USUARIO_FECHAMENTO",
        "      ,R.DATA_FECHAMENTO",
        "      ,OC.ID_ORDEM_COMPRA_INTEGRACAO",
        "      ,OC.DATA_ABATE",
        "  FROM KRAVO_PEC.RECEBIMENTO_GADO R,",
        "       KRAVO_PEC.ORDEM_COMPRA_GADO OC",
        " WHERE R.ID_ORDEM_COMPRA_GADO  = OC.ID_ORDEM_COMPRA_GADO",
        "   AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO",
    });
    q_recebimento_gado_item.sql().assign({
        "SELECT I.ID_ITEM_RECEBIMENTO_GADO",
        "      ,I.ID_ESPECIE_GADO",
        "      ,I.ID_RECEBIMENTO_GADO",
        "      ,I.QUANTIDADE",
        "      ,I.ID_RACA",
        "  FROM KRAVO_PEC.ITEM_RECEBIMENTO_GADO I",
        "      ,KRAVO_PEC.RECEBIMENTO_GADO R",
        "WHERE R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO",
        "  AND R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO",
    });
    // Reaches the order over item and reception; a row without a reception item is dropped by the
    // inner join.
    q_recebimento_curral.sql().assign({
        "SELECT LC.ID_LOTE_ABATE_CURRAL",
        "      ,LC.ID_LOTE_ABATE",
        "      ,LC.QUANTIDADE",
        "      ,LC.NUMERO_CURRAL",
        "      ,LC.OBSERVACAO",
        "      ,LC.ID_ITEM_RECEBIMENTO_GADO",
        "      ,LC.SITUACAO",
        "      ,LC.QUANTIDADE_MORTO",
        "      ,LC.QUANTIDADE_REJEITADO",
        "      ,LC.RASTREADO",
        "      ,LC.QUANTIDADE_EMERGENCIA",
        "  FROM KRAVO_PEC.LOTE_ABATE_CURRAL LC",
        "      ,KRAVO_PEC.ITEM_RECEBIMENTO_GADO I",
        "      ,KRAVO_PEC.RECEBIMENTO_GADO R",
        " WHERE LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
        "   AND R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO",
        "   AND R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO",
    });
    // With p.* the table decides the members: a column added to pesagem_gado is sent without a
    // change here, provided fieldValue handles its kind.
    q_recebimento_balancao.sql().assign({
        "SELECT p.*",
        "   FROM kravo_pec.pesagem_gado p",
        "       ,kravo_pec.recebimento_gado r",
        "  WHERE r.id_pesagem_gado = p.id_pesagem_gado",
        "    AND r.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    // Filtered by the order itself, so notes are listed whether or not a reception exists.
    q_recebimento_nota_produtor.sql().assign({
        "SELECT n.*",
        "    FROM kravo_pec.nota_fiscal_produtor n",
        "   WHERE n.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    q_recebimento_nota_produtor_item.sql().assign({
        "SELECT i.*",
        "    FROM kravo_pec.item_nota_fiscal_produtor i",
        "        ,kravo_pec.nota_fiscal_produtor n",
        "   WHERE i.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor",
        "     AND n.id_ordem_compra_gado = :id_ordem_compra_gado",
    });
    // Lots whose order has no integration id are left out. The lote_abate_curral query below makes
    // the same test; the two must change together, or their lists would cover different lots.
    q_lote_abate.sql().assign({
        "SELECT oc.id_ordem_compra_integracao",
        "      ,l.id_lote_abate",
        "      ,l.data",
        "      ,l.sequencia",
        "      ,l.numero_lote",
        "      ,l.id_ordem_compra_gado",
        "      ,l.integral",
        "      ,l.situacao_lote",
        "      ,l.rastreado",
        "      ,l.habilitado_ue",
        "      ,l.qtde_graxa_boi",
        "      ,l.qtde_graxa_vaca",
        "      ,l.data_fechamento",
        "      ,l.usuario_fechamento",
        "  FROM kravo_pec.lote_abate l",
        "      ,kravo_pec.ordem_compra_gado oc",
        " WHERE l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
        "   AND oc.id_ordem_compra_integracao is NOT NULL",
        "   AND l.data = :data_abate",
    });
    q_lote_abate_curral.sql().assign({
        "SELECT lc.id_lote_abate_curral",
        "       ,lc.id_lote_abate",
        "       ,lc.id_item_recebimento_gado",
        "       ,lc.numero_curral",
        "       ,lc.quantidade",
        "       ,lc.quantidade_morto",
        "       ,lc.quantidade_rejeitado",
        "       ,lc.quantidade_emergencia",
        "       ,lc.situacao",
        "   FROM kravo_pec.lote_abate_curral lc",
        "       ,kravo_pec.ordem_compra_gado oc",
        "       ,kravo_pec.lote_abate l",
        "  WHERE lc.id_lote_abate = l.id_lote_abate",
        "    and l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
        "    AND oc.id_ordem_compra_integracao is NOT NULL",
        "    AND l.data = :data_abate",
    });
    q_lote_abate_cnpj.sql().assign({
        "SELECT substr(kravo.so_numero(e.cgc),1,20) cnpj",
        "  FROM kravo_fis.empresa e",
        "      ,kravo_pec.ordem_compra_gado o",
        "      ,kravo_pec.lote_abate l",
        " WHERE e.codigo_empresa = o.codigo_empresa",
        "   AND o.id_ordem_compra_gado = l.id_ordem_compra_gado",
        "   and l.id_lote_abate = :id_lote_abate",
    });
    // The lot id alone selects these records, without the test for an integration id that the next
    // query makes.
    q_carcaca_pesagem.sql().assign({
        "SELECT c.ID_CARCACA_PESAGEM,",
        "       c.ID_CLASSIFICACAO_PESAGEM,",
        "       c.CARCACA1,",
        "       c.CARCACA2,",
        "       c.PESO1,",
        "       c.PESO2,",
        "       c.ID_QUALIDADE_CARCACA,",
        "       c.ID_TIPIFICACAO_GADO,",
        "       c.ID_LOTE_ABATE,",
        "       c.ID_ESPECIE_GADO,",
        "       c.ID_TIPIFICACAO_CARCACA,",
        "       c.ID_ENDERECO_ALMOXARIFADO,",
        "       c.ORIGEM,",
        "       c.MODIFICADO,",
        "       c.TARA ,",
        "       c.ID_OCORRENCIA_ABATE,",
        "       c.NOME_TERMINAL",
        "  FROM kravo_pec.lote_abate l",
        "      ,kravo_pec.carcaca_pesagem c",
        " WHERE l.id_lote_abate = c.id_lote_abate",
        "   AND l.id_lote_abate = :id_lote_abate",
    });
    // An order without an integration id makes this list empty, while the weighings are still
    // listed.
    q_carcaca_pesagem_lote.sql().assign({
        "SELECT oc.id_ordem_compra_integracao",
        "      ,l.id_lote_abate",
        "      ,l.data_encerramento",
        "      ,l.usuario_encerramento",
        "  FROM kravo_pec.lote_abate l",
        "      ,kravo_pec.ordem_compra_gado oc",
        " WHERE l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
        "   AND oc.id_ordem_compra_integracao is NOT NULL",
        "   AND l.id_lote_abate = :id_lote_abate",
    });
}

DataModuleInstance::DataModuleInstance() {
    // Tested before anything is created. After a throw here this object's destructor does not run,
    // so the pointer published by the first instance stays in place.
    if (DMQuilloryAPI != nullptr) {
        throw std::logic_error("Só pode existir um cliente da QuilloryAPI por vez");
    }
    // Published only after construction has succeeded; if that throws, DMQuilloryAPI is still null
    // and a later attempt can go ahead.
    dataModule_ = std::make_unique<TDMQuilloryAPI>();
    DMQuilloryAPI = dataModule_.get();
}

DataModuleInstance::~DataModuleInstance() {
    // The body runs before dataModule_ is destroyed, so the pointer is already null when the
    // queries go away.
    DMQuilloryAPI = nullptr;
}
