#pragma once

#include <csignal>
#include <iosfwd>

#include "notifier/DeliveryError.h"
#include "notifier/MailSender.h"
#include "notifier/NotifierSettings.h"
#include "notifier/Outbox.h"
#include "notifier/WebhookSender.h"

// Delivers the outbox: wakes on the database's notifications, on the next retry due and on the sweep,
// delivers what is due one at a time, and checks the time rules at every sweep. A lost database is
// connected again, with a growing pause; what it held pending is delivered then.
class Notifier {
  public:
    Notifier(const NotifierSettings& settings, std::ostream& log);

    // Runs until *stop is set (a signal handler's flag); wakeFd is read to end a wait early (the
    // handler writes to it).
    void run(const volatile std::sig_atomic_t* stop, int wakeFd);

  private:
    void deliverDue();
    void attempt(const Delivery& delivery);
    std::chrono::seconds retryWait(int attemptsMade) const;
    void wait(std::chrono::milliseconds longest, int wakeFd);

    const NotifierSettings& settings_;
    std::ostream& log_;
    Outbox outbox_;
    MailSender mail_;
    WebhookSender webhook_;
};
