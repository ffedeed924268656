// CitybusProcess: the real citybus binary as a child process, driven through
// pipes the way a test suite in any language or the bot would drive it. Its
// standard error goes to a file, so a chatty log can never block the pipes.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class CitybusProcess {
  public:
    CitybusProcess() = default;
    ~CitybusProcess();
    CitybusProcess(const CitybusProcess&) = delete;
    CitybusProcess& operator=(const CitybusProcess&) = delete;

    // Starts the binary with these arguments (and these NAME=VALUE settings
    // added to its environment); false when it cannot be started.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

    // Writes one line (a line break is added).
    bool Send(const std::string& line);
    // Writes the bytes as they are.
    bool Write(const std::string& data);
    // Reads one line of standard output; empty when none comes in time or the
    // output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Send, then ReadLine.
    std::optional<std::string> Ask(const std::string& line);

    // Closes standard input (the end of input for the game).
    void CloseInput();
    // Everything still on standard output until it closes.
    std::string ReadRest(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Waits for the exit; the exit status, or -1 after a signal or a time-out (then killed).
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    std::string Stderr() const;
    // The running process (for /proc), or -1.
    pid_t Pid() const { return pid_; }

    // Runs to the end with `input` on standard input; the exit status.
    static int RunToEnd(const std::vector<std::string>& args, const std::string& input, std::string* out,
                        std::string* err = nullptr);

    // The binary under test and the fixture assets folder.
    static std::string Binary();
    static std::string FixtureAssets();

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::string stderrFile_;
    bool exited_ = false;
    int status_ = -1;
};
