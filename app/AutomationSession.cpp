/*
 * Pulls request lines straight from the stream's buffer and passes each to the protocol, writing
 * its answer before reading the next.
 */
#include "app/AutomationSession.h"

#include "app/Protocol.h"

bool AutomationSession::ReadLine(std::istream& in, std::string& line, size_t maxBytes, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a line break still counts as a line.
            return any;
        }
        any = true;
        if (c == '\n') return true;
        // With maxBytes 4, "abcdef" leaves "abcd" and sets tooLong; the rest is consumed, so the
        // next read starts on a fresh line.
        if (line.size() < maxBytes)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
}

int AutomationSession::Run() {
    std::string line;
    bool tooLong = false;
    while (!protocol_->QuitRequested() && ReadLine(*in_, line, Protocol::kMaxLineBytes, tooLong)) {
        ++lines_;
        // An over-long line is answered as such, without parsing what was kept of it.
        const std::string answer = tooLong ? Protocol::LineTooLongAnswer() : protocol_->HandleLine(line);
        *out_ << answer << '\n';
        out_->flush();
        if (!*out_) break;  // nobody reads the answers any more
    }
    return 0;
}
