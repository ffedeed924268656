/*
 * Plays the recorded entries in order through Protocol::Handle and counts those whose frame or
 * answer departs from the recording. A difference does not stop the run, but a quit does, so fewer
 * requests may be played than the file holds.
 */
#include "app/ReplayPlayer.h"

#include "app/Protocol.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

std::string Dump(const JsonValue& j) {
    return j.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

bool Compared(const JsonValue& request) {
    auto cmd = request.find("cmd");
    return !(cmd != request.end() && *cmd == "log");
}

}  // namespace

ReplayOutcome ReplayPlayer::Play(const ReplayFile& file, Protocol& protocol, Engine& engine) {
    ReplayOutcome outcome;
    for (size_t i = 0; i < file.entries.size() && !protocol.QuitRequested(); ++i) {
        const ReplayEntry& e = file.entries[i];
        // Taken before Handle, because the request itself may run frames.
        const int64_t frame = engine.GetTime().FrameCount();
        std::string difference;
        if (frame != e.frame)
            difference = "request " + std::to_string(i + 1) + " was recorded at frame " +
                         std::to_string(e.frame) + " and is played at frame " + std::to_string(frame);
        const JsonValue answer = protocol.Handle(e.request);
        ++outcome.requests;
        // Skipped when the frame already differs, so one request adds at most one difference.
        if (difference.empty() && Compared(e.request) && answer != e.answer)
            difference = "request " + std::to_string(i + 1) + " " + Dump(e.request) + " (frame " +
                         std::to_string(frame) + ") was answered " + Dump(e.answer) + " when recorded and " +
                         Dump(answer) + " now";
        if (!difference.empty()) {
            if (outcome.differences == 0) {
                outcome.firstDifference = difference;
                Log::Errorf("Replay: {}", difference);
            }
            ++outcome.differences;
        }
    }
    return outcome;
}
