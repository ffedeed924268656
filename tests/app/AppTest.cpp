// The app in-process: start-up over the fixture assets folder, its failures
// and exit statuses, automation over string streams, the demo and replays.
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/data/WallClock.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/ReadOnlyFile.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "engine/ui/PlayerNotice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// The fixtures folder above this one must stay without a manifest.json of its own, because one of
// the start-up failure cases points the app at it.
const std::string kAssets = std::string(CITYBUS_TEST_FIXTURES) + "/assets";

// status stays at -1 until App::Run returns, which keeps it apart from the exit statuses 0, 1 and
// 2 that the tests expect. answers is filled for runs with --automation and stays empty for the
// others.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<Json> answers;
};

// Takes a run through the same steps as the real program: parse the arguments, build the App, feed
// it the input as standard input and collect both output streams. Arguments that the parser
// refuses fail the calling test here, so cases about usage errors belong with the command line
// tests.
Ran RunApp(std::vector<std::string> args, const std::string& input = "") {
    AppOptions options;
    CommandLineResult parsed = CommandLine::Parse(args, options);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(parsed.run) << parsed.err;
    Ran r;
    {
        // The inner block destroys the app before the function returns, so a test can go on to use
        // the same store or recording file in its next run.
        App app(options);
        std::istringstream in(input);
        std::ostringstream out, err;
        r.status = app.Run(in, out, err);
        r.out = out.str();
        r.err = err.str();
    }
    // The game clock is shared by the whole process and a run may have moved it, as the clock
    // request in the replay test does. Without this reset, later tests would start on the shifted
    // time.
    WallClock::Game().UseSystem();
    // Automation writes one JSON document per line; the demo and the replay report are plain text,
    // on which Json::parse would throw.
    if (options.automation) {
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line)) r.answers.push_back(Json::parse(line));
    }
    return r;
}

// The process id keeps test processes running side by side out of each other's files. Within one
// process the same name gives the same path, and the tests rely on that to come back to a file.
std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("citybus_app_" + name + "_" + std::to_string(::getpid())))
        .string();
}

}  // namespace

// No --scene is given, so the scene in the first answer is the app's own choice from the assets.
// The requests run in order on one world: the click in the third is what the fourth one observes.
TEST(App, AutomationStartsInTheFirstSceneOfTheAssets) {
    Ran r = RunApp({"--headless", "--automation", "--memory-store", "--seed", "3", "--assets", kAssets},
                   "{\"id\":1,\"cmd\":\"state\"}\n"
                   "{\"id\":2,\"cmd\":\"find\",\"path\":\"/Canvas/Twin[1]\"}\n"
                   "{\"id\":3,\"cmd\":\"click\",\"path\":\"/Canvas/HideButton\"}\n"
                   "{\"id\":4,\"cmd\":\"find\",\"path\":\"/Canvas/Panel\"}\n"
                   "{\"id\":5,\"cmd\":\"load\",\"scene\":\"Garage\"}\n");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 5u) << r.out;
    EXPECT_EQ(r.answers[0]["scene"], "GamePlay");
    EXPECT_EQ(r.answers[0]["frame"], 0) << "no frame runs before the first request";
    EXPECT_EQ(r.answers[1]["path"], "/Canvas/Twin[1]");
    EXPECT_EQ(r.answers[2]["target"], "/Canvas/HideButton");
    EXPECT_EQ(r.answers[3]["active"], false) << "the button's scene event hid the panel";
    EXPECT_EQ(r.answers[4]["scene"], "Garage");
    // The requests carry the ids 1 to 5, so answer i must bring back i + 1; a swapped or lost
    // answer shows here.
    for (size_t i = 0; i < r.answers.size(); ++i) EXPECT_EQ(r.answers[i]["id"], i + 1);
}

TEST(App, StartUpFailuresExitWithAStatusAndOneMessage) {
    // Each case must be valid on the command line and fail when the app starts, because RunApp
    // expects parsing to succeed. fragment is the part of the message that names the cause.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string fragment;
    } cases[] = {
        {{"--headless", "--memory-store", "--assets", kAssets, "--scene", "Moon"},
         2,
         "no scene named 'Moon' (scenes: GamePlay, Garage)"},
        {{"--headless", "--memory-store", "--assets", CITYBUS_TEST_FIXTURES}, 2, "has no manifest.json"},
        {{"--headless", "--memory-store", "--log", "/proc/citybus/log.txt"}, 2, "log file"},
        {{"--headless", "--assets", kAssets, "--store", Temp("held.db")},
         2,
         "progress store cannot be opened"},
        // Opening a FIFO would wait for a writer for ever.
        {{"--headless", "--assets", kAssets, "--store", Temp("fifo.db")}, 2, "is a FIFO"},
    };
    // A file left behind under this name would make mkfifo fail.
    std::filesystem::remove(Temp("fifo.db"));
    ASSERT_EQ(::mkfifo(Temp("fifo.db").c_str(), 0600), 0);
    // The store file of the last case is in use by another game.
    std::string error;
    // held has to stay open for the whole loop: the held.db case fails because this store has the
    // file in use.
    auto held = SettingsStore::OpenFile(Temp("held.db"), &error);
    ASSERT_TRUE(held) << error;
    for (const Case& c : cases) {
        Ran r = RunApp(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // The first line break must also be the last character. An empty message would slip
        // through, since npos equals 0 - 1 in size_t, but the fragment check above has already
        // failed by then.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Closes the store before its file and side files are deleted. Removing a side file that does
    // not exist is no error.
    held.reset();
    for (const char* suffix : {"", "-wal", "-shm", ".lock"})
        std::filesystem::remove(Temp("held.db") + suffix);
    std::filesystem::remove(Temp("fifo.db"));
}

TEST(App, AStoreThatCannotBeWrittenIsToldOnceAndItsFailedSavesAnswerErrors) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    {
        // The store is made and filled while the file can still be written, and closed at the end
        // of the block so that the app can open it.
        std::string error;
        auto store = SettingsStore::OpenFile(path, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("TotalCash", 40);
    }
    ReadOnlyFile readOnly(path);
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a file read-only here";
    AppOptions options;
    ASSERT_TRUE(
        CommandLine::Parse({"--headless", "--automation", "--assets", kAssets, "--store", path}, options)
            .run);
    // Runs the App directly and not through RunApp, because the notice is read from the engine
    // after the run and the app must still be alive then.
    App app(options);
    std::istringstream in(R"({"cmd":"store_set","key":"TotalCash","type":"int","value":90})"
                          "\n"
                          R"({"cmd":"store_get","key":"TotalCash"})"
                          "\n"
                          R"({"cmd":"step","frames":30})"
                          "\n");
    std::ostringstream out, err;
    // A save that fails is answered as an error but does not end the run, so the exit status is
    // still 0.
    EXPECT_EQ(app.Run(in, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::vector<Json> answers;
    for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
    ASSERT_EQ(answers.size(), 3u) << out.str();
    EXPECT_EQ(answers[0]["ok"], false);
    EXPECT_NE(answers[0]["error"].get<std::string>().find("saving it failed"), std::string::npos)
        << answers[0];
    EXPECT_EQ(answers[1]["value"], 90) << "the run goes on with the value";

    const PlayerNotice* notice = app.GetEngine()->FindSystem<PlayerNotice>();
    ASSERT_NE(notice, nullptr) << "the player was not told";
    // One notice after 30 frames at the default 1/60 s, which is 0.5 s of play.
    EXPECT_EQ(notice->ShownCount(), 1);
    EXPECT_EQ(notice->Text(), App::kProgressNotSavedNotice);
    EXPECT_TRUE(notice->Visible()) << "half a second in, the notice is still up";
}

TEST(App, WithoutAutomationItPlaysTheHeadlessDemo) {
    // 100 frames of 0.05 s give the 5.00 s in the report.
    Ran r = RunApp({"--headless", "--memory-store", "--assets", kAssets, "--frame-time", "0.05"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole line is compared, counts included, so adding an object or a component to the
    // fixture's GamePlay scene means changing this text too.
    EXPECT_EQ(r.out,
              "Headless demo: scene 'GamePlay' ran 100 frames (5.00 s, 5.00 s of game time); 10 objects, 16 "
              "components; "
              "0 errors in the engine log.\n");
}

TEST(App, CityIsStoredBeforeTheFirstSceneLoads) {
    // The memory store starts without a saved level and the single request only reads, so the 3
    // can come from nowhere but --city.
    Ran r = RunApp({"--automation", "--memory-store", "--assets", kAssets, "--city", "3"},
                   R"({"cmd":"store_get","key":"CurrentLevel"})"
                   "\n");
    ASSERT_EQ(r.answers.size(), 1u);
    EXPECT_EQ(r.answers[0]["value"], 3);
    EXPECT_EQ(r.answers[0]["type"], "int");
}

TEST(App, ARecordedRunReplaysToTheSameStore) {
    const std::string record = Temp("record");
    const std::string store = Temp("store.db");
    // A leftover store would bring its own keys into the recorded run.
    std::filesystem::remove(store);
    const std::string run = R"({"id":"a","cmd":"store_set","key":"TotalCash","type":"int","value":700})"
                            "\n"
                            R"({"cmd":"step","frames":12})"
                            "\n"
                            R"({"cmd":"bogus"})"
                            "\n"
                            R"({"cmd":"click","path":"/Canvas/HideButton"})"
                            "\n"
                            R"({"cmd":"clock","advance":90000})"
                            "\n"
                            R"({"cmd":"store_set","key":"UserName","type":"string","value":"Ana"})"
                            "\n"
                            R"({"cmd":"run","seconds":1.5})"
                            "\n"
                            R"({"cmd":"store_dump"})"
                            "\n";
    // A file store with progress from an earlier run: the replay starts from the same.
    {
        std::string error;
        auto s = SettingsStore::OpenFile(store, &error);
        ASSERT_TRUE(s) << error;
        s->SetInt("CurrentXP", 40);
    }
    Ran recorded = RunApp(
        {"--automation", "--store", store, "--seed", "11", "--assets", kAssets, "--record", record}, run);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // Eight requests give eight answers: the bogus one is answered too and does not stop the run.
    // The last answer is the store dump that both playbacks are measured against.
    ASSERT_EQ(recorded.answers.size(), 8u);
    const Json finalStore = recorded.answers.back()["values"];
    EXPECT_EQ(finalStore["CurrentXP"]["value"], 40);
    EXPECT_EQ(finalStore["TotalCash"]["value"], 700);

    // Played back on its own (a memory store seeded from the recording) ...
    Ran replayed = RunApp({"--replay", record, "--assets", kAssets});
    EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    EXPECT_NE(replayed.out.find("7 requests to frame 103, played back as recorded"), std::string::npos)
        << replayed.out;

    // ... and with automation going on afterwards: the same final store.
    Ran continued = RunApp({"--automation", "--replay", record}, R"({"cmd":"store_dump"})"
                                                                 "\n"
                                                                 R"({"cmd":"state"})"
                                                                 "\n");
    // The replayed requests write no answers here; the two lines belong to the two new requests.
    ASSERT_EQ(continued.answers.size(), 2u) << continued.err;
    EXPECT_EQ(continued.answers[0]["values"], finalStore);
    // The same frame as in the report above: neither of the new requests runs a frame.
    EXPECT_EQ(continued.answers[1]["frame"], 103);

    // A changed recording does not play back the same, and says where.
    {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find("\"value\":700");
        ASSERT_NE(at, std::string::npos);
        // 11 is the length of "value":700 with its quotes, and the new text is just as long, so
        // only the amount changes.
        s.replace(at, 11, "\"value\":701");
        // The temporary stream closes at the end of this statement, so the recording is complete
        // on disk before the next run reads it.
        std::ofstream(record, std::ios::trunc) << s;
    }
    Ran changed = RunApp({"--replay", record});
    // Status 1 tells a playback that differs from a start-up failure, which gives 2.
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.out.find("did not play back as recorded"), std::string::npos) << changed.out;
    std::filesystem::remove(record);
    std::filesystem::remove(store);
    std::filesystem::remove(store + "-wal");
    std::filesystem::remove(store + "-shm");
}

// Checks that the listed names are present and nothing more, so new groups and types can be
// registered without touching this test.
TEST(GameTypes, EveryEngineGroupIsRegisteredUnderItsSceneNames) {
    TypeRegistry& reg = TypeRegistry::Global();
    GameTypes::RegisterAll(reg);
    const std::vector<std::string> groups = GameTypes::Groups();
    for (const char* group : {"input", "ui", "media", "physics", "packages", "scene_io"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;
    for (const char* name : {"Canvas", "Button", "Text", "AudioSource", "Animator", "Rigidbody",
                             "BoxCollider", "VehicleController"})
        EXPECT_NE(reg.Find(name), nullptr) << name;
}
