// The small minimap: the map camera follows the bus from above, and every
// marked object's icon is placed on the map panel where the camera sees it,
// twice a second, kept 10 units inside the panel's edges.
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "navigation/MakeMapObject.h"
#include "navigation/MiniMap.h"
#include "navigation/MiniMapController.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// A 200 x 200 panel from (100, 100) to (300, 300) on a 1280 x 720 screen, and
// an orthographic map camera 50 units above the origin looking down, showing
// 40 units from bottom to top (and 40 x 16/9 across).
struct MapFixture : ::testing::Test {
    TestWorld w{0.02f};
    SceneObject* panel = nullptr;
    MiniMapController* controller = nullptr;
    Camera* camera = nullptr;
    Image* iconTemplate = nullptr;
    static constexpr float kHalfHeight = 20.0f;
    // With the 1280 x 720 aspect this is about 35.56 units. The 200-pixel panel therefore shows
    // about 71.1 units across but 40 upwards, so one unit is about 2.8 pixels sideways and 5
    // pixels up.
    static constexpr float kHalfWidth = 20.0f * 1280.0f / 720.0f;

    MapFixture() {
        // The list is static and shared by every test in the process. Entries left from an earlier
        // one would shift the indexes the tests use.
        MiniMapController::mapObjects.clear();
        w.engine().GetSystem<InputSystem>().SetScreenSize(1280, 720);
        SceneObject* canvas = w.Create("Canvas");
        canvas->AddComponent<Canvas>();
        panel = w.Create("MapPanel", canvas);
        auto* rt = panel->AddComponent<RectTransform>();
        // Anchors and pivot at the lower left make the anchored position the panel's lower left
        // corner, which puts its centre at (200, 200).
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({100, 100});
        rt->SetSizeDelta({200, 200});
        SceneObject* templateObject = w.Create("Icon", canvas);
        iconTemplate = templateObject->AddComponent<Image>();
        RectTransform::Of(*templateObject)->SetSizeDelta({12, 12});
        // Far from the panel, so an icon still at the template's place cannot pass for a placed
        // one.
        RectTransform::Of(*templateObject)->SetAnchoredPosition({500, 0});

        SceneObject* cam = w.Create("MapCamera");
        cam->SetPosition({0, 50, 0});
        // Pitched straight down, the camera shows world +x to the right and world +z upwards on
        // the map.
        cam->SetEulerAngles({90, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = kHalfHeight;
        controller = panel->AddComponent<MiniMapController>();
        controller->mapCamera = camera;
    }
    // This body runs before the member w is destroyed, so the list is emptied while the objects it
    // refers to still exist.
    ~MapFixture() override { MiniMapController::mapObjects.clear(); }

    // The image is set before the next tick, and the tests tick once before they read mapObjects.
    // Entries follow the order in which markers are created, which is why tests can address them
    // by index.
    SceneObject* Marker(const std::string& name, Vec3 position) {
        SceneObject* o = w.Create(name);
        o->SetPosition(position);
        o->AddComponent<MakeMapObject>()->iconImage = iconTemplate;
        return o;
    }
    // Where the icon of the marker at `index` is, on the screen.
    Vec2 IconAt(size_t index) const {
        // at() throws on an index past the end, so a missing entry fails the test instead of
        // reading stray memory.
        const Vec3 p = MiniMapController::mapObjects.at(index).icon->Object().Position();
        return {p.x, p.y};
    }
    // An icon becomes a child of the panel at its first redraw, so this also tells whether that
    // redraw has happened.
    bool OnPanel(size_t index) const {
        return MiniMapController::mapObjects.at(index).icon->Object().Parent() == panel;
    }
};

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

// An icon's place is the panel corner plus the viewport fraction times 200, then limited to
// 110..290. Half of kHalfWidth is fraction 0.75, giving 100 + 150 = 250. At 0.95 of kHalfWidth the
// fraction is 0.975, giving 295, which is pulled in to 290 although the object is still in view.
TEST_F(MapFixture, IconsSitWhereTheCameraSeesTheirObjectsAndStayTenUnitsInsideTheEdges) {
    struct Case {
        const char* name;
        Vec3 world;
        Vec2 screen;
    } cases[] = {
        {"under the camera", {0, 0, 0}, {200, 200}},
        {"in view", {kHalfWidth / 2, 3, kHalfHeight / 2}, {250, 250}},  // height does not matter from above
        {"far right", {1000, 0, 0}, {290, 200}},
        {"far ahead", {0, 0, 1000}, {200, 290}},
        {"far behind on the left", {-1000, 0, -1000}, {110, 110}},
        {"far ahead on the right", {1000, 0, 1000}, {290, 290}},
        {"just inside the edge band", {kHalfWidth * 0.95f, 0, 0}, {290, 200}},
    };
    // Markers are created in case order, so entry i of mapObjects belongs to cases[i] in the loop
    // below.
    for (const Case& c : cases) Marker(c.name, c.world);
    w.Tick();
    const Vec3 templateAt = iconTemplate->Object().Position();
    ASSERT_EQ(MiniMapController::mapObjects.size(), std::size(cases));
    EXPECT_NE(&MiniMapController::mapObjects[0].icon->Object(), &iconTemplate->Object())
        << "each marker has its own copy of the icon";

    // With the tick above, 0.42 s have passed, short of the half second. The next 0.14 s bring it
    // to 0.56 s, past the first redraw and well before the second.
    w.RunSeconds(0.4f);
    EXPECT_FALSE(OnPanel(0)) << "the first redraw comes after half a second";
    w.RunSeconds(0.14f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(OnPanel(i));
        ExpectNear(IconAt(i), cases[i].screen);
        // The objects lie 47 or 50 units from the camera; that depth must not reach the icon,
        // which stays in the canvas plane.
        EXPECT_EQ(MiniMapController::mapObjects[i].icon->Object().Position().z, 0.0f);
    }
    EXPECT_EQ(iconTemplate->Object().Position(), templateAt) << "the template stays where it is";
    EXPECT_NE(iconTemplate->Object().Parent(), panel);
}

TEST_F(MapFixture, IconsMoveOnlyAtTheRedrawsAndHoldWhileTheGameIsStopped) {
    SceneObject* car = Marker("Car", {0, 0, 0});
    w.Tick();
    // The clock now stands at 0.54 s, just after the first redraw. The 0.3 s run below ends at
    // 0.84 s, before the second, and the 0.22 s run passes it at 1.0 s.
    w.RunSeconds(0.52f);
    ExpectNear(IconAt(0), {200, 200});

    car->SetPosition({0, 0, kHalfHeight / 2});  // a quarter of the panel further up
    w.RunSeconds(0.3f);
    ExpectNear(IconAt(0), {200, 200});
    w.RunSeconds(0.22f);
    ExpectNear(IconAt(0), {200, 250});

    w.time().SetTimeScale(0.0f);
    car->SetPosition({0, 0, 0});
    // Three seconds of frames would hold six redraws if the timer ignored the time scale. The car
    // has already moved back, so a single one would show.
    w.RunSeconds(3.0f);
    ExpectNear(IconAt(0), {200, 250});
    w.time().SetTimeScale(1.0f);
    w.RunSeconds(0.52f);
    ExpectNear(IconAt(0), {200, 200});
}

TEST_F(MapFixture, ADestroyedMarkerTakesItsIconsAlongAndTheOthersKeepTheirPlaces) {
    SceneObject* first = Marker("First", {-kHalfWidth / 2, 0, 0});
    SceneObject* twice = Marker("Twice", {0, 0, 0});
    // The list now holds First at 0, Twice at 1 and 2, and Last at 3 once the world has ticked.
    twice->AddComponent<MakeMapObject>()->iconImage = iconTemplate;  // marked twice: two icons
    SceneObject* last = Marker("Last", {kHalfWidth / 2, 0, 0});
    w.Tick();
    w.RunSeconds(0.52f);
    ASSERT_EQ(MiniMapController::mapObjects.size(), 4u);
    // Destroying the owner removes these entries from the list, so the icons are captured
    // beforehand. A Ref tests false once its object is gone, where a plain pointer would dangle.
    Ref<SceneObject> icon1(&MiniMapController::mapObjects[1].icon->Object());
    Ref<SceneObject> icon2(&MiniMapController::mapObjects[2].icon->Object());
    ExpectNear(IconAt(1), {200, 200});
    ExpectNear(IconAt(2), {200, 200});

    w.scene().Destroy(twice);
    // The removal is checked after a tick, once the destruction has taken effect.
    w.Tick();
    ASSERT_EQ(MiniMapController::mapObjects.size(), 2u);
    EXPECT_EQ(MiniMapController::mapObjects[0].owner.Get(), first);
    EXPECT_EQ(MiniMapController::mapObjects[1].owner.Get(), last);
    EXPECT_FALSE(icon1) << "both icons are gone with their object";
    EXPECT_FALSE(icon2);
    // Long enough for another redraw, so the remaining icons are placed again from the shortened
    // list: Last has moved from index 3 to 1 and must still land at 250.
    w.RunSeconds(0.6f);
    ExpectNear(IconAt(0), {150, 200});
    ExpectNear(IconAt(1), {250, 200});
}

TEST_F(MapFixture, TheListOutlivesNothingButWhatIsMarked) {
    Marker("Stop", {0, 0, 0});
    LogCapture log;
    // Calling the registration directly with no image must log the object's name and add nothing,
    // so only Stop is counted below.
    MiniMapController::RegisterMapObject(w.Create("NoIcon"), nullptr);
    EXPECT_TRUE(log.Contains("'NoIcon' has no icon image"));
    w.Tick();
    EXPECT_EQ(MiniMapController::mapObjects.size(), 1u);
    // A scene that goes takes its markers with it.
    w.engine().NewScene("Next");
    EXPECT_TRUE(MiniMapController::mapObjects.empty());
}

// Uses a plain world without the panel, since only the camera's movement matters. The camera
// starts unturned at height 80, so both looking down and following the heading must come from
// MiniMap.
TEST(MiniMapTest, TheMapCameraFollowsThePlayerFromAboveTurnedWithItsHeading) {
    TestWorld w;
    w.engine().GetSystem<InputSystem>().SetScreenSize(1280, 720);
    SceneObject* bus = w.Create("Bus");
    bus->SetTag("Player");
    bus->SetPosition({10, 2, -5});
    bus->SetEulerAngles({0, 30, 0});
    SceneObject* cam = w.Create("MapCamera");
    cam->SetPosition({0, 80, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    auto* map = cam->AddComponent<MiniMap>();
    w.Tick();
    // The test never assigns the player; the bus is found through its "Player" tag.
    EXPECT_EQ(map->player.Get(), bus);

    struct Case {
        Vec3 position;
        float heading;
    } cases[] = {{{10, 2, -5}, 30}, {{-40, 0, 12}, 200}, {{3, 1, 3}, 0}};
    // The bus changes height between cases (2, 0, 1) while the camera must stay at 80, so only x
    // and z are followed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        bus->SetPosition(c.position);
        bus->SetEulerAngles({0, c.heading, 0});
        w.Tick();
        EXPECT_NEAR(Math::Distance(cam->Position(), {c.position.x, 80, c.position.z}), 0.0f, 1e-4f)
            << "above the bus at its own height";
        EXPECT_NEAR(Math::Distance(cam->Forward(), {0, -1, 0}), 0.0f, 1e-5f) << "looking straight down";
        // A point 3 units ahead must fall on the vertical centre line above the middle, and one 3
        // units to the right on the horizontal centre line right of it. Together they rule out a
        // map that is turned or mirrored.
        const Vec3 ahead = camera->WorldToViewportPoint(bus->Position() + bus->Forward() * 3.0f);
        EXPECT_NEAR(ahead.x, 0.5f, 1e-4f) << "the heading points up on the map";
        EXPECT_GT(ahead.y, 0.5f);
        const Vec3 right = camera->WorldToViewportPoint(bus->Position() + bus->Right() * 3.0f);
        EXPECT_GT(right.x, 0.5f);
        EXPECT_NEAR(right.y, 0.5f, 1e-4f);
    }
}

// The icon templates wait hidden in the scene; each copy is shown at the
// redraws while its object is shown, and hidden while it is hidden.
TEST_F(MapFixture, IconsShowWhileTheirObjectsDoWhateverTheTemplate) {
    // Hidden before the marker is made, so showing the copy has to be the work of the redraw.
    iconTemplate->Object().SetActive(false);
    SceneObject* stop = Marker("Stop", {0, 0, 0});
    w.Tick();
    ASSERT_EQ(MiniMapController::mapObjects.size(), 1u);
    // The same icon is followed through hiding and showing: it is switched off and on, not
    // destroyed and copied anew.
    SceneObject& icon = MiniMapController::mapObjects[0].icon->Object();
    // Each 0.6 s run is longer than the half-second interval, so at least one redraw falls between
    // a change and its check.
    w.RunSeconds(0.6f);
    EXPECT_TRUE(icon.ActiveInHierarchy()) << "shown on the panel";
    stop->SetActive(false);
    w.RunSeconds(0.6f);
    // ActiveSelf shows that the icon itself was switched off, not merely hidden by a parent.
    EXPECT_FALSE(icon.ActiveSelf()) << "a hidden stop has no icon";
    stop->SetActive(true);
    w.RunSeconds(0.6f);
    EXPECT_TRUE(icon.ActiveInHierarchy());
}
