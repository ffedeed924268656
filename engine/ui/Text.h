// Text: a text label (text, colour with alpha, font, font size, alignment).
// Headless, a label only holds what it shows; the front end lays it out and
// draws it inside the label's rectangle.
#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { color = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f); }

    std::string text;
    std::shared_ptr<Font> font;  // nullptr: the front end's default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    // Rich-text labels read markup tags in their text.
    virtual bool IsRichText() const { return false; }
};
