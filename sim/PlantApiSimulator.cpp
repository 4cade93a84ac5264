/*
 * Runs an HTTP server on the loopback address that checks basic authentication, records what
 * arrives and replies with scripted answers. start() binds the port in the caller's thread and
 * then serves from a listener thread, whose requests all end in Server::handle. The handlers and
 * the public methods share the answers, the observer and the request list under one mutex. stop()
 * wakes delayed answers, closes the server and joins the listener; the destructor calls it too.
 */
#include "sim/PlantApiSimulator.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#include "platform/text/Text.h"

namespace sim {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";
constexpr std::string_view kUnauthorisedBody = R"({"result":0,"status":"Unauthorized"})";

// "http://host:port/recebimento" and "/recebimento" both name the resource "/recebimento".
std::string resourcePathOf(const std::string& path) {
    const std::size_t scheme = path.find("://");
    if (scheme == std::string::npos) {
        return path;
    }
    const std::size_t pathStart = path.find('/', scheme + 3);
    return pathStart == std::string::npos ? "/" : path.substr(pathStart);
}

ReceivedRequest recordOf(const httplib::Request& request) {
    ReceivedRequest received{request.method, request.target, {}, request.body};
    received.headers.assign(request.headers.begin(), request.headers.end());
    return received;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
    const auto found = std::ranges::find_if(
        headers, [name](const auto& header) { return platform::equalsIgnoreCase(header.first, name); });
    if (found == headers.end()) {
        return std::nullopt;
    }
    return found->second;
}

struct PlantApiSimulator::Server {
    Server(const std::string& user, const std::string& password)
        : expectedAuthorization(httplib::make_basic_authentication_header(user, password).second) {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            handle(request, response);
        };
        // Without SO_REUSEPORT, which httplib sets by default: a second server on a port in use must fail
        // instead of sharing the requests.
        http.set_socket_options([](socket_t socket) {
            // Allows a restart on a port whose old connections are still in the TIME_WAIT state.
            const int on = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
        // A catch-all pattern, because through a proxy the path holds the whole URL.
        http.Get(".*", handler);
        http.Post(".*", handler);
        http.Put(".*", handler);
        http.Patch(".*", handler);
        http.Delete(".*", handler);
        http.Options(".*", handler);
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        const ReceivedRequest received = recordOf(request);
        // Compares the whole header value, scheme included. A missing header reads as an empty
        // string and so is refused.
        const bool authorised = request.get_header_value("Authorization") == expectedAuthorization;
        // Begins as the refusal and is replaced for authorised requests, by the scripted answer or
        // by a default Answer, which is 200 with the accepted body.
        Answer answer{401, std::string(kUnauthorisedBody)};
        RequestObserver notify;
        {
            const std::lock_guard lock(mutex);
            if (authorised) {
                const auto scripted = answers.find(resourcePathOf(request.path));
                answer = scripted == answers.end() ? Answer{} : scripted->second;
            }
            // The observer is copied under the lock and called after it is released, so it may
            // itself call setAnswer or receivedRequests without deadlocking on this non-recursive
            // mutex.
            notify = observer;
            requests.push_back(received);
        }
        if (notify) {
            notify(received, answer.status);
        }
        // The delay comes after recording and notifying, so a test can see the request while its
        // answer is still pending.
        waitFor(answer.delay);
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
        if (!authorised) {
            response.set_header("WWW-Authenticate", R"(Basic realm="plant-api")");
        }
    }

    void waitFor(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, so other requests go on meanwhile. A zero delay, or a server
        // already stopped, returns at once.
        stopping.wait_for(lock, delay, [this] { return stopped; });
    }

    httplib::Server http;
    std::thread listener;
    std::atomic<bool> listenerDone = false;
    const std::string expectedAuthorization;
    int port = 0;

    // Guards stopped, answers, requests and observer.
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Answer> answers;
    std::vector<ReceivedRequest> requests;
    RequestObserver observer;
};

PlantApiSimulator::PlantApiSimulator(const std::string& user, const std::string& password)
    : server_(std::make_unique<Server>(user, password)) {}

PlantApiSimulator::~PlantApiSimulator() {
    stop();
}

int PlantApiSimulator::start(int port) {
    // The port is stored after a successful bind, so a failed attempt does not count as the one
    // start.
    if (server_->port != 0) {
        throw std::logic_error("The plant API simulator starts only once");
    }
    const std::string host(kLoopback);
    // Both ways of binding end in one number, the port or -1 for failure.
    const int boundPort = port == 0 ? server_->http.bind_to_any_port(host)
                                    : (server_->http.bind_to_port(host, port) ? port : -1);
    if (boundPort <= 0) {
        throw std::runtime_error("The plant API simulator cannot listen on " + host + ":" +
                                 std::to_string(port));
    }
    server_->port = boundPort;
    server_->listener = std::thread([server = server_.get()] {
        server->http.listen_after_bind();
        // Ends the wait in start() if listening returns before the server was seen running.
        server->listenerDone = true;
    });
    // Stopping before the accept loop runs would leave it running for ever.
    while (!server_->http.is_running() && !server_->listenerDone) {
        std::this_thread::yield();
    }
    return boundPort;
}

void PlantApiSimulator::stop() {
    // Makes stop() harmless before a start and on a second call, such as the destructor's after an
    // explicit stop.
    if (!server_->listener.joinable()) {
        return;
    }
    {
        // Set under the mutex so that a handler cannot miss the wake-up between testing stopped
        // and going to sleep.
        const std::lock_guard lock(server_->mutex);
        server_->stopped = true;
    }
    server_->stopping.notify_all();
    server_->http.stop();
    // The listener finishes after the running handlers do, which is why the delays are woken
    // first.
    server_->listener.join();
}

int PlantApiSimulator::port() const {
    return server_->port;
}

void PlantApiSimulator::setAnswer(const std::string& resourcePath, Answer answer) {
    const std::lock_guard lock(server_->mutex);
    server_->answers[resourcePath] = std::move(answer);
}

void PlantApiSimulator::setObserver(RequestObserver observer) {
    const std::lock_guard lock(server_->mutex);
    server_->observer = std::move(observer);
}

std::vector<ReceivedRequest> PlantApiSimulator::receivedRequests() const {
    const std::lock_guard lock(server_->mutex);
    // Returns a copy taken under the lock, so the caller can walk it while new requests arrive.
    return server_->requests;
}

}  // namespace sim
