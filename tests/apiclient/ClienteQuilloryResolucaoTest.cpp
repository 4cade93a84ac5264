// Sending a logged exchange again.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/db/Errors.h"
#include "platform/db/Variant.h"
#include "platform/json/JsonDiff.h"
#include "tests/apiclient/ClienteQuilloryTest.h"

using testing::HasSubstr;

namespace {

// The client as a derived class sees it: the current operation mode.
class ClienteComModo : public tQuilloryApi {
  public:
    using tQuilloryApi::tQuilloryApi;
    // A call that raises returns no result, so the mode it leaves behind can only be seen through
    // the inherited member.
    tModoOperacao modo() const { return FModoOperacao; }
};

// The first four members make up the logged row; the others are what the re-send must put into the
// request and the new row.
struct CasoReenvio {
    int idRecurso;
    std::string identificador;
    std::string chave;
    std::string contingencia;  // of the logged row, "NULL" for none
    std::string verb;
    std::string caminho;
    std::string corpo;  // a text the request body holds
    std::string contingenciaGravada;
};

}  // namespace

TEST_F(ClienteQuilloryTest, ResendsEachLoggedExchangeOnlineFromTodaysData) {
    // The identifier decides the resource and the operation: "enviar" goes out as PUT, "excluir"
    // as POST. The key is a number or a date as dd/mm/yyyy, and "4001.0" reads as 4001. A logged
    // contingency is carried over, even 7, and none becomes 0. A day without lots still sends its
    // document, with empty lists.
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
        // Puts the client into offline mode first, so the re-send must switch to online by itself.
        // This call writes a row of its own, so it has to come before the earlier exchange is
        // logged, which moves the starting point past it.
        const TResultado offline = cliente().integrarEscalaAbate(dia(0), tOperacao::tInsere);
        ASSERT_EQ(offline.situacaoIntegracao, "Offline") << "the client is left offline before the re-send";
        const double idLog = registrarLog(caso.idRecurso, caso.identificador, caso.chave, caso.contingencia);

        const TResultado resultado = cliente().resolverIntegracao(idLog);

        EXPECT_TRUE(resultado.result);
        EXPECT_EQ(resultado.situacaoIntegracao, "Resolvido");
        // The simulator collects requests over all cases, so only the last one belongs to this
        // re-send.
        const auto pedidos = simulador.receivedRequests();
        ASSERT_FALSE(pedidos.empty());
        EXPECT_EQ(pedidos.back().method, caso.verb);
        EXPECT_EQ(pedidos.back().target, "http://127.0.0.1" + caso.caminho);
        EXPECT_THAT(pedidos.back().body, HasSubstr(caso.corpo));
        const auto logs = logsNovos();
        ASSERT_EQ(logs.size(), 1u);
        // The new row repeats the logged identifier, so it can be re-sent in the same way.
        EXPECT_EQ(logs[0].identificador, caso.identificador);
        EXPECT_EQ(logs[0].informacoes, "Situação informada: Resolvido");
        EXPECT_EQ(logs[0].contingencia, caso.contingenciaGravada);
        EXPECT_EQ(logs[0].recurso, std::to_string(caso.idRecurso));
        EXPECT_EQ(logs[0].pendente, "0");
        // The check is limited to equal texts because a key such as "4001.0" need not be written
        // back in the same form.
        if (logs[0].chave == caso.chave) {  // the server settles the entries of the same key text
            EXPECT_EQ(
                asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                        platform::db::formatFloat(idLog)),
                "0")
                << "the re-sent entry is settled";
        }
        // The next case must count only its own new row.
        ultimoLogDaDemo = logs[0].id;
    }
}

TEST_F(ClienteQuilloryTest, AResendAcceptedWithALongMessageIsLoggedAndSettlesTheEntry) {
    const std::string statusLongo(5000, 's');
    // An accepting answer whose status has 5000 characters, 1000 more than the message column
    // keeps.
    simulador.setAnswer("/escalaabate", {200, R"({"result":1,"status":")" + statusLongo + "\"}"});
    const double idLog = registrarLog(2, "enviarEscalaAbate (Data Abate)", "25/03/2024");

    const TResultado resultado = cliente().resolverIntegracao(idLog);

    EXPECT_EQ(resultado.situacaoIntegracao, "Resolvido");
    // The caller gets the full message; the cut applies to the logged copy alone.
    EXPECT_EQ(resultado.mensagemRetorno, statusLongo);
    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].mensagemRetorno, statusLongo.substr(0, 4000));
    EXPECT_EQ(logs[0].jsonRetorno, R"({"result":1,"status":")" + statusLongo + "\"}");
    // Storing the shortened message must not keep the earlier row from being settled.
    EXPECT_EQ(asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                      platform::db::formatFloat(idLog)),
              "0");
}

TEST_F(ClienteQuilloryTest, RowsThatNameNoExchangeOfThisApiRunNothing) {
    // Identifiers are compared with regard to case, so the same words in small letters name no
    // exchange.
    const double outraCaixa = registrarLog(2, "enviarescalaabate (data abate)", "25/03/2024");
    // Identifier and key would be valid, but resource 4 is not one of this API's.
    const double outraApi = registrarLog(4, "enviarRecebimento (Ordem Compra Gado)", "1001");
    const double desconhecido = registrarLog(1, "Envio manual", "1001");
    // The last id belongs to no row at all. All four end the same way: a false result with empty
    // texts and no exception.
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
    // Common number parsers accept several of these, such as "nan", "inf", "0x10" or "1e3" for
    // 1000. A key must be a plain decimal number, and an empty one is not taken as zero.
    for (const char* numero : {"OC-1001", "nan", "inf", "-inf", "1,001e3", "1e3", "0x10", ""})
        idsLog.push_back(registrarLog(1, "enviarRecebimento (Ordem Compra Gado)", numero));
    // A date key must be exactly dd/mm/yyyy and exist in the calendar. ISO forms, an added time,
    // hyphens, a two-digit year and 31 February are all turned down.
    for (const char* data : {"31/02/2024", "2024-03-25", "2024-03-25 00:00:00", "25/03/2024 10:00",
                             "25-03-2024", "25/03/24", "nan"})
        idsLog.push_back(registrarLog(2, "excluirEscalaAbate (Data Abate)", data));
    // Every row is logged before the first re-send, so any row found as new at the end could only
    // come from a re-send.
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
    // Only one client may exist at a time, so this test must not touch the fixture's own client
    // while this one lives.
    ClienteComModo cliente(db);
    simulador.setAnswer("/escalaabate", {200, R"({"result":0,"status":"Escala recusada"})"});
    const double idLog = registrarLog(2, "enviarEscalaAbate (Data Abate)", dia(0).shortDate(), "2");

    // The inner handler checks the text and throws again, because EXPECT_THROW looks only at the
    // type and needs the exception to reach it.
    EXPECT_THROW(
        try { cliente.resolverIntegracao(idLog); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Escala recusada");
            throw;
        },
        std::runtime_error);
    EXPECT_EQ(cliente.modo(), tModoOperacao::tonline);

    // Puts the default answer back, which the client accepts; otherwise the online call below
    // would be refused too.
    simulador.setAnswer("/escalaabate", {});
    const TResultado online = cliente.integrarEscalaAbate(dia(-7), tOperacao::tInsere);
    const TResultado offline = cliente.integrarEscalaAbate(dia(0), tOperacao::tInsere);

    // "Executada" and not "Resolvido" shows that the failed re-send did not leave the client in
    // its resolving state.
    EXPECT_EQ(online.situacaoIntegracao, "Executada");
    EXPECT_EQ(offline.situacaoIntegracao, "Offline") << "the mode is read from the lines again";
    // The refused re-send and the online call; the offline one adds no request.
    EXPECT_EQ(simulador.receivedRequests().size(), 2u);
    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 3u);
    // A refused re-send is logged as an ordinary failure, under the key and contingency of the row
    // it came from.
    EXPECT_EQ(logs[0].informacoes, "Situação informada: Falha na Execução");
    EXPECT_EQ(logs[0].chave, dia(0).shortDate());
    EXPECT_EQ(logs[0].contingencia, "2");
    EXPECT_EQ(logs[1].informacoes, "Situação informada: Executada");
    EXPECT_EQ(logs[2].situacao, "OFFLINE");
}

namespace {

// The index in the document's carcass weighings of the one with the id.
std::string caminhoDaPesagem(const platform::json::Json& documento, int id, const std::string& membro) {
    // If the wanted id is third in the list and the member is "peso1", the result is
    // "carcaca_pesagem[2].peso1". An id that is not found gives a text that matches no path, so
    // the comparison fails visibly.
    const auto& pesagens = documento.at("carcaca_pesagem");
    for (std::size_t i = 0; i < pesagens.size(); ++i)
        if (pesagens[i].at("id_carcaca_pesagem") == id)
            return "carcaca_pesagem[" + std::to_string(i) + "]." + membro;
    return "(none)";
}

}  // namespace

TEST_F(ClienteQuilloryTest, PreviewShowsWhatAResendWouldSendNowWithoutSendingOrLogging) {
    using platform::json::ChangeKind;
    using platform::json::JsonChange;
    const TResultado enviado = cliente().integrarPesagensAbate(4000, dia(-7), tOperacao::tInsere);
    ASSERT_TRUE(enviado.result);
    const auto enviados = logsNovos();
    ASSERT_EQ(enviados.size(), 1u);
    // The real sending wrote this row; from here on, any new row would come from the preview.
    ultimoLogDaDemo = enviados[0].id;
    // Taken after the real sending, as the count the preview must leave unchanged.
    const std::size_t pedidos = simulador.receivedRequests().size();
    // The weighings changed since they were sent: a weight, an occurrence noted, a terminal cleared.
    // Every weighing of the lot is rewritten, so that they keep their order in the table.
    execAsOwner(
        "UPDATE kravo_pec.carcaca_pesagem SET "
        "peso1 = CASE id_carcaca_pesagem WHEN 6101 THEN 130.5 ELSE peso1 END, "
        "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6101 THEN 4 END, "
        "nome_terminal = CASE id_carcaca_pesagem WHEN 6102 THEN NULL ELSE nome_terminal END "
        "WHERE id_lote_abate = 4000");

    const ResendPreview previa = cliente().previewResend(std::stod(enviados[0].id));

    EXPECT_TRUE(previa.runs);
    EXPECT_EQ(previa.identificador, "enviarPesagensAbate (id_lote_abate)");
    EXPECT_EQ(previa.chave, "4000");
    EXPECT_EQ(previa.verb, "PUT");
    EXPECT_EQ(previa.recurso, "PesagemAbate");
    const platform::json::Json antes = platform::json::parseJson(enviado.jsonEnvio);
    const platform::json::Json agora = platform::json::parseJson(previa.jsonEnvio);
    // No weighing was added or removed, so all differences must lie inside the entries.
    EXPECT_EQ(agora["carcaca_pesagem"].size(), antes["carcaca_pesagem"].size());
    const std::vector<JsonChange> changes = platform::json::diffJson(antes, agora);
    // Only kind and path are kept, since the order and the values of the changes do not matter
    // here.
    std::vector<std::pair<ChangeKind, std::string>> vistas;
    for (const JsonChange& c : changes)
        vistas.emplace_back(c.kind, c.path);
    // A null column is left out of the document. Setting the occurrence therefore shows as an
    // added member and clearing the terminal as a removed one. Each path is looked up in the
    // document that holds the member: the earlier one for a removal, the present one for an
    // addition.
    EXPECT_THAT(vistas,
                testing::UnorderedElementsAre(
                    std::pair{ChangeKind::Changed, caminhoDaPesagem(antes, 6101, "peso1")},
                    std::pair{ChangeKind::Added, caminhoDaPesagem(agora, 6101, "id_ocorrencia_abate")},
                    std::pair{ChangeKind::Removed, caminhoDaPesagem(antes, 6102, "nome_terminal")}));
    EXPECT_EQ(platform::json::diffSummary(changes), "1 alterado, 1 incluído, 1 removido");
    EXPECT_EQ(simulador.receivedRequests().size(), pedidos) << "nothing sent";
    EXPECT_TRUE(logsNovos().empty()) << "nothing logged";

    // The re-send sends exactly what the preview showed.
    cliente().resolverIntegracao(std::stod(enviados[0].id));
    ASSERT_EQ(simulador.receivedRequests().size(), pedidos + 1);
    // Nothing in the tables changed between the two calls, so both must build the same bytes.
    EXPECT_EQ(simulador.receivedRequests().back().body, previa.jsonEnvio);
}

TEST_F(ClienteQuilloryTest, APreviewThatCannotBeBuiltFailsAsTheResendWouldAndSendsNothing) {
    // The identifier is known, so the failure comes from reading the key as a number.
    const double chaveIlegivel = registrarLog(3, "enviarPesagensAbate (id_lote_abate)", "lote-4000");
    EXPECT_THROW(cliente().previewResend(chaveIlegivel), platform::db::ConversionError);

    const double outraApi = registrarLog(4, "enviarRecebimento (Ordem Compra Gado)", "1001");
    // A row of another API is no error: the preview returns normally and says that nothing would
    // run.
    EXPECT_FALSE(cliente().previewResend(outraApi).runs) << "a re-send would run nothing";

    const double pesagens = registrarLog(3, "enviarPesagensAbate (id_lote_abate)", "4000");
    // With the table gone under another name, the query for the weighings fails in the database.
    execAsOwner("ALTER TABLE kravo_pec.carcaca_pesagem RENAME TO carcaca_pesagem_fora");
    EXPECT_THROW(cliente().previewResend(pesagens), platform::db::DatabaseError) << "a query's error";
    // The table has to be back before the next step, or the missing table could raise its own
    // error in place of the one about the resource.
    execAsOwner("ALTER TABLE kravo_pec.carcaca_pesagem_fora RENAME TO carcaca_pesagem");

    execAsOwner(
        "UPDATE kravo_mat.integracao_recurso SET nome_recurso = 'PesagemAbateAntiga' "
        "WHERE nome_recurso = 'PesagemAbate'");
    // The preview also needs the resource to be registered by name. The inner handler checks the
    // message and throws again for the type check.
    EXPECT_THROW(
        try { cliente().previewResend(pesagens); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "Recurso PesagemAbate não parametrizado na QuilloryAPI! Por forvor verifique");
            throw;
        },
        std::runtime_error);

    // Holds for all four attempts together, whether they raised or returned.
    EXPECT_TRUE(simulador.receivedRequests().empty());
    EXPECT_TRUE(logsNovos().empty());
}
