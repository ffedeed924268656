/*
 * Turns the program's arguments into an AppOptions, or into an exit status with the text to print.
 * The vector overload puts a program name in front and forwards to the argc/argv overload, which
 * declares the options on a CLI11 app, parses them, and then makes the checks left to plain code:
 * what --record depends on and the time given to --screenshot-at. Values gather in a local
 * AppOptions that is moved into the caller's object as the last step, so a refused command line
 * leaves the caller's options as they were.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <sstream>

#ifndef CITYBUS_VERSION
// Used when the build defines no version of its own; a definition from the build takes precedence.
#define CITYBUS_VERSION "0.0.0"
#endif

namespace {

// The engine clamps longer frames to a third of a second; a stepped frame
// longer than that would not be the frame that was asked for.
constexpr float kLongestFrame = 1.0f / 3.0f;
// The largest width or height in pixels. It has five digits, which is why ParseScreen can refuse
// longer numbers before converting them.
constexpr int kLargestScreen = 16384;

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because the
// second part is then "720x2", which is not all digits. The width may already be written when the
// height is refused, so the outputs count only when the result is true.
bool ParseScreen(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](std::string_view s, int& out) {
        // Five digits at most keep the value within 99999, far from overflowing an int; the range
        // test below then refuses what is above kLargestScreen.
        if (s.empty() || s.size() > 5) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= kLargestScreen;
    };
    std::string_view all(text);
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

}  // namespace

std::string CommandLine::VersionText() {
    return std::string("citybus ") + CITYBUS_VERSION;
}

CommandLineResult CommandLine::Parse(const std::vector<std::string>& args, AppOptions& options) {
    // The pointers borrow from args, which outlives the call. The program name goes first because
    // CLI11 takes argv[0] as the program's name and not as an argument.
    std::vector<const char*> argv;
    argv.push_back("citybus");
    for (const std::string& a : args) argv.push_back(a.c_str());
    return Parse(static_cast<int>(argv.size()), argv.data(), options);
}

CommandLineResult CommandLine::Parse(int argc, const char* const* argv, AppOptions& options) {
    CLI::App app{"City Bus: drive a bus between cities, pick up passengers, beat the countdown.", "citybus"};
    app.footer(
        "With a display the game opens its window; without one (or with --headless) it plays a\n"
        "headless demo: the autoplay bot drives one level. --automation reads JSON requests from\n"
        "standard input, one per line, and answers each with one JSON line on standard output;\n"
        "--autoplay N lets the bot play N levels (see docs/automation.md).\n\n"
        "Examples:\n"
        "  citybus --city 1\n"
        "  citybus --headless --automation --memory-store --seed 7\n"
        "  citybus --headless --automation --record run.replay < requests.jsonl\n"
        "  citybus --headless --memory-store --city 1 --autoplay 2\n"
        "  citybus --headless --memory-store --city 1 --autoplay 2 --touch\n"
        "  citybus --headless --replay run.replay");
    app.set_version_flag("--version", VersionText(), "Print the version and exit");

    AppOptions o;
    app.add_flag("--headless", o.headless, "Run without a window, even when a display is present");
    app.add_flag(
        "--automation", o.automation,
        "Drive the game by JSON requests on standard input (one per line); answers on standard output");
    // Parsed into a local and copied to the options only if the option was given, so the default
    // in AppOptions stands otherwise. The seed and the city work the same way.
    int autoplay = 0;
    auto* autoplayOpt = app.add_option("--autoplay", autoplay, "Let the bot play N levels as a player would")
                            ->type_name("N")
                            ->check(CLI::Range(1, 1000000));
    app.add_flag("--touch", o.touch,
                 "With --autoplay: the bot drives with touches on the stored layout's on-screen controls")
        ->needs(autoplayOpt);
    app.add_option("--scene", o.scene, "Load this scene first instead of the game's first scene")
        ->type_name("NAME");
    auto* store = app.add_option("--store", o.storeFile,
                                 "Keep progress in this file (default: CITYBUS_STORE, "
                                 "else $XDG_DATA_HOME/citybus/progress.db)")
                      ->type_name("FILE");
    app.add_flag("--memory-store", o.memoryStore, "Keep progress in memory only; nothing is saved")
        ->excludes(store);
    uint64_t seed = 0;
    auto* seedOpt =
        app.add_option("--seed", seed, "Fix every random draw of the run (default: a fresh seed)")
            ->type_name("N")
            ->check([](const std::string& text) -> std::string {
                // Digits only: the number parser would wrap "-3" round to a huge seed.
                const bool digits = !text.empty() && text.size() <= 20 &&
                                    text.find_first_not_of("0123456789") == std::string::npos;
                // An empty string is how a CLI11 validator says that the text is accepted. Twenty
                // characters is the length of the largest 64-bit value; a larger number of twenty
                // digits passes this test and is left to CLI11's own conversion.
                return digits ? std::string() : "expected a whole number from 0 to 18446744073709551615";
            });
    app.add_option("--frame-time", o.frameTime, "Seconds of every stepped headless frame (default 1/60)")
        ->type_name("S")
        ->check([](const std::string& text) -> std::string {
            double v = 0;
            try {
                size_t used = 0;
                // stod stops at the first character it cannot use, so the count of used characters
                // is compared with the length: "0.02s" uses 4 of 5 and is refused. Text with no
                // number, or one out of range for a double, throws instead.
                v = std::stod(text, &used);
                if (used != text.size()) return "expected a number of seconds";
            } catch (const std::exception&) {
                return "expected a number of seconds";
            }
            // The small tolerance admits a third of a second written with rounded decimals, such
            // as 0.333334, while 0.34 is refused.
            if (!std::isfinite(v) || v <= 0.0 || v > kLongestFrame + 1e-6)
                return "the frame time must be more than 0 and at most 0.3333 seconds";
            return {};
        });
    std::string screen;
    app.add_option("--screen", screen, "Screen size in pixels (default 1280x720)")
        ->type_name("WxH")
        ->check([](const std::string& text) -> std::string {
            // These values only serve the check; the accepted text is parsed again into the
            // options after the whole command line has passed.
            int w = 0, h = 0;
            if (!ParseScreen(text, w, h))
                return "expected WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kLargestScreen);
            return {};
        });
    app.add_option("--log", o.logFile, "Write the engine log to this file instead of standard error")
        ->type_name("FILE");
    std::string logLevel;
    auto* logLevelOpt =
        app.add_option("--log-level", logLevel,
                       "Lowest level of the engine log written out: debug, info (default), warning or error")
            ->type_name("LEVEL")
            ->check([](const std::string& text) -> std::string {
                LogLevel level;
                return Log::ParseLevel(text, level) ? std::string()
                                                    : "expected debug, info, warning or error";
            });
    app.add_option("--assets", o.assetsDir,
                   "Read scenes, prefabs and assets from this folder (with its manifest)")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    int city = 0;
    auto* cityOpt =
        app.add_option("--city", city, "Development aid: start in city N (stores CurrentLevel = N first)")
            ->type_name("N")
            ->check(CLI::Range(1, 1000000));
    auto* record = app.add_option("--record", o.recordFile, "Record the run's protocol requests to FILE")
                       ->type_name("FILE");
    app.add_option("--replay", o.replayFile, "Play the requests recorded in FILE again")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    autoplayOpt->excludes(app.get_option("--automation"));
    // Receives both values as text, since one is a time and the other a file name; the time is
    // converted and checked after the parse.
    std::vector<std::string> shot;
    app.add_option("--screenshot-at", shot,
                   "In the window: write a PNG of the screen after T seconds of game time, then quit")
        ->type_name("T FILE")
        ->expected(2)
        ->excludes(app.get_option("--headless"))
        ->excludes(app.get_option("--automation"));

    CommandLineResult result;
    std::ostringstream out, err;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as a ParseError with code 0, so they pass through
        // here too. The text goes to the two streams instead of the console, and the various
        // nonzero codes of CLI11 become the one kUsageError.
        const int code = app.exit(e, out, err);
        result.exitCode = code == 0 ? 0 : kUsageError;
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    if (autoplayOpt->count() > 0) o.autoplay = autoplay;
    // Tested by hand because either mode is enough here, while needs() in CLI11 demands each
    // option it is given.
    if (record->count() > 0 && !o.automation && !o.autoplay) {
        result.exitCode = kUsageError;
        result.err = "--record requires --automation or --autoplay\nRun with --help for more information.\n";
        return result;
    }
    if (seedOpt->count() > 0) o.seed = seed;
    if (cityOpt->count() > 0) o.city = city;
    // The result is not tested because the option's check has already accepted this text; the same
    // holds for the screen size.
    if (logLevelOpt->count() > 0) Log::ParseLevel(logLevel, o.logLevel);
    if (!screen.empty()) ParseScreen(screen, o.screenWidth, o.screenHeight);
    if (shot.size() == 2) {
        // A negative time stands for text that is not a number, so one test below refuses both
        // cases: "3s" uses 1 of 2 characters, becomes -1 and ends as a usage error.
        double at = -1;
        try {
            size_t used = 0;
            at = std::stod(shot[0], &used);
            if (used != shot[0].size()) at = -1;
        } catch (const std::exception&) {
            at = -1;
        }
        if (!std::isfinite(at) || at < 0 || shot[1].empty()) {
            result.exitCode = kUsageError;
            result.err = "--screenshot-at: expected a number of seconds (0 or more) and a file name\n";
            return result;
        }
        o.screenshotAt = at;
        o.screenshotFile = shot[1];
    }
    options = std::move(o);
    result.run = true;
    return result;
}
