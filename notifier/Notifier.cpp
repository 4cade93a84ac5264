/*
 * Runs the notifier's loop over the outbox on a single thread. Each round of run() connects if
 * needed, checks the time rules when a sweep is due, delivers what is due and then sleeps in
 * wait() until a notification, the wake descriptor or the next deadline. attempt() sends one
 * claimed delivery by mail or webhook and records the outcome in the outbox. DatabaseUnavailable
 * from any of these steps ends the round and leads to a reconnect.
 */
#include "notifier/Notifier.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace {

using Clock = std::chrono::steady_clock;

// Where a delivery went, for the log: the address of a mail, only the host of a webhook (its path
// and query may carry a token).
std::string recipient(const Delivery& delivery) {
    if (delivery.channel != "WEBHOOK")
        return delivery.destination;
    try {
        const WebhookSender::Address address = WebhookSender::addressOf(delivery.destination);
        return "https://" + address.host + ":" + address.port;
    } catch (const DeliveryError&) {
        return "(an address that is no https URL)";
    }
}

}  // namespace

Notifier::Notifier(const NotifierSettings& settings, std::ostream& log)
    : settings_(settings), log_(log), outbox_(settings.database), mail_(settings), webhook_(settings) {}

// Doubles the first wait for each attempt after the first, up to an hour: with 30 s the waits are
// 30, 60, 120 and so on to 1920, and from the eighth failure 3600. The shift count stops at 20,
// however many attempts the settings allow.
std::chrono::seconds Notifier::retryWait(int attemptsMade) const {
    const long long first = settings_.firstRetry.count();
    const int doublings = std::min(attemptsMade - 1, 20);
    return std::chrono::seconds(std::min<long long>(first << doublings, 3600));
}

void Notifier::attempt(const Delivery& delivery) {
    const int number = delivery.attempts + 1;
    const std::string prefix = "delivery " + delivery.id + " " + delivery.channel + " " +
                               recipient(delivery) + " key " + delivery.key + " attempt " +
                               std::to_string(number) + ": ";
    try {
        if (delivery.channel == "WEBHOOK")
            webhook_.send(delivery);
        else
            mail_.send(delivery);
    } catch (const DeliveryError& e) {
        // attempts counts the earlier tries, so with a maximum of 10 the delivery fails for good
        // when number reaches 10.
        if (e.permanent() || number >= settings_.maxAttempts) {
            outbox_.markFailed(delivery, e.what());
            log_ << prefix << "failed for good: " << e.what() << std::endl;
        } else {
            const std::chrono::seconds wait = retryWait(number);
            outbox_.markRetry(delivery, wait, e.what());
            log_ << prefix << "failed, next attempt in " << wait.count() << " s: " << e.what() << std::endl;
        }
        return;
    }
    // If the database is lost here, the row stays pending and the same delivery goes out again
    // under the same key.
    outbox_.markDelivered(delivery);
    log_ << prefix << "delivered" << std::endl;
}

void Notifier::deliverDue() {
    // attempt() marks each delivery before the next claim(), which opens a new transaction.
    while (std::optional<Delivery> delivery = outbox_.claim())
        attempt(*delivery);
}

void Notifier::wait(std::chrono::milliseconds longest, int wakeFd) {
    // poll() ignores a negative descriptor, so without a connection only wakeFd and the timeout
    // end the wait.
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {outbox_.connected() ? outbox_.socket() : -1, POLLIN, 0}};
    // A deadline already past gives a negative value, which becomes 0: poll() then returns at
    // once.
    const int timeout = static_cast<int>(std::clamp<long long>(longest.count(), 0, 3600000));
    if (poll(fds, 2, timeout) > 0 && (fds[0].revents & POLLIN)) {
        char drained[64];
        // Empties the pipe so that old bytes do not end the next wait; wakeFd must be
        // non-blocking, or the last read would hang.
        while (read(wakeFd, drained, sizeof drained) > 0) {
        }
    }
    outbox_.consumeNotifications();
}

void Notifier::run(const volatile std::sig_atomic_t* stop, int wakeFd) {
    Clock::time_point nextSweep = Clock::now();
    std::chrono::seconds reconnectPause{1};
    bool reported = false;
    while (!*stop) {
        try {
            if (!outbox_.connected()) {
                outbox_.connect();
                log_ << "connected to the database" << std::endl;
                reconnectPause = std::chrono::seconds(1);
                reported = false;
                // Sweeps straight after a reconnect, to catch up on time rules that came due
                // during the outage.
                nextSweep = Clock::now();
            }
            if (Clock::now() >= nextSweep) {
                if (const int alerts = outbox_.checkTimeRules())
                    log_ << "time rules: " << alerts << " alert(s) written" << std::endl;
                nextSweep = Clock::now() + settings_.sweepInterval;
            }
            deliverDue();
            auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now());
            // The extra millisecond makes up for the truncation, so the loop does not wake just
            // before the row is due: 1.5 s gives 1501 ms.
            if (const std::optional<double> due = outbox_.secondsToNextDue())
                longest =
                    std::min(longest, std::chrono::milliseconds(static_cast<long long>(*due * 1000) + 1));
            if (!*stop)
                wait(longest, wakeFd);
        } catch (const DatabaseUnavailable& e) {
            // With the connection dropped, wait() below touches no database and cannot raise the
            // same error again. The pause goes 1, 2, 4, 8, 16 and then 30 s, and one outage is
            // logged once.
            outbox_.disconnect();
            if (!reported)
                log_ << e.what() << "; trying again" << std::endl;
            reported = true;
            wait(reconnectPause, wakeFd);
            reconnectPause = std::min(reconnectPause * 2, std::chrono::seconds(30));
        }
    }
}
