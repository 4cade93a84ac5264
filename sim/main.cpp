// quillory-sim: runs the plant API simulator until interrupted, printing each request it receives.

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/PlantApiSimulator.h"

namespace {

constexpr std::string_view kUsage = "usage: quillory-sim --user USER --password PASSWORD [--port PORT]\n";

struct Options {
    int port = 0;
    std::string user;
    std::string password;
};

// Reads name and value pairs in any order; a repeated option keeps its last value. Bad input is
// reported by exceptions, which main turns into the usage text.
Options parseOptions(int argc, char** argv) {
    Options options;
    // Flags record that an option was given, so an explicitly empty user or password is accepted.
    bool hasUser = false;
    bool hasPassword = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // With "--user" as the sole argument, argc is 2 and i is 1, so there is no value to read.
        if (i + 1 == argc) {
            throw std::invalid_argument("missing value after " + std::string(name));
        }
        const std::string value = argv[++i];
        if (name == "--port") {
            // Text without a leading number, or one too large for int, throws and is handled like
            // the other bad options.
            options.port = std::stoi(value);
        } else if (name == "--user") {
            options.user = value;
            hasUser = true;
        } else if (name == "--password") {
            options.password = value;
            hasPassword = true;
        } else {
            throw std::invalid_argument("unknown option " + std::string(name));
        }
    }
    if (!hasUser || !hasPassword) {
        throw std::invalid_argument("--user and --password are required");
    }
    return options;
}

void printRequest(const sim::ReceivedRequest& request, int status) {
    // Requests are handled on several server threads, so the line is composed first and written
    // whole under this lock.
    static std::mutex outputMutex;
    std::ostringstream line;
    line << request.method << ' ' << request.target << " -> " << status << " (" << request.body.size()
         << " bytes received)\n";
    const std::lock_guard lock(outputMutex);
    std::cout << line.str() << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "quillory-sim: " << error.what() << '\n' << kUsage;
        // Exit status 2 means a wrong command line, 1 a simulator that failed.
        return 2;
    }

    // Blocked before the server threads start, so that they inherit the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        sim::PlantApiSimulator simulator(options.user, options.password);
        // Set before the start, so that the first request is printed too.
        simulator.setObserver(printRequest);
        const int port = simulator.start(options.port);
        // Prints the port really bound, which matters when 0 asked for a free one; std::endl
        // flushes it at once for a reader on a pipe.
        std::cout << "quillory-sim listening on http://127.0.0.1:" << port << " for user " << options.user
                  << "; Ctrl+C stops it" << std::endl;
        int received = 0;
        // The main thread sleeps here while the server's threads work. A signal that came after
        // the mask was set stays pending and ends the wait immediately.
        sigwait(&stopSignals, &received);
        simulator.stop();
    } catch (const std::exception& error) {
        std::cerr << "quillory-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
