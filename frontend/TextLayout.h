// TextLayout: breaks a label's text into lines that fit its rectangle and
// places them by the label's alignment. Runs of one style (a rich-text
// label has several) flow on together; lines break between words, at line
// breaks in the text, and a word longer than the line stands alone on its
// line. Positions are pixels from the rectangle's top-left corner, y down.
// Measuring is left to a TextMeasurer (the front end's fonts; tests use a
// fixed-width stand-in).
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>
#include <vector>

struct TextStyle {
    int pixelSize = 14;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
    std::string_view text;
    TextStyle style;
    Color color;
};

struct TextPiece {
    std::string text;
    TextStyle style;
    Color color;
    float x = 0, y = 0;  // top-left, pixels from the rectangle's top-left, y down
    float width = 0, height = 0;
    size_t run = 0;  // the index of the run it comes from
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual float Width(std::string_view text, const TextStyle& style) = 0;
    virtual float LineHeight(const TextStyle& style) = 0;
};

struct TextLayoutResult {
    std::vector<TextPiece> pieces;
    Vec2 caret{0, 0};  // where typing would go on: after the last character (top of its line)
    float caretHeight = 0;
    float height = 0;  // of all the lines
};

class TextLayout {
  public:
    // `wrapWidth` <= 0: no wrapping. `box` is the rectangle's size in pixels.
    static void Layout(const std::vector<TextRun>& runs, float wrapWidth, TextAnchor alignment, Vec2 box,
                       TextMeasurer& measurer, TextLayoutResult& out);
};
