// CommandLine: the citybus command line (--help lists every option).
//
// Parsing never exits the process and never prints: it answers what to do -
// run with the parsed options, or stop with an exit status and the text for
// standard output (--help, --version) or standard error (a usage error).
#pragma once

#include "app/AppOptions.h"

#include <string>
#include <vector>

struct CommandLineResult {
    bool run = false;  // true: start the game with the parsed options
    int exitCode = 0;  // when not running: 0 after --help or --version, 2 for a usage error
    std::string out;   // for standard output
    std::string err;   // for standard error
};

class CommandLine {
  public:
    // Usage errors (an unknown option, a bad value, options that exclude each other).
    static constexpr int kUsageError = 2;

    static CommandLineResult Parse(int argc, const char* const* argv, AppOptions& options);
    // The arguments after the program name (tests).
    static CommandLineResult Parse(const std::vector<std::string>& args, AppOptions& options);

    // "citybus 0.1.0".
    static std::string VersionText();
};
