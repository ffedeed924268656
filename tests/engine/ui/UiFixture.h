// A small UI world for the UI tests: a screen-space canvas and helpers to put
// elements on it, and a component that records the pointer events it gets.
#pragma once

#include "engine/core/PointerEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Appends "<object>:<event>#<pointer>" for every pointer event.
class PointerLog : public Component {
  public:
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    PointerEventData last;
    void Note(const char* what, const PointerEventData& e) {
        last = e;
        Events().push_back(fmt::format("{}:{}#{}", Object().Name(), what, e.pointerId));
    }
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
};

struct UiTest : ::testing::Test {
    TestWorld w;
    InputSystem& input = w.engine().GetSystem<InputSystem>();
    UISystem& ui = w.engine().GetSystem<UISystem>();
    Canvas* canvas = nullptr;

    UiTest() {
        PointerLog::Events().clear();
        canvas = w.Add<Canvas>("Canvas");
    }

    std::vector<std::string>& events() { return PointerLog::Events(); }

    RectTransform* Rect(SceneObject* o) { return RectTransform::Of(*o); }

    // An element with point anchors at `anchor`, the given pivot, position and size.
    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 position,
                         Vec2 size, bool image = true) {
        SceneObject* o = w.Create(name, parent ? parent : &canvas->Object());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        if (image) o->AddComponent<Image>();
        return o;
    }
    // A centred element with its lower-left corner at `lowerLeft` (screen pixels on an unscaled canvas).
    SceneObject* Box(const std::string& name, Vec2 lowerLeft, Vec2 size, SceneObject* parent = nullptr) {
        return Element(name, parent, {0, 0}, {0, 0}, lowerLeft, size);
    }
    SceneObject* LoggedBox(const std::string& name, Vec2 lowerLeft, Vec2 size,
                           SceneObject* parent = nullptr) {
        SceneObject* o = Box(name, lowerLeft, size, parent);
        o->AddComponent<PointerLog>();
        return o;
    }
};
