/*
 * Posts a delivery as signed JSON to an https address whose host the settings allow. send() first
 * checks the address, through checkAllowed() and addressOf(), and the secret, then builds the
 * body, signs it and runs a CurlTransfer. Problems that another attempt would not cure, such as a
 * bad address or id, raise a permanent DeliveryError; a failed transfer or an HTTP status outside
 * 200 to 299 raises one that may be retried.
 */
#include "notifier/WebhookSender.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "notifier/Curl.h"
#include "notifier/Signature.h"

namespace {

std::string lower(std::string text) {
    // tolower() takes values in the range of unsigned char, hence the lambda's parameter type for
    // bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only the status counts: the answer is dropped as it arrives, whatever its size.
size_t dropAnswer(char*, size_t size, size_t count, void*) {
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

// Ids are numerics their writers may choose: one that no JSON reader holds exactly fails its delivery.
long long wholeNumber(const char* what, const std::string& text) {
    long long value = 0;
    // Both checks are needed: "12.5" parses as 12 but stops before the end, and a number too large
    // for long long sets the error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw DeliveryError(std::string(what) + " " + text + " is no whole number a webhook's body carries",
                            true);
    return value;
}

}  // namespace

WebhookSender::Address WebhookSender::addressOf(const std::string& url) {
    struct UrlCleanup {
        void operator()(CURLU* u) const { curl_url_cleanup(u); }
    };
    const std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    // Gives one part of the URL in lower case, or nullopt when the URL lacks it. libcurl allocates
    // the text, so it is copied and then freed with curl_free().
    auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK)
            return std::nullopt;
        std::string value = text;
        curl_free(text);
        return lower(value);
    };
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        throw DeliveryError("the webhook's address is not a URL", true);
    // A missing part compares unequal to "https" and is refused as well.
    if (part(CURLUPART_SCHEME, 0) != "https")
        throw DeliveryError("the webhook's address is not https", true);
    const std::optional<std::string> host = part(CURLUPART_HOST, 0);
    if (!host)
        throw DeliveryError("the webhook's address names no host", true);
    return {*host, part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("443")};
}

// An entry without a port allows every port of its host; "a.example:8443" allows that port alone.
// Case does not matter, and an empty list refuses every webhook.
void WebhookSender::checkAllowed(const std::string& url) const {
    const Address address = addressOf(url);
    for (const std::string& allowed : settings_.webhookHosts)
        if (lower(allowed) == address.host || lower(allowed) == address.host + ":" + address.port)
            return;
    throw DeliveryError("the host " + address.host + ":" + address.port + " is not in WEBHOOK HOSTS", true);
}

// The ordered type writes the keys in the order given here; a delivery without a resource or a job
// carries null for it.
std::string WebhookSender::body(const Delivery& delivery) {
    nlohmann::ordered_json json = {
        {"chave", delivery.key},
        {"alerta", {{"id", wholeNumber("the alert's id", delivery.alertId)}, {"nome", delivery.alertName}}},
        {"disparo", wholeNumber("the firing's id", delivery.firingId)},
        {"disparado_em", delivery.firedAt},
        {"recurso", delivery.resource
                        ? nlohmann::ordered_json(wholeNumber("the resource's id", *delivery.resource))
                        : nullptr},
        {"job", delivery.job ? nlohmann::ordered_json(wholeNumber("the job's id", *delivery.job)) : nullptr},
        {"quantidade", delivery.count},
        {"assunto", delivery.subject},
        {"mensagem", delivery.message},
    };
    // Compact output on one line. Bytes that are not valid UTF-8 are replaced, where the default
    // handler would throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void WebhookSender::send(const Delivery& delivery) const {
    checkAllowed(delivery.destination);
    if (delivery.secret.empty())
        throw DeliveryError("the webhook has no secret", true);
    // Kept in one string because the bytes signed must be the very bytes sent, and because libcurl
    // does not copy CURLOPT_POSTFIELDS: it has to last until perform() returns.
    const std::string payload = body(delivery);
    const std::string timestamp = std::to_string(std::time(nullptr));
    CurlTransfer transfer;
    CURL* curl = transfer.handle();
    transfer.addHeader("Content-Type: application/json");
    transfer.addHeader("Idempotency-Key: " + delivery.key);
    transfer.addHeader("X-Kravo-Timestamp: " + timestamp);
    // The signature covers the timestamp, a dot and the body, as in "1700000000.{...}", so a
    // receiver can recompute it from the header and the raw body. Each attempt has a new timestamp
    // and signature but the same Idempotency-Key.
    transfer.addHeader("X-Kravo-Signature: sha256=" +
                       hmacSha256Hex(delivery.secret, timestamp + "." + payload));
    // A header name with nothing after the colon removes the one libcurl would add itself, so a
    // large body does not wait for a "100 Continue".
    transfer.addHeader("Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, delivery.destination.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // checkAllowed() has looked at this address alone, and a redirect could lead to another host.
    // The 3xx answer then counts as a failed attempt.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (!settings_.webhookCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.webhookCaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropAnswer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings_.transferTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.transferTimeout.count()));
    transfer.perform();
    // perform() succeeds on any complete HTTP answer, even a 500, so the status is checked
    // separately.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw DeliveryError("HTTP " + std::to_string(status));
}
