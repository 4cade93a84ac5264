#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Real peers of the HTTP client started by a test on 127.0.0.1, at ports free when they start, and
// stopped with their object: nginx serving TLS, tinyproxy asking for credentials, and a server of our
// own that answers with any bytes, cut or slow.
namespace testkit {

// A folder of its own under the system's temporary folder, removed with its contents.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A program run in the background until the object goes; stopped with SIGTERM.
class BackgroundProgram {
  public:
    explicit BackgroundProgram(const std::vector<std::string>& arguments);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Whether it still runs.
    bool running();

  private:
    pid_t pid_ = -1;
};

// A CA of the test's own, made with openssl, and a certificate it signs for the host name "localhost"
// only (no IP address). `otherCa` is a second CA that signed nothing here.
struct TestCertificates {
    explicit TestCertificates(const std::filesystem::path& folder);

    std::filesystem::path caFile;
    std::filesystem::path otherCaFile;
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// nginx serving HTTPS on 127.0.0.1 with TestCertificates' certificate. Every request gets 200 and
// {"result":1,"status":"<method> <target> <Authorization header>"}.
class TlsWebServer {
  public:
    TlsWebServer();
    ~TlsWebServer();
    TlsWebServer(const TlsWebServer&) = delete;
    TlsWebServer& operator=(const TlsWebServer&) = delete;

    int port() const { return port_; }
    const TestCertificates& certificates() const { return certificates_; }

  private:
    TemporaryFolder folder_;
    TestCertificates certificates_{folder_.path()};
    int port_ = 0;
    std::unique_ptr<BackgroundProgram> nginx_;
};

// tinyproxy on 127.0.0.1 that wants basic credentials of its own (407) from every client.
class AuthenticatingProxy {
  public:
    AuthenticatingProxy();
    ~AuthenticatingProxy();
    AuthenticatingProxy(const AuthenticatingProxy&) = delete;
    AuthenticatingProxy& operator=(const AuthenticatingProxy&) = delete;

    int port() const { return port_; }

  private:
    TemporaryFolder folder_;
    int port_ = 0;
    std::unique_ptr<BackgroundProgram> tinyproxy_;
};

// Serves one connection on 127.0.0.1: reads the request's headers, writes `start` at once and `rest`
// in pieces of pieceSize, one per interval, and closes: a server that stalls, drips or cuts its answer.
class ScriptedHttpServer {
  public:
    ScriptedHttpServer(std::string start, std::string rest = "", std::size_t pieceSize = 1,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(0));
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/recebimento"; }

  private:
    void serve();

    std::string start_;
    std::string rest_;
    std::size_t pieceSize_;
    std::chrono::milliseconds interval_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace testkit
