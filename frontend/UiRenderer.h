// UiRenderer: the 2D layers over the 3D view, in this order:
//   1. every shown canvas, back to front as the UI system lists it: panels
//      and images (with their sprites), raw images (a camera's render
//      texture shows what that camera sees), text labels and rich-text
//      labels (TrueType, laid out in their rectangles, sized by the canvas
//      scale so that they read the same at every screen size), controls in
//      their pressed, highlighted and switched-off looks (an on-screen
//      driving button that is held looks pressed), and the caret of the
//      input field being typed in;
//   2. the GUI pass's draws (the fade layer), over the whole UI.
// Everything is in screen pixels, origin bottom-left.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <epoxy/gl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

class Engine;
class UiBatch;
class TextCache;
class TextureCache;
class Text;

class UiRenderer {
  public:
    // `mouse`: where the mouse is (screen pixels) when it is over the window.
    void DrawCanvases(Engine& engine, UiBatch& batch, TextCache& text, TextureCache& textures,
                      std::optional<Vec2> mouse, double realTime);
    void DrawGuiPass(Engine& engine, UiBatch& batch, TextureCache& textures);

    // Draws a text inside a screen quad (corners bottom-left, top-left,
    // top-right, bottom-right) with the label's settings; `scale` turns font
    // sizes into pixels. Answers the caret's place (bottom and top, screen).
    static std::array<Vec2, 2> DrawText(UiBatch& batch, TextCache& text, const void* owner,
                                        const std::array<Vec2, 4>& corners, const std::string& content,
                                        const std::string& fontFile, bool rich, Color color, int fontSize,
                                        float scale, TextAnchor alignment);

    size_t LastItemCount() const { return items_.size(); }

  private:
    void DrawLabel(UiBatch& batch, TextCache& text, const Text& label, const UiDrawItem& item, Color color,
                   bool caret, double realTime, GLuint white);
    std::vector<UiDrawItem> items_;
};
