/*
 * Writes a recording line by line: Open truncates the file and writes the header, then Record
 * appends one entry per call, both through WriteLine.
 */
#include "app/ReplayRecorder.h"

#include "engine/core/Log.h"

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "the replay file '" + path + "' cannot be written";
        return false;
    }
    path_ = path;
    WriteLine(ReplayFile::HeaderJson(header));
    if (failed_) {
        error = "the replay file '" + path + "' cannot be written";
        return false;
    }
    Log::Infof("Recording the run to {}", path);
    return true;
}

void ReplayRecorder::Record(int64_t frame, const JsonValue& request, const JsonValue& answer) {
    // Without an open file the call does nothing and is not counted.
    if (!out_.is_open()) return;
    WriteLine(ReplayFile::EntryJson(frame, request, answer));
    ++count_;
}

void ReplayRecorder::WriteLine(const JsonValue& j) {
    out_ << j.dump(-1, ' ', false, JsonValue::error_handler_t::replace) << '\n';
    // Flushing makes a write error show at once, which Open relies on when it tests `failed_`.
    out_.flush();
    if (!out_ && !failed_) {
        failed_ = true;
        Log::Errorf("The replay file {} could not be written; the recording is incomplete", path_);
    }
}
