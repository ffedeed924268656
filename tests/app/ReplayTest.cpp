// Replays: a recorded run plays back to the same answers and the same final
// store, and a run that goes another way is caught at the first difference.
#include "AppFixture.h"

#include "app/ReplayFile.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs a fixed script of JSON requests through a Protocol on a fresh world, then plays the same
// requests into another world and compares answers, frames and the final store. An observer on the
// protocol hands over the frame, the request and its answer; one test passes them to a
// ReplayRecorder that writes a file, another collects them in memory so that it can alter them.
// The player starts nothing itself: the caller builds the engine and sets the shared game clock
// first. The remaining tests feed ReplayFile broken text and send a header through its JSON form
// and back.
const char* kRun[] = {
    R"({"id":1,"cmd":"store_set","key":"TotalCash","type":"int","value":100})",
    R"({"id":2,"cmd":"step","frames":5})",
    R"({"id":3,"cmd":"call","path":"/Root","component":"AppProbe","method":"Roll"})",
    R"({"id":4,"cmd":"call","path":"/Root","component":"AppProbe","method":"Roll"})",
    R"({"id":5,"cmd":"fly"})",  // an error: not part of the recording
    R"({"id":6,"cmd":"click","path":"/Canvas/Button"})",
    R"({"id":7,"cmd":"get","path":"/Root","component":"AppProbe","field":"count"})",
    R"({"id":8,"cmd":"log","since":0})",
    R"({"id":9,"cmd":"clock","advance":3600})",
    R"({"id":10,"cmd":"store_set","key":"UserName","type":"string","value":"Ana"})",
    R"({"id":11,"cmd":"run","seconds":0.5})",
};

std::filesystem::path TempFile(const std::string& name) {
    // The process id keeps test programs that run at the same time from writing to one another's
    // file.
    return std::filesystem::temp_directory_path() / ("citybus_" + name + "_" + std::to_string(::getpid()));
}

ReplayHeader Header() {
    ReplayHeader h;
    h.version = "test";
    h.seed = 42;
    h.scene = "Main";
    h.clock = "2026-12-24T10:00:00";
    return h;
}

}  // namespace

TEST(Replay, ARecordedRunPlaysBackToTheSameStore) {
    const std::filesystem::path file = TempFile("replay");
    // Declared outside the block because the recorded world and the recorder are destroyed at its
    // end, before the file is read and played.
    JsonValue recordedStore;
    {
        AppWorld world;
        WallClock::Game().Set(*LocalDateTime::FromIso("2026-12-24T10:00:00"));
        // Declared before the protocol, so it is destroyed after it and the observer's reference
        // to it stays valid for as long as the protocol can call it.
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file.string(), Header(), error)) << error;
        Protocol protocol(world.engine);
        protocol.SetObserver([&](int64_t frame, const JsonValue& request, const JsonValue& answer) {
            recorder.Record(frame, request, answer);
        });
        for (const char* line : kRun) protocol.HandleLine(line);
        // Eleven requests less the unknown command "fly" leave ten records.
        EXPECT_EQ(recorder.Count(), std::size(kRun) - 1);
        recordedStore = Protocol::StoreValues(world.engine.Store());
    }

    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(ReplayFile::Read(file.string(), replay, error)) << error;
    EXPECT_EQ(replay.header.seed, 42u);
    EXPECT_EQ(replay.header.scene, "Main");
    // An assertion that ends the test, because the next check indexes into the entries.
    ASSERT_EQ(replay.entries.size(), std::size(kRun) - 1);
    // Entry 2 is the first Roll. The step before it ran five frames, so the roll was requested at
    // frame 5.
    EXPECT_EQ(replay.entries[2].frame, 5) << "the frame the request came at";

    AppWorld again;
    // The script moves the clock on by 3600, so it has to be put back to the recorded start before
    // the second run.
    WallClock::Game().Set(*LocalDateTime::FromIso(replay.header.clock));
    Protocol protocol(again.engine);
    const ReplayOutcome outcome = ReplayPlayer::Play(replay, protocol, again.engine);
    EXPECT_TRUE(outcome.Identical()) << outcome.firstDifference;
    EXPECT_EQ(outcome.requests, std::size(kRun) - 1);
    EXPECT_EQ(Protocol::StoreValues(again.engine.Store()), recordedStore);
    // Five frames come from the step request and thirty from the half second of run, which fits a
    // frame of 1/60 s; one more passes elsewhere in the script.
    EXPECT_EQ(again.engine.GetTime().FrameCount(), 5 + 1 + 30);
    std::filesystem::remove(file);
}

TEST(Replay, ADifferentRunIsCaughtAtItsFirstDifference) {
    ReplayFile replay;
    replay.header = Header();
    {
        AppWorld world;
        WallClock::Game().Set(*LocalDateTime::FromIso(replay.header.clock));
        Protocol protocol(world.engine);
        protocol.SetObserver([&](int64_t frame, const JsonValue& request, const JsonValue& answer) {
            // The same three values the recorder gets, kept in memory so that the cases below can
            // change them.
            replay.entries.push_back({frame, request, answer});
        });
        for (const char* line : kRun) protocol.HandleLine(line);
    }
    struct Case {
        const char* what;
        uint64_t seed;
        // Edits a copy of the recording before it is played; the seed case leaves it as it is.
        std::function<void(ReplayFile&)> change;
        std::string fragment;
    } cases[] = {
        {"another seed gives other rolls", 43, [](ReplayFile&) {}, "request 6"},
        {"a request recorded at another frame", 42, [](ReplayFile& r) { r.entries[3].frame = 99; },
         "recorded at frame 99"},
        {"an answer that was different", 42, [](ReplayFile& r) { r.entries[0].answer["extra"] = 1; },
         "request 1"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's edit does not show up in the next.
        ReplayFile changed = replay;
        c.change(changed);
        AppWorld world;
        WallClock::Game().Set(*LocalDateTime::FromIso(replay.header.clock));
        // The seed given here decides the rolls, not the one in the header, which is 42 in every
        // case. With 43 the expected first difference is at request 6, after both Roll calls, and
        // not at the calls themselves.
        world.engine.GetRandom().Seed(c.seed);
        Protocol protocol(world.engine);
        const ReplayOutcome outcome = ReplayPlayer::Play(changed, protocol, world.engine);
        EXPECT_FALSE(outcome.Identical()) << c.what;
        // Differences name requests counted from 1: entry 0 is "request 1".
        EXPECT_NE(outcome.firstDifference.find(c.fragment), std::string::npos)
            << c.what << ": " << outcome.firstDifference;
        EXPECT_EQ(outcome.requests, replay.entries.size()) << "the replay plays on after a difference";
    }
}

TEST(Replay, BrokenFilesAreRefusedWithTheLine) {
    // The cases go deeper into the format step by step: no text, no JSON, no marker, another
    // format number, then a header with a single bad value, and last a good header followed by a
    // bad second line. The fragment is the part of the message that tells which check refused the
    // text.
    struct Case {
        std::string text;
        std::string fragment;
    } cases[] = {
        {"", "empty"},
        {"not json\n", ":1: the line is not JSON"},
        {R"({"seed":1})"
         "\n",
         "not a citybus replay"},
        {R"({"citybusReplay":2,"seed":1})"
         "\n",
         "format 1"},
        {R"({"citybusReplay":1,"seed":-1,"frameTime":0.02,"screen":[1,1],"scene":"A","clock":"2026-01-01T00:00:00","store":{}})"
         "\n",
         "\"seed\""},
        {R"({"citybusReplay":1,"seed":1,"frameTime":0.02,"screen":[1,1],"scene":"A","clock":"soon","store":{}})"
         "\n",
         "\"clock\""},
        {R"({"citybusReplay":1,"seed":1,"frameTime":0.02,"screen":[1,1],"scene":"A","clock":"2026-01-01T00:00:00","store":{"K":{"type":"int","value":"x"}}})"
         "\n",
         "'K'"},
        {R"({"citybusReplay":1,"seed":1,"frameTime":0.02,"screen":[1,1],"scene":"A","clock":"2026-01-01T00:00:00","store":{}})"
         "\n"
         R"({"frame":0,"request":[1]})"
         "\n",
         ":2: \"request\""},
    };
    for (const Case& c : cases) {
        // The text comes from the stream, so "run.replay" need not exist; it only names the
        // source.
        std::istringstream in(c.text);
        ReplayFile out;
        std::string error;
        EXPECT_FALSE(ReplayFile::Parse(in, "run.replay", out, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    ReplayFile out;
    std::string error;
    EXPECT_FALSE(ReplayFile::Read("/nonexistent/dir/run.replay", out, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(Replay, HeaderSurvivesTheFile) {
    ReplayHeader h = Header();
    // 1/30 has no exact binary form, so the exact comparison below fails if the JSON keeps too few
    // digits.
    h.frameTime = 1.0f / 30.0f;
    h.screenWidth = 800;
    h.screenHeight = 480;
    // The largest 64-bit unsigned value, 2^64 - 1. It fits neither a signed 64-bit integer nor,
    // exactly, a double, so a detour through either would change it.
    h.seed = 18446744073709551615ull;
    h.store = {{"TotalCash", {{"type", "int"}, {"value", 7}}},
               {"Volume", {{"type", "float"}, {"value", 0.1f}}}};
    // A header line with no entries after it is a complete replay.
    std::istringstream in(ReplayFile::HeaderJson(h).dump() + "\n");
    ReplayFile out;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(in, "x", out, error)) << error;
    EXPECT_EQ(out.header.frameTime, h.frameTime) << "a float frame time comes back exactly";
    EXPECT_EQ(out.header.seed, h.seed);
    EXPECT_EQ(out.header.screenWidth, 800);
    EXPECT_EQ(out.header.store, h.store);
}
