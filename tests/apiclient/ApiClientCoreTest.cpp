// The address, the HTTP exchange, how answers are judged and logged, and offline operation.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "tests/apiclient/ApiClientTest.h"
#include "tests/testkit/LoopbackPeers.h"

using sim::Answer;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Runs the client against local servers and checks each exchange from up to three sides: the
// request the server received, the result or exception the caller got, and the row left in the
// integration log. In these tests day(-7) and lot 4000 are handled online, while day(0) and order
// 1002 belong to an offline line and are only logged. The client takes its address when it is
// constructed, so a test that changes the address afterwards must reset createdClient before
// calling client() again. lastDemoLog marks the newest log row already checked, and loops move it
// forward so that newLogRows() returns one row per case.
constexpr const char* kPortMessage =
    "Porta de comunicação não detectada na url QuilloryAPI\" Por favor verifique";

// Runs the call and returns the message of the exception it raises, or nothing.
template <typename Call>
std::optional<std::string> errorOf(Call call) {
    // Handles only exceptions derived from std::exception; anything else passes through and fails
    // the test by itself.
    try {
        call();
    } catch (const std::exception& e) {
        // The text is copied into the returned string, because the pointer from what() is of no
        // use once the exception object is gone.
        return e.what();
    }
    // An empty optional means that nothing was thrown, which stays distinct from an exception with
    // an empty message.
    return std::nullopt;
}

}  // namespace

// The registered address carries a port, yet the request line does not. The absolute form of the
// target is what an HTTP client sends to a proxy, and it arrives at the simulator because host and
// port are used as the proxy's address.
TEST_F(ApiClientTest, SendsTheUrlWithoutPortThroughAProxyAtTheApiHostAndPort) {
    const TResultado result = client().integrarEscalaAbate(day(-7), tOperacao::tDelete);

    EXPECT_TRUE(result.result);
    const auto requests = simulator.receivedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://127.0.0.1/escalaabate");
    // A tDelete operation travels as POST, not as the HTTP method DELETE.
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Authorization"), kCredentials);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

TEST_F(ApiClientTest, RefusesAnAddressWithoutAUsablePortAtConstruction) {
    // In order: a path after the port, no scheme, no port at all, a port one above the highest
    // possible 65535, and a blank before the digits. All five must give the same message.
    for (const std::string url : {"http://127.0.0.1:8080/api", "127.0.0.1:8080", "http://127.0.0.1",
                                  "http://127.0.0.1:65536", "http://127.0.0.1: 8080"}) {
        SCOPED_TRACE(url);
        registerAddress(url);
        EXPECT_EQ(errorOf([&] { tQuilloryApi client(db); }), kPortMessage);
    }
    // The same form of address with a valid port must construct. It comes after the five refusals
    // on purpose: since only one client may exist at a time, anything a failed constructor left
    // behind would make this one throw.
    registerAddress("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(errorOf([&] { tQuilloryApi client(db); }), std::nullopt)
        << "a failed construction left the data module behind";
}

TEST_F(ApiClientTest, OnlyOneClientAtATime) {
    // Called only for its effect of creating the fixture's client, which must be alive when the
    // second one is attempted.
    client();
    EXPECT_THROW(tQuilloryApi second(db), std::logic_error);
    // Destroying the first client frees the place, so the next construction succeeds.
    createdClient.reset();
    EXPECT_NO_THROW(tQuilloryApi after(db));
}

TEST_F(ApiClientTest, WithoutTheApiRegisteredNothingIsSentOrLogged) {
    // The API is found by its name, so renaming the row is enough to make it unregistered. The
    // call then returns an unsuccessful result with empty texts and raises nothing.
    execAsOwner("UPDATE kravo_mat.integracao_api SET nome = 'OUTRAAPI' WHERE nome = 'QUILLORYAPI'");

    const TResultado result = client().integrarEscalaAbate(day(-7), tOperacao::tInsere);

    EXPECT_FALSE(result.result);
    EXPECT_EQ(result.jsonEnvio, "");
    EXPECT_EQ(result.situacaoIntegracao, "");
    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}

// One answer of the server and what the client must make of it. In the table below a case either
// is accepted or raises, never both.
struct AnswerCase {
    std::string name;
    Answer answer;
    bool accepted;
    // Expected both as the returned message and as the exception's text; the marker "<whole
    // answer>" stands for the complete answer text.
    std::string message;
    bool raises;
    std::optional<std::string> answerText = std::nullopt;  // as the client keeps it, when not the body itself
};

// The whole answer as the client keeps it.
std::string wholeAnswer(const AnswerCase& c) {
    // Needed where the kept text differs from the body: replaced bytes, a failure without a usable
    // body, or an answer over the size limit.
    if (c.answerText)
        return *c.answerText;
    // Outside 200 to 299 the prefix and path are put straight before the body with no separator,
    // so a 500 with {"erro":"interno"} is kept as Erro na
    // requisição/escalaabate{"erro":"interno"}. A redirect falls here too, even when its body
    // would be an accepting one.
    if (c.answer.status < 200 || c.answer.status > 299)
        return "Erro na requisição/escalaabate" + c.answer.body;
    return c.answer.body;
}

// What the log's MENSAGEM_RETORNO keeps of a message: its first 4000 characters.
std::string loggedMessage(const std::string& message) {
    // Counts characters, not bytes, so the result can be longer than 4000 bytes.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // UTF-8 continuation bytes have 10 as their top two bits and are not counted. The cut
        // falls where character 4001 starts, so no character is split. For the long error page the
        // prefix has 30 characters in 32 bytes, because ç and ã take two each; the result is 4000
        // characters in 4002 bytes.
        if ((static_cast<unsigned char>(message[i]) & 0xC0) != 0x80 && ++characters > 4000)
            return message.substr(0, i);
    }
    return message;
}

// Builds balanced arrays, for example [[]] for 2. The text is valid JSON, so only its depth can be
// the reason for refusing it.
std::string nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The rules the table pins down: result 1 or "1" with a status member, even a null one, is
// accepted. Results 0, 2 and true are refused with the status as message. A missing status, an
// unreadable result, a body that is not an object or one nested too deeply makes the whole answer
// the message.
TEST_F(ApiClientTest, JudgesEachAnswerAndLogsItBeforeAnyException) {
    // A marker that is exchanged for the case's own answer text in the loop, so that long texts
    // need not be repeated in the table.
    const std::string whole = "<whole answer>";
    // Longer than the 4000 characters the log's message column keeps, so the returned message and
    // the logged one must differ.
    const std::string longStatus(5000, 's');
    const std::string errorPage = "<html><body>" + std::string(5600, 'e') + "</body></html>";
    // One byte over the limit. The body is all blanks, yet the size error is expected rather than
    // the message for an empty answer, so the size is judged first.
    const std::string overTheCap(platform::http::HttpClient::kMaxAnswerSize + 1, ' ');
    const AnswerCase cases[] = {
        {"accepted", {200, R"({"result":1,"status":"OK"})"}, true, "OK", false},
        {"result as text", {200, R"({"status":"Recebido","result":"1"})"}, true, "Recebido", false},
        {"status null", {200, R"({"result":1,"status":null})"}, true, "", false},
        {"no status", {200, R"({"result":1})"}, false, whole, true},
        {"refused, empty status",
         {200, R"({"result":0,"status":""})"},
         false,
         "A QuilloryAPI recusou /escalaabate sem informar o motivo (status vazio)",
         true},
        {"refused, status null",
         {200, R"({"result":0,"status":null})"},
         false,
         "A QuilloryAPI recusou /escalaabate sem informar o motivo (status vazio)",
         true},
        {"refused", {200, R"({"result":0,"status":"Lote inexistente"})"}, false, "Lote inexistente", true},
        {"result true", {200, R"({"result":true,"status":"OK"})"}, false, "OK", true},
        {"result null", {200, R"({"result":null,"status":"OK"})"}, false, whole, true},
        {"result unreadable", {200, R"({"result":"sim","status":"OK"})"}, false, whole, true},
        {"empty body", {200, ""}, false, "A QuilloryAPI não respondeu a /escalaabate (resposta vazia)", true},
        {"array", {200, R"([{"result":1,"status":"OK"}])"}, false, whole, true},
        {"not JSON", {200, "OK"}, false, whole, true},
        {"bytes not UTF-8",
         {200, "{\"result\":0,\"status\":\"Lote inv\xE1lido\"}"},
         false,
         "Lote inv\xEF\xBF\xBDlido",
         true,
         "{\"result\":0,\"status\":\"Lote inv\xEF\xBF\xBDlido\"}"},
        {"result 2", {200, R"({"result":2,"status":"Quase"})"}, false, "Quase", true},
        {"result out of range", {200, R"({"result":1e400,"status":"OK"})"}, false, whole, true},
        {"blanks only",
         {200, "  \r\n "},
         false,
         "A QuilloryAPI não respondeu a /escalaabate (resposta vazia)",
         true},
        {"NUL byte",
         {200, std::string("{\"result\":0,\"status\":\"a\0b\"}", 27)},
         false,
         "a\xEF\xBF\xBD"
         "b",
         true,
         "{\"result\":0,\"status\":\"a\xEF\xBF\xBD"
         "b\"}"},
        {"escaped NUL in status",
         {200, R"({"result":0,"status":"antes\u0000depois"})"},
         false,
         "antes\xEF\xBF\xBD"
         "depois",
         true},
        {"deeply nested member",
         {200, R"({"result":1,"status":"OK","lotes":)" + nested(60'000) + "}"},
         false,
         whole,
         true},
        {"deeply nested status",
         {200, R"({"result":1,"status":)" + nested(60'000) + "}"},
         false,
         whole,
         true},
        {"accepted, long status",
         {200, R"({"result":1,"status":")" + longStatus + "\"}"},
         true,
         longStatus,
         false},
        {"HTTP 500", {500, R"({"erro":"interno"})"}, false, whole, true},
        {"HTTP 500, long error page", {500, errorPage}, false, whole, true},
        {"redirect with an accepting body", {307, R"({"result":1,"status":"OK"})"}, false, whole, true},
        {"redirect without body",
         {302, ""},
         false,
         whole,
         true,
         "Erro na requisição/escalaabateHTTP error status 302"},
        {"HTTP 503 with blanks only",
         {503, " \r\n"},
         false,
         whole,
         true,
         "Erro na requisição/escalaabateHTTP error status 503"},
        {"answer above the cap",
         {200, overTheCap},
         false,
         whole,
         true,
         "Erro na requisição/escalaabateAnswer larger than 1048576 bytes"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer for this path, so each pass of the loop sees only its own case.
        simulator.setAnswer("/escalaabate", c.answer);
        const std::string answerText = wholeAnswer(c);
        const std::string message = c.message == whole ? answerText : c.message;

        // Declared outside the lambda so that it can be examined after the call. When the call
        // throws it is never assigned, which is why the checks on it run only without an error.
        TResultado result;
        const auto error =
            errorOf([&] { result = client().integrarEscalaAbate(day(-7), tOperacao::tInsere); });

        // Comparing optionals catches both directions: an expected exception that is missing and
        // an unexpected one that appears.
        EXPECT_EQ(error, c.raises ? std::optional(message) : std::nullopt);
        if (!error) {
            EXPECT_EQ(result.result, c.accepted);
            EXPECT_EQ(result.mensagemRetorno, message);
            EXPECT_EQ(result.jsonRetorno, answerText);
            EXPECT_EQ(result.situacaoIntegracao, c.accepted ? "Executada" : "Falha na Execução");
        }
        // Read after the exception was caught, so a row found here proves that logging does not
        // depend on the call returning normally.
        const auto logs = newLogRows();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].outcome,
                  std::string("Situação informada: ") + (c.accepted ? "Executada" : "Falha na Execução"));
        EXPECT_EQ(logs[0].status, c.accepted ? "OK" : "ERRO");
        EXPECT_EQ(logs[0].pending, c.accepted ? "0" : "1") << "a failure stays pending";
        EXPECT_EQ(logs[0].resource, "2") << "the resource EscalaAbate";
        // Only the message is shortened; the answer itself is expected in full in the next check,
        // even when it is longer than 4000 characters.
        EXPECT_EQ(logs[0].answerMessage, loggedMessage(message));
        EXPECT_EQ(logs[0].answerJson, answerText);
        EXPECT_EQ(logs[0].identifier, "enviarEscalaAbate (Data Abate)");
        EXPECT_EQ(logs[0].contingency, "0") << "line 1 has no open contingency";
        // Without this step the next case would find two rows and fail the count above.
        lastDemoLog = logs[0].id;
    }
}

TEST_F(ApiClientTest, ConnectionRefusedAndTimeOutAreLoggedFailures) {
    // Started and stopped only to obtain a port on which nothing listens any more, so that
    // connecting to it is refused.
    sim::PlantApiSimulator closed{kUser, kPassword};
    const int closedPort = closed.start();
    closed.stop();
    registerAddress("http://127.0.0.1:" + std::to_string(closedPort));
    const auto refused = errorOf([&] { client().integrarPesagensAbate(4000, day(-7), tOperacao::tInsere); });

    // The old client must go first: it holds the closed port, and a second one cannot be
    // constructed beside it.
    createdClient.reset();
    registerAddress("http://127.0.0.1:" + std::to_string(port));
    // The delay of 30 seconds is far above the 300 ms read timeout set next, so the timeout ends
    // the call and the test does not wait for the answer.
    simulator.setAnswer("/pesagemabate", {200, R"({"result":1,"status":"OK"})", std::chrono::seconds(30)});
    client().setReadTimeout(std::chrono::milliseconds(300));
    const auto timedOut = errorOf([&] { client().integrarPesagensAbate(4000, day(-7), tOperacao::tInsere); });

    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 2u);
    // Rows come back in the order of the calls, the refused connection first and the timeout
    // second.
    for (const auto& [error, log] : {std::pair{refused, logs[0]}, std::pair{timedOut, logs[1]}}) {
        ASSERT_TRUE(error);
        EXPECT_THAT(*error, StartsWith("Erro na requisição/pesagemabate"));
        // Something must follow the prefix, so that the message also tells the cause.
        EXPECT_GT(error->size(), std::string("Erro na requisição/pesagemabate").size());
        EXPECT_EQ(log.answerMessage, *error);
        // With no answer to keep, the error text is stored in the answer column too.
        EXPECT_EQ(log.answerJson, *error);
        EXPECT_EQ(log.outcome, "Situação informada: Falha na Execução");
        // The document is logged although no answer arrived, so the attempt can still be examined.
        EXPECT_THAT(log.sentJson, HasSubstr("\"carcaca_pesagem\":["));
    }
    EXPECT_THAT(*timedOut, HasSubstr("300 ms"));
}

// An answer cut inside its headers is no answer, and a proxy wanting credentials is no API: each is
// logged as a failure and raised with what happened.
TEST_F(ApiClientTest, AnAnswerCutInsideItsHeadersAndAProxysRefusalAreLoggedFailures) {
    // The bytes stop in the middle of a header value, before the blank line that would end the
    // headers.
    const testkit::ScriptedHttpServer cutting("HTTP/1.1 200 OK\r\nContent-Type: applic");
    const testkit::AuthenticatingProxy proxy;
    const std::string proxyAt = "127.0.0.1:" + std::to_string(proxy.port());
    // std::string is written out in the first pair because the elements of a braced list in a
    // range-for must all have the same type, and the second pair already holds a std::string.
    for (const auto& [peerPort, says] :
         {std::pair{cutting.port(), std::string("The connection closed inside the answer's headers")},
          std::pair{proxy.port(), "The proxy http://" + proxyAt +
                                      " asks for credentials (407 Proxy Authentication Required); none are "
                                      "sent to a proxy"}}) {
        SCOPED_TRACE(says);
        registerAddress("http://127.0.0.1:" + std::to_string(peerPort));
        // The next client() call builds a client with the address just registered.
        createdClient.reset();

        const auto error = errorOf([&] { client().integrarEscalaAbate(day(-7), tOperacao::tDelete); });

        const std::string expected = "Erro na requisição/escalaabate" + says;
        EXPECT_EQ(error, expected);
        const auto logs = newLogRows();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].answerMessage, expected);
        EXPECT_EQ(logs[0].outcome, "Situação informada: Falha na Execução");
        lastDemoLog = logs[0].id;
    }
}

// The deployment settings of one test: a settings file that names the CA file, or none at all.
class DeploymentSettings {
  public:
    // Writes the file completely before the environment variable names it; a client that should
    // use these settings must be created afterwards.
    explicit DeploymentSettings(const std::string& caFile) {
        const std::string path = (folder_.path() / "kravo_integracao.conf").string();
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the next step.
        std::ofstream(path) << "API CA FILE=" << caFile << "\n";
        // Leaves reading and writing to the owner and takes every other permission away.
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // The last argument replaces a value the variable may already have.
        setenv("KRAVO_INTEGRACAO_SETTINGS", path.c_str(), 1);
    }
    // Runs before folder_ is destroyed, so the variable never names a file that has already been
    // removed.
    ~DeploymentSettings() { unsetenv("KRAVO_INTEGRACAO_SETTINGS"); }
    // A copy would clear the variable on its own destruction while the first object is still in
    // use.
    DeploymentSettings(const DeploymentSettings&) = delete;
    DeploymentSettings& operator=(const DeploymentSettings&) = delete;

  private:
    testkit::TemporaryFolder folder_;
};

// nginx with TLS as the API: reached directly, with the port in the URL and no proxy between, its
// certificate verified against the CA file of the deployment settings, or refused without it.
TEST_F(ApiClientTest, AnHttpsAddressIsReachedDirectlyOverVerifiedTls) {
    const testkit::TlsWebServer server;
    registerAddress("https://localhost:" + std::to_string(server.port()));
    {
        // The settings last only for this block, which divides the test into a trusted and an
        // untrusted half.
        const DeploymentSettings settings(server.certificates().caFile.string());
        const TResultado result = client().integrarEscalaAbate(day(-7), tOperacao::tDelete);
        EXPECT_TRUE(result.result);
        // The server answers with the method, path and credentials it received, which proves that
        // they arrive unchanged over TLS.
        EXPECT_EQ(result.mensagemRetorno, std::string("POST /escalaabate ") + kCredentials);
        // Forces the call after the block to build a new client, at a time when no CA file is
        // configured.
        createdClient.reset();
    }
    const auto untrusted = errorOf([&] { client().integrarEscalaAbate(day(-7), tOperacao::tDelete); });

    ASSERT_TRUE(untrusted);
    EXPECT_THAT(*untrusted, StartsWith("Erro na requisição/escalaabate"));
    EXPECT_THAT(*untrusted, HasSubstr("certificate"));
    const auto logs = newLogRows();
    // One row for each half: a failed certificate check is logged like any other failed request.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].outcome, "Situação informada: Executada");
    EXPECT_EQ(logs[1].outcome, "Situação informada: Falha na Execução");
    EXPECT_EQ(logs[1].answerMessage, *untrusted);
}

TEST_F(ApiClientTest, OfflineLineLogsTheDocumentWithoutSendingIt) {
    const TResultado schedule = client().integrarEscalaAbate(day(0), tOperacao::tInsere);
    const TResultado reception = client().integrarRecebimentoGado(1002, tOperacao::tInsere);

    EXPECT_TRUE(simulator.receivedRequests().empty());
    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 2u);
    // Both kinds of document must behave alike, each result paired with the row its call wrote.
    for (const auto& [result, log] : {std::pair{schedule, logs[0]}, std::pair{reception, logs[1]}}) {
        // Offline counts as success for the caller: nothing is raised, and the empty answer fields
        // show that no exchange took place.
        EXPECT_TRUE(result.result);
        EXPECT_EQ(result.situacaoIntegracao, "Offline");
        EXPECT_EQ(result.jsonRetorno, "");
        EXPECT_EQ(result.mensagemRetorno, "");
        // The document is built in full, indented by two blanks with CRLF line ends, and the log
        // must hold exactly the same text.
        EXPECT_THAT(result.jsonEnvio, StartsWith("{\r\n  \""));
        EXPECT_EQ(log.sentJson, result.jsonEnvio);
        EXPECT_EQ(log.status, "OFFLINE");
        EXPECT_EQ(log.contingency, "2") << "the open contingency of line 2";
    }
}

TEST_F(ApiClientTest, OfflineWithoutAnOpenContingencyLogsZero) {
    // Gives every open contingency an end date. The line itself stays offline, so only the logged
    // number changes to 0.
    execAsOwner(
        "UPDATE kravo_pcp.quilloryapi_contingencia SET data_fim = localtimestamp(0) WHERE data_fim IS NULL");

    client().integrarRecebimentoGado(1002, tOperacao::tInsere);

    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].status, "OFFLINE");
    EXPECT_EQ(logs[0].contingency, "0");
}

// Calls the database procedure directly, without the client, to fix how each outcome word becomes
// a status. A word with no mapping of its own is stored in capitals, as Outra becomes OUTRA.
TEST_F(ApiClientTest, LogProcedureMapsTheOutcomeWordsWhateverTheCharacterType) {
    const std::pair<std::string, std::string> cases[] = {
        {"Executada", "OK"},           {"Resolvido", "OK"},    {"Falha na Execução", "ERRO"},
        {"FALHA NA EXECUÇÃO", "ERRO"}, {"Offline", "OFFLINE"}, {"Outra", "OUTRA"},
    };
    for (const auto& [word, status] : cases) {
        SCOPED_TRACE(word);
        // Under the "C" collation PostgreSQL changes case for ASCII letters only, so Ç and ç do
        // not match through upper or lower case there. Both spellings of the failure word must
        // still give ERRO.
        execAsOwner("CALL pkg_integracao_log.inserir_log(2, 'teste', '1', '" + word +
                    "' COLLATE \"C\", '', '', '', 0, 0)");
        const auto logs = newLogRows();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].status, status);
        // Failed and offline entries stay pending; the others are settled from the start.
        EXPECT_EQ(logs[0].pending, status == "ERRO" || status == "OFFLINE" ? "1" : "0");
        lastDemoLog = logs[0].id;
    }
}
