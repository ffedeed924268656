/*
 * Checks how UI rectangles turn anchors, pivot, anchored position and size delta into screen
 * corners, and how screen points map back into an element's local space. Elements hang under the
 * fixture's canvas, which starts out 1280 x 720 with its origin at the lower left, so the expected
 * numbers are worked from that size unless a test changes it. Corners are mostly read straight
 * after a change; where a test calls Tick, it checks that the frame's layout agrees with what was
 * set.
 */
#include "UiFixture.h"

#include <cmath>
#include <limits>

namespace {

// Corners run clockwise from the bottom left. Two opposite corners are enough only for an upright
// rectangle, so this does not suit a turned element; z is not compared.
void ExpectCorners(const RectTransform& rt, Vec2 lowerLeft, Vec2 upperRight) {
    const std::array<Vec3, 4> c = rt.GetWorldCorners();
    EXPECT_NEAR(c[0].x, lowerLeft.x, 1e-3f);
    EXPECT_NEAR(c[0].y, lowerLeft.y, 1e-3f);  // bottom-left
    EXPECT_NEAR(c[1].x, lowerLeft.x, 1e-3f);
    EXPECT_NEAR(c[1].y, upperRight.y, 1e-3f);  // top-left
    EXPECT_NEAR(c[2].x, upperRight.x, 1e-3f);
    EXPECT_NEAR(c[2].y, upperRight.y, 1e-3f);  // top-right
    EXPECT_NEAR(c[3].x, upperRight.x, 1e-3f);
    EXPECT_NEAR(c[3].y, lowerLeft.y, 1e-3f);  // bottom-right
}

Vec2 Local(const RectTransform& rt, Vec2 screen) {
    // EXPECT_TRUE lets the test go on after a failed conversion, and this start value then makes
    // the later comparisons fail visibly too.
    Vec2 local{-999, -999};
    EXPECT_TRUE(rt.ScreenPointToLocalPoint(screen, local)) << screen.x << "," << screen.y;
    return local;
}

}  // namespace

using RectTransformTest = UiTest;

TEST_F(RectTransformTest, RootCanvasCoversTheScreen) {
    RectTransform* rt = Rect(&canvas->Object());
    ASSERT_NE(rt, nullptr) << "a canvas brings its own rectangle";
    ExpectCorners(*rt, {0, 0}, {1280, 720});
    EXPECT_EQ(rt->WorldPosition(), Vec3(640, 360, 0));
    input.SetScreenSize(800, 480);
    ExpectCorners(*rt, {0, 0}, {800, 480});
}

TEST_F(RectTransformTest, CentredPivotCornersAndTouchPointFromLowerLeft) {
    // A 200 x 100 area whose pivot is its centre, at 100, 50 from the screen's centre.
    SceneObject* area = Element("Area", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100});
    RectTransform* rt = Rect(area);
    // The anchor is the screen's centre, (640, 360), so the pivot lands at 640 + 100 and 360 + 50.
    // The corners lie half the size away from it: 740 - 100 = 640.
    EXPECT_EQ(rt->WorldPosition(), Vec3(740, 410, 0));
    ExpectCorners(*rt, {640, 360}, {840, 460});
    // The leading :: picks the rectangle type, because plain Rect here names the helper that
    // fetches an object's RectTransform.
    EXPECT_EQ(rt->LocalRect(), ::Rect(-100, -50, 200, 100));
    EXPECT_EQ(rt->Size(), Vec2(200, 100));

    struct Case {
        Vec2 screen, local;
    } cases[] = {
        {{740, 410}, {0, 0}}, {{640, 360}, {-100, -50}}, {{840, 460}, {100, 50}}, {{650, 455}, {-90, 45}}};
    for (const Case& c : cases) {
        const Vec2 local = Local(*rt, c.screen);
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        // The on-foot touch area's rule: (local + half the size difference) x local scale
        // is the touch point measured from the area's lower-left corner.
        const Vec2 p = (local + rt->SizeDelta() * 0.5f) * Vec2(rt->LocalScale());
        // For screen point (650, 455), local (-90, 45) plus (100, 50) gives (10, 95), which is 650
        // - 640 and 455 - 360. The rule needs a centred pivot and unstretched anchors; otherwise
        // half the size delta is not the distance from corner to pivot.
        EXPECT_NEAR(p.x, c.screen.x - 640, 1e-3f);
        EXPECT_NEAR(p.y, c.screen.y - 360, 1e-3f);
    }
    EXPECT_TRUE(rt->ContainsScreenPoint({640, 360})) << "lower-left edge belongs to the rectangle";
    EXPECT_FALSE(rt->ContainsScreenPoint({840, 410})) << "right edge does not";
    EXPECT_FALSE(rt->ContainsScreenPoint({639.9f, 400}));
}

TEST_F(RectTransformTest, CornerPivotsAndAnchors) {
    struct Case {
        const char* what;
        Vec2 anchor, pivot, position, size, lowerLeft;
    } cases[] = {
        {"lower-left anchor and pivot", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}},
        {"upper-right anchor and pivot", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}},
        {"upper-left anchor, centred pivot", {0, 1}, {0.5f, 0.5f}, {60, -40}, {100, 50}, {10, 655}},
        {"bottom-centre anchor, top-right pivot", {0.5f, 0}, {1, 1}, {0, 80}, {40, 40}, {600, 40}},
    };
    // The lower-left corner is anchor point + position - pivot x size. For the upper-left anchor
    // that is (0, 720) + (60, -40) - (50, 25) = (10, 655).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = Rect(Element(c.what, nullptr, c.anchor, c.pivot, c.position, c.size));
        ExpectCorners(*rt, c.lowerLeft, c.lowerLeft + c.size);
        // The local space has its origin at the pivot.
        const Vec2 local = Local(*rt, c.lowerLeft);
        EXPECT_NEAR(local.x, -c.pivot.x * c.size.x, 1e-3f);
        EXPECT_NEAR(local.y, -c.pivot.y * c.size.y, 1e-3f);
        EXPECT_EQ(rt->AnchoredPosition(), c.position);
    }
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParent) {
    // A panel that stretches over the canvas with a 20 x 10 margin.
    SceneObject* panel = w.Create("Panel", &canvas->Object());
    RectTransform* p = panel->AddComponent<RectTransform>();
    // With anchors at opposite corners the size delta is added to the parent's size: 1280 - 40 =
    // 1240 and 720 - 20 = 700. The pivot keeps its default, and the equal margins on opposite
    // sides show that this is the centre.
    p->SetAnchors({0, 0}, {1, 1});
    p->SetSizeDelta({-40, -20});
    p->SetAnchoredPosition({0, 0});
    ExpectCorners(*p, {20, 10}, {1260, 710});
    EXPECT_EQ(p->Size(), Vec2(1240, 700));
    EXPECT_EQ(p->SizeDelta(), Vec2(-40, -20));

    // A child pinned to the panel's top-left corner.
    RectTransform* c = Rect(Element("Corner", panel, {0, 1}, {0, 1}, {5, -5}, {50, 30}));
    // The panel's top-left corner is (20, 710); the offset (5, -5) makes (25, 705) the child's own
    // top-left corner.
    ExpectCorners(*c, {25, 675}, {75, 705});

    // A child stretched across the panel's lower half.
    SceneObject* half = w.Create("Half", panel);
    RectTransform* h = half->AddComponent<RectTransform>();
    // Half of the panel's 700 units is 350, so the top edge lies at 10 + 350 = 360.
    h->SetAnchors({0, 0}, {1, 0.5f});
    h->SetSizeDelta({0, 0});
    h->SetAnchoredPosition({0, 0});
    ExpectCorners(*h, {20, 10}, {1260, 360});

    // A smaller screen: everything stretched follows; the pinned child keeps its offset.
    input.SetScreenSize(640, 480);
    // The panel is now 600 x 460, so the lower half ends at 10 + 230 = 240. The corners must show
    // this before a frame has run.
    ExpectCorners(*p, {20, 10}, {620, 470});
    ExpectCorners(*c, {25, 435}, {75, 465});
    ExpectCorners(*h, {20, 10}, {620, 240});
    w.Tick();
    EXPECT_NEAR(c->Object().Position().x, 25, 1e-3f) << "the frame's layout moves the object itself too";
    EXPECT_NEAR(c->Object().Position().y, 465, 1e-3f);
}

TEST_F(RectTransformTest, ScaledCanvasMapsReferenceUnitsToPixels) {
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {640, 360};
    // Both ratios, 1280 / 640 and 720 / 360, are 2, so the way width and height are matched makes
    // no difference here.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    RectTransform* cr = Rect(&canvas->Object());
    EXPECT_EQ(cr->Size(), Vec2(640, 360));
    ExpectCorners(*cr, {0, 0}, {1280, 720});

    RectTransform* rt = Rect(Element("Button", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}));
    // Offsets are scaled on their way to the screen: 640 + 10 x 2 = 660 and 360 + 20 x 2 = 400.
    // Local points undo the scale: (560 - 660) / 2 = -50.
    EXPECT_NEAR(rt->WorldPosition().x, 660, 1e-3f);
    EXPECT_NEAR(rt->WorldPosition().y, 400, 1e-3f);
    ExpectCorners(*rt, {560, 350}, {760, 450});
    const Vec2 local = Local(*rt, {560, 350});
    EXPECT_NEAR(local.x, -50, 1e-3f) << "local points are in reference units";
    EXPECT_NEAR(local.y, -25, 1e-3f);
    EXPECT_EQ(rt->Size(), Vec2(100, 50));
}

TEST_F(RectTransformTest, MatchWidthOrHeight) {
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {800, 600};
    input.SetScreenSize(1600, 600);  // twice as wide, as high
    struct Case {
        float match, scale;
    } cases[] = {{0, 2}, {1, 1}, {0.5f, std::sqrt(2.0f)}, {-3, 2}, {7, 1}};
    // The width ratio is 2 and the height ratio 1. Halfway gives the square root of 2 rather than
    // 1.5, because the blend is geometric. Values outside 0 to 1 act as the nearer end, so -3
    // behaves as 0 and 7 as 1.
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f) << c.match;
        EXPECT_NEAR(Rect(&canvas->Object())->Size().x, 1600 / c.scale, 1e-2f);
    }
}

TEST_F(RectTransformTest, ExpandAndShrinkTakeTheSmallerOrTheLargerScale) {
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.3f;  // only read when matching width or height
    struct Case {
        int width, height;
        CanvasScreenMatchMode mode;
        float scale;
    } cases[] = {
        {1280, 720, CanvasScreenMatchMode::Expand, 1.0f},
        {2400, 1080, CanvasScreenMatchMode::Expand, 1.5f},  // wider: the height limits
        {1024, 768, CanvasScreenMatchMode::Expand, 0.8f},   // narrower: the width limits
        {2400, 1080, CanvasScreenMatchMode::Shrink, 2400.0f / 1280.0f},
        {1024, 768, CanvasScreenMatchMode::Shrink, 768.0f / 720.0f},
    };
    // Expand takes the smaller ratio and Shrink the larger. At 2400 x 1080 the ratios are 1.875
    // and 1.5; at 1024 x 768 they are 0.8 and about 1.067.
    for (const Case& c : cases) {
        input.SetScreenSize(c.width, c.height);
        canvas->screenMatchMode = c.mode;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height;
        const Vec2 size = Rect(&canvas->Object())->Size();
        // Shrink gives no such promise: at 1024 x 768 it leaves 960 units of width, less than the
        // reference 1280.
        if (c.mode == CanvasScreenMatchMode::Expand) {
            EXPECT_GE(size.x, 1280 - 1e-2f) << "never narrower than the reference";
            EXPECT_GE(size.y, 720 - 1e-2f) << "never lower than the reference";
        }
        ExpectCorners(*Rect(&canvas->Object()), {0, 0}, {float(c.width), float(c.height)});
    }
}

TEST_F(RectTransformTest, UnusableScaleSettingsDrawAtScaleOne) {
    LogCapture log;
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {0, 600};
    EXPECT_EQ(canvas->ScaleFactor(), 1.0f);
    canvas->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = -2;
    EXPECT_EQ(canvas->ScaleFactor(), 1.0f);
    canvas->scaleFactor = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_EQ(log.Count("no usable scale"), 1) << "reported once, not every frame";
}

TEST_F(RectTransformTest, PointsThatCannotBeConvertedReportFailure) {
    SceneObject* o = Element("Card", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    RectTransform* rt = Rect(o);
    // Preset so that a write on the failure path is noticed.
    Vec2 local{7, 7};
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({std::numeric_limits<float>::quiet_NaN(), 0}, local));
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({0, std::numeric_limits<float>::infinity()}, local));
    EXPECT_EQ(local, Vec2(7, 7)) << "a failed conversion leaves the output alone";

    o->SetLocalEulerAngles({0, 90, 0});  // turned edge-on to the screen
    // The rectangle's plane now runs along the view direction, so a screen point no longer picks
    // out one point on it.
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({640, 360}, local));
    EXPECT_FALSE(rt->ContainsScreenPoint({640, 360}));

    o->SetLocalEulerAngles({0, 60, 0});  // turned, but still facing the screen
    // The cosine of 60 degrees is 0.5, so 25 pixels right of the centre at 640 are 25 / 0.5 = 50
    // local units.
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({665, 360}, local));
    EXPECT_NEAR(local.x, 50, 1e-2f) << "half its width shows on the screen";

    // The turn is undone first, so that the zero width alone causes the next failure.
    o->SetLocalEulerAngles({0, 0, 0});
    o->SetLocalScale({0, 1, 1});  // squashed to nothing
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({640, 360}, local));
    o->SetLocalScale({2, 2, 1});
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({740, 360}, local));
    EXPECT_NEAR(local.x, 50, 1e-3f) << "local units shrink with the element's scale";
    ExpectCorners(*rt, {540, 260}, {740, 460});
}

TEST_F(RectTransformTest, MovingTheObjectAndSettingTheFieldsStayInStep) {
    SceneObject* pad = Element("Pad", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    RectTransform* rt = Rect(pad);
    EXPECT_EQ(pad->Position(), Vec3(640, 360, 0));

    // A pad that centres itself under the finger is moved by world position.
    pad->SetPosition({300, 200, 0});
    // Written through the object, read back from the rectangle: 300 - 640 = -340 and 200 - 360 =
    // -160. Were the fields left behind, the next layout would pull the pad back.
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(-340, -160));
    ExpectCorners(*rt, {250, 150}, {350, 250});

    // A knob placed by anchored position moves the object at once.
    rt->SetAnchoredPosition({10, -20});
    EXPECT_EQ(pad->Position(), Vec3(650, 340, 0));
    // Changing the size keeps the pivot where it is.
    rt->SetSizeDelta({40, 40});
    EXPECT_EQ(pad->Position(), Vec3(650, 340, 0));
    ExpectCorners(*rt, {630, 320}, {670, 360});

    // Re-parented keeping its world placement (the minimap's icons).
    SceneObject* panel = Box("Panel", {100, 100}, {400, 300});
    // Passing true keeps the world placement, so the anchored position must be worked out again
    // for the new parent: 650 - 300 = 350 and 340 - 250 = 90.
    pad->SetParent(panel, true);
    EXPECT_EQ(pad->Position(), Vec3(650, 340, 0));
    ExpectCorners(*rt, {630, 320}, {670, 360});
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(350, 90))
        << "from the panel's centre (the anchor point) at (300, 250)";
}

TEST_F(RectTransformTest, ARectangleAddedToAPlacedObjectKeepsItsPlace) {
    SceneObject* o = w.Create("Placed", &canvas->Object());
    o->SetLocalPosition({30, 40, 0});
    RectTransform* rt = o->AddComponent<RectTransform>();
    // The new rectangle takes its fields from where the object already is. Its default anchors are
    // at the parent's centre, so the local position and the anchored position are the same
    // numbers.
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(30, 40));
    EXPECT_EQ(o->Position(), Vec3(670, 400, 0));
}

TEST_F(RectTransformTest, FieldsSetWhileASceneIsBuiltWinOverThePosition) {
    // Inside a build the rule of the test above is reversed: the position 999 must lose to the
    // fields, even though the rectangle is added after it was set.
    w.scene().BeginBuild();
    SceneObject* o = w.Create("Loaded", &canvas->Object());
    o->SetLocalPosition({999, 999, 0});
    RectTransform* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors({1, 0}, {1, 0});
    rt->SetPivot({1, 0});
    rt->SetAnchoredPosition({-5, 5});
    rt->SetSizeDelta({10, 10});
    w.scene().EndBuild();
    // Anchor (1280, 0) plus (-5, 5) is the lower-right corner, since the pivot is (1, 0); 10 units
    // left and up from there give 1265 and 15.
    ExpectCorners(*rt, {1265, 5}, {1275, 15});
}

TEST_F(RectTransformTest, ScreenRectOfAnElement) {
    SceneObject* o = Box("Box", {100, 200}, {50, 60});
    const std::optional<::Rect> r = UISystem::ScreenRectOf(*o);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, ::Rect(100, 200, 50, 60));
    EXPECT_EQ(UISystem::ScreenCenterOf(*o), Vec2(125, 230));
    EXPECT_FALSE(UISystem::ScreenRectOf(*w.Create("Plain")));
}

TEST_F(RectTransformTest, CopiesOfElements) {
    // A template laid out by the scene, copied and moved by code (the minimap's icons).
    w.scene().BeginBuild();
    SceneObject* icon = w.Create("Icon", &canvas->Object());
    RectTransform* rt = icon->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition({40, 30});
    rt->SetSizeDelta({20, 20});
    w.scene().EndBuild();
    EXPECT_EQ(icon->Position(), Vec3(40, 30, 0)) << "laid out once the scene is built";

    SceneObject* panel = Box("Panel", {500, 300}, {200, 100});
    SceneObject* copy = w.scene().Instantiate(*icon);
    EXPECT_EQ(copy->Position(), Vec3(40, 30, 0)) << "a copy keeps the original's world placement";
    EXPECT_EQ(Rect(copy)->Size(), Vec2(20, 20));
    // Both steps are given in world terms, so the fields have to follow each of them; otherwise
    // the layout in Tick would move the copy away from (600, 350).
    copy->SetParent(panel, true);
    copy->SetPosition({600, 350, 0});
    w.Tick();
    EXPECT_EQ(copy->Position(), Vec3(600, 350, 0)) << "the move stands through the frame's layout";
    ExpectCorners(*Rect(copy), {590, 340}, {610, 360});

    // A copy made straight under another parent, of a template that was never laid out.
    w.scene().BeginBuild();
    SceneObject* hidden = w.Create("Template", &canvas->Object());
    // Switched off before the build ends, which keeps the template out of the layout. Its copy
    // therefore has no world placement to keep and depends on its fields.
    hidden->SetActive(false);
    RectTransform* ht = hidden->AddComponent<RectTransform>();
    ht->SetAnchors({1, 1}, {1, 1});
    ht->SetAnchoredPosition({-10, -10});
    w.scene().EndBuild();
    SceneObject* made = w.scene().Instantiate(*hidden, panel);
    made->SetActive(true);
    // The panel's upper-right corner is (700, 400), and (-10, -10) from it is (690, 390). No frame
    // runs between switching the copy on and this check.
    EXPECT_EQ(made->Position(), Vec3(690, 390, 0)) << "placed by its fields inside its new parent";
}
