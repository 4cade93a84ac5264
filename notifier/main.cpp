// kravo-notifier: delivers the alerts of the integration catalogue's outbox by mail and webhook.
//   kravo-notifier [SETTINGS FILE]    (default /etc/kravo/kravo-notifier.conf)
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "notifier/Notifier.h"
#include "notifier/NotifierSettings.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
int wakeWrite = -1;

// Runs in signal context, where only async-signal-safe calls such as write() may be made. The flag
// is set before the byte goes out, so a reader woken by the pipe finds it set.
void requestStop(int) {
    stopRequested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/etc/kravo/kravo-notifier.conf";
    if (argc > 2 || path == "--help") {
        std::cerr << "usage: kravo-notifier [SETTINGS FILE]\n";
        return 2;
    }
    try {
        const NotifierSettings settings = NotifierSettings::load(path);
        int wake[2];
        // O_NONBLOCK keeps the handler's write() from hanging on a full pipe; a byte lost then
        // does no harm, as earlier ones are still unread.
        if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        // Set before the handlers are installed, or an early signal would write to descriptor -1.
        wakeWrite = wake[1];
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // Writing to a closed connection then fails with EPIPE instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Notifier notifier(settings, std::cerr);
        std::cerr << "kravo-notifier: started" << std::endl;
        notifier.run(&stopRequested, wake[0]);
        curl_global_cleanup();
        std::cerr << "kravo-notifier: stopped" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kravo-notifier: " << e.what() << std::endl;
        return 1;
    }
}
