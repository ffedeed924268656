/*
 * Works out a canvas's scale from its settings and the screen size, finds canvases by walking up
 * the parents, and keeps the UI system's list of canvases in step with the component's life. Both
 * parent walks go through Of, which passes over a canvas that is being destroyed, so such a canvas
 * no longer counts as a root for those below it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

Vec2 Canvas::ScreenSize() const {
    return GetEngine().GetSystem<InputSystem>().ScreenSize();
}

float Canvas::ScaleFactor() const {
    float s = 1.0f;
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) {
        s = scaleFactor;
    } else {
        const Vec2 screen = ScreenSize();
        const Vec2 ref = referenceResolution;
        if (ref.x > 0.0f && ref.y > 0.0f && std::isfinite(ref.x) && std::isfinite(ref.y)) {
            const float byWidth = screen.x / ref.x;
            const float byHeight = screen.y / ref.y;
            switch (screenMatchMode) {
                case CanvasScreenMatchMode::MatchWidthOrHeight: {
                    const float match =
                        std::isfinite(matchWidthOrHeight) ? Math::Clamp01(matchWidthOrHeight) : 0.0f;
                    // For a 1600x300 screen and an 800x600 reference the ratios are 2 and 0.5. At
                    // match 0.5 their logarithms 1 and -1 average to 0, which gives scale 1, where
                    // a plain average would give 1.25.
                    s = std::exp2(Math::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), match));
                    break;
                }
                case CanvasScreenMatchMode::Expand:
                    s = std::min(byWidth, byHeight);
                    break;
                case CanvasScreenMatchMode::Shrink:
                    s = std::max(byWidth, byHeight);
                    break;
            }
        } else {
            // A reference size that cannot be divided by gets a negative scale, which fails the
            // test below and leads to the fallback.
            s = -1.0f;
        }
    }
    // A NaN scale fails the comparison as well, so it also ends in the fallback of 1.
    if (s > 0.0f && std::isfinite(s)) return s;
    // The flag is not reset here, so later calls on this canvas fall back without logging again.
    if (!warned_) {
        warned_ = true;
        Log::Errorf("Canvas '{}': its scale settings give no usable scale; it is drawn at scale 1",
                    Object().Name());
    }
    return 1.0f;
}

Canvas* Canvas::Of(const SceneObject& object) {
    // The class is final: an exact type test finds what a cast would, cheaply.
    for (const auto& c : object.Components()) {
        Component* comp = c.get();
        if (!comp->IsDestroying() && typeid(*comp) == typeid(Canvas)) return static_cast<Canvas*>(comp);
    }
    return nullptr;
}

bool Canvas::IsRoot() const {
    for (const SceneObject* p = Object().Parent(); p; p = p->Parent())
        if (Of(*p)) return false;
    return true;
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    // Goes on past the first canvas found, so the topmost one wins.
    for (const SceneObject* p = Object().Parent(); p; p = p->Parent())
        if (const Canvas* c = Of(*p)) root = c;
    return root;
}

void Canvas::Awake() {
    GetEngine().GetSystem<UISystem>().NoteLayoutChange();  // a new canvas changes what is laid out how
    if (!RectTransform::Of(Object())) Object().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    GetEngine().GetSystem<UISystem>().RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    // The UI system is looked up with a null check here, unlike in OnEnable, so disabling also
    // works when there is none.
    if (UISystem* ui = GetEngine().FindSystem<UISystem>()) ui->UnregisterCanvas(*this);
}

void Canvas::OnDestroy() {
    if (UISystem* ui = GetEngine().FindSystem<UISystem>()) ui->UnregisterCanvas(*this);
}
