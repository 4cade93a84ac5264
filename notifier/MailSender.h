#pragma once

#include <string>

#include "notifier/NotifierSettings.h"
#include "notifier/Outbox.h"

// Sends an alert as a plain-text mail through the SMTP server of the settings: STARTTLS required on
// smtp:// (smtps:// is TLS from the start), the server's certificate and name verified, and the
// settings' login when there is one.
class MailSender {
  public:
    explicit MailSender(const NotifierSettings& settings) : settings_(settings) {}

    // Raises DeliveryError when the server does not take the mail.
    void send(const Delivery& delivery) const;

    // The whole message, headers and body, with CRLF line ends.
    std::string message(const Delivery& delivery) const;

  private:
    const NotifierSettings& settings_;
};
