// The command line: what each option turns into, and usage errors that stop
// the game with status 2 and a message on standard error.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

// seed and city have to read as not given, so that the app can tell a plain start from one where
// the player chose them.
TEST(CommandLine, DefaultsAreAPlainStartOfTheGame) {
    AppOptions o;
    CommandLineResult r = CommandLine::Parse(std::vector<std::string>{}, o);
    ASSERT_TRUE(r.run);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.automation);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.city);
    EXPECT_FLOAT_EQ(o.frameTime, 1.0f / 60.0f);
    EXPECT_EQ(o.screenWidth, 1280);
    EXPECT_EQ(o.screenHeight, 720);
    EXPECT_TRUE(o.scene.empty());
    EXPECT_EQ(o.logLevel, LogLevel::Info);
}

// The options are spread over several parses because some exclude each other: --memory-store does
// not go with --store, --autoplay not with --automation, and --screenshot-at not with --headless.
TEST(CommandLine, EveryOptionLands) {
    AppOptions o;
    CommandLineResult r = CommandLine::Parse(
        {"--headless",           "--automation", "--scene", "MainMenu", "--store",  "/tmp/p.db", "--seed",
         "18446744073709551615", "--frame-time", "0.02",    "--screen", "800x480",  "--log",     "/tmp/l.txt",
         "--log-level",          "debug",        "--city",  "3",        "--record", "/tmp/r"},
        o);
    ASSERT_TRUE(r.run) << r.err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.automation);
    EXPECT_EQ(o.scene, "MainMenu");
    EXPECT_EQ(o.storeFile, "/tmp/p.db");
    // This is 2^64 - 1, the largest 64-bit seed. A parser that went through a signed number or a
    // double would not bring it back exactly.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 480);
    EXPECT_EQ(o.logFile, "/tmp/l.txt");
    EXPECT_EQ(o.logLevel, LogLevel::Debug);
    EXPECT_EQ(o.city, 3);
    EXPECT_EQ(o.recordFile, "/tmp/r");

    AppOptions m;
    ASSERT_TRUE(CommandLine::Parse({"--memory-store", "--autoplay", "5", "--record", "/tmp/bot"}, m).run);
    EXPECT_TRUE(m.memoryStore);
    EXPECT_EQ(m.autoplay, 5);
    EXPECT_EQ(m.recordFile, "/tmp/bot");
    EXPECT_FALSE(m.touch);
    AppOptions t;
    ASSERT_TRUE(CommandLine::Parse({"--autoplay", "2", "--touch"}, t).run);
    EXPECT_TRUE(t.touch);

    AppOptions w;
    ASSERT_TRUE(CommandLine::Parse({"--screenshot-at", "2.5", "shot.png"}, w).run);
    // 2.5 has an exact binary form, so plain equality is enough here, unlike for 0.02 above.
    EXPECT_EQ(w.screenshotAt, 2.5);
    EXPECT_EQ(w.screenshotFile, "shot.png");
}

TEST(CommandLine, UsageErrorsStopWithStatusTwo) {
    // A row should be wrong in one way only, so that it tests the rule it is there for. A seed of
    // -3 is listed because the C library's unsigned parsers accept the sign and wrap around; nan
    // because each ordered comparison with it is false, so a check for too small or too large
    // would miss it. The assets row needs a path that does not exist: a folder that is there but
    // has no manifest passes the parser and fails later, in App.
    const std::vector<std::vector<std::string>> cases = {
        {"--fly"},
        {"--seed", "-3"},
        {"--seed", "many"},
        {"--frame-time", "0"},
        {"--frame-time", "-0.01"},
        {"--frame-time", "1"},
        {"--frame-time", "nan"},
        {"--screen", "800"},
        {"--screen", "0x600"},
        {"--screen", "800x600x2"},
        {"--screen", "99999x10"},
        {"--store", "a.db", "--memory-store"},
        {"--record", "run.replay"},  // recording needs --automation or --autoplay
        {"--automation", "--autoplay", "2"},
        {"--touch"},  // the bot's mode
        {"--automation", "--touch"},
        {"--replay", "/nonexistent/run.replay"},
        {"--assets", "/nonexistent/assets"},
        {"--city", "0"},
        {"--autoplay", "0"},
        {"--log-level", "verbose"},
        {"--log-level", "DEBUG"},
        {"--scene"},
        {"extra"},
        {"--screenshot-at", "soon", "shot.png"},
        {"--screenshot-at", "-1", "shot.png"},
        {"--screenshot-at", "2"},
        {"--screenshot-at", "2", "shot.png", "--headless"},  // the picture needs the window
        {"--screenshot-at", "2", "shot.png", "--automation"},
    };
    for (const auto& args : cases) {
        // Fresh options for each row, so nothing set by one row reaches the next.
        AppOptions o;
        CommandLineResult r = CommandLine::Parse(args, o);
        // The joined arguments name the failing row, as the checks do not stop the loop.
        std::string joined;
        for (auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.run) << joined;
        EXPECT_EQ(r.exitCode, CommandLine::kUsageError) << joined;
        EXPECT_FALSE(r.err.empty()) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
    }
}

TEST(CommandLine, HelpAndVersionPrintAndStopCleanly) {
    AppOptions o;
    CommandLineResult help = CommandLine::Parse({"--help"}, o);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    // This list is kept by hand: an option added to the parser is not checked for in the help
    // until it is added here.
    for (const char* option :
         {"--headless", "--automation", "--autoplay", "--scene", "--store", "--memory-store", "--seed",
          "--frame-time", "--screen", "--log", "--assets", "--city", "--version", "--record", "--replay",
          "--touch", "docs/automation.md"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    CommandLineResult version = CommandLine::Parse({"--version"}, o);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, CommandLine::VersionText() + "\n");
    // rfind with position 0 can match at the very start alone, which makes this a prefix check
    // that leaves the version itself open.
    EXPECT_EQ(version.out.rfind("citybus ", 0), 0u);
}
