// The driver's cab in the real GamePlay scene: the cabin view looks from the
// driver's eye through the windscreen and side windows of a modelled cab, its
// wheel turns with the steering, its needle with the speed, its lights with
// the cabin's controls, and its door leaf with the door control.
#include "GamePlayWorld.h"
#include "cabin/CabSteeringWheel.h"
#include "cabin/CabView.h"
#include "cabin/CabWarningLights.h"
#include "cabin/SeatBeltSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshShape.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "gameplay/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

// Distance along a ray to an opaque shape's box (every model fills the unit
// box of its shape's matrix), or infinity.
float HitDistance(const MeshShape& shape, Vec3 origin, Vec3 direction) {
    const Mat4 toShape = glm::inverse(shape.WorldMatrix());
    const Vec3 o = Vec3(toShape * glm::vec4(origin, 1.0f));
    const Vec3 d = Vec3(toShape * glm::vec4(direction, 0.0f));
    float near = 0.0f, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-9f) {
            if (std::fabs(o[axis]) > 0.5f) return std::numeric_limits<float>::infinity();
            continue;
        }
        float t0 = (-0.5f - o[axis]) / d[axis], t1 = (0.5f - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return std::numeric_limits<float>::infinity();
    }
    return near;  // in units of `direction`, which is a unit vector in world space
}

void Shapes(SceneObject& o, std::vector<const MeshShape*>& out) {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
        if (const auto* s = dynamic_cast<const MeshShape*>(c.get()); s && s->Enabled()) out.push_back(s);
    for (const auto& child : o.Children()) Shapes(*child, out);
}

// The screen's UI drawn over a point: any shown graphic that is not clear.
void Overlays(SceneObject& o, std::vector<const Graphic*>& out) {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->Enabled() && g->color.a >= 0.6f)
            out.push_back(g);
    for (const auto& child : o.Children()) Overlays(*child, out);
}

struct CabLevel {
    GamePlayWorld g{1, 0};
    SceneObject* bus = nullptr;
    VehicleCamera* view = nullptr;
    Camera* camera = nullptr;

    bool Ready() {
        if (!g.loaded || !g.ChooseRouteAndBoard(1)) return false;
        bus = g.Bus();
        SceneObject* cam = g.Player()->drivingCam.Get();
        view = cam->GetComponent<VehicleCamera>();
        camera = cam->GetComponent<Camera>();
        return view && camera;
    }
    // A part of the bus, anywhere below it.
    SceneObject* Part(const char* name) { return Below(*bus, name); }
    static SceneObject* Below(SceneObject& o, const std::string& name) {
        for (const auto& child : o.Children()) {
            if (child->Name() == name) return child.get();
            if (SceneObject* found = Below(*child, name)) return found;
        }
        return nullptr;
    }
};

}  // namespace

TEST(CabSceneTest, TheCabinViewLooksOutThroughTheGlassOfAModelledCab) {
    CabLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    auto* body = s.bus->GetComponent<MeshShape>();
    auto* cabView = s.bus->GetComponent<CabView>();
    ASSERT_NE(cabView, nullptr);
    EXPECT_TRUE(body->Enabled()) << "outside, the bus shows its body";

    s.view->SetView(VehicleCameraView::Cabin);
    s.g.w.Ticks(2);
    EXPECT_TRUE(cabView->InCab());
    EXPECT_FALSE(body->Enabled()) << "inside, the cab is seen instead";
    const SceneObject* eye = s.Part("DriverEye");
    ASSERT_NE(eye, nullptr);
    EXPECT_LT(Math::Distance(s.camera->Object().Position(), eye->Position()), 1e-3f);

    // The cab is there: glass, pillars, dashboard, wheel, dial, lights, door leaf, mirrors.
    for (const char* part :
         {"Windscreen", "WindowLeft", "WindowRight", "PillarLeft", "Dashboard", "SteeringWheel", "SpeedDial",
          "Needle", "SeatBeltLamp", "HandbrakeLamp", "EngineLamp", "CabDoor", "MirrorLeft", "MirrorRight"})
        EXPECT_NE(s.Part(part), nullptr) << part;

    // Rays through a grid of the view: most leave the bus through glass (or
    // openings) and reach the world outside; opaque parts of the bus stop the rest.
    std::vector<const MeshShape*> solid;
    std::vector<const MeshShape*> all;
    Shapes(*s.bus, all);
    for (const MeshShape* shape : all)
        if (shape->EffectiveColor().a > 0.99f) solid.push_back(shape);
    // The driving screen as the player has it: the cabin's controls are up
    // (the first level's layout choice answered).
    s.g.Find("CabinControls")->SetActive(true);
    if (SceneObject* choice = s.g.Find("LayoutChoice")) choice->SetActive(false);
    s.g.w.Ticks(2);
    std::vector<const Graphic*> ui;
    for (const auto& root : s.g.scene().Roots()) Overlays(*root, ui);
    int outside = 0, throughGlass = 0, rays = 0;
    const Vec3 from = s.camera->Object().Position();
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 36; ++j) {
            const Vec2 viewport{(i + 0.5f) / 64.0f, (j + 0.5f) / 36.0f};
            const Vec3 far = s.camera->ViewportToWorldPoint({viewport.x, viewport.y, 10.0f});
            const Vec3 dir = Math::Normalize(far - from);
            float nearest = std::numeric_limits<float>::infinity();
            for (const MeshShape* shape : solid) nearest = std::min(nearest, HitDistance(*shape, from, dir));
            ++rays;
            if (nearest <= 6.0f) continue;
            ++throughGlass;
            const Vec2 pixel{viewport.x * 1280.0f, viewport.y * 720.0f};
            if (std::none_of(ui.begin(), ui.end(), [&](const Graphic* g) {
                    return g->GetRectTransform() && g->GetRectTransform()->ContainsScreenPoint(pixel);
                }))
                ++outside;
        }
    // The cab itself leaves at least 60% of the view to the world; with the
    // driving screen's opaque controls over it, still nearly half.
    EXPECT_GE(throughGlass, rays * 6 / 10)
        << throughGlass << " of " << rays << " points look out through the glass";
    EXPECT_GE(outside, rays * 45 / 100)
        << outside << " of " << rays << " points of the screen show the world outside, " << throughGlass
        << " without the screen's controls";
    EXPECT_LE(throughGlass, rays * 95 / 100) << "the cab frames the view";

    // The seated driver is the camera: his figure is not in the way.
    const SceneObject* seated = s.Part("SeatedDriver");
    ASSERT_NE(seated, nullptr);
    ASSERT_NE(seated->GetComponent<MeshShape>(), nullptr);
    EXPECT_FALSE(seated->GetComponent<MeshShape>()->Enabled());

    // Back outside: the body again.
    s.view->SetView(VehicleCameraView::Outside);
    s.g.w.Ticks(2);
    EXPECT_TRUE(body->Enabled());
}

TEST(CabSceneTest, TheWheelTurnsWithTheSteeringAndTheNeedleWithTheSpeed) {
    CabLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    s.view->SetView(VehicleCameraView::Cabin);
    VehicleController* bus = s.g.Vehicle();
    SceneObject* wheel = s.Part("SteeringWheel");
    SceneObject* mark = s.Part("TopMark");
    SceneObject* needle = s.Part("Needle");
    ASSERT_TRUE(wheel && mark && needle);
    auto* turning = wheel->GetComponent<CabSteeringWheel>();
    // How far the rim's top mark stands right of the wheel's middle, as the driver sees it.
    auto markRight = [&] { return glm::dot(mark->Position() - wheel->Position(), s.bus->Right()); };
    s.g.w.Ticks(2);
    EXPECT_NEAR(markRight(), 0.0f, 0.02f) << "straight ahead, the mark is on top";
    const Quat resting = needle->LocalRotation();

    struct Case {
        float steer;
        int side;
    } cases[] = {{1.0f, 1}, {-1.0f, -1}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steer);
        bus->SetExternalInput(0.4f, 0, c.steer, false);
        s.g.w.RunSeconds(1.0f);
        EXPECT_NEAR(turning->Turn(), bus->SteerAngle() * turning->ratio, 0.5f);
        if (c.side != 0) {
            EXPECT_GT(std::fabs(turning->Turn()), 90.0f);
            EXPECT_GT(markRight() * static_cast<float>(c.side), 0.05f)
                << "the wheel turns the way the bus steers";
        } else {
            EXPECT_NEAR(markRight(), 0.0f, 0.03f);
        }
    }
    EXPECT_GT(bus->SpeedKmh(), 5.0f);
    EXPECT_GT(Math::Angle(needle->LocalRotation(), resting), 3.0f) << "the needle has left its rest";
    bus->ClearExternalInput();
}

// A player on a phone has no C key: the View button of the driving screen switches the camera into
// the cab and out again with a tap.
TEST(CabSceneTest, TheViewButtonTakesTheCameraIntoTheCabAndOut) {
    CabLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    s.g.Find("CabinControls")->SetActive(true);
    if (SceneObject* choice = s.g.Find("LayoutChoice")) choice->SetActive(false);
    s.g.w.Ticks(2);
    auto* cabView = s.bus->GetComponent<CabView>();
    ASSERT_NE(cabView, nullptr);
    SceneObject* button = s.g.Find("ViewButton");
    ASSERT_NE(button, nullptr);
    const std::optional<Vec2> at = UISystem::ScreenCenterOf(*button);
    ASSERT_TRUE(at.has_value());
    InputSystem& input = s.g.w.engine().GetSystem<InputSystem>();
    for (const bool inCab : {true, false}) {
        input.PointerDown(0, *at);
        s.g.w.Tick();
        input.PointerUp(0, *at);
        s.g.w.Ticks(2);
        EXPECT_EQ(s.view->view == VehicleCameraView::Cabin, inCab);
        EXPECT_EQ(cabView->InCab(), inCab);
    }
}
