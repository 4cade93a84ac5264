#include "platform/http/HttpClient.h"

#include <memory>
#include <utility>

#include <curl/curl.h>

#include "platform/http/Utf8.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

class CurlLibrary {
  public:
    CurlLibrary() {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw HttpError("Could not initialise libcurl");
        }
    }
    ~CurlLibrary() { curl_global_cleanup(); }
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;
};

void ensureCurlLibrary() {
    static const CurlLibrary library;
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

EasyHandle newEasyHandle() {
    ensureCurlLibrary();
    EasyHandle handle(curl_easy_init());
    if (!handle) {
        throw HttpError("Could not create an HTTP transfer");
    }
    return handle;
}

// libcurl's own timeout covers the whole transfer; the read timeout counts from the moment the request is
// about to be sent and restarts whenever bytes move, so connecting and slow but steady transfers do not
// count.
class ReadTimer {
  public:
    explicit ReadTimer(std::chrono::milliseconds limit) : limit_(limit) {}

    void start() {
        started_ = true;
        lastActivity_ = Clock::now();
    }

    // False once the limit has passed without activity.
    bool keepWaiting(curl_off_t received, curl_off_t sent) {
        if (!started_) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (received != received_ || sent != sent_) {
            received_ = received;
            sent_ = sent;
            lastActivity_ = now;
            return true;
        }
        expired_ = now - lastActivity_ >= limit_;
        return !expired_;
    }

    bool expired() const { return expired_; }
    std::chrono::milliseconds limit() const { return limit_; }

  private:
    std::chrono::milliseconds limit_;
    bool started_ = false;
    bool expired_ = false;
    Clock::time_point lastActivity_;
    curl_off_t received_ = 0;
    curl_off_t sent_ = 0;
};

std::size_t appendToBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

int startReadTimer(void* timer, char*, char*, int, int) {
    static_cast<ReadTimer*>(timer)->start();
    return CURL_PREREQFUNC_OK;
}

int watchReadTimer(void* timer, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    return static_cast<ReadTimer*>(timer)->keepWaiting(received, sent) ? 0 : 1;
}

template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK) {
        throw HttpError(std::string("Could not set up the request: ") + curl_easy_strerror(code));
    }
}

HeaderList makeHeaders() {
    curl_slist* list = nullptr;
    // An empty Expect stops libcurl from waiting for "100 Continue" before sending large documents.
    for (const char* header : {"Content-Type: application/json", "Expect:"}) {
        curl_slist* extended = curl_slist_append(list, header);
        if (extended == nullptr) {
            curl_slist_free_all(list);
            throw HttpError("Could not set up the request headers");
        }
        list = extended;
    }
    return HeaderList(list);
}

// One request on a libcurl handle of its own.
class Transfer {
  public:
    Transfer(const char* method, const std::string& url, std::optional<std::string_view> body,
             std::chrono::milliseconds readTimeout)
        : handle_(newEasyHandle()), timer_(readTimeout) {
        CURL* curl = handle_.get();
        setOption(curl, CURLOPT_URL, url.c_str());
        setOption(curl, CURLOPT_CUSTOMREQUEST, method);
        if (body) {
            setOption(curl, CURLOPT_POSTFIELDS, body->empty() ? "" : body->data());
            setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
        setOption(curl, CURLOPT_HTTPHEADER, headers_.get());
        setOption(curl, CURLOPT_NOSIGNAL, 1L);
        setOption(curl, CURLOPT_ERRORBUFFER, errorText_);
        setOption(curl, CURLOPT_WRITEFUNCTION, appendToBody);
        setOption(curl, CURLOPT_WRITEDATA, &answer_);
        setOption(curl, CURLOPT_PREREQFUNCTION, startReadTimer);
        setOption(curl, CURLOPT_PREREQDATA, &timer_);
        setOption(curl, CURLOPT_XFERINFOFUNCTION, watchReadTimer);
        setOption(curl, CURLOPT_XFERINFODATA, &timer_);
        setOption(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // libcurl holds pointers to the members.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // An empty host means no proxy, not even one named in the environment; with a proxy, an empty
    // no-proxy list keeps the environment from exempting hosts.
    void useProxy(const std::string& host, int port) {
        setOption(handle_.get(), CURLOPT_PROXY, host.c_str());
        if (!host.empty()) {
            setOption(handle_.get(), CURLOPT_PROXYPORT, static_cast<long>(port));
            setOption(handle_.get(), CURLOPT_NOPROXY, "");
        }
    }

    // Only basic is allowed, so libcurl sends the credentials with the request itself.
    void useBasicAuthentication(const std::string& user, const std::string& password) {
        setOption(handle_.get(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        setOption(handle_.get(), CURLOPT_USERNAME, user.c_str());
        setOption(handle_.get(), CURLOPT_PASSWORD, password.c_str());
    }

    std::string perform() {
        const CURLcode code = curl_easy_perform(handle_.get());
        if (timer_.expired()) {
            throw HttpError("Read timed out: no answer within " + std::to_string(timer_.limit().count()) +
                            " ms");
        }
        if (code != CURLE_OK) {
            throw HttpError(errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code));
        }
        long status = 0;
        curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            throw HttpStatusError(static_cast<int>(status), toValidUtf8(answer_));
        }
        return toValidUtf8(answer_);
    }

  private:
    EasyHandle handle_;
    HeaderList headers_ = makeHeaders();
    std::string answer_;
    ReadTimer timer_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

HttpStatusError::HttpStatusError(int status, std::string body)
    : HttpError("HTTP error status " + std::to_string(status)), status_(status), body_(std::move(body)) {}

void HttpClient::setProxy(std::string host, int port) {
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void HttpClient::setBasicAuthentication(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
    basicAuthentication_ = true;
}

void HttpClient::setReadTimeout(std::chrono::milliseconds timeout) {
    readTimeout_ = timeout;
}

std::string HttpClient::get(const std::string& url) const {
    return send("GET", url, std::nullopt);
}

std::string HttpClient::post(const std::string& url, std::string_view body) const {
    return send("POST", url, body);
}

std::string HttpClient::put(const std::string& url, std::string_view body) const {
    return send("PUT", url, body);
}

std::string HttpClient::send(const char* method, const std::string& url,
                             std::optional<std::string_view> body) const {
    Transfer transfer(method, url, body, readTimeout_);
    transfer.useProxy(proxyHost_, proxyPort_);
    if (basicAuthentication_) {
        transfer.useBasicAuthentication(user_, password_);
    }
    return transfer.perform();
}

}  // namespace platform
