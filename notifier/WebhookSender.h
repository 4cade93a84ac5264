#pragma once

#include <string>

#include "notifier/NotifierSettings.h"
#include "notifier/Outbox.h"

// Posts an alert as JSON to its webhook over HTTPS, to the hosts of the settings only, with the
// delivery's idempotency key and a signature: X-Kravo-Signature is "sha256=" and the HMAC-SHA256, under
// the webhook's secret, of X-Kravo-Timestamp, a dot and the body. Redirects are not followed.
class WebhookSender {
  public:
    explicit WebhookSender(const NotifierSettings& settings) : settings_(settings) {}

    // Raises DeliveryError unless the receiver answers 2xx.
    void send(const Delivery& delivery) const;

    static std::string body(const Delivery& delivery);
    // The host (lower case) and port of an https:// URL; a permanent DeliveryError for any other URL.
    struct Address {
        std::string host;
        std::string port;
    };
    static Address addressOf(const std::string& url);

  private:
    void checkAllowed(const std::string& url) const;

    const NotifierSettings& settings_;
};
