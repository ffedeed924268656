// ReplayPlayer: plays the requests of a ReplayFile through a Protocol and
// compares what happens with the recording: every request must come at the
// frame it was recorded at and get the answer it got then ("log" answers are
// not compared: the log's line numbers depend on what the app logged before
// the first request).
#pragma once

#include "app/ReplayFile.h"

#include <string>

class Engine;
class Protocol;

struct ReplayOutcome {
    size_t requests = 0;     // requests played
    size_t differences = 0;  // requests whose frame or answer differed
    std::string firstDifference;
    bool Identical() const { return differences == 0; }
};

class ReplayPlayer {
  public:
    static ReplayOutcome Play(const ReplayFile& file, Protocol& protocol, Engine& engine);
};
