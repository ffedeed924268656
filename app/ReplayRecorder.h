// ReplayRecorder: writes a ReplayFile while a run goes on. Every line is
// flushed as it is written, so the record of a run that crashed is still
// whole up to the request before the crash.
#pragma once

#include "app/ReplayFile.h"

#include <fstream>
#include <string>

class ReplayRecorder {
  public:
    // Creates (or replaces) the file and writes the header.
    bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
    // One request that was answered ok, at the frame it came at.
    void Record(int64_t frame, const JsonValue& request, const JsonValue& answer);
    bool IsOpen() const { return out_.is_open(); }
    size_t Count() const { return count_; }

  private:
    void WriteLine(const JsonValue& j);

    std::ofstream out_;
    std::string path_;
    size_t count_ = 0;
    bool failed_ = false;
};
