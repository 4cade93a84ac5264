// Sending a logged exchange again.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/db/Errors.h"
#include "platform/db/Variant.h"
#include "tests/apiclient/ClienteQuilloryTest.h"

using testing::HasSubstr;

namespace {

// The client as a derived class sees it: the current operation mode.
class ClienteComModo : public tQuilloryApi {
  public:
    using tQuilloryApi::tQuilloryApi;
    tModoOperacao modo() const { return FModoOperacao; }
};

struct CasoReenvio {
    int idRecurso;
    std::string identificador;
    std::string chave;
    std::string contingencia;  // of the logged row, "NULL" for none
    std::string verbo;
    std::string caminho;
    std::string corpo;  // a text the request body holds
    std::string contingenciaGravada;
};

}  // namespace

TEST_F(ClienteQuilloryTest, ResendsEachLoggedExchangeOnlineFromTodaysData) {
    const CasoReenvio casos[] = {
        {1, "enviarRecebimento (Ordem Compra Gado)", "1002", "2", "PUT", "/recebimento",
         "\"id_ordem_compra_integracao\":50002", "2"},
        {1, "excluirRecebimento (Ordem Compra Gado)", "1004", "NULL", "POST", "/recebimento",
         "{\r\n  \"id_ordem_compra_gado\":0\r\n}", "0"},
        {2, "enviarEscalaAbate (Data Abate)", "25/03/2024", "7", "PUT", "/escalaabate",
         "{\r\n  \"lote_abate\":[],\r\n  \"lote_abate_curral\":[]\r\n}", "7"},
        {2, "excluirEscalaAbate (Data Abate)", "25/03/2024", "NULL", "POST", "/escalaabate",
         "{\r\n  \"data_abate\":\"2024-03-25 00:00:00\"\r\n}", "0"},
        {3, "enviarPesagensAbate (id_lote_abate)", "4001", "2", "PUT", "/pesagemabate",
         "\"id_lote_abate\":4001", "2"},
        {3, "excluirPesagensAbate (id_lote_abate)", "4001.0", "NULL", "POST", "/pesagemabate",
         "{\r\n  \"id_lote_abate\":4001\r\n}", "0"},
    };
    for (const CasoReenvio& caso : casos) {
        SCOPED_TRACE(caso.identificador);
        const TResultado offline = cliente().integrarEscalaAbate(dia(0), tOperacao::tInsere);
        ASSERT_EQ(offline.situacaoIntegracao, "Offline") << "the client is left offline before the re-send";
        const double idLog = registrarLog(caso.idRecurso, caso.identificador, caso.chave, caso.contingencia);

        const TResultado resultado = cliente().resolverIntegracao(idLog);

        EXPECT_TRUE(resultado.result);
        EXPECT_EQ(resultado.situacaoIntegracao, "Resolvido");
        const auto pedidos = simulador.receivedRequests();
        ASSERT_FALSE(pedidos.empty());
        EXPECT_EQ(pedidos.back().method, caso.verbo);
        EXPECT_EQ(pedidos.back().target, "http://127.0.0.1" + caso.caminho);
        EXPECT_THAT(pedidos.back().body, HasSubstr(caso.corpo));
        const auto logs = logsNovos();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].identificador, caso.identificador);
        EXPECT_EQ(logs[0].informacoes, "Situação informada: Resolvido");
        EXPECT_EQ(logs[0].contingencia, caso.contingenciaGravada);
        EXPECT_EQ(logs[0].recurso, std::to_string(caso.idRecurso));
        EXPECT_EQ(logs[0].pendente, "0");
        if (logs[0].chave == caso.chave) {  // the server settles the entries of the same key text
            EXPECT_EQ(
                asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                        platform::db::formatFloat(idLog)),
                "0")
                << "the re-sent entry is settled";
        }
        ultimoLogDaDemo = logs[0].id;
    }
}

TEST_F(ClienteQuilloryTest, AResendAcceptedWithALongMessageIsLoggedAndSettlesTheEntry) {
    const std::string statusLongo(5000, 's');
    simulador.setAnswer("/escalaabate", {200, R"({"result":1,"status":")" + statusLongo + "\"}"});
    const double idLog = registrarLog(2, "enviarEscalaAbate (Data Abate)", "25/03/2024");

    const TResultado resultado = cliente().resolverIntegracao(idLog);

    EXPECT_EQ(resultado.situacaoIntegracao, "Resolvido");
    EXPECT_EQ(resultado.mensagemRetorno, statusLongo);
    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].mensagemRetorno, statusLongo.substr(0, 4000));
    EXPECT_EQ(logs[0].jsonRetorno, R"({"result":1,"status":")" + statusLongo + "\"}");
    EXPECT_EQ(asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                      platform::db::formatFloat(idLog)),
              "0");
}

TEST_F(ClienteQuilloryTest, RowsThatNameNoExchangeOfThisApiRunNothing) {
    const double outraCaixa = registrarLog(2, "enviarescalaabate (data abate)", "25/03/2024");
    const double outraApi = registrarLog(4, "enviarRecebimento (Ordem Compra Gado)", "1001");
    const double desconhecido = registrarLog(1, "Envio manual", "1001");
    for (const double idLog : {outraCaixa, outraApi, desconhecido, 987654.0}) {
        const TResultado resultado = cliente().resolverIntegracao(idLog);
        EXPECT_FALSE(resultado.result);
        EXPECT_EQ(resultado.jsonEnvio, "");
        EXPECT_EQ(resultado.situacaoIntegracao, "");
    }
    EXPECT_TRUE(simulador.receivedRequests().empty());
    EXPECT_TRUE(logsNovos().empty());
}

TEST_F(ClienteQuilloryTest, KeyThatCannotBeReadLeavesBeforeAnyRequest) {
    std::vector<double> idsLog;
    for (const char* numero : {"OC-1001", "nan", "inf", "-inf", "1,001e3", "1e3", "0x10", ""})
        idsLog.push_back(registrarLog(1, "enviarRecebimento (Ordem Compra Gado)", numero));
    for (const char* data : {"31/02/2024", "2024-03-25", "2024-03-25 00:00:00", "25/03/2024 10:00",
                             "25-03-2024", "25/03/24", "nan"})
        idsLog.push_back(registrarLog(2, "excluirEscalaAbate (Data Abate)", data));
    for (const double idLog : idsLog) {
        SCOPED_TRACE(
            asOwner("SELECT chave_caracter FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                    platform::db::formatFloat(idLog)));
        EXPECT_THROW(cliente().resolverIntegracao(idLog), platform::db::ConversionError);
    }
    EXPECT_TRUE(simulador.receivedRequests().empty());
    EXPECT_TRUE(logsNovos().empty());
}

TEST_F(ClienteQuilloryTest, AfterAFailedResendTheClientIsOnlineAndNoLongerResolving) {
    ClienteComModo cliente(db);
    simulador.setAnswer("/escalaabate", {200, R"({"result":0,"status":"Escala recusada"})"});
    const double idLog = registrarLog(2, "enviarEscalaAbate (Data Abate)", dia(0).shortDate(), "2");

    EXPECT_THROW(
        try { cliente.resolverIntegracao(idLog); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Escala recusada");
            throw;
        },
        std::runtime_error);
    EXPECT_EQ(cliente.modo(), tModoOperacao::tonline);

    simulador.setAnswer("/escalaabate", {});
    const TResultado online = cliente.integrarEscalaAbate(dia(-7), tOperacao::tInsere);
    const TResultado offline = cliente.integrarEscalaAbate(dia(0), tOperacao::tInsere);

    EXPECT_EQ(online.situacaoIntegracao, "Executada");
    EXPECT_EQ(offline.situacaoIntegracao, "Offline") << "the mode is read from the lines again";
    EXPECT_EQ(simulador.receivedRequests().size(), 2u);
    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].informacoes, "Situação informada: Falha na Execução");
    EXPECT_EQ(logs[0].chave, dia(0).shortDate());
    EXPECT_EQ(logs[0].contingencia, "2");
    EXPECT_EQ(logs[1].informacoes, "Situação informada: Executada");
    EXPECT_EQ(logs[2].situacao, "OFFLINE");
}
