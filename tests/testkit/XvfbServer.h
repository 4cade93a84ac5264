/*
 * Starts Xvfb as a child process and learns its display number through a pipe that the child
 * inherits. The constructor blocks until the number's line or the end of the pipe arrives, so a
 * constructed object has a display to give to clients; the destructor ends the child and reaps it.
 */
#pragma once

#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

// An Xvfb server on a display number it picks itself, stopped with the object.
class XvfbServer {
  public:
    XvfbServer() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            throw std::runtime_error("no pipe for Xvfb");
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            // Reached only when execlp failed; _exit leaves without running the exit handlers
            // copied from the test program.
            _exit(127);
        }
        // With this copy of the write end open, the read below would never see the end of the pipe
        // if Xvfb died early.
        close(pipeFds[1]);
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            display_ += c;
        close(pipeFds[0]);
        if (display_.empty()) {
            // The destructor does not run after a throw here, so the child is reaped first.
            stop();
            throw std::runtime_error("Xvfb did not start (is the package xvfb installed?)");
        }
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    std::string display() const { return ":" + display_; }

  private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testkit
