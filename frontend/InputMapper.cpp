/*
 * Translates SDL events into pointer, key and text calls on the game's input system, or into
 * presses on a showing ad. Handle is the entry point: it converts the position, finds the pointer
 * the event belongs to and passes it on. Press decides once, at the start of a touch or click,
 * whether the ad or the game gets it. That choice is stored with the pointer, so later moves and
 * the release follow it even if the ad has closed by then.
 */
#include "frontend/InputMapper.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/ads/AdsService.h"
#include "frontend/KeyMap.h"

#include <SDL.h>

// Scales to drawable pixels and flips y. In an 800 by 600 window with a 1600 by 1200 drawable,
// (100, 50) becomes (200, 1100). The window size must not be zero.
Vec2 InputMapper::WindowToScreen(float x, float y, const WindowMetrics& m) {
    const float sx = static_cast<float>(m.drawableWidth) / static_cast<float>(m.windowWidth);
    const float sy = static_cast<float>(m.drawableHeight) / static_cast<float>(m.windowHeight);
    return {x * sx, (static_cast<float>(m.windowHeight) - y) * sy};
}

// Touch positions are fractions of the window, clamped so that a finger never lands off screen. On
// a 1600 by 1200 drawable, (0.25, 0.1) becomes (400, 1080).
Vec2 InputMapper::TouchToScreen(float nx, float ny, const WindowMetrics& m) {
    return {Math::Clamp01(nx) * static_cast<float>(m.drawableWidth),
            (1.0f - Math::Clamp01(ny)) * static_cast<float>(m.drawableHeight)};
}

void InputMapper::Press(int pointer, Vec2 at, bool& toAd) {
    InputSystem& input = engine_->GetSystem<InputSystem>();
    AdsService* ads = engine_->FindSystem<AdsService>();
    toAd = ads && ads->IsShowing();
    if (toAd) {
        ads->PressAt(input.ScreenSize(), at);
        return;
    }
    input.PointerDown(pointer, at);
}

InputMapper::Finger* InputMapper::FindFinger(int64_t id, int* pointer) {
    // A slot keeps its old id after the finger lifts, so `down` must be checked too. Slot i is
    // pointer i + 1, because 0 is the mouse.
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingers_[i].down && fingers_[i].id == id) {
            if (pointer) *pointer = i + 1;
            return &fingers_[i];
        }
    return nullptr;
}

bool InputMapper::Handle(const SDL_Event& e, const WindowMetrics& m) {
    InputSystem& input = engine_->GetSystem<InputSystem>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as mouse events. Taking those would press twice, once as
            // the mouse and once as the finger.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            mouse_ = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), m);
            mouseInside_ = true;
            // A second press without a release first ends the old one, so the game sees downs and
            // ups in pairs.
            if (mouseDown_ && !mouseToAd_) input.PointerUp(kMousePointer, mouse_);
            mouseDown_ = true;
            Press(kMousePointer, mouse_, mouseToAd_);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            mouse_ = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), m);
            mouseInside_ = true;
            if (mouseDown_ && !mouseToAd_) input.PointerDrag(kMousePointer, mouse_);
            // Plain hovering updates the position but does not count as taken.
            return mouseDown_;
        case SDL_MOUSEBUTTONUP:
            // Without a press on record, for example after ReleaseAll, there is nothing to let go
            // of.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                return false;
            mouse_ = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), m);
            mouseDown_ = false;
            if (!mouseToAd_) input.PointerUp(kMousePointer, mouse_);
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            if (e.window.event == SDL_WINDOWEVENT_ENTER) mouseInside_ = true;
            return false;
        case SDL_FINGERDOWN: {
            const Vec2 at = TouchToScreen(e.tfinger.x, e.tfinger.y, m);
            int pointer = 0;
            if (Finger* f = FindFinger(e.tfinger.fingerId, &pointer)) {  // a press that never came up
                if (!f->toAd) input.PointerUp(pointer, f->last);
                f->down = false;
            }
            for (int i = 0; i < kMaxFingers; ++i) {
                if (fingers_[i].down) continue;
                // The slot is filled before Press, which writes the ad choice straight into it. If
                // fingers hold slots 0 and 1 and the first lifts, the next finger gets slot 0,
                // pointer 1.
                fingers_[i] = Finger{e.tfinger.fingerId, true, false, at};
                Press(i + 1, at, fingers_[i].toAd);
                return true;
            }
            return false;  // more fingers than the game follows
        }
        case SDL_FINGERMOTION: {
            int pointer = 0;
            Finger* f = FindFinger(e.tfinger.fingerId, &pointer);
            if (!f) return false;
            f->last = TouchToScreen(e.tfinger.x, e.tfinger.y, m);
            if (!f->toAd) input.PointerDrag(pointer, f->last);
            return true;
        }
        case SDL_FINGERUP: {
            int pointer = 0;
            Finger* f = FindFinger(e.tfinger.fingerId, &pointer);
            if (!f) return false;
            f->last = TouchToScreen(e.tfinger.x, e.tfinger.y, m);
            if (!f->toAd) input.PointerUp(pointer, f->last);
            f->down = false;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The key is already down, so a repeat changes nothing. Repeated characters come
            // through SDL_TEXTINPUT.
            if (e.key.repeat) return true;
            const Key key = KeyMap::FromScancode(e.key.keysym.scancode);
            if (key == Key::None) return false;
            input.SetKey(key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_TEXTINPUT:
            input.TypeText(e.text.text);
            return true;
        default:
            return false;
    }
}

void InputMapper::ReleaseAll() {
    InputSystem& input = engine_->GetSystem<InputSystem>();
    if (mouseDown_ && !mouseToAd_) input.PointerUp(kMousePointer, mouse_);
    mouseDown_ = false;
    for (int i = 0; i < kMaxFingers; ++i) {
        // Pointers that went to the ad are only forgotten, since the game never saw them go down.
        if (fingers_[i].down && !fingers_[i].toAd) input.PointerUp(i + 1, fingers_[i].last);
        fingers_[i].down = false;
    }
    input.ReleaseAllKeys();
}
