/*
 * Checks the projection maths of Camera and the order in which CameraSystem hands cameras out. The
 * fixture hangs one camera 50 units above the ground, facing down, so the expected viewport values
 * follow from plain trigonometry. The first tests go from world to viewport or screen and back,
 * and compare the results with the camera's own matrices. The later ones cover sorting by depth,
 * lookup by tag, and settings that would otherwise divide by zero or spread NaN.
 */
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraSystem.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares each axis on its own with an absolute, inclusive tolerance. A NaN component never
// matches, because its comparison is false.
MATCHER_P2(Near3, expected, tolerance, "") {
    return std::abs(arg.x - expected.x) <= tolerance && std::abs(arg.y - expected.y) <= tolerance &&
           std::abs(arg.z - expected.z) <= tolerance;
}

struct CameraFixture : ::testing::Test {
    TestWorld w;
    Camera* cam = nullptr;
    void SetUp() override {
        // The 16:9 screen must be set, since the expected widths below are worked out from 1600 by
        // 900.
        ASSERT_TRUE(w.engine().GetSystem<InputSystem>().SetScreenSize(1600, 900));
        // A map camera 50 units up, looking straight down, north (+Z) at the top.
        SceneObject* o = w.Create("MapCamera");
        o->SetPosition({10, 50, 20});
        // A pitch of 90 degrees turns the view down, so viewport x follows world X, viewport y
        // follows world Z and depth is 50 minus the height.
        o->SetEulerAngles({90, 0, 0});
        cam = o->AddComponent<Camera>();
        cam->fieldOfView = 60.0f;
    }
};

TEST_F(CameraFixture, WorldToViewportForPointsUnderAndOffTheView) {
    // Half of the 60 degree field of view at depth 50: 50 * tan(30) is about 28.87 units, and the
    // width below scales that to about 51.32.
    const float halfHeight = 50.0f * std::tan(30.0f * Math::Deg2Rad);  // at the ground
    const float halfWidth = halfHeight * 1600.0f / 900.0f;
    struct Case {
        Vec3 world;
        Vec3 viewport;
    } cases[] = {
        {{10, 0, 20}, {0.5f, 0.5f, 50.0f}},               // right under the camera
        {{10 + halfWidth, 0, 20}, {1.0f, 0.5f, 50.0f}},   // on the right edge
        {{10, 0, 20 + halfHeight}, {0.5f, 1.0f, 50.0f}},  // on the top edge (north)
        {{10 - halfWidth / 2, 0, 20 - halfHeight / 2}, {0.25f, 0.25f, 50.0f}},
        {{10 + 3 * halfWidth, 0, 20}, {2.0f, 0.5f, 50.0f}},  // far off to the right
        {{10, 25, 20 - halfHeight}, {0.5f, -0.5f, 25.0f}},   // nearer: off the bottom
    };
    // The last case sits at depth 25, where the view is half as tall. An offset of one ground
    // half-height is then two half-heights down, giving (-2 + 1) / 2 = -0.5.
    for (const Case& c : cases)
        EXPECT_THAT(cam->WorldToViewportPoint(c.world), Near3(c.viewport, 1e-4f))
            << c.world.x << "," << c.world.y << "," << c.world.z;
    // Behind the camera: a negative distance.
    EXPECT_LT(cam->WorldToViewportPoint({10, 60, 20}).z, 0.0f);
    // The camera's own plane stays finite.
    const Vec3 v = cam->WorldToViewportPoint({11, 50, 20});
    // The point lies one unit sideways at the camera's height, so its depth is 0 and an unguarded
    // perspective divide would give infinity.
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(CameraFixture, ViewportAndWorldPointsRoundTripAndMatchTheMatrices) {
    const Vec3 points[] = {{10, 0, 20}, {3, 1, 27}, {40, -5, -12}, {12, 49, 21}};
    const Mat4 clip = cam->ProjectionMatrix() * cam->ViewMatrix();
    for (const Vec3& p : points) {
        // v.z carries the distance from the camera, which the inverse needs to pick one point
        // along the ray.
        const Vec3 v = cam->WorldToViewportPoint(p);
        EXPECT_THAT(cam->ViewportToWorldPoint(v), Near3(p, 1e-3f));
        const Vec4 c = clip * Vec4(p, 1.0f);
        // Dividing by w gives -1 to 1, and adding 1 and halving maps that to the viewport's 0 to
        // 1.
        EXPECT_NEAR((c.x / c.w + 1) * 0.5f, v.x, 1e-4f);
        EXPECT_NEAR((c.y / c.w + 1) * 0.5f, v.y, 1e-4f);
    }
    cam->orthographic = true;
    // The size is half the view's height: z = 30 is 10 units north of the camera, exactly the top
    // edge, whatever the depth.
    cam->orthographicSize = 10.0f;
    EXPECT_THAT(cam->WorldToViewportPoint({10, 0, 30}), Near3(Vec3(0.5f, 1.0f, 50.0f), 1e-5f));
    const Mat4 ortho = cam->ProjectionMatrix() * cam->ViewMatrix();
    const Vec4 c = ortho * Vec4(20, 0, 25, 1);
    EXPECT_NEAR((c.x / c.w + 1) * 0.5f, cam->WorldToViewportPoint({20, 0, 25}).x, 1e-5f);
}

TEST_F(CameraFixture, AspectComesFromTheScreenTheViewportOrTheTargetTexture) {
    EXPECT_FLOAT_EQ(cam->Aspect(), 1600.0f / 900.0f);
    // A quarter of 1600 is 400 pixels at full height, starting at pixel 800. The view's centre
    // therefore lands at 800 + 200.
    cam->rect = {0.5f, 0.0f, 0.25f, 1.0f};
    EXPECT_FLOAT_EQ(cam->Aspect(), 400.0f / 900.0f);
    EXPECT_EQ(cam->PixelWidth(), 400);
    // Screen points are offset by the viewport.
    EXPECT_THAT(cam->WorldToScreenPoint({10, 0, 20}), Near3(Vec3(800 + 200, 450, 50), 1e-2f));
    // The rect set above is still in place but no longer counts: the aspect is 256 / 128 and the
    // centre is that of the whole texture.
    cam->targetTexture = RenderTexture::Make("MiniMap", 256, 128);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    EXPECT_THAT(cam->WorldToScreenPoint({10, 0, 20}), Near3(Vec3(128, 64, 50), 1e-2f));
}

TEST_F(CameraFixture, CamerasRenderByDepthAndTheMainOneIsFoundByTag) {
    auto* hud = w.Add<Camera>("Hud");
    hud->depth = 5;
    auto* main = w.Add<Camera>("Main");
    main->depth = -1;
    main->Object().SetTag("MainCamera");
    auto* same = w.Add<Camera>("SameDepthAsMap");
    auto* map = cam;
    // With a target texture the map camera leaves the screen list and appears in the texture list
    // instead.
    map->targetTexture = RenderTexture::Make("MiniMap", 128, 128);
    std::vector<Camera*> order;
    auto& system = w.engine().GetSystem<CameraSystem>();
    system.ScreenCameras(order);
    EXPECT_EQ(order, (std::vector<Camera*>{main, same, hud}));
    // The same vector is reused without clearing, so the call has to replace its contents rather
    // than append.
    system.TextureCameras(order);
    EXPECT_EQ(order, (std::vector<Camera*>{map}));
    EXPECT_EQ(Camera::Main(w.engine()), main);
    // A disabled camera keeps its tag but is neither found as the main one nor listed.
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.engine()), nullptr);
    system.ScreenCameras(order);
    EXPECT_EQ(order, (std::vector<Camera*>{same, hud}));
    w.scene().Destroy(&hud->Object());
    // The list is checked after a tick has followed the destroy; hud must not be used from here
    // on.
    w.Tick();
    system.ScreenCameras(order);
    EXPECT_EQ(order, (std::vector<Camera*>{same}));
}

TEST_F(CameraFixture, NonsenseSettingsStayFinite) {
    cam->fieldOfView = 0.0f;
    cam->nearClipPlane = -1.0f;
    // NaN compares false with everything, so a simple check such as far < near would let it
    // through.
    cam->farClipPlane = std::nanf("");
    cam->rect = {0, 0, 0, 0};
    const Vec3 v = cam->WorldToViewportPoint({11, 0, 21});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    const Mat4 p = cam->ProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(p[i][k]));
}

}  // namespace
