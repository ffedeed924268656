// RichText: a text label whose text may carry markup tags:
//   <b>..</b>, <i>..</i>, <size=N>..</size>, <color=#RRGGBB>..</color>,
//   <color=#RRGGBBAA>..</color> and <color=NAME>..</color> (red, green, blue,
//   white, black, yellow, cyan, magenta, grey, gray, orange).
// A tag that is not one of these, or is not closed properly, is shown as
// plain text. The label's `text` keeps the markup; the automation protocol's
// `text` command reads it as it stands. Parse() turns it into runs for the
// front end; PlainText() drops the tags.
#pragma once

#include "engine/ui/Text.h"

#include <string>
#include <string_view>
#include <vector>

struct RichTextRun {
    std::string text;
    Color color;        // the label's colour unless a colour tag says otherwise
    int fontSize = 14;  // the label's size unless a size tag says otherwise
    bool bold = false;
    bool italic = false;
};

class RichText : public Text {
  public:
    bool IsRichText() const override { return true; }

    // Runs of equal style, in order; `base` and `baseSize` are the label's own.
    static std::vector<RichTextRun> Parse(std::string_view text, Color base, int baseSize);
    static std::string PlainText(std::string_view text);
    std::vector<RichTextRun> Runs() const { return Parse(text, color, fontSize); }
};
