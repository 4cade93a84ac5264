#include "sim/PlantApiSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sim {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::Optional;

constexpr std::string_view kAuthorization = "Authorization: Basic YXBpOnNlZ3JlZG8=\r\n";  // api:segredo

struct RawAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};

// Sends the request text as it is, so that the test controls the exact request target, and reads the
// answer until the server closes the connection (or five seconds pass).
RawAnswer sendRaw(int port, const std::string& request) {
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0) {
        throw std::runtime_error("socket failed");
    }
    timeval timeout{5, 0};
    ::setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text;
    if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socketFd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t count; (count = ::recv(socketFd, buffer, sizeof buffer, 0)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(socketFd);
    const std::size_t headerEnd = text.find("\r\n\r\n");
    if (text.rfind("HTTP/1.1 ", 0) != 0 || headerEnd == std::string::npos) {
        throw std::runtime_error("no HTTP answer: " + text);
    }
    return {std::stoi(text.substr(9, 3)), text.substr(0, headerEnd), text.substr(headerEnd + 4)};
}

std::string request(std::string_view method, std::string_view target,
                    std::string_view extraHeaders = kAuthorization, std::string_view body = {}) {
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    text += extraHeaders;
    if (!body.empty()) {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    text += "Connection: close\r\n\r\n";
    text += body;
    return text;
}

class PlantApiSimulatorTest : public testing::Test {
  protected:
    PlantApiSimulatorTest() { port = simulator.start(); }

    PlantApiSimulator simulator{"api", "segredo"};
    int port = 0;
};

TEST_F(PlantApiSimulatorTest, AnswersAResourceAlikeInAbsoluteAndOriginForm) {
    simulator.setAnswer("/recebimento", Answer{201, R"({"result":0,"status":"Lote fechado"})"});

    for (const std::string_view target :
         {"http://127.0.0.1/recebimento", "http://127.0.0.1:8080/recebimento?x=1", "/recebimento",
          "/recebimento?x=1"}) {
        const RawAnswer answer = sendRaw(port, request("PUT", target, kAuthorization, "{}"));

        EXPECT_EQ(answer.status, 201) << target;
        EXPECT_EQ(answer.body, R"({"result":0,"status":"Lote fechado"})") << target;
    }
}

TEST_F(PlantApiSimulatorTest, AnswersUnscriptedResourcesWithAcceptance) {
    simulator.setAnswer("/recebimento", Answer{500, "falhou"});

    const RawAnswer answer = sendRaw(port, request("POST", "http://127.0.0.1/escala", kAuthorization, "{}"));

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kAcceptedBody);
    EXPECT_THAT(answer.headers, testing::HasSubstr("Content-Type: application/json"));
}

TEST_F(PlantApiSimulatorTest, RecordsEachRequestAsReceived) {
    sendRaw(port, request("PUT", "http://127.0.0.1/pesagem", "X-Lote: 7\r\n" + std::string(kAuthorization),
                          R"({"id_lote_abate":7})"));
    sendRaw(port, request("GET", "/escala"));

    const auto requests = simulator.receivedRequests();

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target, "http://127.0.0.1/pesagem");
    EXPECT_EQ(requests[0].body, R"({"id_lote_abate":7})");
    EXPECT_THAT(requests[0].header("x-lote"), Optional(std::string("7")));
    EXPECT_THAT(requests[0].header("CONTENT-TYPE"), Optional(std::string("application/json")));
    EXPECT_EQ(requests[0].header("Accept"), std::nullopt);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/escala");
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(PlantApiSimulatorTest, RefusesRequestsWithoutTheCredentialsItWasStartedWith) {
    simulator.setAnswer("/recebimento", Answer{201, "aceito"});

    for (const std::string& headers :
         {std::string(), std::string("Authorization: Basic YXBpOmVycmFkYQ==\r\n"),
          std::string("Authorization: Basic b3V0cm86c2VncmVkbw==\r\n"),
          std::string("Authorization: Bearer YXBpOnNlZ3JlZG8=\r\n")}) {
        const RawAnswer answer = sendRaw(port, request("PUT", "http://127.0.0.1/recebimento", headers, "{}"));

        EXPECT_EQ(answer.status, 401) << headers;
        EXPECT_THAT(answer.headers, testing::HasSubstr("WWW-Authenticate: Basic")) << headers;
    }
    EXPECT_EQ(simulator.receivedRequests().size(), 4u);
}

TEST_F(PlantApiSimulatorTest, HoldsTheAnswerForTheScriptedDelay) {
    simulator.setAnswer("/recebimento",
                        Answer{200, std::string(kAcceptedBody), std::chrono::milliseconds(300)});
    const auto start = std::chrono::steady_clock::now();

    const RawAnswer answer = sendRaw(port, request("PUT", "/recebimento", kAuthorization, "{}"));

    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(answer.body, kAcceptedBody);
}

TEST_F(PlantApiSimulatorTest, StopEndsScriptedDelaysUnderWay) {
    const auto delay = std::chrono::seconds(20);
    simulator.setAnswer("/recebimento", Answer{200, std::string(kAcceptedBody), delay});
    const auto start = std::chrono::steady_clock::now();
    std::thread client([this] {
        try {
            sendRaw(port, request("PUT", "/recebimento", kAuthorization, "{}"));
        } catch (const std::runtime_error&) {
            // Whether the held answer still goes out while stopping does not matter here.
        }
    });
    while (simulator.receivedRequests().empty() && std::chrono::steady_clock::now() - start < delay) {
        std::this_thread::yield();
    }

    simulator.stop();
    client.join();

    EXPECT_THAT(simulator.receivedRequests(), ElementsAre(Field(&ReceivedRequest::target, "/recebimento")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, delay);
}

TEST(PlantApiSimulator, FailsToStartOnAPortInUse) {
    PlantApiSimulator first("api", "segredo");
    const int port = first.start();
    PlantApiSimulator second("api", "segredo");

    EXPECT_THROW(second.start(port), std::runtime_error);
    EXPECT_EQ(sendRaw(port, request("GET", "/x")).status, 200);
}

}  // namespace
}  // namespace sim
