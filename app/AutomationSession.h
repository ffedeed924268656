// AutomationSession: the automation protocol's line loop. It reads request
// lines from `in` until the end of input or a quit and writes exactly one
// answer line for each to `out`, flushed at once so that a driving program
// can wait for it.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

class Protocol;

class AutomationSession {
  public:
    AutomationSession(Protocol& protocol, std::istream& in, std::ostream& out)
        : protocol_(&protocol), in_(&in), out_(&out) {}

    // The exit status: 0 (the end of input and a quit are both clean ends).
    int Run();
    size_t LinesHandled() const { return lines_; }

    // One line without its line break; false at the end of input. A line
    // longer than `maxBytes` is read to its end but kept only in part, and
    // `tooLong` says so.
    static bool ReadLine(std::istream& in, std::string& line, size_t maxBytes, bool& tooLong);

  private:
    Protocol* protocol_;
    std::istream* in_;
    std::ostream* out_;
    size_t lines_ = 0;
};
