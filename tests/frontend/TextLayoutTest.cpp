// Text layout in a label's rectangle, measured with a fixed-width stand-in
// font (10 pixels a character at 20 pixels; line height 1.2 x the size).
#include "frontend/TextLayout.h"

#include <gtest/gtest.h>

namespace {

class FixedWidth final : public TextMeasurer {
  public:
    float Width(std::string_view text, const TextStyle& s) override {
        return static_cast<float>(text.size()) * s.pixelSize * 0.5f;
    }
    float LineHeight(const TextStyle& s) override { return s.pixelSize * 1.2f; }
};

TextLayoutResult Lay(const std::string& text, float width, TextAnchor a, Vec2 box = {200, 100}) {
    FixedWidth m;
    TextLayoutResult out;
    TextLayout::Layout({TextRun{text, TextStyle{20}, Color::White()}}, width, a, box, m, out);
    return out;
}

std::vector<std::string> Lines(const TextLayoutResult& r) {
    std::vector<std::string> out;
    float y = -1;
    for (const TextPiece& p : r.pieces) {
        if (p.y != y) out.emplace_back();
        y = p.y;
        out.back() += p.text;
    }
    return out;
}

TEST(TextLayout, WrapsBetweenWordsAtTheRectangleWidth) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Route 1", 200, {"Route 1"}},
        {"Alder to Birch and back", 100, {"Alder to ", "Birch and ", "back"}},
        {"Supercalifragilistic bus", 100, {"Supercalifragilistic ", "bus"}},  // a long word stands alone
        {"one\ntwo", 200, {"one", "two"}},
        {"no wrap at all here", 0, {"no wrap at all here"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(Lay(c.text, c.width, TextAnchor::UpperLeft)), c.lines);
    }
}

TEST(TextLayout, PlacesLinesByTheLabelsAlignment) {
    // "abcd" is 40 wide and 24 high in a 200 x 100 box.
    struct Case {
        TextAnchor anchor;
        float x, y;
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},      {TextAnchor::UpperCenter, 80, 0},
        {TextAnchor::UpperRight, 160, 0},   {TextAnchor::MiddleLeft, 0, 38},
        {TextAnchor::MiddleCenter, 80, 38}, {TextAnchor::LowerRight, 160, 76},
    };
    for (const Case& c : cases) {
        const TextLayoutResult r = Lay("abcd", 200, c.anchor);
        ASSERT_EQ(r.pieces.size(), 1u);
        EXPECT_FLOAT_EQ(r.pieces[0].x, c.x);
        EXPECT_FLOAT_EQ(r.pieces[0].y, c.y);
    }
    // Trailing spaces do not push centred text off its middle.
    EXPECT_FLOAT_EQ(Lay("abcd  ", 200, TextAnchor::UpperCenter).pieces[0].x, 80);
}

TEST(TextLayout, TheCaretFollowsTheLastCharacter) {
    const TextLayoutResult r = Lay("ab", 200, TextAnchor::UpperLeft);
    EXPECT_FLOAT_EQ(r.caret.x, 20);
    EXPECT_FLOAT_EQ(r.caretHeight, 24);
    const TextLayoutResult empty = Lay("", 200, TextAnchor::MiddleCenter);
    EXPECT_TRUE(empty.pieces.empty());
    EXPECT_FLOAT_EQ(empty.caret.x, 100);  // an empty field types from its middle
}

TEST(TextLayout, RunsOfDifferentSizesShareALine) {
    FixedWidth m;
    TextLayoutResult out;
    const std::vector<TextRun> runs = {{"Total ", TextStyle{20}, Color::White()},
                                       {"$ 250", TextStyle{40, true}, {1, 1, 0, 1}}};
    TextLayout::Layout(runs, 400, TextAnchor::UpperLeft, {400, 100}, m, out);
    ASSERT_EQ(out.pieces.size(), 2u);
    EXPECT_FLOAT_EQ(out.pieces[1].x, 60);
    EXPECT_TRUE(out.pieces[1].style.bold);
    // Both stand on the line's bottom: the small run sits lower by the size difference.
    EXPECT_FLOAT_EQ(out.pieces[0].y + out.pieces[0].height, out.pieces[1].y + out.pieces[1].height);
    EXPECT_FLOAT_EQ(out.height, 48);
}

}  // namespace
