#include "platform/http/HttpClient.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <curl/curl.h>

#include "platform/http/Utf8.h"

namespace platform::http {
namespace {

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
    // Built by the first call, which C++ guards against concurrent callers. If the constructor
    // throws, the static stays unbuilt and the next request tries again.
    static const CurlLibrary kLibrary;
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

// A transfer slower than this for the whole read timeout is cut off, whether it stalls or drips; answers
// are small, so a server that is working sends them far faster.
constexpr long kLowSpeedBytesPerSecond = 1024;

// The answer as it arrives, up to the cap.
struct AnswerBuffer {
    std::string text;
    bool tooLarge = false;
};

// Whether the headers of the last answer ended with their blank line: libcurl takes a connection that
// closes inside them for an answer without a body.
struct HeaderProgress {
    bool ended = false;
};

std::size_t followHeaders(char* data, std::size_t size, std::size_t count, void* progress) {
    const std::string_view line(data, size * count);
    auto& headers = *static_cast<HeaderProgress*>(progress);
    if (line.starts_with("HTTP/")) {
        headers.ended = false;  // an interim answer (100 Continue) is followed by the real one
    } else if (line == "\r\n" || line == "\n") {
        headers.ended = true;
    }
    return size * count;
}

constexpr long kProxyAuthenticationRequired = 407;

// libcurl may call this many times for one answer, with size * count bytes that do not end in NUL.
// A return value other than that byte count tells it to stop.
std::size_t appendToAnswer(char* data, std::size_t size, std::size_t count, void* buffer) {
    auto& answer = *static_cast<AnswerBuffer*>(buffer);
    // The sum is tested before anything is copied: with 1048000 bytes held, a piece of 1000 would
    // pass 1048576, so none of it is kept. An answer of exactly 1048576 bytes still fits.
    if (answer.text.size() + size * count > HttpClient::kMaxAnswerSize) {
        answer.tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    answer.text.append(data, size * count);
    return size * count;
}

// Rounds up, so 1500 ms gives 2499 / 1000 = 2 seconds. Zero would give 0, which libcurl takes as
// "no low-speed limit", hence the minimum of 1.
long wholeSecondsAtLeastOne(std::chrono::milliseconds timeout) {
    return std::max(1L, static_cast<long>((timeout.count() + 999) / 1000));
}

// curl_easy_setopt is variadic and converts nothing, so Value must already be the type the option
// reads: long, curl_off_t or a pointer. That is why callers cast or write 1L.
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
        // A failed append returns null and leaves the old list allocated, so the result goes into
        // a second variable and the old list can still be freed.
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
        : handle_(newEasyHandle()), readTimeout_(readTimeout) {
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
        setOption(curl, CURLOPT_WRITEFUNCTION, appendToAnswer);
        setOption(curl, CURLOPT_WRITEDATA, &answer_);
        setOption(curl, CURLOPT_HEADERFUNCTION, followHeaders);
        setOption(curl, CURLOPT_HEADERDATA, &answerHeaders_);
        setOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        setOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        setOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::kMaxAnswerSize));
        setOption(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
        setOption(curl, CURLOPT_LOW_SPEED_TIME, wholeSecondsAtLeastOne(readTimeout));
        // Redirects are answers like any other status outside 2xx.
        setOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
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
            proxy_ = host + ":" + std::to_string(port);
        }
    }

    // Only the file's certificates are trusted, not the system's besides.
    void trustOnly(const std::string& caFile) {
        setOption(handle_.get(), CURLOPT_CAINFO, caFile.c_str());
        setOption(handle_.get(), CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    // Only basic is allowed, so libcurl sends the credentials with the request itself.
    void useBasicAuthentication(const std::string& user, const std::string& password) {
        setOption(handle_.get(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        setOption(handle_.get(), CURLOPT_USERNAME, user.c_str());
        setOption(handle_.get(), CURLOPT_PASSWORD, password.c_str());
    }

    std::string perform() {
        const CURLcode code = curl_easy_perform(handle_.get());
        long status = 0;
        curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
        // A proxy that wants credentials may close the connection while the document is still being
        // sent: its answer, when it came, says more than the reset.
        if (status == kProxyAuthenticationRequired && !proxy_.empty()) {
            throw HttpError("The proxy " + proxy_ +
                            " asks for credentials (407 Proxy Authentication Required); none are sent to a "
                            "proxy");
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            throw HttpError("Read timed out: no answer within " + std::to_string(readTimeout_.count()) +
                            " ms");
        }
        if (answer_.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            throw HttpError("Answer larger than " + std::to_string(HttpClient::kMaxAnswerSize) + " bytes");
        }
        if (code != CURLE_OK) {
            throw HttpError(errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code));
        }
        if (!answerHeaders_.ended) {
            throw HttpError("The connection closed inside the answer's headers");
        }
        if (status < 200 || status > 299) {
            throw HttpStatusError(static_cast<int>(status), toValidUtf8(answer_.text));
        }
        return toValidUtf8(answer_.text);
    }

  private:
    EasyHandle handle_;
    HeaderList headers_ = makeHeaders();
    AnswerBuffer answer_;
    HeaderProgress answerHeaders_;
    std::chrono::milliseconds readTimeout_;
    std::string proxy_;  // host:port, when there is one
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

// The message carries only the status, as in "HTTP error status 404"; the body is read through
// body(). Handlers for this type must come before those for HttpError, its base.
HttpStatusError::HttpStatusError(int status, std::string body)
    : HttpError("HTTP error status " + std::to_string(status)), status_(status), body_(std::move(body)) {}

void HttpClient::setProxy(std::string host, int port) {
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void HttpClient::setBasicAuthentication(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
    // A flag of its own, so that an empty user name still counts as credentials.
    basicAuthentication_ = true;
}

void HttpClient::setReadTimeout(std::chrono::milliseconds timeout) {
    readTimeout_ = timeout;
}

void HttpClient::setCaFile(std::string path) {
    caFile_ = std::move(path);
}

std::string HttpClient::get(const std::string& url) const {
    // No body at all, unlike post with an empty view, which still sends a body of length zero.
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
    if (!caFile_.empty()) {
        transfer.trustOnly(caFile_);
    }
    return transfer.perform();
}

}  // namespace platform::http
