/*
 * Splits a marked-up string into runs of text that share one style. The parser gathers characters
 * until a known tag changes the style, then closes the run under the old style. Colours and sizes
 * nest on stacks, bold and italic by counting, and unknown tags stay in the text. PlainText reuses
 * the same parser and joins the runs.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <charconv>
#include <optional>

namespace {

// Takes a listed lower-case name, or # with six or eight hex digits. "#ff8000" gives 1, 128/255
// and 0, and alpha keeps its default of 1.
std::optional<Color> ParseColor(std::string_view v) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr std::array<Named, 11> kNamed = {{
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},
    }};
    for (const Named& n : kNamed)
        if (n.name == v) return n.color;
    // Checking the length first keeps v[0] valid for an empty value.
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        unsigned value = 0;
        const char* first = v.data() + 1 + i * 2;
        auto [ptr, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops quietly after one good digit, so a pair such as "fg" is caught only by
        // the pointer check.
        if (ec != std::errc() || ptr != first + 2) return std::nullopt;
        parts[i] = static_cast<float>(value) / 255.0f;
    }
    return Color(parts[0], parts[1], parts[2], parts[3]);
}

// The whole value must be a positive int: "12px", "0" and an overflowing number are refused.
std::optional<int> ParseSize(std::string_view v) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || ptr != v.data() + v.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

std::vector<RichTextRun> RichText::Parse(std::string_view text, Color base, int baseSize) {
    std::vector<RichTextRun> runs;
    // The base entries are never popped, so back() is valid throughout.
    std::vector<Color> colors{base};
    std::vector<int> sizes{baseSize};
    int bold = 0, italic = 0;
    std::string pending;
    // Must run before a style change, because it stamps the pending text with the current style.
    // Refused tags return before flushing and so do not split a run.
    auto flush = [&] {
        if (pending.empty()) return;
        runs.push_back(RichTextRun{pending, colors.back(), sizes.back(), bold > 0, italic > 0});
        pending.clear();
    };
    // Applies a tag; false when it is not one we know (it is then plain text).
    auto apply = [&](std::string_view tag) -> bool {
        if (tag == "b" || tag == "i") {
            flush();
            ++(tag == "b" ? bold : italic);
            return true;
        }
        if (tag == "/b" || tag == "/i") {
            // Each style has its own depth, so tags may overlap: in "<b><i>x</b>y</i>", y is
            // italic only.
            int& depth = tag == "/b" ? bold : italic;
            if (depth == 0) return false;
            flush();
            --depth;
            return true;
        }
        if (tag == "/color" || tag == "/size") {
            if (tag == "/color") {
                if (colors.size() <= 1) return false;
                flush();
                colors.pop_back();
            } else {
                if (sizes.size() <= 1) return false;
                flush();
                sizes.pop_back();
            }
            return true;
        }
        if (tag.substr(0, 6) == "color=") {
            const std::optional<Color> c = ParseColor(tag.substr(6));
            if (!c) return false;
            flush();
            colors.push_back(*c);
            return true;
        }
        if (tag.substr(0, 5) == "size=") {
            const std::optional<int> s = ParseSize(tag.substr(5));
            if (!s) return false;
            flush();
            sizes.push_back(*s);
            return true;
        }
        return false;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos && apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // After a refused tag only the "<" is copied, so a real tag further on is still found: "1
        // < 2 <b>x</b>" keeps its first "<" and makes x bold.
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::string RichText::PlainText(std::string_view text) {
    std::string out;
    // The colour and size are placeholders that do not affect the text.
    for (const RichTextRun& run : Parse(text, Color::White(), 14)) out += run.text;
    return out;
}
