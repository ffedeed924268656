#include "RouteScene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "gameplay/DriverHud.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The route scene with the HUD on a 1280 x 720 canvas and a camera at the departure stop looking
// along +z (the destination stop lies at x = 200, off to the right).
struct HudScene : RouteScene {
    DriverHud* hud = nullptr;
    Text* speed = nullptr;
    Text* distance = nullptr;
    Text* caption = nullptr;
    Text* mins = nullptr;
    SceneObject* marker = nullptr;
    SceneObject* cue = nullptr;

    HudScene() {
        SceneObject* camera = w.Create("HudCamera");
        camera->SetTag("MainCamera");
        camera->SetPosition({0, 3, -20});
        camera->AddComponent<Camera>();
        SceneObject* canvas = w.Create("HudCanvas");
        canvas->AddComponent<Canvas>();
        auto label = [&](const char* name) { return w.Add<Text>(name, canvas); };
        speed = label("Speed");
        distance = label("Distance");
        caption = label("Caption");
        mins = label("Mins");
        marker = w.Create("Marker", canvas);
        auto* rt = marker->AddComponent<RectTransform>();
        rt->SetSizeDelta({96, 44});
        marker->AddComponent<Image>();
        marker->SetActive(false);
        cue = w.Create("Cue", canvas);
        cue->SetActive(false);
        hud = w.Add<DriverHud>("Hud");
        hud->gameController = gc;
        hud->timer = timer;
        hud->speedText = speed;
        hud->distanceText = distance;
        hud->distanceCaption = caption;
        hud->countdownTexts = {mins};
        hud->destinationMarker = marker;
        hud->markerText = label("MarkerText");
        hud->stopCue = cue;
        w.Tick();
    }
};

}  // namespace

TEST(DriverHudTest, DistanceAlongTheRouteFromTheNearestPoint) {
    const Vec3 route[] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}};
    struct Case {
        Vec3 bus;
        float left;
    } cases[] = {
        {{0, 0, -50}, 250},   // before the first waypoint: the way to it, then the whole route
        {{0, 0, 40}, 160},    // along the first leg
        {{5, 5, 40}, 165},    // beside it: the step onto the route counts, the height does not
        {{60, 0, 100}, 40},   // on the last leg
        {{130, 0, 100}, 30},  // past the stop: the way back to it
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DriverHud::DistanceAlong(c.bus, route, 3), c.left, 1e-3f) << c.bus.x << "," << c.bus.z;
    EXPECT_NEAR(DriverHud::DistanceAlong({3, 0, 4}, route, 1), 5.0f, 1e-4f) << "only the stop";
    EXPECT_EQ(DriverHud::DistanceAlong({3, 0, 4}, route, 0), 0.0f);
}

TEST(DriverHudTest, DistancesReadInMetresThenKilometres) {
    struct Case {
        float metres;
        const char* shown;
    } cases[] = {{0, "0 m"},         {4, "0 m"},      {853, "850 m"},
                 {994, "990 m"},     {995, "1.0 km"}, {1260, "1.3 km"},
                 {12345, "12.3 km"}, {-3, "0 m"},     {std::numeric_limits<float>::quiet_NaN(), "0 m"}};
    std::string out;
    for (const Case& c : cases) {
        DriverHud::FormatDistance(c.metres, out);
        EXPECT_EQ(out, c.shown) << c.metres;
    }
}

TEST(DriverHudTest, TheMarkerKeepsToTheEdgeOfTheSafeAreaTowardTheStop) {
    const Vec2 screen{1280, 720};
    const Rect bounds{40, 30, 1200, 660};
    Vec2 at;
    EXPECT_FALSE(DriverHud::EdgePoint({0.5f, 0.5f, 10}, screen, bounds, at)) << "on screen: no marker";
    EXPECT_FALSE(DriverHud::EdgePoint({0.0f, 1.0f, 10}, screen, bounds, at)) << "on the very edge";
    ASSERT_TRUE(DriverHud::EdgePoint({1.5f, 0.5f, 10}, screen, bounds, at));  // off to the right
    EXPECT_NEAR(at.x, 1240, 1e-3f);
    EXPECT_NEAR(at.y, 360, 1e-3f);
    ASSERT_TRUE(DriverHud::EdgePoint({0.5f, 3.0f, 10}, screen, bounds, at));  // far above
    EXPECT_NEAR(at.x, 640, 1e-3f);
    EXPECT_NEAR(at.y, 690, 1e-3f);
    // An area off the middle of the screen (clear of the controls): the marker stays inside it.
    const Rect inner{200, 250, 800, 300};
    ASSERT_TRUE(DriverHud::EdgePoint({-1.0f, 0.1f, 10}, screen, inner, at));  // far to the lower left
    EXPECT_NEAR(at.x, 200, 1e-3f);
    EXPECT_GE(at.y, 250 - 1e-3f);
    EXPECT_LE(at.y, 400);
    // Behind the camera and a little to the left in the mirrored projection: turn right, and the
    // marker stays in the lower part of the screen.
    ASSERT_TRUE(DriverHud::EdgePoint({0.4f, 0.5f, -10}, screen, bounds, at));
    EXPECT_GT(at.x, 640);
    EXPECT_LT(at.y, 360);
    EXPECT_TRUE(at.x >= bounds.xMin() && at.x <= bounds.xMax() && at.y >= bounds.yMin() &&
                at.y <= bounds.yMax());
    EXPECT_FALSE(DriverHud::EdgePoint({NAN, 0.5f, 1}, screen, bounds, at));
}

TEST(DriverHudTest, ShowsSpeedDistanceAndTheMarkerForTheStopOfTheMoment) {
    HudScene s;
    // Before a route: the departure stop, which the bus stands at.
    EXPECT_EQ(s.speed->text, "0");
    EXPECT_EQ(s.caption->text, "to the departure stop");
    EXPECT_FALSE(s.marker->ActiveSelf()) << "the departure stop is in view";

    // Driving the route: the destination, off to the right of the view.
    s.ChooseRoute();
    s.PlaceBus({0, 0.1f, -100.0f}, {0, 0, 12.5f});
    s.w.Tick();
    EXPECT_EQ(s.speed->text, "45") << "12.5 m/s";
    EXPECT_EQ(s.caption->text, "to the destination");
    const float straight = std::hypot(RouteScene::kDestinationX, 100.0f);
    std::string expected;
    DriverHud::FormatDistance(straight, expected);
    EXPECT_EQ(s.distance->text, expected) << "the route has no waypoints: straight to the stop";
    ASSERT_TRUE(s.marker->ActiveSelf());
    const Rect r = *UISystem::ScreenRectOf(*s.marker);
    EXPECT_NEAR(r.xMax(), 1280 - 1280 * 0.02f, 0.5f) << "at the right edge of the safe area";
    EXPECT_EQ(s.hud->markerText->text, "STOP >") << "turn right";
    EXPECT_GE(r.yMin(), 720 * 0.02f - 0.5f);
    EXPECT_LE(r.yMax(), 720 * 0.98f + 0.5f);
}

TEST(DriverHudTest, StopHereWhileRollingInAZoneAndTheCountdownTurnsRed) {
    HudScene s;
    s.ChooseRoute();
    s.w.Tick();
    EXPECT_EQ(s.mins->color, s.hud->countdownColor);
    s.timer->gameTime = s.timer->elapsed + 10.5f;
    s.w.Ticks(10);
    EXPECT_EQ(s.mins->color, s.hud->countdownColor) << "more than 10 s left";
    s.w.Ticks(30);
    EXPECT_EQ(s.mins->color, s.hud->warningColor) << "the last 10 s";

    s.pc->pickDropCount = 0;
    s.pc->iSCutScene = false;
    s.PlaceBus(s.endStop->Position() + Vec3{0, 0.1f, 0}, {0, 0, 5});
    s.w.Tick();
    s.busBody->SetVelocity({0, 0, 5});
    s.w.Tick();
    EXPECT_TRUE(s.cue->ActiveSelf()) << "rolling through the destination zone";
    s.busBody->SetVelocity({0, 0, 0});
    s.w.Tick();
    EXPECT_FALSE(s.cue->ActiveSelf()) << "standing: the stop reacts, the cue goes";
    s.PlaceBus({0, 0.1f, -100.0f}, {0, 0, 5});
    s.w.Tick();
    EXPECT_FALSE(s.cue->ActiveSelf()) << "outside every zone";
}

TEST(DriverHudTest, LabelsGivenLaterShowTheReadingThatDidNotChange) {
    // The HUD only formats a reading again when it changes; labels handed
    // over after the first frames still get what the reading is.
    HudScene s;
    s.hud->speedText = nullptr;
    s.hud->distanceCaption = nullptr;
    s.ChooseRoute();
    s.PlaceBus({0, 0.1f, -100.0f}, {0, 0, 12.5f});
    s.w.Ticks(2);
    const std::string distance = s.distance->text;
    Text* speed = s.w.Add<Text>("LateSpeed");
    Text* caption = s.w.Add<Text>("LateCaption");
    s.hud->speedText = speed;
    s.hud->distanceCaption = caption;
    s.w.Tick();
    EXPECT_EQ(speed->text, "45");
    EXPECT_EQ(caption->text, "to the destination");
    EXPECT_EQ(s.distance->text, distance);
}
