// Sending a logged exchange again.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/json/JsonDiff.h"
#include "platform/values/Errors.h"
#include "platform/values/Variant.h"
#include "tests/apiclient/ApiClientTest.h"

using testing::HasSubstr;

namespace {

// The client as a derived class sees it: the current operation mode.
class ClientWithMode : public tQuilloryApi {
  public:
    using tQuilloryApi::tQuilloryApi;
    // Returns the stored member as it is, so reading it does not make the client work out the mode
    // again.
    tModoOperacao mode() const { return FModoOperacao; }
};

// A row of the log as it was written earlier, followed by the request and the new row that sending
// it again must produce.
struct ResendCase {
    int resourceId;
    std::string identifier;
    std::string key;
    std::string contingency;  // of the logged row, "NULL" for none
    std::string verb;
    std::string path;
    std::string bodyText;  // a text the request body holds
    // Equal to the contingency of the old row, with "0" where that one had none.
    std::string loggedContingency;
};

}  // namespace

TEST_F(ApiClientTest, ResendsEachLoggedExchangeOnlineFromTodaysData) {
    // Identifiers that begin with enviar must give PUT and those with excluir POST. Dates are kept
    // as day/month/year and numbers as plain text, where 4001.0 is read as 4001. A day without
    // lots still sends a document, with two empty arrays.
    const ResendCase cases[] = {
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
    for (const ResendCase& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Puts the client into offline mode first, so the request seen below proves that the
        // re-send switches it to online. The row this call writes is not among those counted
        // later.
        const TResultado offline = client().integrarEscalaAbate(day(0), tOperacao::tInsere);
        ASSERT_EQ(offline.situacaoIntegracao, "Offline") << "the client is left offline before the re-send";
        const double logId = logEarlierExchange(c.resourceId, c.identifier, c.key, c.contingency);

        // Takes only the row's id; the operation, the key and the contingency come from the row
        // itself.
        const TResultado result = client().resolverIntegracao(logId);

        EXPECT_TRUE(result.result);
        EXPECT_EQ(result.situacaoIntegracao, "Resolvido");
        const auto requests = simulator.receivedRequests();
        // Must hold before back() is used. The simulator keeps the requests of earlier cases, so
        // the newest is the one to examine.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, c.verb);
        EXPECT_EQ(requests.back().target, "http://127.0.0.1" + c.path);
        EXPECT_THAT(requests.back().body, HasSubstr(c.bodyText));
        const auto logs = newLogRows();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].identifier, c.identifier);
        EXPECT_EQ(logs[0].outcome, "Situação informada: Resolvido");
        EXPECT_EQ(logs[0].contingency, c.loggedContingency);
        EXPECT_EQ(logs[0].resource, std::to_string(c.resourceId));
        EXPECT_EQ(logs[0].pending, "0");
        // The comparison is on text, not on value: the new row for a key such as 4001.0 may hold
        // the same number written differently, and then the old entry is not checked.
        if (logs[0].key == c.key) {  // the server settles the entries of the same key text
            EXPECT_EQ(
                asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                        platform::db::formatFloat(logId)),
                "0")
                << "the re-sent entry is settled";
        }
        // Marks this row as seen, so the next case again counts one new row.
        lastDemoLog = logs[0].id;
    }
}

TEST_F(ApiClientTest, AResendAcceptedWithALongMessageIsLoggedAndSettlesTheEntry) {
    const std::string longStatus(5000, 's');
    // The status is 1000 characters longer than the log's message column keeps. Cutting it for the
    // log must neither make the call fail nor leave the old entry pending.
    simulator.setAnswer("/escalaabate", {200, R"({"result":1,"status":")" + longStatus + "\"}"});
    const double logId = logEarlierExchange(2, "enviarEscalaAbate (Data Abate)", "25/03/2024");

    const TResultado result = client().resolverIntegracao(logId);

    EXPECT_EQ(result.situacaoIntegracao, "Resolvido");
    // The caller receives all 5000 characters; only the logged message below is cut to 4000.
    EXPECT_EQ(result.mensagemRetorno, longStatus);
    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 1u);
    // Cutting by bytes is exact here because the text is pure ASCII.
    EXPECT_EQ(logs[0].answerMessage, longStatus.substr(0, 4000));
    EXPECT_EQ(logs[0].answerJson, R"({"result":1,"status":")" + longStatus + "\"}");
    EXPECT_EQ(asOwner("SELECT resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                      platform::db::formatFloat(logId)),
              "0");
}

TEST_F(ApiClientTest, RowsThatNameNoExchangeOfThisApiRunNothing) {
    // Differs from a known identifier only in upper and lower case, so the comparison must be
    // exact.
    const double otherCase = logEarlierExchange(2, "enviarescalaabate (data abate)", "25/03/2024");
    // The identifier is a known one, but resource 4 belongs to another API, so the text alone must
    // not be enough.
    const double otherApi = logEarlierExchange(4, "enviarRecebimento (Ordem Compra Gado)", "1001");
    const double unknown = logEarlierExchange(1, "Envio manual", "1001");
    // The last id has no row at all. Each of the four returns an empty, unsuccessful result
    // instead of raising an exception.
    for (const double logId : {otherCase, otherApi, unknown, 987654.0}) {
        const TResultado result = client().resolverIntegracao(logId);
        EXPECT_FALSE(result.result);
        EXPECT_EQ(result.jsonEnvio, "");
        EXPECT_EQ(result.situacaoIntegracao, "");
    }
    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}

TEST_F(ApiClientTest, KeyThatCannotBeReadLeavesBeforeAnyRequest) {
    std::vector<double> logIds;
    // Several of these, such as nan, inf, 1e3 and 0x10, are numbers to the C library's strtod, so
    // the key needs a stricter reading than that.
    for (const char* number : {"OC-1001", "nan", "inf", "-inf", "1,001e3", "1e3", "0x10", ""})
        logIds.push_back(logEarlierExchange(1, "enviarRecebimento (Ordem Compra Gado)", number));
    // Only day/month/year with a four-digit year and no time is a valid key. 31/02/2024 has the
    // right form but is no real date.
    for (const char* date : {"31/02/2024", "2024-03-25", "2024-03-25 00:00:00", "25/03/2024 10:00",
                             "25-03-2024", "25/03/24", "nan"})
        logIds.push_back(logEarlierExchange(2, "excluirEscalaAbate (Data Abate)", date));
    for (const double logId : logIds) {
        // Shows the stored key in a failure message, since the ids alone would not tell which text
        // was at fault.
        SCOPED_TRACE(
            asOwner("SELECT chave_caracter FROM kravo_mat.integracao_log WHERE id_integracao_log = " +
                    platform::db::formatFloat(logId)));
        EXPECT_THROW(client().resolverIntegracao(logId), platform::db::ConversionError);
    }
    // Checked once after the loop, which covers all fifteen keys: the conversion fails before
    // anything is sent or logged.
    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}

TEST_F(ApiClientTest, AfterAFailedResendTheClientIsOnlineAndNoLongerResolving) {
    // A local client takes the place of the fixture's, which must not be created in this test
    // because only one may exist.
    ClientWithMode client(db);
    simulator.setAnswer("/escalaabate", {200, R"({"result":0,"status":"Escala recusada"})"});
    // Today's date belongs to the offline line, so an ordinary call for it would send nothing; the
    // re-send has to go online all the same.
    const double logId = logEarlierExchange(2, "enviarEscalaAbate (Data Abate)", day(0).shortDate(), "2");

    // The inner handler checks the message and throws again, because EXPECT_THROW needs the
    // exception to leave the statement.
    EXPECT_THROW(
        try { client.resolverIntegracao(logId); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Escala recusada");
            throw;
        },
        std::runtime_error);
    EXPECT_EQ(client.mode(), tModoOperacao::tonline);

    // An empty answer object restores the simulator's default, which accepts the request.
    simulator.setAnswer("/escalaabate", {});
    // The outcome Executada below shows that the client no longer takes itself to be resolving;
    // otherwise the word would be Resolvido.
    const TResultado online = client.integrarEscalaAbate(day(-7), tOperacao::tInsere);
    const TResultado offline = client.integrarEscalaAbate(day(0), tOperacao::tInsere);

    EXPECT_EQ(online.situacaoIntegracao, "Executada");
    EXPECT_EQ(offline.situacaoIntegracao, "Offline") << "the mode is read from the lines again";
    // The failed re-send and the call for day(-7); the offline call adds none.
    EXPECT_EQ(simulator.receivedRequests().size(), 2u);
    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 3u);
    // A failed re-send is logged as an ordinary failure, under the key and contingency of the row
    // it came from.
    EXPECT_EQ(logs[0].outcome, "Situação informada: Falha na Execução");
    EXPECT_EQ(logs[0].key, day(0).shortDate());
    EXPECT_EQ(logs[0].contingency, "2");
    EXPECT_EQ(logs[1].outcome, "Situação informada: Executada");
    EXPECT_EQ(logs[2].status, "OFFLINE");
}

namespace {

// The index in the document's carcass weighings of the one with the id.
std::string weighingPath(const platform::json::Json& document, int id, const std::string& member) {
    // With the id found at index 1, the member peso1 gives carcaca_pesagem[1].peso1, the form in
    // which the comparison of documents reports its paths.
    const auto& weighings = document.at("carcaca_pesagem");
    for (std::size_t i = 0; i < weighings.size(); ++i)
        if (weighings[i].at("id_carcaca_pesagem") == id)
            return "carcaca_pesagem[" + std::to_string(i) + "]." + member;
    // Matches no real path, so a weighing that is absent makes the expectation fail visibly.
    return "(none)";
}

}  // namespace

TEST_F(ApiClientTest, PreviewShowsWhatAResendWouldSendNowWithoutSendingOrLogging) {
    using platform::json::ChangeKind;
    using platform::json::JsonChange;
    const TResultado sent = client().integrarPesagensAbate(4000, day(-7), tOperacao::tInsere);
    ASSERT_TRUE(sent.result);
    const auto sentRows = newLogRows();
    ASSERT_EQ(sentRows.size(), 1u);
    // Moves past the row of the real sending, so that the later check for no new rows speaks of
    // the preview alone.
    lastDemoLog = sentRows[0].id;
    // Taken after the first sending, as the base for proving that the preview adds no request and
    // the re-send exactly one.
    const std::size_t requests = simulator.receivedRequests().size();
    // The weighings changed since they were sent: a weight, an occurrence noted, a terminal cleared.
    // Every weighing of the lot is rewritten, so that they keep their order in the table.
    execAsOwner(
        "UPDATE kravo_pec.carcaca_pesagem SET "
        "peso1 = CASE id_carcaca_pesagem WHEN 6101 THEN 130.5 ELSE peso1 END, "
        "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6101 THEN 4 END, "
        "nome_terminal = CASE id_carcaca_pesagem WHEN 6102 THEN NULL ELSE nome_terminal END "
        "WHERE id_lote_abate = 4000");

    const ResendPreview preview = client().previewResend(std::stod(sentRows[0].id));

    EXPECT_TRUE(preview.runs);
    EXPECT_EQ(preview.identifierText, "enviarPesagensAbate (id_lote_abate)");
    EXPECT_EQ(preview.keyText, "4000");
    EXPECT_EQ(preview.verb, "PUT");
    EXPECT_EQ(preview.resource, "PesagemAbate");
    // Both texts are parsed so that the comparison is between members and values, not between
    // characters.
    const platform::json::Json before = platform::json::parseJson(sent.jsonEnvio);
    const platform::json::Json now = platform::json::parseJson(preview.jsonEnvio);
    // Paths name weighings by index, so they can be compared only while both documents hold the
    // same number in the same order.
    EXPECT_EQ(now["carcaca_pesagem"].size(), before["carcaca_pesagem"].size());
    const std::vector<JsonChange> changes = platform::json::diffJson(before, now);
    std::vector<std::pair<ChangeKind, std::string>> seen;
    for (const JsonChange& c : changes)
        seen.emplace_back(c.kind, c.path);
    // A null column leaves its member out of the document. That is why filling in the occurrence
    // appears as Added and clearing the terminal as Removed, while the new weight is a plain
    // change.
    EXPECT_THAT(seen, testing::UnorderedElementsAre(
                          std::pair{ChangeKind::Changed, weighingPath(before, 6101, "peso1")},
                          std::pair{ChangeKind::Added, weighingPath(now, 6101, "id_ocorrencia_abate")},
                          std::pair{ChangeKind::Removed, weighingPath(before, 6102, "nome_terminal")}));
    EXPECT_EQ(platform::json::diffSummary(changes), "1 alterado, 1 incluído, 1 removido");
    EXPECT_EQ(simulator.receivedRequests().size(), requests) << "nothing sent";
    EXPECT_TRUE(newLogRows().empty()) << "nothing logged";

    // The re-send sends exactly what the preview showed.
    client().resolverIntegracao(std::stod(sentRows[0].id));
    ASSERT_EQ(simulator.receivedRequests().size(), requests + 1);
    // Equal character for character, so the preview and the re-send must build the document in the
    // same way.
    EXPECT_EQ(simulator.receivedRequests().back().body, preview.jsonEnvio);
}

TEST_F(ApiClientTest, APreviewThatCannotBeBuiltFailsAsTheResendWouldAndSendsNothing) {
    // The key is read while the preview is built, so it raises the same conversion error as a
    // re-send would.
    const double unreadableKey = logEarlierExchange(3, "enviarPesagensAbate (id_lote_abate)", "lote-4000");
    EXPECT_THROW(client().previewResend(unreadableKey), platform::db::ConversionError);

    const double otherApi = logEarlierExchange(4, "enviarRecebimento (Ordem Compra Gado)", "1001");
    // A row of another API is no error for the preview: it comes back with runs false, just as a
    // re-send would do nothing.
    EXPECT_FALSE(client().previewResend(otherApi).runs) << "a re-send would run nothing";

    const double weighings = logEarlierExchange(3, "enviarPesagensAbate (id_lote_abate)", "4000");
    // Takes the table away so that the query for the document fails in the database.
    execAsOwner("ALTER TABLE kravo_pec.carcaca_pesagem RENAME TO carcaca_pesagem_fora");
    EXPECT_THROW(client().previewResend(weighings), platform::db::DatabaseError) << "a query's error";
    // The name must be restored before the next step, or the same row would fail on the query
    // again and not on the missing resource.
    execAsOwner("ALTER TABLE kravo_pec.carcaca_pesagem_fora RENAME TO carcaca_pesagem");

    // The logged row is unchanged; the resource is looked up by its name, which no longer exists,
    // and the message must tell which one is missing.
    execAsOwner(
        "UPDATE kravo_mat.integracao_recurso SET nome_recurso = 'PesagemAbateAntiga' "
        "WHERE nome_recurso = 'PesagemAbate'");
    // As the same exception type could have other causes, the text is checked before the exception
    // is passed on.
    EXPECT_THROW(
        try { client().previewResend(weighings); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "Recurso PesagemAbate não parametrizado na QuilloryAPI! Por forvor verifique");
            throw;
        },
        std::runtime_error);

    // Holds for all the cases above together: none of them may leave a request or a log row.
    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}
