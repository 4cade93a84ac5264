#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::http {

// A request that got no answer: connection refused, name not resolved, certificate not trusted, read
// timed out, an answer cut inside its headers, a proxy asking for credentials, ...
class HttpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The server answered with a status other than 2xx. Redirects are not followed.
class HttpStatusError : public HttpError {
  public:
    HttpStatusError(int status, std::string body);

    int status() const { return status_; }
    // The answer's body as valid UTF-8.
    const std::string& body() const { return body_; }

  private:
    int status_;
    std::string body_;
};

// Sends JSON documents over HTTP or HTTPS. Every request declares its body as application/json and runs
// on a connection of its own: nothing is kept between requests. An https server's certificate and host
// name are verified, against the system's trust store unless a CA file is set. Answers come back as valid
// UTF-8, with bytes that are not, and NUL bytes, replaced by U+FFFD; an answer above kMaxAnswerSize is an
// HttpError.
class HttpClient {
  public:
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{120000};
    static constexpr std::size_t kMaxAnswerSize = 1024 * 1024;

    // Sends every request through the HTTP proxy at host (scheme allowed, as in "http://host") and port,
    // with the absolute URL as its target.
    void setProxy(std::string host, int port);
    // Sends the credentials with every request, without waiting for a challenge.
    void setBasicAuthentication(std::string user, std::string password);
    // A transfer that stalls or crawls (headers included) for this long is cut off; a steady one may take
    // longer. Counted in whole seconds, at least one.
    void setReadTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds readTimeout() const { return readTimeout_; }
    // Trusts the CA certificates of this PEM file instead of the system's; empty for the system's.
    void setCaFile(std::string path);

    // Each returns the answer's body and throws HttpStatusError or HttpError.
    std::string get(const std::string& url) const;
    std::string post(const std::string& url, std::string_view body) const;
    std::string put(const std::string& url, std::string_view body) const;

  private:
    std::string send(const char* method, const std::string& url, std::optional<std::string_view> body) const;

    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string user_;
    std::string password_;
    bool basicAuthentication_ = false;
    std::chrono::milliseconds readTimeout_ = kDefaultReadTimeout;
    std::string caFile_;
};

}  // namespace platform::http
