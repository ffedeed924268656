/*
 * Lays text out in two passes. The first cuts each run into words and stretches of spaces,
 * measures them and fills lines with pieces, a piece being the part of one run that falls on one
 * line. The second measures the finished pieces again, aligns each line in the box and sets the
 * caret. Both passes must use the same measurer and font, or lines would break at widths other
 * than those drawn.
 */
#include "frontend/TextLayout.h"

#include <algorithm>

namespace {

// A line's pieces run from firstPiece up to the next line's firstPiece; when the two are equal the
// line is empty.
struct Line {
    size_t firstPiece = 0;
    float width = 0;      // without trailing spaces
    float fullWidth = 0;  // with them
    float height = 0;
    bool wrapped = false;  // begun by wrapping, not by a line break
};

int Column(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return 0;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 1;
        default:
            return 2;
    }
}

int Row(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return 0;
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

void TextLayout::Layout(const std::vector<TextRun>& runs, float wrapWidth, TextAnchor alignment, Vec2 box,
                        TextMeasurer& measurer, TextLayoutResult& out) {
    out.pieces.clear();
    // There is one line from the start, so even empty text gets a height and a caret.
    std::vector<Line> lines(1);
    float penX = 0;
    lines.back().height = measurer.LineHeight(runs.empty() ? TextStyle{} : runs.front().style);

    auto newLine = [&](const TextStyle& style, bool wrapped) {
        // The height starts as that of the style at the break, which gives a blank line its
        // height; append raises it for taller runs.
        lines.push_back(Line{out.pieces.size(), 0, 0, measurer.LineHeight(style), wrapped});
        penX = 0;
    };
    // Appends to the current line's last piece when it has the same run, else starts a piece.
    auto append = [&](std::string_view text, const TextRun& run, size_t runIndex, float width, bool space) {
        Line& line = lines.back();
        // Only a piece begun on this line may be continued; the last piece of the line above stays
        // closed even when the run is the same.
        TextPiece* last = out.pieces.size() > line.firstPiece ? &out.pieces.back() : nullptr;
        if (!last || last->run != runIndex) {
            out.pieces.push_back(TextPiece{std::string(), run.style, run.color, penX, 0, 0, 0, runIndex});
            last = &out.pieces.back();
        }
        last->text.append(text);
        penX += width;
        line.fullWidth = penX;
        if (!space) line.width = penX;
        line.height = std::max(line.height, measurer.LineHeight(run.style));
    };

    for (size_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        std::string_view rest = run.text;
        while (!rest.empty()) {
            if (rest.front() == '\n') {
                newLine(run.style, false);
                rest.remove_prefix(1);
                continue;
            }
            // A word, or a stretch of spaces.
            const bool space = rest.front() == ' ';
            size_t n = 0;
            while (n < rest.size() && rest[n] != '\n' && ((rest[n] == ' ') == space)) ++n;
            // Tokens end where their run ends, so a word whose style changes midway can be broken
            // at the change.
            const std::string_view token = rest.substr(0, n);
            rest.remove_prefix(n);
            const float w = measurer.Width(token, run.style);
            // Wrapping needs a word already on the line, so an overlong word does not leave an
            // empty line before it. Half a pixel of excess is allowed: at a wrap width of 100 with
            // the pen at 80, a word of 20.4 stays and one of 21 wraps.
            if (!space && wrapWidth > 0 && penX > 0 && lines.back().width > 0 && penX + w > wrapWidth + 0.5f)
                newLine(run.style, true);
            if (space && penX == 0 && lines.back().wrapped) continue;  // a wrapped line starts with its word
            append(token, run, r, w, space);
        }
    }

    // Measure each piece once as a whole (kerning across its words) and place the lines.
    float total = 0;
    for (const Line& l : lines) total += l.height;
    const int row = Row(alignment), col = Column(alignment);
    // Text 40 high in a box of 100 starts at 0, 30 or 60. Text taller than the box gets a negative
    // start unless aligned to the top: 140 high in the middle starts at -20 and sticks out equally
    // at both ends.
    float y = row == 0 ? 0 : (row == 1 ? (box.y - total) * 0.5f : box.y - total);
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        const size_t end = li + 1 < lines.size() ? lines[li + 1].firstPiece : out.pieces.size();
        float width = 0;
        for (size_t p = line.firstPiece; p < end; ++p) {
            TextPiece& piece = out.pieces[p];
            // Trailing spaces of the line do not count for its alignment.
            std::string_view shown = piece.text;
            if (p + 1 == end)
                while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
            piece.x = width;
            // The piece keeps its full width, trailing spaces included; only the line's width
            // leaves them out. The caret below therefore moves on when a space is typed, while the
            // alignment does not.
            piece.width = measurer.Width(piece.text, piece.style);
            width += p + 1 == end ? measurer.Width(shown, piece.style) : piece.width;
        }
        line.width = width;
        const float x0 = col == 0 ? 0 : (col == 1 ? (box.x - width) * 0.5f : box.x - width);
        for (size_t p = line.firstPiece; p < end; ++p) {
            TextPiece& piece = out.pieces[p];
            piece.x += x0;
            piece.height = measurer.LineHeight(piece.style);
            piece.y = y + (line.height - piece.height);  // share a baseline at the line's bottom
        }
        if (li + 1 == lines.size()) {
            // An empty last line has no piece to measure from, so its caret stands at the aligned
            // start x0.
            const float fullEnd =
                end > line.firstPiece ? out.pieces[end - 1].x + out.pieces[end - 1].width : x0;
            out.caret = {fullEnd, y};
            out.caretHeight = line.height;
        }
        y += line.height;
    }
    out.height = total;
}
