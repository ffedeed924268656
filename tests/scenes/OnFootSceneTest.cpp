// The driver on foot in the real GamePlay scene: he gets out beside the door
// while the bus stands, walks with the pads (or the keys), is stopped by
// buildings and steps up kerbs, gets back in near the door and drives on;
// meanwhile the countdown runs, the bus cannot be driven and nothing stored
// changes.
#include "GamePlayWorld.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleEnterExit.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "gameplay/OnFootMode.h"
#include "gameplay/PlayerController.h"
#include "gameplay/Timer.h"
#include "navigation/MobileControl1.h"

#include <gtest/gtest.h>

namespace {

float Flat(Vec3 a, Vec3 b) {
    return Math::Length(Vec3{a.x - b.x, 0, a.z - b.z});
}

// A level with its route chosen and boarded: the bus stands at the departure
// stop with its driver at the wheel.
struct OnFootLevel {
    GamePlayWorld g{1, 0};
    OnFootMode* mode = nullptr;
    VehicleEnterExit* enterExit = nullptr;
    SceneObject* walker = nullptr;
    InputSystem* input = nullptr;

    OnFootLevel() {
        if (!g.loaded) return;
        SceneObject* onFoot = g.Find("OnFoot");
        walker = g.Find("Walker");
        mode = onFoot ? onFoot->GetComponent<OnFootMode>() : nullptr;
        enterExit = onFoot ? onFoot->GetComponent<VehicleEnterExit>() : nullptr;
        input = &g.w.engine().GetSystem<InputSystem>();
    }
    bool Ready() { return g.loaded && mode && enterExit && walker && g.ChooseRouteAndBoard(1); }
    Vec3 Door() { return enterExit->DoorPosition(*g.Vehicle()); }
    bool Shown(const char* name) { return g.PanelShown(name); }
    // Holds the joystick with one finger dragged by `offset` pixels from where it landed.
    void HoldJoystick(Vec2 offset) {
        input->PointerDown(3, {300, 250});
        g.w.Tick();
        input->PointerDrag(3, Vec2{300, 250} + offset);
        g.w.Tick();
    }
    void ReleaseJoystick(Vec2 offset) {
        input->PointerUp(3, Vec2{300, 250} + offset);
        g.w.Tick();
    }
};

}  // namespace

TEST(OnFootSceneTest, GetOutWalkTenMetresBackGetInAndDriveOn) {
    OnFootLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    s.g.w.RunSeconds(1.0f);
    const auto storedBefore = s.g.w.store().All();
    Timer* timer = s.g.Find("GameController")->GetComponent<Timer>();
    const float timeLeft = timer->RemainingTime;

    // The cabin's controls are up, as the route list's Select button leaves them.
    s.g.Find("CabinControls")->SetActive(true);
    s.g.w.Tick();

    // Standing still: "Get out" is offered, the pads are not.
    EXPECT_TRUE(s.Shown("GetOutButton"));
    EXPECT_TRUE(s.Shown("CabinControls"));
    EXPECT_FALSE(s.Shown("GetInButton"));
    EXPECT_FALSE(s.Shown("FootControls"));
    // A tap on it, where it stands on the screen.
    const Vec2 getOut = UISystem::ScreenCenterOf(*s.g.Find("GetOutButton")).value_or(Vec2{});
    s.input->PointerDown(0, getOut);
    s.input->PointerUp(0, getOut);
    s.g.w.Ticks(2);

    // Out beside the door: his camera shows the view, the pads replace the driving controls.
    EXPECT_TRUE(s.mode->IsOnFoot());
    EXPECT_TRUE(s.walker->ActiveSelf());
    EXPECT_LT(Flat(s.walker->Position(), s.Door()), 0.5f);
    EXPECT_TRUE(s.Shown("FootControls"));
    EXPECT_FALSE(s.Shown("CabinControls"));
    EXPECT_FALSE(s.g.Player()->drivingCam->ActiveSelf());
    EXPECT_TRUE(s.Shown("GetInButton"));
    EXPECT_FALSE(s.Shown("GetOutButton"));
    EXPECT_EQ(VehicleController::Driven(), nullptr);

    // The empty bus cannot be driven.
    const Vec3 parked = s.g.Bus()->Position();
    s.g.Vehicle()->SetExternalInput(1, 0, 0, false);
    s.g.w.RunSeconds(1.0f);
    EXPECT_LT(Flat(s.g.Bus()->Position(), parked), 0.2f);
    s.g.Vehicle()->ClearExternalInput();

    // The joystick to the left walks him away from the bus's left side.
    s.HoldJoystick({-120, 0});
    EXPECT_TRUE(s.g.RunUntil([&] { return Flat(s.walker->Position(), s.Door()) >= 10.0f; }, 8.0));
    s.ReleaseJoystick({-120, 0});
    EXPECT_FALSE(s.Shown("GetInButton")) << "too far from the door";
    EXPECT_FALSE(s.mode->GetIn());
    // ... and to the right, back to the door.
    s.HoldJoystick({120, 0});
    EXPECT_TRUE(s.g.RunUntil([&] { return Flat(s.walker->Position(), s.Door()) < 1.0f; }, 8.0));
    s.ReleaseJoystick({120, 0});
    EXPECT_TRUE(s.Shown("GetInButton"));

    // The countdown ran on all the while.
    EXPECT_LT(timer->RemainingTime, timeLeft - 5.0f);

    // F seats him again and hands the driving back.
    s.input->PressKey(Key::F);
    s.g.w.Tick();
    s.g.w.Tick();
    EXPECT_FALSE(s.mode->IsOnFoot());
    EXPECT_FALSE(s.walker->ActiveSelf());
    EXPECT_FALSE(s.Shown("FootControls"));
    EXPECT_TRUE(s.Shown("CabinControls"));
    EXPECT_TRUE(s.g.Player()->drivingCam->ActiveSelf());
    EXPECT_EQ(VehicleController::Driven(), s.g.Vehicle());
    s.g.Vehicle()->SetExternalInput(1, 0, 0, false);
    s.g.w.RunSeconds(3.0f);
    EXPECT_GT(Flat(s.g.Bus()->Position(), parked), 3.0f) << "the bus drives on";
    EXPECT_EQ(s.g.w.store().All(), storedBefore) << "a walk changes nothing stored";
}

// Getting out waits for the bus to stand (above the exit speed neither the
// button nor F lets him out) and for the game to run: not on a frozen screen,
// not in a cut scene.
TEST(OnFootSceneTest, GettingOutIsRefusedWhileTheBusMovesOrTheGameIsHeld) {
    OnFootLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    s.g.Vehicle()->SetExternalInput(1, 0, 0, false);
    ASSERT_TRUE(s.g.RunUntil([&] { return s.g.Vehicle()->Speed() > 2.0f; }, 10.0));
    EXPECT_FALSE(s.Shown("GetOutButton"));
    EXPECT_FALSE(s.mode->GetOut());
    s.input->PressKey(Key::F);
    s.g.w.Ticks(2);
    EXPECT_FALSE(s.mode->IsOnFoot());
    EXPECT_EQ(VehicleController::Driven(), s.g.Vehicle());

    s.g.Vehicle()->SetExternalInput(0, 1, 0, false);
    ASSERT_TRUE(s.g.RunUntil([&] { return s.g.Vehicle()->Speed() < 0.05f; }, 10.0));
    s.g.w.Tick();
    EXPECT_TRUE(s.Shown("GetOutButton"));

    // Standing, but a frozen screen is up (pause) or a cut scene runs: he stays at the wheel.
    s.g.w.time().SetTimeScale(0.000001f);
    s.g.w.Tick();
    EXPECT_FALSE(s.Shown("GetOutButton"));
    EXPECT_FALSE(s.mode->GetOut());
    s.g.w.time().SetTimeScale(1.0f);
    s.g.Player()->iSCutScene = true;
    s.g.w.Tick();
    EXPECT_FALSE(s.Shown("GetOutButton"));
    EXPECT_FALSE(s.mode->GetOut());
    EXPECT_FALSE(s.mode->IsOnFoot());
}

// The character mover walks on the physics world: the bus and a building stop
// him, a kerb he steps up. The keys walk him as the joystick does.
TEST(OnFootSceneTest, TheBusAndABuildingStopTheWalkerAndHeStepsUpOntoThePavement) {
    OnFootLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    ASSERT_TRUE(s.mode->GetOut());
    s.g.w.Tick();
    auto* mover = s.walker->GetComponent<CharacterController>();
    auto* pads = s.g.Find("FootControls")->GetComponent<MobileControl1>();

    // Beside the door, D walks him sideways into the bus's flank: it stops him.
    SceneObject* bus = s.g.Bus();
    auto side = [&] { return glm::dot(s.walker->Position() - bus->Position(), bus->Right()); };
    ASSERT_LT(side(), -1.5f) << "he stands on the bus's left";
    s.input->SetKey(Key::D, true);
    s.g.w.RunSeconds(2.0f);
    s.input->SetKey(Key::D, false);
    s.g.w.Tick();
    EXPECT_LE(side(), -(1.25f + mover->Radius()) + 0.05f) << "the bus's body is in the way";
    EXPECT_GT(side(), -1.9f) << "he walked up to it";

    // Facing a building's wall (its -X side) from 3 m away: W walks into it.
    SceneObject* building = s.g.Find("Building0");
    ASSERT_NE(building, nullptr);
    const Vec3 size = building->GetComponent<BoxCollider>()->Size();
    const Vec3 at = building->Position();
    const float wall = at.x - size.x / 2;
    s.walker->SetPositionAndRotation({wall - 3.0f, 0.3f, at.z}, Math::Euler(0, 90, 0));
    pads->xyBase = {0, 90};
    s.g.w.RunSeconds(0.5f);
    s.input->SetKey(Key::W, true);
    s.g.w.RunSeconds(4.0f);
    s.input->SetKey(Key::W, false);
    s.g.w.Tick();
    EXPECT_GT(s.walker->Position().x, wall - 3.0f + 2.0f) << "he walked up to it";
    EXPECT_LE(s.walker->Position().x, wall - mover->Radius() + 0.05f) << "and no further";
    EXPECT_EQ(pads->inputVectorAnalogic, Vec3(0, 0, 0)) << "letting go of W stops him";

    // From the road onto the pavement beside it: up the 15 cm kerb.
    SceneObject* pavement = s.g.Find("Pavement0");
    ASSERT_NE(pavement, nullptr);
    const BoxCollider* slab = pavement->GetComponent<BoxCollider>();
    ASSERT_NE(slab, nullptr);
    // 1.5 m off the slab's long side, facing across it.
    const bool thinAlongX = slab->Size().x < slab->Size().z;
    const float half = 0.5f * (thinAlongX ? slab->Size().x : slab->Size().z);
    const Vec3 out = thinAlongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 kerbSide = pavement->TransformPoint(slab->Center()) + out * (half + 1.5f) -
                          Vec3{0, pavement->TransformPoint(slab->Center()).y, 0};
    const Vec3 across = -out;
    const float yaw = std::atan2(across.x, across.z) * Math::Rad2Deg;
    s.walker->SetPositionAndRotation(kerbSide + Vec3{0, 0.3f, 0}, Math::Euler(0, yaw, 0));
    pads->xyBase = {0, yaw};
    s.g.w.RunSeconds(0.5f);
    const float roadY = s.walker->Position().y;
    s.input->SetKey(Key::W, true);
    s.g.w.RunSeconds(1.0f);
    s.input->SetKey(Key::W, false);
    s.g.w.RunSeconds(0.3f);
    EXPECT_NEAR(s.walker->Position().y - roadY, 0.15f, 0.03f) << "on the pavement";
    EXPECT_TRUE(mover->IsGrounded());
}

// The countdown runs on while he walks; when it runs out, the level-failed
// screen comes up and he is back in his seat for whatever follows.
TEST(OnFootSceneTest, WhenTheCountdownRunsOutOnFootHeIsSeatedAgain) {
    OnFootLevel s;
    ASSERT_TRUE(s.Ready()) << s.g.error;
    ASSERT_TRUE(s.mode->GetOut());
    Timer* timer = s.g.Find("GameController")->GetComponent<Timer>();
    timer->gameTime = timer->elapsed + 1.5f;  // a second and a half left
    ASSERT_TRUE(s.g.RunUntil([&] { return s.Shown("LevelFailedPanel"); }, 5.0));
    s.g.w.Tick();
    EXPECT_FALSE(s.mode->IsOnFoot());
    EXPECT_FALSE(s.walker->ActiveSelf());
    EXPECT_FALSE(s.Shown("FootControls"));
    EXPECT_FALSE(s.Shown("GetOutButton"));
    EXPECT_FALSE(s.Shown("GetInButton"));
}
