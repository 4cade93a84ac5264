#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

inline constexpr std::string_view kAcceptedBody = R"({"result":1,"status":"OK"})";

// What the simulator answers for one resource path.
struct Answer {
    int status = 200;
    std::string body{kAcceptedBody};
    std::chrono::milliseconds delay{0};
};

struct ReceivedRequest {
    std::string method;
    // As it arrived: the absolute URL when sent through a proxy, the path otherwise.
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

// Stand-in for the slaughter-plant REST API: an HTTP server on 127.0.0.1 that takes request targets in
// absolute form (as a proxy receives them) and in origin form, refuses requests without the expected
// basic-authentication credentials (401), answers each resource path as scripted, and records every
// request it receives.
class PlantApiSimulator {
  public:
    // Told about each request as it arrives, with the status it is about to get.
    using RequestObserver = std::function<void(const ReceivedRequest&, int status)>;

    PlantApiSimulator(const std::string& user, const std::string& password);
    ~PlantApiSimulator();
    PlantApiSimulator(const PlantApiSimulator&) = delete;
    PlantApiSimulator& operator=(const PlantApiSimulator&) = delete;

    // Listens on 127.0.0.1 at the port (0: any free port) and serves on threads of its own, once per
    // simulator. Returns the port; throws std::runtime_error when it cannot listen.
    int start(int port = 0);
    // Stops serving; scripted delays under way end at once.
    void stop();
    int port() const;

    // The path is the resource path without scheme, host or query, as in "/recebimento". Paths without
    // an answer get the default one.
    void setAnswer(const std::string& resourcePath, Answer answer);
    void setObserver(RequestObserver observer);
    std::vector<ReceivedRequest> receivedRequests() const;

  private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace sim
