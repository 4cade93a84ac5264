/*
 * Runs HttpClient against real peers on the local machine and checks what it sends, what it
 * returns and which error it throws. Many tests use the plant simulator as the client's proxy, so
 * that URLs without a port reach it and its record of requests can be inspected; the others talk
 * to a server that plays scripted bytes, to nginx over TLS or to tinyproxy. A test prepares the
 * peer's answer, makes the call inside errorOf and then looks at the error or at the recorded
 * request. An HttpStatusError carries the status and body of a complete answer other than 2xx,
 * while a call that got no usable answer ends in an HttpError whose message tells why.
 */
#include "platform/http/HttpClient.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/PlantApiSimulator.h"
#include "tests/testkit/LoopbackPeers.h"

namespace platform::http {
namespace {

using sim::Answer;
using sim::PlantApiSimulator;
using sim::ReceivedRequest;
using testing::HasSubstr;
using testing::Not;
using testing::Optional;
using testkit::AuthenticatingProxy;
using testkit::ScriptedHttpServer;
using testkit::TlsWebServer;

constexpr const char* kUser = "api";
constexpr const char* kPassword = "segredo";
constexpr const char* kCredentials = "Basic YXBpOnNlZ3JlZG8=";  // api:segredo
constexpr const char* kHost = "http://127.0.0.1";
// Names no port, so it reaches the simulator only by way of the proxy set in the fixture.
constexpr const char* kUrl = "http://127.0.0.1/recebimento";
constexpr const char* kDocument = "{\r\n  \"id_lote_abate\":7\r\n}";

// Runs the call and returns the error it throws, or nothing when it throws none.
template <typename Error>
std::optional<Error> errorOf(const std::function<void()>& call) {
    // Catches the asked type and what derives from it. Another exception passes through and fails
    // the test, so a wrong kind of error is not mistaken for none.
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Sets an environment variable for the length of a scope and then puts back what was there. The
// name is kept as a pointer, so it must outlive the object, as a string literal does.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) {
            // Copied before setenv, which may overwrite the storage that getenv points into.
            previous_ = previous;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironmentVariable() {
        // A variable that was set to an empty text is set to it again, while one that did not
        // exist is removed; the optional keeps the two cases apart.
        if (previous_) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

class HttpClientTest : public testing::Test {
  protected:
    // The simulator reports its port when it starts, so it has to run before the client can be
    // pointed at it.
    HttpClientTest() {
        const int port = simulator.start();
        configuredClient.setProxy(kHost, port);
        configuredClient.setBasicAuthentication(kUser, kPassword);
    }

    // Expects exactly one request, which also shows that the client did not try twice. On a wrong
    // count the failure is recorded, and with no request at all an empty one is returned, so the
    // test goes on without reading from an empty list.
    ReceivedRequest onlyRequest() const {
        const auto requests = simulator.receivedRequests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? ReceivedRequest{} : requests.front();
    }

    PlantApiSimulator simulator{kUser, kPassword};
    HttpClient configuredClient;
};

TEST_F(HttpClientTest, SendsTheAbsoluteUrlThroughTheProxyWithCredentialsOnTheFirstRequest) {
    EXPECT_EQ(configuredClient.put(kUrl, kDocument), sim::kAcceptedBody);

    const ReceivedRequest request = onlyRequest();
    // A proxy is sent the whole URL as the target, where a server reached directly gets the path
    // alone.
    EXPECT_EQ(request.target, kUrl);
    // The one request already has the credentials: the client does not wait for a 401 before
    // sending them.
    EXPECT_THAT(request.header("Authorization"), Optional(std::string(kCredentials)));
    EXPECT_THAT(request.header("Content-Type"), Optional(std::string("application/json")));
}

TEST_F(HttpClientTest, IgnoresProxySettingsOfTheEnvironment) {
    const ScopedEnvironmentVariable noProxy("no_proxy", "127.0.0.1,localhost");
    const ScopedEnvironmentVariable httpProxy("http_proxy", "http://127.0.0.1:9");

    configuredClient.put(kUrl, kDocument);
    HttpClient direct;
    direct.setBasicAuthentication(kUser, kPassword);
    direct.get("http://127.0.0.1:" + std::to_string(simulator.port()) + "/escala");

    const auto requests = simulator.receivedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, kUrl);
    // The bare path shows that this request went straight to the server, as no proxy was set on
    // the client.
    EXPECT_EQ(requests[1].target, "/escala");
}

struct MethodCase {
    const char* method;
    std::function<std::string(const HttpClient&)> send;
    std::string body;
};

// GoogleTest finds this by its name and the argument's type and prints the method for the case in
// its messages.
void PrintTo(const MethodCase& methodCase, std::ostream* out) {
    *out << methodCase.method;
}

class HttpClientMethod : public HttpClientTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(HttpClientMethod, SendsTheBodyAndReturnsTheAnswer) {
    // The answer has status 200 and reports a failure in its body. The client returns it as it
    // came, since it judges the status and leaves the body's meaning to the caller.
    simulator.setAnswer("/recebimento", Answer{200, R"({"result":0,"status":"Lote não encontrado"})"});

    EXPECT_EQ(GetParam().send(configuredClient), R"({"result":0,"status":"Lote não encontrado"})");

    const ReceivedRequest request = onlyRequest();
    EXPECT_EQ(request.method, GetParam().method);
    EXPECT_EQ(request.target, kUrl);
    EXPECT_EQ(request.body, GetParam().body);
    EXPECT_THAT(request.header("Authorization"), Optional(std::string(kCredentials)));
}

const std::string kLargeDocument(3'000'000, 'x');

// The POST with an empty document and the GET both expect an empty body at the server. The large
// PUT must arrive whole, all three million bytes of it.
INSTANTIATE_TEST_SUITE_P(
    Methods, HttpClientMethod,
    testing::Values(
        MethodCase{"PUT", [](const HttpClient& client) { return client.put(kUrl, kDocument); }, kDocument},
        MethodCase{"POST", [](const HttpClient& client) { return client.post(kUrl, kDocument); }, kDocument},
        MethodCase{"POST", [](const HttpClient& client) { return client.post(kUrl, ""); }, ""},
        MethodCase{"PUT", [](const HttpClient& client) { return client.put(kUrl, kLargeDocument); },
                   kLargeDocument},
        MethodCase{"GET", [](const HttpClient& client) { return client.get(kUrl); }, ""}));

struct StatusCase {
    int status;
    std::string body;
};

void PrintTo(const StatusCase& statusCase, std::ostream* out) {
    *out << statusCase.status;
}

class HttpClientStatus : public HttpClientTest, public testing::WithParamInterface<StatusCase> {};

// An empty body does not soften the status: 503 and 302 throw as well, with an empty body(). The
// body given with 307 reads like a success, so returning it would hide that the request was not
// carried out.
TEST_P(HttpClientStatus, ThrowsStatusErrorCarryingStatusAndBody) {
    simulator.setAnswer("/recebimento", Answer{GetParam().status, GetParam().body});

    const auto error = errorOf<HttpStatusError>([this] { configuredClient.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), GetParam().status);
    EXPECT_EQ(error->body(), GetParam().body);
    EXPECT_THAT(error->what(), HasSubstr(std::to_string(GetParam().status)));
}

// Redirects are answers other than 2xx: never followed, never taken for the answer itself.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientStatus,
                         testing::Values(StatusCase{500, R"({"erro":"Falha ao gravar o lote"})"},
                                         StatusCase{404, "Not Found"}, StatusCase{503, ""},
                                         StatusCase{307, R"({"result":1,"status":"OK"})"},
                                         StatusCase{302, ""}));

TEST_F(HttpClientTest, WrongCredentialsGiveStatus401WithoutThePasswordInTheMessage) {
    // A copy keeps the proxy setting, so the wrong password is the one thing that differs from the
    // fixture's client.
    HttpClient client = configuredClient;
    client.setBasicAuthentication(kUser, "senha-errada");

    const auto error = errorOf<HttpStatusError>([&client] { client.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), 401);
    EXPECT_THAT(error->what(), Not(HasSubstr("senha-errada")));
    EXPECT_THAT(onlyRequest().header("Authorization"), Not(Optional(std::string(kCredentials))));
}

TEST_F(HttpClientTest, RefusedConnectionThrowsHttpError) {
    HttpClient client = configuredClient;
    {
        // Started to obtain a port that was just free, then stopped at the end of the block.
        // Nothing listens there when the client connects, so the connection is refused.
        PlantApiSimulator stopped(kUser, kPassword);
        client.setProxy(kHost, stopped.start());
    }

    const auto error = errorOf<HttpError>([&client] { client.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(dynamic_cast<const HttpStatusError*>(&*error), nullptr);
    EXPECT_THAT(error->what(), HasSubstr("connect"));
}

TEST_F(HttpClientTest, AnswerLaterThanTheReadTimeoutThrowsHttpError) {
    // The answer is held back for 30 seconds against a read timeout of 200 ms, and the error must
    // name that limit.
    simulator.setAnswer("/recebimento",
                        Answer{200, std::string(sim::kAcceptedBody), std::chrono::seconds(30)});
    configuredClient.setReadTimeout(std::chrono::milliseconds(200));

    const auto error = errorOf<HttpError>([this] { configuredClient.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(error->what(), HasSubstr("Read timed out"));
    EXPECT_THAT(error->what(), HasSubstr("200 ms"));
}

// The length matches the body, so the client knows how much is still to come and cannot take a
// part of it for the whole.
std::string headersFor(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n";
}

struct DripCase {
    const char* name;
    bool dripsHeaders;  // otherwise the headers come at once and the body drips
};

void PrintTo(const DripCase& dripCase, std::ostream* out) {
    *out << dripCase.name;
}

class HttpClientDrip : public testing::TestWithParam<DripCase> {};

// The answer comes one byte every 100 ms, so its 400 bytes of body alone take 40 s. Each pause is
// far below the timeout of 1000 ms, so a limit that began anew with each byte would not end the
// call; it must end within 5 s all the same.
TEST_P(HttpClientDrip, IsCutOffWithinAboutTheReadTimeout) {
    const std::string body(400, 'x');
    const bool dripsHeaders = GetParam().dripsHeaders;
    // The first text goes out at once and the second one drips, so with dripping headers the first
    // is empty and the second is the whole answer.
    ScriptedHttpServer server(dripsHeaders ? "" : headersFor(body),
                              dripsHeaders ? headersFor(body) + body : body, 1,
                              std::chrono::milliseconds(100));
    HttpClient client;
    client.setReadTimeout(std::chrono::milliseconds(1000));

    const auto started = std::chrono::steady_clock::now();
    const auto error = errorOf<HttpError>([&] { client.put(server.url(), kDocument); });
    const auto elapsed = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(error.has_value()) << "the whole answer arrived after 40 s";
    EXPECT_THAT(error->what(), HasSubstr("Read timed out"));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Drips, HttpClientDrip,
                         testing::Values(DripCase{"headers byte by byte", true},
                                         DripCase{"body byte by byte", false}));

// The counterpart of the drip test: 640 KiB in pieces of 32 KiB make 20 pieces, one every 100 ms,
// about 2 s in all and twice the read timeout. A steady flow of this size must be read to its end,
// so the limit may not simply be a deadline for the whole call.
TEST_F(HttpClientTest, AnAnswerSteadilyArrivingForLongerThanTheReadTimeoutIsRead) {
    const std::string body(640 * 1024, 'x');
    ScriptedHttpServer server(headersFor(body), body, 32 * 1024, std::chrono::milliseconds(100));
    HttpClient client;
    client.setReadTimeout(std::chrono::milliseconds(1000));

    EXPECT_EQ(client.put(server.url(), kDocument), body) << "the read timeout is not a total timeout";
}

TEST_F(HttpClientTest, AnswersLargerThanTheCapFailClearly) {
    // An answer of exactly the cap is still returned whole; one byte more is refused. The size is
    // checked for error answers too, so the large 500 is reported as too large.
    simulator.setAnswer("/recebimento", Answer{200, std::string(HttpClient::kMaxAnswerSize, 'x')});
    simulator.setAnswer("/escala", Answer{200, std::string(HttpClient::kMaxAnswerSize + 1, 'x')});
    simulator.setAnswer("/erro", Answer{500, std::string(HttpClient::kMaxAnswerSize + 1, 'x')});

    EXPECT_EQ(configuredClient.put(kUrl, kDocument).size(), HttpClient::kMaxAnswerSize);
    for (const char* url : {"http://127.0.0.1/escala", "http://127.0.0.1/erro"}) {
        const auto error = errorOf<HttpError>([&] { configuredClient.put(url, kDocument); });
        ASSERT_TRUE(error.has_value()) << url;
        EXPECT_EQ(dynamic_cast<const HttpStatusError*>(&*error), nullptr) << url;
        EXPECT_THAT(error->what(), HasSubstr("larger than " + std::to_string(HttpClient::kMaxAnswerSize)));
    }
}

TEST_F(HttpClientTest, AnswersComeBackAsValidUtf8) {
    // The length of 25 is given because the text holds a zero byte, at which a string made from
    // the literal alone would end.
    simulator.setAnswer("/recebimento", Answer{200, std::string("{\"status\":\"Integra\xE7\xE3o\0!\"}", 25)});
    simulator.setAnswer("/escala", Answer{500, "Falha na integra\xE7\xE3o"});

    // The bytes E7 and E3 are no valid UTF-8 here, so each becomes the replacement character
    // U+FFFD, which is EF BF BD. The zero byte is replaced as well, while the "o" and the "!"
    // beside them stay.
    EXPECT_EQ(configuredClient.put(kUrl, kDocument),
              "{\"status\":\"Integra\xEF\xBF\xBD\xEF\xBF\xBDo\xEF\xBF\xBD!\"}");
    const auto error =
        errorOf<HttpStatusError>([this] { configuredClient.put("http://127.0.0.1/escala", kDocument); });
    ASSERT_TRUE(error.has_value());
    // The body carried by an error is cleaned up in the same way as a returned one.
    EXPECT_EQ(error->body(), "Falha na integra\xEF\xBF\xBD\xEF\xBF\xBDo");
}

struct TlsCase {
    const char* name;
    const char* host;
    // With this and the next flag both false, no CA file is set and the client keeps its default
    // trust.
    bool trustsTheCa;
    bool trustsAnotherCa;
    const char* refusal;  // what the error says; nullptr when accepted
};

void PrintTo(const TlsCase& tlsCase, std::ostream* out) {
    *out << tlsCase.name;
}

// One TLS server serves all the cases: it is started before the first and stopped after the last,
// and is held in a static member because the suite's set-up has no fixture object.
class HttpClientTls : public testing::TestWithParam<TlsCase> {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TlsWebServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<TlsWebServer> server;
};

// nginx with a certificate for "localhost" from a CA the test made: the client accepts it only when
// that CA is trusted and the address names the certificate's host.
TEST_P(HttpClientTls, VerifiesTheServersCertificateAndHostName) {
    const TlsCase& tls = GetParam();
    HttpClient client;
    client.setBasicAuthentication(kUser, kPassword);
    if (tls.trustsTheCa) {
        client.setCaFile(server->certificates().caFile.string());
    } else if (tls.trustsAnotherCa) {
        client.setCaFile(server->certificates().otherCaFile.string());
    }
    const std::string url =
        std::string("https://") + tls.host + ":" + std::to_string(server->port()) + "/recebimento";

    // The comparison runs only when put returns. The expected answer repeats the method, the path
    // and the credentials, so it shows that the whole request came through the encrypted
    // connection.
    const auto error = errorOf<HttpError>([&] {
        EXPECT_EQ(client.put(url, kDocument),
                  std::string(R"({"result":1,"status":"PUT /recebimento )") + kCredentials + "\"}");
    });

    if (tls.refusal) {
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(error->what(), HasSubstr(tls.refusal));
    } else {
        // The message is evaluated only when the expectation fails, which is when there is an
        // error to read it from.
        EXPECT_FALSE(error.has_value()) << error->what();
    }
}

// The last case reaches the same server by its address with the right CA trusted, so the host name
// is the one thing left to refuse, and the error must quote it.
INSTANTIATE_TEST_SUITE_P(
    Certificates, HttpClientTls,
    testing::Values(TlsCase{"trusted CA", "localhost", true, false, nullptr},
                    TlsCase{"system trust store only", "localhost", false, false, "certificate"},
                    TlsCase{"another CA trusted", "localhost", false, true, "certificate"},
                    TlsCase{"wrong host name", "127.0.0.1", true, false, "'127.0.0.1'"}));

// A connection that closes before the headers end is a failure, not an answer without a body.
TEST(HttpClientCut, AnAnswerCutInsideItsHeadersIsAnError) {
    // The cuts fall inside a header line, after a full line but before the blank one, inside the
    // status line and before any byte. In the last text the blank line belongs to the interim 100
    // answer, so it must not count as the end of the real headers.
    for (const std::string& sent :
         {std::string("HTTP/1.1 200 OK\r\nContent-Type: appl"),
          std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"), std::string("HTTP/1.1 2"), std::string(),
          std::string("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Ty")}) {
        SCOPED_TRACE(sent);
        ScriptedHttpServer server(sent);
        HttpClient client;

        const auto error = errorOf<HttpError>([&] { client.put(server.url(), kDocument); });

        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(dynamic_cast<const HttpStatusError*>(&*error), nullptr);
        // A message is required for each cut, also when the server sent nothing that could be
        // quoted.
        EXPECT_STRNE(error->what(), "");
    }
    ScriptedHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: appl");
    HttpClient client;
    const auto error = errorOf<HttpError>([&] { client.put(server.url(), kDocument); });
    ASSERT_TRUE(error.has_value());
    EXPECT_STREQ(error->what(), "The connection closed inside the answer's headers");
}

// A 407 from the server itself, with no proxy between, is that server's answer like any other status.
TEST(HttpClientCut, A407FromTheServerItselfIsAStatusError) {
    ScriptedHttpServer server(
        "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 6\r\n\r\nrecusa");
    HttpClient client;

    const auto error = errorOf<HttpStatusError>([&] { client.put(server.url(), kDocument); });

    ASSERT_TRUE(error.has_value());
    // The client has no proxy here, so the 407 comes with its status and body and is not reported
    // as a proxy asking for credentials.
    EXPECT_EQ(error->status(), 407);
    EXPECT_EQ(error->body(), "recusa");
}

// tinyproxy wanting credentials of its own: the client says so, also when the proxy closes the
// connection while a large document is still being sent.
TEST(HttpClientProxy, AProxyAskingForCredentialsSaysSo) {
    const AuthenticatingProxy proxy;
    HttpClient client;
    client.setProxy(kHost, proxy.port());
    // These credentials are meant for the server behind the proxy and do not answer the proxy's
    // own demand, so it still refuses the request.
    client.setBasicAuthentication(kUser, kPassword);
    // The large document may still be on its way when the proxy closes, and the failed sending
    // must not hide the 407 that the proxy gave. The small one covers the plain course.
    for (const std::string& document : {kLargeDocument, std::string(kDocument)}) {
        const auto error = errorOf<HttpError>([&] { client.put(kUrl, document); });

        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(dynamic_cast<const HttpStatusError*>(&*error), nullptr);
        EXPECT_THAT(error->what(), HasSubstr("407 Proxy Authentication Required"));
        // The message names the proxy's address, since the URL of the call does not tell who
        // refused it.
        EXPECT_THAT(error->what(), HasSubstr("127.0.0.1:" + std::to_string(proxy.port())));
        EXPECT_THAT(error->what(), Not(HasSubstr(kPassword)));
    }
}

}  // namespace
}  // namespace platform::http
