// The real citybus binary, driven through pipes: one JSON answer per request
// line and nothing else on standard output, clean ends, exit statuses, the
// headless demo, the log file, a recorded run replayed by the binary and the
// autoplay bot.
#include "CitybusProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// The common start of an automated run: no window, a store kept in memory, a fixed seed and the
// small fixture scenes, so that runs do not depend on each other. Options in more go last. The log
// test looks for this seed, 5, in the log, so the two must change together.
std::vector<std::string> Automation(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless",
                                     "--automation",
                                     "--memory-store",
                                     "--seed",
                                     "5",
                                     "--assets",
                                     CitybusProcess::FixtureAssets()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A final newline adds no empty entry, so the size of the result is the number of answers printed.
// Text after the last newline still counts as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The process id in the name keeps test processes running side by side from using the same file.
// Nothing is created here; the tests remove what they or the binary leave there.
std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("citybus_e2e_" + name + "_" + std::to_string(::getpid())))
        .string();
}

// Parsing runs with exceptions off, so a malformed answer becomes a failed check that shows the
// text instead of a throw. With no answer a null Json comes back and the binary's standard error
// is printed; comparing a member such as ["ok"] then simply fails.
Json AskJson(CitybusProcess& p, const std::string& line) {
    auto answer = p.Ask(line);
    EXPECT_TRUE(answer) << "no answer to " << line << "\nstderr:\n" << p.Stderr();
    if (!answer) return Json();
    Json j = Json::parse(*answer, nullptr, false);
    EXPECT_TRUE(j.is_object()) << *answer;
    return j;
}

}  // namespace

TEST(CitybusE2E, EveryLineGetsOneAnswerInOrderAndBadLinesChangeNothing) {
    CitybusProcess p;
    ASSERT_TRUE(p.Start(Automation()));
    Json state = AskJson(p, R"({"id":1,"cmd":"state"})");
    EXPECT_EQ(state["ok"], true);
    EXPECT_EQ(state["id"], 1);
    EXPECT_EQ(state["scene"], "GamePlay");

    // Good and bad requests are mixed on purpose: after each refusal the next line must still get
    // its own answer. The bad ones cover broken JSON, an unknown command, a path and a field that
    // do not exist, and requests that lack a needed argument, as the step without frames does.
    struct Case {
        std::string line;
        bool ok;
    } cases[] = {
        {"this is not json", false},
        {R"({"id":2,"cmd":"teleport_everything"})", false},
        {R"({"id":3,"cmd":"find","path":"/Bus/Horn"})", true},
        {R"({"id":4,"cmd":"get","path":"/Nowhere","component":"AudioSource","field":"loop"})", false},
        {R"({"id":5,"cmd":"get","path":"/Bus/Horn","component":"AudioSource","field":"pitch"})", false},
        {R"({"id":6,"cmd":"get","path":"/Bus/Horn","component":"AudioSource","field":"loop"})", true},
        {R"({"id":7,"cmd":"step"})", false},
        {R"({"id":8,"cmd":"step","frames":30})", true},
        {R"({"id":9,"cmd":"text","path":"/Canvas/Panel/Label"})", true},
        {R"({"id":10,"cmd":"screenshot"})", false},
    };
    for (const Case& c : cases) {
        Json a = AskJson(p, c.line);
        EXPECT_EQ(a["ok"], c.ok) << c.line << " -> " << a.dump();
        if (!c.ok) {
            EXPECT_TRUE(a["error"].is_string());
        }
        // The request is parsed again to learn which id to expect. The line that is not JSON gives
        // no object, so there is no id to compare; the others must get their own id back, which
        // shows that answers do not slip against requests.
        Json request = Json::parse(c.line, nullptr, false);
        if (request.is_object()) {
            EXPECT_EQ(a["id"], request["id"]);
        }
    }
    // Of the requests above only id 8 asks for frames and is accepted, so the counter must stand
    // at exactly 30. The horn and the label are then read again to show that they are as the
    // fixture made them.
    Json after = AskJson(p, R"({"id":11,"cmd":"state"})");
    EXPECT_EQ(after["frame"], 30) << "only the good step ran frames";
    EXPECT_EQ(AskJson(p, R"({"cmd":"find","path":"/Bus/Horn"})")["components"], Json::array({"AudioSource"}));
    EXPECT_EQ(AskJson(p, R"({"cmd":"text","path":"/Canvas/Panel/Label"})")["text"], "Ready");
    // The input has to be closed first: the binary runs until its input ends, and ReadRest waits
    // for the binary to close its output.
    p.CloseInput();
    EXPECT_EQ(p.ReadRest(), "") << "nothing but answers on standard output";
    EXPECT_EQ(p.Wait(), 0) << "the end of input is a clean quit";
}

TEST(CitybusE2E, TheBusDrivesTeleportsAndTakesAVelocity) {
    CitybusProcess p;
    ASSERT_TRUE(p.Start(Automation()));
    const std::string speed =
        R"({"cmd":"get","path":"/Bus","component":"VehicleController","field":"speed"})";
    // Three seconds at full throttle give the bus a speed well clear of zero, so the zero velocity
    // expected after the teleport is a real change and not the state it started in.
    EXPECT_EQ(AskJson(p, R"({"cmd":"drive","throttle":1,"brake":0,"steer":0,"handbrake":0})")["ok"], true);
    AskJson(p, R"({"cmd":"run","seconds":3})");
    EXPECT_GT(AskJson(p, speed)["value"].get<double>(), 1.0);
    // The throttle is released before the teleport, and no step or run is asked for from here on.
    // The position and velocity read back are therefore compared exactly; 50, 1.5 and 4 have exact
    // binary forms, so no tolerance is needed.
    AskJson(p, R"({"cmd":"drive","throttle":0,"brake":1})");
    EXPECT_EQ(AskJson(p, R"({"cmd":"teleport","path":"/Bus","position":[50,1.5,50],"euler":[0,0,0]})")["ok"],
              true);
    EXPECT_EQ(
        AskJson(p, R"({"cmd":"get","path":"/Bus","component":"Rigidbody","field":"velocity"})")["value"],
        Json::array({0.0, 0.0, 0.0}));
    Json bus = AskJson(p, R"({"cmd":"find","path":"/Bus"})");
    EXPECT_EQ(bus["position"], Json::array({50.0, 1.5, 50.0}));
    EXPECT_EQ(AskJson(p, R"({"cmd":"velocity","path":"/Bus","value":[0,0,4]})")["ok"], true);
    EXPECT_EQ(
        AskJson(p, R"({"cmd":"get","path":"/Bus","component":"Rigidbody","field":"velocity"})")["value"],
        Json::array({0.0, 0.0, 4.0}));
    // The canvas is a valid path but takes no velocity, so the request must be refused and not
    // quietly accepted.
    EXPECT_EQ(AskJson(p, R"({"cmd":"velocity","path":"/Canvas","value":[0,0,4]})")["ok"], false);
    p.CloseInput();
    EXPECT_EQ(p.Wait(), 0);
}

TEST(CitybusE2E, AHeadlessRunTakesNoScreenshotEvenWithADisplay) {
    // --headless means no renderer, whether or not a display is present (the
    // window tests take the automation's pictures of a run with a window).
    const std::string file = Temp("shot.png");
    // A picture left by an earlier run would make the check for a missing file fail, so it is
    // cleared first.
    std::filesystem::remove(file);
    CitybusProcess p;
    const char* display = std::getenv("DISPLAY");
    // Start takes DISPLAY away from the child and then applies these settings, which is how the
    // variable gets back in. An unset or empty DISPLAY here becomes \":0\", so the child sees a
    // display name in either case. The other setting turns off the leak check of a build with
    // AddressSanitizer.
    ASSERT_TRUE(p.Start(Automation(), {"ASAN_OPTIONS=detect_leaks=0",
                                       std::string("DISPLAY=") + (display && *display ? display : ":0")}));
    AskJson(p, R"({"cmd":"step","frames":2})");
    Json a = AskJson(p, R"({"id":"s","cmd":"screenshot","file":")" + file + "\"}");
    // The id is text this time, and it must come back as text, even on a refusal.
    EXPECT_EQ(a["id"], "s");
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("headless run"), std::string::npos) << a.dump();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(AskJson(p, R"({"cmd":"state"})")["frame"], 2) << "a screenshot runs no frame";
    p.CloseInput();
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

TEST(CitybusE2E, TheGameStartsInItsFirstSceneFromItsOwnAssets) {
    // This test needs the game's real assets and not the fixture; a checkout without them skips it
    // instead of failing.
    const std::filesystem::path manifest =
        std::filesystem::path(CITYBUS_SOURCE_DIR) / "assets" / "manifest.json";
    if (!std::filesystem::exists(manifest)) GTEST_SKIP() << "assets/ has no manifest yet";
    CitybusProcess p;
    // No --assets is given, so the binary has to find its own. The value of --city must show up in
    // the store as CurrentLevel.
    ASSERT_TRUE(p.Start({"--headless", "--automation", "--memory-store", "--seed", "1", "--city", "1"}));
    Json state = AskJson(p, R"({"cmd":"state"})");
    ASSERT_EQ(state["ok"], true) << p.Stderr();
    EXPECT_TRUE(state["scene"].is_string());
    EXPECT_EQ(AskJson(p, R"({"cmd":"store_get","key":"CurrentLevel"})")["value"], 1);
    // One second is 60 frames, and the counter has not moved before this request, so the answer
    // gives 60 exactly.
    EXPECT_EQ(AskJson(p, R"({"cmd":"run","seconds":1})")["frame"], 60);
    p.CloseInput();
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

TEST(CitybusE2E, QuitAnswersAndEndsTheRun) {
    std::string out;
    // The request after quit must stay unanswered: three lines go in and two come out, the first
    // for the step and the second for quit itself.
    const int status = CitybusProcess::RunToEnd(Automation(),
                                                "{\"cmd\":\"step\",\"frames\":2}\n"
                                                "{\"id\":\"q\",\"cmd\":\"quit\"}\n"
                                                "{\"cmd\":\"state\"}\n",
                                                &out);
    EXPECT_EQ(status, 0);
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    // The whole object is compared, so an extra member in the quit answer fails too.
    EXPECT_EQ(Json::parse(lines[1]), (Json{{"ok", true}, {"id", "q"}}));
}

TEST(CitybusE2E, StandardOutputCarriesOnlyAnswersWhileTheLogTalks) {
    // Loads, unknown scenes and bad lines all log; none of it may reach standard output.
    std::string input;
    int requests = 0;
    // Five requests a round for 20 rounds make 100, and each must give one answer whether it
    // succeeds or not. Keep the increment below in step with the number of lines added here.
    for (int i = 0; i < 20; ++i) {
        input += R"({"cmd":"load","scene":"Garage"})"
                 "\n";
        input += R"({"cmd":"load","scene":"Moon"})"
                 "\n";
        input += "{{{\n";
        input += R"({"cmd":"load","scene":"GamePlay"})"
                 "\n";
        input += R"({"cmd":"log","since":0})"
                 "\n";
        requests += 5;
    }
    std::string out, err;
    EXPECT_EQ(CitybusProcess::RunToEnd(Automation(), input, &out, &err), 0);
    const auto lines = Lines(out);
    ASSERT_EQ(static_cast<int>(lines.size()), requests);
    // A log line that strayed between the answers would either not parse or lack \"ok\", so this
    // loop catches it even if the count happened to match.
    for (const std::string& line : lines) {
        Json j = Json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object() && j.contains("ok")) << line;
    }
    EXPECT_NE(err.find("no scene named 'Moon'"), std::string::npos) << "the log went to standard error";
    // The last request of each round asks for the log, so the last answer holds its lines: the log
    // can be read through the automation as well as on standard error.
    Json lastLog = Json::parse(lines.back());
    EXPECT_GT(lastLog["lines"].size(), 0u);
}

TEST(CitybusE2E, ExitStatuses) {
    // Three statuses are told apart. 0 is a run that did what was asked; 2 is a start refused for
    // its options, scene or assets, with the reason looked for on standard error; 1 is a run that
    // started but could not do its job, such as an unfinished level, with the reason looked for on
    // standard output.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outFragment;
        std::string errFragment;
    } cases[] = {
        {{"--help"}, 0, "--automation", ""},
        {{"--version"}, 0, "citybus ", ""},
        {{"--no-such-option"}, 2, "", "--no-such-option"},
        {{"--frame-time", "0"}, 2, "", "frame time"},
        {Automation({"--scene", "Moon"}), 2, "", "no scene named 'Moon'"},
        {{"--headless", "--memory-store", "--autoplay", "0"}, 2, "", "not in range 1"},
        {Automation({"--autoplay", "1"}), 2, "", "excludes"},
        {{"--headless", "--memory-store", "--record", "/tmp/none.replay"}, 2, "", "--record requires"},
        // The bot needs a level to play; the app fixture's scenes have none.
        {{"--headless", "--memory-store", "--assets", CitybusProcess::FixtureAssets(), "--autoplay", "1"},
         1,
         "not completed: the scene has no GameController",
         ""},
        {{"--headless", "--memory-store", "--assets", "/"}, 2, "", "has no manifest.json"},
        // A fresh store straight into play starts in the first city, as the menu would.
        {{"--headless", "--memory-store", "--seed", "1", "--scene", "GamePlay"},
         0,
         "Level 1: Madrid -> ",
         ""},
        // A level the bot cannot play (no such city, so no bus is shown): exit 1 with the reason.
        {{"--headless", "--memory-store", "--seed", "1", "--scene", "GamePlay", "--city", "9"},
         1,
         "not completed: no departure stop is shown",
         ""},
        // No display in the tests: the picture of the window cannot be taken.
        {{"--memory-store", "--assets", CitybusProcess::FixtureAssets(), "--screenshot-at", "1",
          "/tmp/none.png"},
         1,
         "There is no window",
         ""},
    };
    for (const Case& c : cases) {
        std::string out, err;
        // A status of -1 here means that the binary was killed at the timeout, died from a signal
        // or could not be started; it matches no row of the table.
        const int status = CitybusProcess::RunToEnd(c.args, "", &out, &err);
        EXPECT_EQ(status, c.status) << c.args[0] << "\n" << err;
        EXPECT_NE(out.find(c.outFragment), std::string::npos) << out;
        EXPECT_NE(err.find(c.errFragment), std::string::npos) << err;
    }
}

TEST(CitybusE2E, WithoutADisplayItSaysSoAndPlaysTheDemo) {
    std::string out, err;
    // Neither --headless nor --automation is passed: Start removes the display variables from the
    // child, so the binary has to notice this by itself and fall back to the demo.
    const int status = CitybusProcess::RunToEnd(
        {"--memory-store", "--assets", CitybusProcess::FixtureAssets()}, "", &out, &err);
    EXPECT_EQ(status, 0) << err;
    const auto lines = Lines(out);
    // Two lines exactly: the notice and the summary. Only the start of the summary is fixed, since
    // rfind with position 0 tests for a prefix; 300 frames at 60 a second are the 5.00 s it must
    // report.
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_EQ(lines[0], "No display found: playing a headless demo.");
    EXPECT_EQ(
        lines[1].rfind("Headless demo: scene 'GamePlay' ran 300 frames (5.00 s, 5.00 s of game time)", 0), 0u)
        << lines[1];
}

TEST(CitybusE2E, LogFileTakesTheEngineLog) {
    const std::string log = Temp("log.txt");
    std::string out, err;
    // The unknown scene gives the run something to log. The check itself rests on the seed
    // message, which must be in the file and absent from standard error.
    EXPECT_EQ(CitybusProcess::RunToEnd(Automation({"--log", log}),
                                       R"({"cmd":"load","scene":"Moon"})"
                                       "\n",
                                       &out, &err),
              0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("random seed 5"), std::string::npos) << text.str();
    EXPECT_EQ(err.find("random seed"), std::string::npos) << "the log went to the file, not standard error";
    std::filesystem::remove(log);
}

TEST(CitybusE2E, ARecordedRunReplaysToTheSameFinalStore) {
    const std::string record = Temp("run.replay");
    // The script touches each kind of state a replay has to rebuild: int, string and float values
    // in the store, a click, driving input, the clock and frames run in two ways. The string value
    // contains quotes of its own, so their escaping has to survive the recording as well.
    const std::string run =
        R"({"cmd":"store_set","key":"TotalCash","type":"int","value":1200})"
        "\n"
        R"({"cmd":"click","path":"/Canvas/HideButton"})"
        "\n"
        R"({"cmd":"drive","throttle":1,"steer":0.3})"
        "\n"
        R"({"cmd":"run","seconds":2})"
        "\n"
        R"({"cmd":"clock","set":"2026-12-24T10:00:00"})"
        "\n"
        R"({"cmd":"store_set","key":"VELMORA_DAILYREWARD_STORE","type":"string","value":"{\"day\":1}"})"
        "\n"
        R"({"cmd":"store_set","key":"Volume","type":"float","value":0.75})"
        "\n"
        R"({"cmd":"step","frames":7})"
        "\n"
        R"({"cmd":"find","path":"/Bus"})"
        "\n"
        R"({"cmd":"store_dump"})"
        "\n";
    std::string recorded;
    ASSERT_EQ(CitybusProcess::RunToEnd(Automation({"--record", record}), run, &recorded), 0);
    const auto recordedLines = Lines(recorded);
    // Ten requests give ten answers, which fixes the places used below: index 8 is the bus from
    // find, and the last is the store dump that the replay is measured against.
    ASSERT_EQ(recordedLines.size(), 10u);
    const Json finalStore = Json::parse(recordedLines.back())["values"];
    EXPECT_EQ(finalStore["TotalCash"]["value"], 1200);
    // The bus drove off: its place is part of what the replay must repeat exactly.
    const Json bus = Json::parse(recordedLines[8]);
    EXPECT_NE(bus["position"], Json::array({10.0, 1.5, -5.0})) << bus.dump();

    // Seed, store and assets are not repeated on the command line; the recording has to supply
    // what the run needs. Without --automation the result of the replay is reported on standard
    // output.
    std::string replayed, err;
    EXPECT_EQ(CitybusProcess::RunToEnd({"--headless", "--replay", record}, "", &replayed, &err), 0) << err;
    EXPECT_NE(replayed.find("10 requests to frame 128, played back as recorded"), std::string::npos)
        << replayed;

    // With --automation the binary plays the recording and then goes on reading requests, so this
    // dump shows the store as the replay left it. One line of output means that the recorded
    // answers are not printed a second time.
    std::string continued;
    EXPECT_EQ(CitybusProcess::RunToEnd({"--headless", "--automation", "--replay", record},
                                       R"({"cmd":"store_dump"})"
                                       "\n",
                                       &continued),
              0);
    ASSERT_EQ(Lines(continued).size(), 1u) << continued;
    EXPECT_EQ(Json::parse(Lines(continued)[0])["values"], finalStore);
    std::filesystem::remove(record);
}

// The bot on the game's own GamePlay scene: two levels driven, one line each
// and a summary; the second starts where the first arrived; the amounts add
// up; and the recording of the run plays back as recorded to the same cash.
TEST(CitybusE2E, TheBotPlaysTwoLevelsAndItsRecordingReplays) {
    const std::string record = Temp("bot.replay");
    const std::string assets = std::string(CITYBUS_SOURCE_DIR) + "/assets";
    std::string out, err;
    ASSERT_EQ(CitybusProcess::RunToEnd({"--headless", "--memory-store", "--seed", "3", "--city", "1",
                                        "--assets", assets, "--autoplay", "2", "--record", record},
                                       "", &out, &err),
              0)
        << out << err;
    const auto lines = Lines(out);
    // One line for each of the two levels, then the summary.
    ASSERT_EQ(lines.size(), 3u) << out;
    // Reads a level line back into numbers so that the sums can be checked. Eleven values must
    // convert, and %n, which is not counted among them, must land on the end of the line; text
    // added after the last number therefore fails. The widths of 63 leave room for the terminator
    // in the 64-byte buffers, and %s stops at a space, so a city must be a single word.
    struct LevelLine {
        int number = 0, route = 0, cash = 0, comfort = 0, bonus = 0, total = 0, after = 0, kept = 0;
        char city[64] = {}, arrival[64] = {};
        double left = 0.0;
        bool Read(const std::string& line) {
            int used = 0;
            const int n = std::sscanf(
                line.c_str(),
                "Level %d: %63s -> %63s (route %d of 4): arrived with %lf s left; statement: "
                "cash $ %d, comfort $ %d, time bonus $ %d, total $ %d; cash after %d; "
                "passengers' comfort %d%n",
                &number, city, arrival, &route, &left, &cash, &comfort, &bonus, &total, &after, &kept, &used);
            return n == 11 && used == static_cast<int>(line.size());
        }
    } first, second;
    ASSERT_TRUE(first.Read(lines[0])) << lines[0];
    ASSERT_TRUE(second.Read(lines[1])) << lines[1];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(second.number, 2);
    EXPECT_STREQ(first.city, "Madrid");
    EXPECT_STREQ(second.city, first.arrival) << "the second level starts in the first one's arrival city";
    // Within a level the three parts must add up to the total: cash 200, comfort 60 and time bonus
    // 40 need a total of 300. The comfort part may not exceed half the cash, so 100 is the limit
    // in that example.
    for (const LevelLine* l : {&first, &second}) {
        EXPECT_EQ(l->cash + l->comfort + l->bonus, l->total) << l->number;
        // The bot drives for its passengers: they arrive comfortable, and the comfort line pays for it.
        EXPECT_GT(l->kept, 80) << l->number;
        EXPECT_GT(l->comfort, 0) << l->number;
        EXPECT_LE(l->comfort, l->cash / 2) << l->number;
        EXPECT_GT(l->left, 0.0) << l->number;
    }
    EXPECT_EQ(first.after, first.total) << "a fresh store starts with no cash";
    const int cash = second.after;
    // The cash carries over between levels. If the first total is 300 and the second 250, the
    // lines must show 300 and then 550.
    EXPECT_EQ(cash, first.after + second.total);
    EXPECT_EQ(lines[2].rfind("Autoplay: 2 of 2 levels completed; ", 0), 0u) << lines[2];

    std::string replayed, replayErr;
    // Standard output belongs to the answers here, so the verdict of the replay is looked for on
    // standard error, and the one line on standard output is the cash after the replay.
    ASSERT_EQ(CitybusProcess::RunToEnd({"--headless", "--automation", "--replay", record},
                                       R"({"cmd":"store_get","key":"TotalCash"})"
                                       "\n",
                                       &replayed, &replayErr),
              0);
    EXPECT_NE(replayErr.find("played back as recorded"), std::string::npos) << replayErr.substr(0, 4000);
    ASSERT_EQ(Lines(replayed).size(), 1u) << replayed;
    EXPECT_EQ(Json::parse(Lines(replayed)[0])["value"], cash);
    std::filesystem::remove(record);
}
