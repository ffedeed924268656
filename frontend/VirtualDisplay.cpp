/*
 * Starts an Xvfb process, learns from a pipe which display number it took, and makes that display
 * the process's DISPLAY until the object is destroyed. Start returns an object only once a number
 * has been read; the destructor stops the server and puts the earlier DISPLAY back. The
 * environment is shared by the whole process, so the object must be created before anything opens
 * a display and outlive whatever uses it.
 */
#include "frontend/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "no pipe for the display number";
        return nullptr;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The server inherits the write end under this same number; only the read end is marked
    // close-on-exec.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb",      "-displayfd", fd,         "-screen",    "0",  screen,
                                     "-nolisten", "tcp",        "-noreset", "+extension", "GLX"};
    // These pointers refer into the strings of args, so args must not change before the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        error = "Xvfb cannot be started (is the xvfb package installed?)";
        return nullptr;
    }

    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        // Each wait lasts at most 200 ms, so a server that exits early is noticed well before the
        // 20 seconds are up.
        if (::poll(&p, 1, 200) <= 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            continue;
        }
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        // The parent has closed its own write end, so end of file means that the server's end is
        // closed too.
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
        // The number may arrive in pieces; the newline marks its end. "99" and a newline give the
        // name ":99".
        if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        error = "Xvfb did not start";
        return nullptr;
    }
    std::unique_ptr<VirtualDisplay> display(new VirtualDisplay());
    display->pid_ = pid;
    display->name_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        // Remembered apart from the text, so that an unset DISPLAY is unset again later rather
        // than left empty.
        display->hadPrevious_ = true;
        display->previous_ = old;
    }
    ::setenv("DISPLAY", display->name_.c_str(), 1);
    return display;
}

VirtualDisplay::~VirtualDisplay() {
    // Waiting after the signal reaps the child, so no zombie process stays behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (hadPrevious_)
        ::setenv("DISPLAY", previous_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}
