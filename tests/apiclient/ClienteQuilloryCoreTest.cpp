// The address, the HTTP exchange, how answers are judged and logged, and offline operation.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "tests/apiclient/ClienteQuilloryTest.h"

using sim::Answer;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Compared as a whole text, so the constructor's message must match it character for character,
// the quotation mark after QuilloryAPI included.
constexpr const char* kMensagemPorta =
    "Porta de comunicação não detectada na url QuilloryAPI\" Por favor verifique";

// Runs the call and returns the message of the exception it raises, or nothing.
template <typename Chamada>
std::optional<std::string> excecaoDe(Chamada chamada) {
    // The optional keeps "nothing raised" apart from "raised with an empty message". Something
    // thrown that is not a std::exception passes through and fails the test.
    try {
        chamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

}  // namespace

TEST_F(ClienteQuilloryTest, SendsTheUrlWithoutPortThroughAProxyAtTheApiHostAndPort) {
    const TResultado resultado = cliente().integrarEscalaAbate(dia(-7), tOperacao::tDelete);

    EXPECT_TRUE(resultado.result);
    const auto pedidos = simulador.receivedRequests();
    ASSERT_EQ(pedidos.size(), 1u);
    // The registered address carries the simulator's port, yet the request line names the host
    // without it. The absolute form of the target is what a client sends to a proxy.
    EXPECT_EQ(pedidos[0].target, "http://127.0.0.1/escalaabate");
    // A deletion travels as POST; insertions go out as PUT.
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].header("Authorization"), kCredenciais);
    EXPECT_EQ(pedidos[0].header("Content-Type"), "application/json");
}

TEST_F(ClienteQuilloryTest, RefusesAnAddressWithoutAUsablePortAtConstruction) {
    // In turn: a path after the port, no scheme, no port at all, a port one above the highest
    // possible 65535, and a blank before the digits.
    for (const std::string url : {"http://127.0.0.1:8080/api", "127.0.0.1:8080", "http://127.0.0.1",
                                  "http://127.0.0.1:65536", "http://127.0.0.1: 8080"}) {
        SCOPED_TRACE(url);
        registrarEndereco(url);
        EXPECT_EQ(excecaoDe([&] { tQuilloryApi cliente(db); }), kMensagemPorta);
    }
    registrarEndereco("http://127.0.0.1:" + std::to_string(porta));
    // Only one client may exist at a time, so anything still held by the five failed constructions
    // would make this valid one raise.
    EXPECT_EQ(excecaoDe([&] { tQuilloryApi cliente(db); }), std::nullopt)
        << "a failed construction left the data module behind";
}

TEST_F(ClienteQuilloryTest, OnlyOneClientAtATime) {
    // The first use creates the fixture's client, which stays alive and occupies the single place
    // while the second is tried.
    cliente();
    EXPECT_THROW(tQuilloryApi segundo(db), std::logic_error);
    // Destroying the first client must give the place back, or the next construction would raise
    // as well.
    cliente_.reset();
    EXPECT_NO_THROW(tQuilloryApi depois(db));
}

TEST_F(ClienteQuilloryTest, WithoutTheApiRegisteredNothingIsSentOrLogged) {
    // The client finds its API by this name, so the rename has to come before the first use of the
    // client.
    execAsOwner("UPDATE kravo_mat.integracao_api SET nome = 'OUTRAAPI' WHERE nome = 'QUILLORYAPI'");

    const TResultado resultado = cliente().integrarEscalaAbate(dia(-7), tOperacao::tInsere);

    // A missing registration is reported by a false result with empty texts, not by an exception.
    EXPECT_FALSE(resultado.result);
    EXPECT_EQ(resultado.jsonEnvio, "");
    EXPECT_EQ(resultado.situacaoIntegracao, "");
    EXPECT_TRUE(simulador.receivedRequests().empty());
    EXPECT_TRUE(logsNovos().empty());
}

// Acceptance and exception are separate expectations because a refusal with an empty message is
// neither accepted nor raised: the call returns normally with a false result.
struct CasoResposta {
    std::string nome;
    Answer resposta;
    bool aceita;
    std::string mensagem;
    bool excecao;
    std::optional<std::string> retorno = std::nullopt;  // as the client keeps it, when not the body itself
};

// The whole answer as the client keeps it.
std::string retornoDe(const CasoResposta& caso) {
    // An explicit text has to win over the status check: the answer above the cap has status 200,
    // but the client keeps an error text for it.
    if (caso.retorno)
        return *caso.retorno;
    // Outside 200 to 299 the body is kept behind a prefix with the resource's path. A 302 without
    // a body therefore leaves just "Erro na requisição/escalaabate".
    if (caso.resposta.status < 200 || caso.resposta.status > 299)
        return "Erro na requisição/escalaabate" + caso.resposta.body;
    return caso.resposta.body;
}

// What the log's MENSAGEM_RETORNO keeps of a message: its first 4000 characters.
std::string mensagemGravada(const std::string& mensagem) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < mensagem.size(); ++i) {
        // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
        // counted: "ç" takes two bytes and counts once. The cut falls where character 4001 starts
        // and never splits one. For 5000 letters "s" the first 4000 remain.
        if ((static_cast<unsigned char>(mensagem[i]) & 0xC0) != 0x80 && ++caracteres > 4000)
            return mensagem.substr(0, i);
    }
    return mensagem;
}

// For 2 this gives "[[]]". The brackets are balanced, so such a text is valid JSON and can only be
// turned down for its depth.
std::string aninhado(int niveis) {
    return std::string(niveis, '[') + std::string(niveis, ']');
}

TEST_F(ClienteQuilloryTest, JudgesEachAnswerAndLogsItBeforeAnyException) {
    // A marker, not an expected text: the loop replaces it with the answer as the client keeps it.
    const std::string inteira = "<whole answer>";
    // Longer than the 4000 characters the log's message column keeps, so the message is cut there
    // while the result holds it whole.
    const std::string statusLongo(5000, 's');
    const std::string paginaDeErro = "<html><body>" + std::string(5600, 'e') + "</body></html>";
    // One byte more than the client accepts.
    const std::string acimaDoLimite(platform::http::HttpClient::kMaxAnswerSize + 1, ' ');
    // An answer is accepted when its result reads as 1, as number or text, and a status member
    // exists, even a null one. If the document can be read, its status becomes the message; if
    // not, the whole answer does. The raw NUL case gives its length, 27, because a string built
    // from the literal alone would end at the NUL. An escaped NUL is replaced only in the decoded
    // message, so the kept answer still equals the body.
    const CasoResposta casos[] = {
        {"accepted", {200, R"({"result":1,"status":"OK"})"}, true, "OK", false},
        {"result as text", {200, R"({"status":"Recebido","result":"1"})"}, true, "Recebido", false},
        {"status null", {200, R"({"result":1,"status":null})"}, true, "", false},
        {"no status", {200, R"({"result":1})"}, false, inteira, true},
        {"refused, empty status", {200, R"({"result":0,"status":""})"}, false, "", false},
        {"refused", {200, R"({"result":0,"status":"Lote inexistente"})"}, false, "Lote inexistente", true},
        {"result true", {200, R"({"result":true,"status":"OK"})"}, false, "OK", true},
        {"result null", {200, R"({"result":null,"status":"OK"})"}, false, inteira, true},
        {"result unreadable", {200, R"({"result":"sim","status":"OK"})"}, false, inteira, true},
        {"empty body", {200, ""}, false, "", false},
        {"array", {200, R"([{"result":1,"status":"OK"}])"}, false, inteira, true},
        {"not JSON", {200, "OK"}, false, inteira, true},
        {"bytes not UTF-8",
         {200, "{\"result\":0,\"status\":\"Lote inv\xE1lido\"}"},
         false,
         "Lote inv\xEF\xBF\xBDlido",
         true,
         "{\"result\":0,\"status\":\"Lote inv\xEF\xBF\xBDlido\"}"},
        {"result 2", {200, R"({"result":2,"status":"Quase"})"}, false, "Quase", true},
        {"result out of range", {200, R"({"result":1e400,"status":"OK"})"}, false, inteira, true},
        {"blanks only", {200, "  \r\n "}, false, inteira, true},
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
         {200, R"({"result":1,"status":"OK","lotes":)" + aninhado(60'000) + "}"},
         false,
         inteira,
         true},
        {"deeply nested status",
         {200, R"({"result":1,"status":)" + aninhado(60'000) + "}"},
         false,
         inteira,
         true},
        {"accepted, long status",
         {200, R"({"result":1,"status":")" + statusLongo + "\"}"},
         true,
         statusLongo,
         false},
        {"HTTP 500", {500, R"({"erro":"interno"})"}, false, inteira, true},
        {"HTTP 500, long error page", {500, paginaDeErro}, false, inteira, true},
        {"redirect with an accepting body", {307, R"({"result":1,"status":"OK"})"}, false, inteira, true},
        {"redirect without body", {302, ""}, false, inteira, true},
        {"answer above the cap",
         {200, acimaDoLimite},
         false,
         inteira,
         true,
         "Erro na requisição/escalaabateAnswer larger than 1048576 bytes"},
    };
    for (const CasoResposta& caso : casos) {
        SCOPED_TRACE(caso.nome);
        simulador.setAnswer("/escalaabate", caso.resposta);
        const std::string retorno = retornoDe(caso);
        const std::string mensagem = caso.mensagem == inteira ? retorno : caso.mensagem;

        // Declared outside the lambda so that it can be read after the call. When the call raises,
        // nothing is assigned to it, which is why its checks depend on there being no exception.
        TResultado resultado;
        const auto excecao =
            excecaoDe([&] { resultado = cliente().integrarEscalaAbate(dia(-7), tOperacao::tInsere); });

        // An expected exception with the wrong text and an unexpected one both fail here, since
        // nullopt equals no message, not even an empty one.
        EXPECT_EQ(excecao, caso.excecao ? std::optional(mensagem) : std::nullopt);
        if (!excecao) {
            EXPECT_EQ(resultado.result, caso.aceita);
            EXPECT_EQ(resultado.mensagemRetorno, mensagem);
            EXPECT_EQ(resultado.jsonRetorno, retorno);
            EXPECT_EQ(resultado.situacaoIntegracao, caso.aceita ? "Executada" : "Falha na Execução");
        }
        // Read whether or not the call raised: the row must already be there when the exception
        // reaches the caller.
        const auto logs = logsNovos();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].informacoes,
                  std::string("Situação informada: ") + (caso.aceita ? "Executada" : "Falha na Execução"));
        EXPECT_EQ(logs[0].situacao, caso.aceita ? "OK" : "ERRO");
        EXPECT_EQ(logs[0].pendente, caso.aceita ? "0" : "1") << "a failure stays pending";
        EXPECT_EQ(logs[0].recurso, "2") << "the resource EscalaAbate";
        // Only the message is cut to 4000 characters; the answer column below must hold the full
        // text, even for the error page of more than 5600 bytes.
        EXPECT_EQ(logs[0].mensagemRetorno, mensagemGravada(mensagem));
        EXPECT_EQ(logs[0].jsonRetorno, retorno);
        EXPECT_EQ(logs[0].identificador, "enviarEscalaAbate (Data Abate)");
        EXPECT_EQ(logs[0].contingencia, "0") << "line 1 has no open contingency";
        // Moves the starting point past this row. Without it the next case would find two new rows
        // and stop at the size check.
        ultimoLogDaDemo = logs[0].id;
    }
}

TEST_F(ClienteQuilloryTest, ConnectionRefusedAndTimeOutAreLoggedFailures) {
    sim::PlantApiSimulator fechado{kUsuario, kSenha};
    const int portaFechada = fechado.start();
    // The port was in use a moment ago and now has no listener, so connecting to it is refused.
    fechado.stop();
    registrarEndereco("http://127.0.0.1:" + std::to_string(portaFechada));
    const auto recusada =
        excecaoDe([&] { cliente().integrarPesagensAbate(4000, dia(-7), tOperacao::tInsere); });

    // The address is read at construction, so the client has to be built anew to use the other
    // port.
    cliente_.reset();
    registrarEndereco("http://127.0.0.1:" + std::to_string(porta));
    // The answer would be an accepting one, but it comes after 30 seconds, far beyond the 300 ms
    // the client is told to wait.
    simulador.setAnswer("/pesagemabate", {200, R"({"result":1,"status":"OK"})", std::chrono::seconds(30)});
    cliente().setReadTimeout(std::chrono::milliseconds(300));
    const auto esgotada =
        excecaoDe([&] { cliente().integrarPesagensAbate(4000, dia(-7), tOperacao::tInsere); });

    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 2u);
    // Both failures must look alike to the caller and in the log, so they share one set of checks.
    for (const auto& [excecao, log] : {std::pair{recusada, logs[0]}, std::pair{esgotada, logs[1]}}) {
        ASSERT_TRUE(excecao);
        EXPECT_THAT(*excecao, StartsWith("Erro na requisição/pesagemabate"));
        // Some detail has to follow the fixed prefix; the prefix alone would not tell a refused
        // connection from a time-out.
        EXPECT_GT(excecao->size(), std::string("Erro na requisição/pesagemabate").size());
        EXPECT_EQ(log.mensagemRetorno, *excecao);
        EXPECT_EQ(log.jsonRetorno, *excecao);
        EXPECT_EQ(log.informacoes, "Situação informada: Falha na Execução");
        // The document is logged although no answer to it ever came.
        EXPECT_THAT(log.jsonEnvio, HasSubstr("\"carcaca_pesagem\":["));
    }
    EXPECT_THAT(*esgotada, HasSubstr("300 ms"));
}

TEST_F(ClienteQuilloryTest, OfflineLineLogsTheDocumentWithoutSendingIt) {
    const TResultado escala = cliente().integrarEscalaAbate(dia(0), tOperacao::tInsere);
    const TResultado recebimento = cliente().integrarRecebimentoGado(1002, tOperacao::tInsere);

    EXPECT_TRUE(simulador.receivedRequests().empty());
    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 2u);
    for (const auto& [resultado, log] : {std::pair{escala, logs[0]}, std::pair{recebimento, logs[1]}}) {
        // Offline operation counts as success: the result is true and no exception is raised, but
        // answer and message stay empty.
        EXPECT_TRUE(resultado.result);
        EXPECT_EQ(resultado.situacaoIntegracao, "Offline");
        EXPECT_EQ(resultado.jsonRetorno, "");
        EXPECT_EQ(resultado.mensagemRetorno, "");
        // Documents are written indented by two blanks and with CRLF line ends.
        EXPECT_THAT(resultado.jsonEnvio, StartsWith("{\r\n  \""));
        EXPECT_EQ(log.jsonEnvio, resultado.jsonEnvio);
        EXPECT_EQ(log.situacao, "OFFLINE");
        EXPECT_EQ(log.contingencia, "2") << "the open contingency of line 2";
    }
}

TEST_F(ClienteQuilloryTest, OfflineWithoutAnOpenContingencyLogsZero) {
    // Ends every open contingency but leaves the line's own setting alone, so the line is still
    // offline and only the reference is gone.
    execAsOwner(
        "UPDATE kravo_pcp.quilloryapi_contingencia SET data_fim = localtimestamp(0) WHERE data_fim IS NULL");

    cliente().integrarRecebimentoGado(1002, tOperacao::tInsere);

    const auto logs = logsNovos();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].situacao, "OFFLINE");
    // Zero, and not an empty text, which is how a null column would read.
    EXPECT_EQ(logs[0].contingencia, "0");
}

TEST_F(ClienteQuilloryTest, LogProcedureMapsTheOutcomeWordsWhateverTheCharacterType) {
    // Words are matched without regard to case, accented letters included. A word outside the
    // known ones is stored in capitals: "Outra" becomes "OUTRA".
    const std::pair<std::string, std::string> casos[] = {
        {"Executada", "OK"},           {"Resolvido", "OK"},    {"Falha na Execução", "ERRO"},
        {"FALHA NA EXECUÇÃO", "ERRO"}, {"Offline", "OFFLINE"}, {"Outra", "OUTRA"},
    };
    for (const auto& [palavra, situacao] : casos) {
        SCOPED_TRACE(palavra);
        // Under the "C" collation PostgreSQL changes the case of ASCII letters only, so "Ç" and
        // "Ã" would not match their small forms if the procedure relied on the argument's
        // collation.
        execAsOwner("CALL pkg_integracao_log.inserir_log(2, 'teste', '1', '" + palavra +
                    "' COLLATE \"C\", '', '', '', 0, 0)");
        const auto logs = logsNovos();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].situacao, situacao);
        // Only failures and offline rows still need somebody to act on them.
        EXPECT_EQ(logs[0].pendente, situacao == "ERRO" || situacao == "OFFLINE" ? "1" : "0");
        ultimoLogDaDemo = logs[0].id;
    }
}
