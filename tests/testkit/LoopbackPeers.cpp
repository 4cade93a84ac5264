#include "tests/testkit/LoopbackPeers.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

// POSIX leaves this declaration to the program. Passing it to posix_spawnp gives the child the
// test's own environment.
extern char** environ;

namespace testkit {
namespace {

namespace fs = std::filesystem;

// Port 0 is valid here too: bind then lets the kernel choose a free port, which getsockname reads
// back.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A port nothing listens on now; the program started next takes it (or fails, and gets another).
int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(probe);
        throw std::runtime_error("cannot find a free port on loopback");
    }
    // The port has to be released before the program can bind it. In the gap another process may
    // take it, which is why startListening makes several attempts.
    close(probe);
    return ntohs(address.sin_port);
}

// Succeeds as soon as the kernel completes the connection. The peer sees a client that connects
// and leaves without sending a byte.
bool accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // A file that could not be opened has already put the stream in a failed state, so this one
    // check covers that case as well.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened yields an empty string, so startListening can still throw its own
// error when the program left no log.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command goes through a shell, so callers quote their paths. A command that exits with
// anything but 0 throws.
void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// Starts the program that the arguments for a port make, on a free port, and waits until it accepts
// connections there. Another process may take the port first: then it tries another.
std::unique_ptr<BackgroundProgram> startListening(
    int& port, const std::function<std::vector<std::string>(int port)>& argumentsFor, const fs::path& log) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = freeLoopbackPort();
        // argumentsFor also writes the configuration file for this port, so it has to be called
        // anew for each attempt and before the program starts.
        auto program = std::make_unique<BackgroundProgram>(argumentsFor(port));
        // Up to 500 waits of 20 ms give a program about 10 seconds. One that exits early, for
        // instance because its port was taken, ends the loop at once. Leaving the attempt destroys
        // the object, which stops the program before the next one starts.
        for (int wait = 0; wait < 500 && program->running(); ++wait) {
            if (accepts(port))
                return program;
            usleep(20'000);
        }
    }
    throw std::runtime_error("the peer did not start: " + readFile(log));
}

// /usr/sbin is often missing from an ordinary user's PATH, so that place is tried first. The bare
// name leaves the search to posix_spawnp.
const char* nginxProgram() {
    return access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "nginx";
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "kravo-peer-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which outlive the call. posix_spawnp wants
    // non-const pointers and a null one at the end, and arguments needs at least the program's
    // name.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments.front());
}

// running() may itself reap a program that has ended and set pid_ to -1, so pid_ is tested again
// before the blocking wait. That wait returns once the program has gone, so its files can then be
// removed.
BackgroundProgram::~BackgroundProgram() {
    if (running())
        kill(pid_, SIGTERM);
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
}

bool BackgroundProgram::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process has been reaped and the system may reuse its number. Forgetting it keeps the
        // destructor from signalling or waiting for a stranger.
        pid_ = -1;
        return false;
    }
    return true;
}

// Each CA's private key lies beside its certificate with ".key" added, so ca.crt goes with
// ca.crt.key. The signing command below relies on that name.
TestCertificates::TestCertificates(const fs::path& folder)
    : caFile(folder / "ca.crt"),
      otherCaFile(folder / "other-ca.crt"),
      certificate(folder / "server.crt"),
      key(folder / "server.key") {
    const std::string newKey = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    const std::string quiet = " 2>/dev/null";
    for (const auto& [authority, name] :
         {std::pair{caFile, "Kravo test CA"}, std::pair{otherCaFile, "Kravo other CA"}}) {
        run(newKey + "-x509 -days 2 -subj '/CN=" + name + "' -keyout '" + authority.string() +
            ".key' -out '" + authority.string() + "' -addext basicConstraints=critical,CA:TRUE -addext " +
            "keyUsage=critical,keyCertSign,cRLSign" + quiet);
    }
    const fs::path request = folder / "server.csr", extensions = folder / "server.ext";
    // Signing a request does not copy extensions from it by default, so they come from this file.
    // With localhost as the sole alternative name, a client that checks names refuses the
    // certificate for 127.0.0.1.
    writeFile(extensions,
              "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run(newKey + "-subj '/CN=localhost' -keyout '" + key.string() + "' -out '" + request.string() + "'" +
        quiet);
    run("openssl x509 -req -days 2 -in '" + request.string() + "' -CA '" + caFile.string() + "' -CAkey '" +
        caFile.string() + ".key' -CAcreateserial -extfile '" + extensions.string() + "' -out '" +
        certificate.string() + "'" + quiet);
}

TlsWebServer::TlsWebServer() {
    const fs::path folder = folder_.path(), log = folder / "error.log";
    nginx_ = startListening(
        port_,
        [&](int port) {
            writeFile(folder / "nginx.conf",
                      "worker_processes 1;\n"
                      "error_log " +
                          log.string() +
                          ";\n"
                          "pid " +
                          (folder / "nginx.pid").string() +
                          ";\n"
                          "events { worker_connections 16; }\n"
                          "http {\n"
                          "  access_log off;\n"
                          "  server {\n"
                          "    listen 127.0.0.1:" +
                          std::to_string(port) +
                          " ssl;\n"
                          "    server_name localhost;\n"
                          "    ssl_certificate " +
                          certificates_.certificate.string() +
                          ";\n"
                          "    ssl_certificate_key " +
                          certificates_.key.string() +
                          ";\n"
                          "    default_type application/json;\n"
                          "    location / {\n"
                          "      return 200 '{\"result\":1,\"status\":\"$request_method $request_uri "
                          "$http_authorization\"}';\n"
                          "    }\n"
                          "  }\n"
                          "}\n");
            // With "daemon off" nginx stays in the process that was spawned. Otherwise that
            // process would exit after forking, running() would report false and SIGTERM would
            // miss the server.
            return std::vector<std::string>{
                nginxProgram(), "-p", folder.string(), "-c", (folder / "nginx.conf").string(), "-e",
                log.string(),   "-g", "daemon off;"};
        },
        log);
}

// Members go in reverse order of declaration, so nginx_ is stopped before folder_ removes its
// configuration, keys and log.
TlsWebServer::~TlsWebServer() = default;

AuthenticatingProxy::AuthenticatingProxy() {
    const fs::path folder = folder_.path(), log = folder / "tinyproxy.log";
    tinyproxy_ = startListening(
        port_,
        [&](int port) {
            writeFile(folder / "tinyproxy.conf", "Port " + std::to_string(port) +
                                                     "\n"
                                                     "Listen 127.0.0.1\n"
                                                     "Timeout 30\n"
                                                     "MaxClients 8\n"
                                                     "BasicAuth proxyuser proxy-secret\n"
                                                     "LogLevel Info\n"
                                                     "LogFile \"" +
                                                     log.string() + "\"\n");
            // The -d option keeps tinyproxy in the foreground, so pid_ stays that of the proxy
            // itself.
            return std::vector<std::string>{"tinyproxy", "-d", "-c", (folder / "tinyproxy.conf").string()};
        },
        log);
}

AuthenticatingProxy::~AuthenticatingProxy() = default;

ScriptedHttpServer::ScriptedHttpServer(std::string start, std::string rest, std::size_t pieceSize,
                                       std::chrono::milliseconds interval)
    : start_(std::move(start)), rest_(std::move(rest)), pieceSize_(pieceSize), interval_(interval) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        throw std::runtime_error("cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last because serve() uses the fields set above. The socket already
    // listens, so a client may connect before the thread reaches accept.
    thread_ = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // The order matters: the flag ends the loops in serve(), the join waits for the thread, and
    // the listener is closed once nothing uses it.
    stopping_ = true;
    thread_.join();
    close(listener_);
}

namespace {

// Waits at most 50 ms, so that the loops in serve() look at stopping_ regularly. A hang-up also
// counts as ready; recv then reports the end.
bool ready(int socket, short events) {
    pollfd pollFd{socket, events, 0};
    return poll(&pollFd, 1, 50) > 0;
}

}  // namespace

void ScriptedHttpServer::serve() {
    while (!stopping_ && !ready(listener_, POLLIN)) {
    }
    if (stopping_)
        return;
    const int connection = accept(listener_, nullptr, nullptr);
    std::string request;
    char buffer[4096];
    // The blank line may arrive split over two reads, so the search covers the whole text so far.
    // A request body is not waited for.
    while (!stopping_ && request.find("\r\n\r\n") == std::string::npos) {
        if (ready(connection, POLLIN)) {
            const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(count));
        }
    }
    // MSG_NOSIGNAL turns a client that has gone away into a failed send; without it SIGPIPE would
    // end the test process.
    bool open = send(connection, start_.data(), start_.size(), MSG_NOSIGNAL) >= 0;
    // With rest_ "abcdef" and pieceSize_ 4 this sends "abcd", then "ef", and sleeps one interval
    // after each. pieceSize_ must be above 0, or sent would not advance.
    for (std::size_t sent = 0; open && !stopping_ && sent < rest_.size(); sent += pieceSize_) {
        const std::string piece = rest_.substr(sent, pieceSize_);
        open = send(connection, piece.data(), piece.size(), MSG_NOSIGNAL) >= 0;
        std::this_thread::sleep_for(interval_);
    }
    close(connection);
}

}  // namespace testkit
