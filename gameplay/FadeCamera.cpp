/*
 * Update steps the opacity and repaints the single pixel, which OnGUI then stretches over the
 * screen once Start has made the texture.
 */
#include "gameplay/FadeCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Gui.h"

#include <algorithm>

void FadeCamera::Start() {
    _texture = Texture::Make("FadeCamera", 1, 1, Color{0.0f, 0.0f, 0.0f, _alpha});
    Paint();
}

void FadeCamera::Paint() {
    if (_texture) _texture->SetPixel(0, 0, Color{0.0f, 0.0f, 0.0f, _alpha});
}

void FadeCamera::Update() {
    const float step = kFadeRate * GetTime().DeltaTime();
    if (!IsFadeOn && _alpha > 0.0f) {
        Log::Debugf("FalseIsFade + _alpha {} {}", IsFadeOn ? "True" : "False", _alpha);
        // The clamp ends the fade exactly at 0, so this branch stops running: 0.005 less a step of
        // 0.01 gives 0, and the pixel is not written again until the next fade.
        _alpha = std::max(_alpha - step, 0.0f);
        Paint();
    }
    if (IsFadeOn && _alpha < 1.0f) {
        Log::Debugf("TrueIsFade + _alpha {} {}", IsFadeOn ? "True" : "False", _alpha);
        _alpha = std::min(_alpha + step, 1.0f);
        Paint();
    }
}

void FadeCamera::OnGUI() {
    if (!_texture) return;  // not started yet
    const Vec2 screen = GetEngine().GetSystem<InputSystem>().ScreenSize();
    Gui::DrawTexture(GetEngine(), Rect(0.0f, 0.0f, screen.x, screen.y), _texture);
}
