// The frame's layout keeps what it laid out between frames: a steady frame
// lays out nothing, and whatever changes between frames is laid out again, so
// that even code that reads an element's object directly (not through its
// RectTransform, which lays out on demand) sees the fresh placement.
#include "UiFixture.h"

#include "engine/ui/Text.h"

#include <functional>

namespace {

// A panel stretched over the canvas less 50 px on each side, and a 50 x 50
// badge in the panel's upper-right corner: at 1280 x 720 the badge's pivot
// (its upper-right corner) stands at (1230, 670).
struct BadgeWorld {
    TestWorld w;
    InputSystem& input = w.engine().GetSystem<InputSystem>();
    UISystem& ui = w.engine().GetSystem<UISystem>();
    Canvas* canvas = w.Add<Canvas>("Canvas");
    SceneObject* panel = nullptr;
    SceneObject* badge = nullptr;

    BadgeWorld() {
        panel = Element("Panel", &canvas->Object(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
        Rect(panel)->SetAnchorMax({1, 1});
        badge = Element("Badge", panel, {1, 1}, {1, 1}, {0, 0}, {50, 50});
        w.Ticks(2);
    }
    static RectTransform* Rect(SceneObject* o) { return RectTransform::Of(*o); }
    // An image element with point anchors at `anchor`.
    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 position,
                         Vec2 size) {
        SceneObject* o = w.Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        o->AddComponent<Image>();
        return o;
    }
    // Where the badge's object stands, read from the object itself.
    Vec2 BadgeSeen() const { return Vec2{badge->Position()}; }
};

struct LayoutTest : ::testing::Test, BadgeWorld {};

TEST_F(LayoutTest, ASteadyFrameLaysOutNothingAndADirectMoveOnlyItsElement) {
    EXPECT_EQ(BadgeSeen(), Vec2(1230, 670));
    w.Tick();
    EXPECT_EQ(ui.ElementsLaidOut(), 0u) << "nothing changed";
    const uint64_t pose = badge->PoseVersion();
    w.Ticks(3);
    EXPECT_EQ(badge->PoseVersion(), pose);

    // Text, colours and pointer-free frames are no layout change either.
    panel->AddComponent<Text>();
    w.Tick();
    badge->GetComponent<Image>()->color = Color::Black();
    w.Tick();
    EXPECT_EQ(ui.ElementsLaidOut(), 0u);

    badge->SetLocalPosition({500, 300, 0});
    w.Tick();
    EXPECT_EQ(ui.ElementsLaidOut(), 1u) << "only the moved element takes its move in";
    EXPECT_EQ(BadgeSeen(), Vec2(1140, 660));

    Rect(panel)->SetSizeDelta({-200, -200});
    w.Tick();
    EXPECT_EQ(ui.ElementsLaidOut(), 3u) << "a field change lays out the canvas, the panel and the badge";
}

// Each change between frames, then one frame: the badge's object stands where
// a layout of everything puts it.
TEST_F(LayoutTest, WhatChangesBetweenFramesIsLaidOutByTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(BadgeWorld&)> change;
        Vec2 seen;
    } cases[] = {
        {"the panel's size",
         [](BadgeWorld& t) {
             t.Rect(t.panel)->SetSizeDelta({-200, -200});
         },
         {1180, 620}},
        {"the screen size", [](BadgeWorld& t) { t.input.SetScreenSize(800, 480); }, {750, 430}},
        {"the canvas's scale factor", [](BadgeWorld& t) { t.canvas->scaleFactor = 2.0f; }, {1180, 620}},
        {"the canvas's scaling mode",
         [](BadgeWorld& t) {
             t.canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
             t.canvas->referenceResolution = {640, 360};
         },
         {1180, 620}},
        {"the badge moved to the canvas itself",
         [](BadgeWorld& t) { t.badge->SetParent(&t.canvas->Object(), false); },
         {1280, 720}},
        {"the panel resized while hidden",
         [](BadgeWorld& t) {
             t.panel->SetActive(false);
             t.Rect(t.panel)->SetSizeDelta({-200, -200});
             t.panel->SetActive(true);
         },
         {1180, 620}},
        {"the screen resized while the canvas was switched off",
         [](BadgeWorld& t) {
             t.canvas->SetEnabled(false);
             t.input.SetScreenSize(800, 480);
             t.w.Tick();
             t.canvas->SetEnabled(true);
         },
         {750, 430}},
        {"a new parent rectangle between the badge and the panel",
         [](BadgeWorld& t) {
             SceneObject* inner = t.Element("Inner", t.panel, {0, 0}, {0, 0}, {0, 0}, {300, 200});
             t.badge->SetParent(inner, false);
         },
         {350, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BadgeWorld t;
        ASSERT_EQ(t.BadgeSeen(), Vec2(1230, 670));
        c.change(t);
        t.w.Tick();
        EXPECT_EQ(t.BadgeSeen(), c.seen);
        EXPECT_EQ(UISystem::ScreenRectOf(*t.badge)->Max(), c.seen) << "its rectangle agrees";
        t.w.Tick();
        EXPECT_EQ(t.BadgeSeen(), c.seen) << "and stays";
    }
}

TEST_F(LayoutTest, ADirectMoveIsTakenInByTheFrameSoTheAnchorsCarryItLater) {
    // Placed directly; the frame's layout takes that in as its anchored position.
    badge->SetLocalPosition({500, 300, 0});
    w.Tick();
    // The panel shrinks by 50 px on each side: the badge keeps its offset from
    // the corner it is anchored to.
    Rect(panel)->SetSizeDelta({-200, -200});
    w.Tick();
    EXPECT_EQ(BadgeSeen(), Vec2(1090, 610));
    EXPECT_EQ(Rect(badge)->AnchoredPosition(), Vec2(-90, -10));
}

TEST_F(LayoutTest, QueriesBetweenFramesSeeTheChangeAtOnce) {
    RectTransform* rt = Rect(badge);
    input.SetScreenSize(800, 480);
    EXPECT_EQ(rt->ScreenRect(), ::Rect(700, 380, 50, 50)) << "a new screen size";
    canvas->scaleFactor = 2.0f;
    EXPECT_EQ(rt->ScreenRect(), ::Rect(600, 280, 100, 100)) << "a new scale factor";
    Rect(panel)->SetSizeDelta({0, 0});
    EXPECT_EQ(rt->ScreenRect(), ::Rect(700, 380, 100, 100)) << "a new panel size";
    EXPECT_EQ(ui.ElementAt({750, 430}), badge) << "the hit test agrees";
    EXPECT_EQ(ui.ElementAt({690, 430}), panel);
}

TEST_F(LayoutTest, ElementsComeAndGoBetweenFrames) {
    // A copy joins the layout, and a removed element leaves it.
    SceneObject* copy = w.scene().Instantiate(*badge, panel);
    Rect(copy)->SetAnchoredPosition({-60, 0});
    w.Tick();
    EXPECT_EQ(Vec2{copy->Position()}, Vec2(1170, 670));
    w.scene().Destroy(badge);
    w.Tick();
    Rect(panel)->SetSizeDelta({-200, -200});
    w.Tick();
    EXPECT_EQ(Vec2{copy->Position()}, Vec2(1120, 620));
    EXPECT_EQ(ui.ElementsLaidOut(), 3u) << "the canvas, the panel and the copy";

    // A second canvas made later, its scale set after its elements.
    Canvas* overlay = w.Add<Canvas>("Overlay");
    SceneObject* corner = Element("Corner", &overlay->Object(), {1, 1}, {1, 1}, {-100, 0}, {10, 10});
    EXPECT_EQ(Vec2{corner->Position()}, Vec2(1180, 720));
    w.Tick();
    overlay->scaleFactor = 0.5f;
    w.Tick();
    EXPECT_EQ(Vec2{corner->Position()}, Vec2(1230, 720));
}

}  // namespace
