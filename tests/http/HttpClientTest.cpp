/*
 * Drives an HTTP client against a local simulator and compares what was sent with what the caller
 * gets back. The fixture starts the simulator, makes it the client's proxy and sets matching
 * credentials, so a request to the URL without a port still reaches it. A test sets an answer
 * where it needs one, sends, then reads the recorded requests. Error statuses are expected as
 * exceptions that carry status and body, refused connections and timeouts as the general error
 * type.
 */
#include "platform/http/HttpClient.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/PlantApiSimulator.h"

namespace platform {
namespace {

using sim::Answer;
using sim::PlantApiSimulator;
using sim::ReceivedRequest;
using testing::HasSubstr;
using testing::Not;
using testing::Optional;

constexpr const char* kUser = "api";
constexpr const char* kPassword = "segredo";
constexpr const char* kCredentials = "Basic YXBpOnNlZ3JlZG8=";  // api:segredo
constexpr const char* kHost = "http://127.0.0.1";
constexpr const char* kUrl = "http://127.0.0.1/recebimento";
// The CR LF line ends and the indentation matter: the body is compared as a whole string, so a
// client that reformatted the JSON or changed line ends would fail.
constexpr const char* kDocument = "{\r\n  \"id_lote_abate\":7\r\n}";

// Runs the call and returns the error it throws, or nothing when it throws none.
template <typename Error>
std::optional<Error> errorOf(const std::function<void()>& call) {
    // The error is copied out, so it can be examined after the handler has ended. An exception of
    // an unrelated type is not caught here and fails the test.
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Sets an environment variable for the length of a scope and restores the former state at its end.
// The name is kept as a pointer, so it must outlive the object, as a string literal does.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) {
            // Copied before setenv runs, because the buffer getenv points to may change with the
            // environment.
            previous_ = previous;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironmentVariable() {
        // A variable that was set but empty holds an empty string here and is set again; one that
        // did not exist is removed.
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
    // Members are built before this body runs, so the simulator exists when it is started. The
    // port is known only after start(), which is why the proxy is set here.
    HttpClientTest() {
        const int port = simulator_.start();
        client_.setProxy(kHost, port);
        client_.setBasicAuthentication(kUser, kPassword);
    }

    // Expects exactly one recorded request, which also rules out a first try without credentials
    // followed by a second. ASSERT_EQ cannot be used in a function that returns a value, so an
    // empty list gives a default request instead of reading front() of nothing.
    ReceivedRequest onlyRequest() const {
        const auto requests = simulator_.receivedRequests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? ReceivedRequest{} : requests.front();
    }

    PlantApiSimulator simulator_{kUser, kPassword};
    HttpClient client_;
};

TEST_F(HttpClientTest, SendsTheAbsoluteUrlThroughTheProxyWithCredentialsOnTheFirstRequest) {
    EXPECT_EQ(client_.put(kUrl, kDocument), sim::kAcceptedBody);

    const ReceivedRequest request = onlyRequest();
    EXPECT_EQ(request.target, kUrl);
    EXPECT_THAT(request.header("Authorization"), Optional(std::string(kCredentials)));
    EXPECT_THAT(request.header("Content-Type"), Optional(std::string("application/json")));
}

// Each variable would misdirect one of the two clients: no_proxy names the host the proxied client
// calls, and http_proxy would send the direct client to port 9. The request targets tell the
// routes apart, an absolute URL through the proxy and a bare path without it.
TEST_F(HttpClientTest, IgnoresProxySettingsOfTheEnvironment) {
    const ScopedEnvironmentVariable noProxy("no_proxy", "127.0.0.1,localhost");
    const ScopedEnvironmentVariable httpProxy("http_proxy", "http://127.0.0.1:9");

    client_.put(kUrl, kDocument);
    HttpClient direct;
    direct.setBasicAuthentication(kUser, kPassword);
    direct.get("http://127.0.0.1:" + std::to_string(simulator_.port()) + "/escala");

    const auto requests = simulator_.receivedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, kUrl);
    EXPECT_EQ(requests[1].target, "/escala");
}

// One call and the body the simulator should record for it. The call takes a const client, so the
// sending methods must be usable without changing the client.
struct MethodCase {
    const char* method;
    std::function<std::string(const HttpClient&)> send;
    std::string body;
};

// Googletest finds this function by argument type and prints just the method, not the raw bytes of
// the struct.
void PrintTo(const MethodCase& methodCase, std::ostream* out) {
    *out << methodCase.method;
}

class HttpClientMethod : public HttpClientTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(HttpClientMethod, SendsTheBodyAndReturnsTheAnswer) {
    // The answer is registered by path, although the request arrives with the absolute URL as its
    // target. A result of 0 with status 200 is still an ordinary answer: the text is returned and
    // nothing is thrown.
    simulator_.setAnswer("/recebimento", Answer{200, R"({"result":0,"status":"Lote não encontrado"})"});

    EXPECT_EQ(GetParam().send(client_), R"({"result":0,"status":"Lote não encontrado"})");

    const ReceivedRequest request = onlyRequest();
    EXPECT_EQ(request.method, GetParam().method);
    EXPECT_EQ(request.target, kUrl);
    EXPECT_EQ(request.body, GetParam().body);
    EXPECT_THAT(request.header("Authorization"), Optional(std::string(kCredentials)));
}

// Three million characters, compared in full with the recorded body, so an upload cut short would
// be noticed.
const std::string kLargeDocument(3'000'000, 'x');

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

// The cases pair 500 with a JSON body, 404 with plain text and 503 with an empty body, so the
// error must be raised whatever the body holds.
TEST_P(HttpClientStatus, ThrowsStatusErrorCarryingStatusAndBody) {
    simulator_.setAnswer("/recebimento", Answer{GetParam().status, GetParam().body});

    const auto error = errorOf<HttpStatusError>([this] { client_.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), GetParam().status);
    EXPECT_EQ(error->body(), GetParam().body);
    EXPECT_THAT(error->what(), HasSubstr(std::to_string(GetParam().status)));
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientStatus,
                         testing::Values(StatusCase{500, R"({"erro":"Falha ao gravar o lote"})"},
                                         StatusCase{404, "Not Found"}, StatusCase{503, ""}));

TEST_F(HttpClientTest, WrongCredentialsGiveStatus401WithoutThePasswordInTheMessage) {
    // The copy keeps the proxy setting, so the request still reaches the simulator, and client_
    // keeps its valid credentials.
    HttpClient client = client_;
    client.setBasicAuthentication(kUser, "senha-errada");

    const auto error = errorOf<HttpStatusError>([&client] { client.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), 401);
    EXPECT_THAT(error->what(), Not(HasSubstr("senha-errada")));
    EXPECT_THAT(onlyRequest().header("Authorization"), Not(Optional(std::string(kCredentials))));
}

TEST_F(HttpClientTest, RefusedConnectionThrowsHttpError) {
    // The inner block destroys the second simulator before the call, which leaves the client
    // pointing at a port that simulator no longer serves.
    HttpClient client = client_;
    {
        PlantApiSimulator stopped(kUser, kPassword);
        client.setProxy(kHost, stopped.start());
    }

    const auto error = errorOf<HttpError>([&client] { client.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(dynamic_cast<const HttpStatusError*>(&*error), nullptr);
    EXPECT_THAT(error->what(), HasSubstr("connect"));
}

TEST_F(HttpClientTest, AnswerLaterThanTheReadTimeoutThrowsHttpError) {
    // The answer is held back for 30 seconds against a timeout of 200 ms, so the timeout comes
    // first by a wide margin. The message must name the configured limit.
    simulator_.setAnswer("/recebimento",
                         Answer{200, std::string(sim::kAcceptedBody), std::chrono::seconds(30)});
    client_.setReadTimeout(std::chrono::milliseconds(200));

    const auto error = errorOf<HttpError>([this] { client_.put(kUrl, kDocument); });

    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(error->what(), HasSubstr("Read timed out"));
    EXPECT_THAT(error->what(), HasSubstr("200 ms"));
}

TEST_F(HttpClientTest, AnswersComeBackAsValidUtf8) {
    // E7 and E3 are Latin-1 letters but not valid UTF-8 in this place. Each bad byte becomes one
    // replacement character, EF BF BD, so two of them stand before the final o. The same holds for
    // a body carried by a status error.
    simulator_.setAnswer("/recebimento", Answer{200, "{\"status\":\"Integra\xE7\xE3o\"}"});
    simulator_.setAnswer("/escala", Answer{500, "Falha na integra\xE7\xE3o"});

    EXPECT_EQ(client_.put(kUrl, kDocument), "{\"status\":\"Integra\xEF\xBF\xBD\xEF\xBF\xBDo\"}");
    const auto error =
        errorOf<HttpStatusError>([this] { client_.put("http://127.0.0.1/escala", kDocument); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->body(), "Falha na integra\xEF\xBF\xBD\xEF\xBF\xBDo");
}

}  // namespace
}  // namespace platform
