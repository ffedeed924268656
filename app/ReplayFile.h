// ReplayFile: a recorded automation run - how it started and every request
// that was answered ok, with the frame it came at and its answer - so the run
// plays again identically (tests use it to pin down regressions).
//
// The file is JSON lines. The first line is the header:
//   {"citybusReplay":1,"version":"citybus 0.1.0","seed":7,"frameTime":0.016666668,
//    "screen":[1280,720],"scene":"GamePlay","clock":"2026-12-24T10:00:00",
//    "assets":"/path/to/assets","store":{"TotalCash":{"type":"int","value":500}}}
// then one line per request:
//   {"frame":0,"request":{"cmd":"step","frames":60},"answer":{"ok":true,...}}
// "store" is the progress store as it was before the first scene loaded and
// "clock" the game's wall clock at that moment (it stands still while a run is
// recorded, unless a clock request moves it).
#pragma once

#include "engine/core/SceneEvent.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ReplayHeader {
    std::string version;
    uint64_t seed = 0;
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 1280;
    int screenHeight = 720;
    std::string scene;
    std::string clock;  // local ISO date-time
    std::string assets;
    JsonValue store = JsonValue::object();  // {key: {"type": T, "value": V}}
};

struct ReplayEntry {
    int64_t frame = 0;
    JsonValue request;
    JsonValue answer;
};

class ReplayFile {
  public:
    static constexpr int kFormat = 1;

    ReplayHeader header;
    std::vector<ReplayEntry> entries;

    // False with a message naming the file and line when it is not a replay
    // of this format.
    static bool Read(const std::string& path, ReplayFile& out, std::string& error);
    static bool Parse(std::istream& in, const std::string& name, ReplayFile& out, std::string& error);

    static JsonValue HeaderJson(const ReplayHeader& header);
    static JsonValue EntryJson(int64_t frame, const JsonValue& request, const JsonValue& answer);
};
