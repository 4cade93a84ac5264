/*
 * Turns a delivery into a UTF-8 text mail and hands it to an SMTP server through libcurl. send()
 * builds the text with message(), sets up a CurlTransfer and lets perform() pull the text in
 * pieces through readUpload(). The text, the upload cursor and the recipient list are locals of
 * send() that libcurl merely points to, so they have to outlive perform().
 */
#include "notifier/MailSender.h"

#include <ctime>
#include <string_view>

#include "notifier/Curl.h"
#include "notifier/Signature.h"

namespace {

// Header values come from the database and the settings: no line may end inside one.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Puts a CR before each LF that has none: "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is.
std::string withCrlf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string rfc5322Date() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// What is still to be sent; it views the caller's text and owns nothing.
struct Upload {
    std::string_view rest;
};

// Copies the next piece, at most size * count bytes, and moves the view past it. Once the view is
// empty it returns 0, which tells libcurl that the mail is complete.
size_t readUpload(char* buffer, size_t size, size_t count, void* userdata) {
    auto* upload = static_cast<Upload*>(userdata);
    const size_t n = std::min(size * count, upload->rest.size());
    upload->rest.copy(buffer, n);
    upload->rest.remove_prefix(n);
    return n;
}

}  // namespace

std::string MailSender::message(const Delivery& delivery) const {
    // The body is put together with plain LF ends; withCrlf() converts it below, together with any
    // line ends in the alert's message.
    std::string body =
        delivery.message + "\n\nAlerta: " + delivery.alertName + " (" + delivery.alertId + ")\n";
    if (delivery.resource)
        body += "Recurso: " + *delivery.resource + "\n";
    if (delivery.job)
        body += "Job: " + *delivery.job + "\n";
    body += "Ocorrências: " + std::to_string(delivery.count) + "\nDisparado em: " + delivery.firedAt + "\n";
    // The subject travels as a base64 encoded word, so its accents and line ends never stand raw
    // in the header. The Message-ID is built from the delivery's key, so a repeated attempt
    // carries the same one. The empty line after the last header starts the body.
    return "Date: " + rfc5322Date() + "\r\nFrom: <" + oneLine(settings_.smtpFrom) + ">\r\nTo: <" +
           oneLine(delivery.destination) + ">\r\nSubject: =?UTF-8?B?" + base64(delivery.subject) +
           "?=\r\nMessage-ID: <" + delivery.key +
           "@kravo-notifier>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\nX-Kravo-Alerta: " +
           delivery.alertId + "\r\n\r\n" + withCrlf(body);
}

void MailSender::send(const Delivery& delivery) const {
    if (settings_.smtpUrl.empty())
        throw DeliveryError("no SMTP URL in the settings");
    const std::string text = message(delivery);
    Upload upload{text};
    CurlTransfer transfer;
    CURL* curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_URL, settings_.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail when the server offers no TLS, rather than go on in
    // clear text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!settings_.smtpCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.smtpCaFile.c_str());
    if (!settings_.smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.smtpPassword.c_str());
    }
    const std::string from = "<" + oneLine(settings_.smtpFrom) + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    struct ListCleanup {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    const std::unique_ptr<curl_slist, ListCleanup> recipients(
        curl_slist_append(nullptr, ("<" + oneLine(delivery.destination) + ">").c_str()));
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    // For SMTP, CURLOPT_UPLOAD is what makes libcurl send a mail, reading it through this
    // callback.
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings_.transferTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.transferTimeout.count()));
    transfer.perform();
}
