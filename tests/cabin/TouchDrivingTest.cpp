// The on-screen driving controls on a bus that drives: the layouts follow the
// stored choice, the wheel and the tilt turn the bus the way they are turned,
// several fingers drive at once, keys win over the tilt, and the controls
// hide while no bus is being driven.
#include "cabin/DrivingControls.h"
#include "cabin/SteeringWheel.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/StoreKeys.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Length of the readings that Tilted() makes, in metres per second squared, as for a device held
// still.
constexpr float kG = 9.81f;

// A bus on a flat ground and the driving screen's controls on an unscaled
// 1280 x 720 canvas, wired as the scene wires them. Screen points of the
// controls: accelerator (1140, 110), brake (1000, 110), arrows (80, 160) and
// (220, 160), the wheel's centre (160, 210).
struct TouchWorld {
    // The input reference below is taken from this world while the members are initialised, so the
    // world has to be declared first.
    TestWorld w{0.02f};
    InputSystem& input = w.engine().GetSystem<InputSystem>();
    VehicleController* bus = nullptr;
    DrivingControls* controls = nullptr;
    SteeringWheel* wheel = nullptr;
    SceneObject *buttons = nullptr, *arrows = nullptr, *wheelGroup = nullptr, *tiltMark = nullptr,
                *notice = nullptr, *choice = nullptr;
    Text* label = nullptr;
    std::vector<Image*> choices;  // the pause screen's layout buttons

    // Positions are measured from the bottom left corner of the screen. The constructor places the
    // elements at these same points, so a finger put down here lands on the matching control.
    static constexpr Vec2 kAccelerator{1140, 110}, kLeft{80, 160}, kRight{220, 160}, kWheel{160, 210};

    // An empty layout leaves the key out of the store, which is not the same as storing 0: only
    // the missing key brings up the layout choice. An empty reading stands for a device without a
    // sensor. Both are set before DrivingControls is added, so its first look already finds them.
    explicit TouchWorld(std::optional<int> layout, std::optional<Vec3> reading = std::nullopt) {
        // The vehicle state is shared by all controllers in the process, and some tests build
        // several worlds in a row. It is cleared here and again in the destructor, so that no
        // world inherits anything from the one before.
        VehicleController::ResetSharedState();
        if (layout) w.store().SetInt(StoreKeys::Controller, *layout);
        if (reading) input.SetAccelerometer(*reading);
        SceneObject* ground = w.Create("Ground");
        auto* g = ground->AddComponent<BoxCollider>();
        g->SetSize({4000, 1, 4000});
        // A box one unit high centred at -0.5 puts the surface of the ground at y = 0.
        g->SetCenter({0, -0.5f, 0});
        SceneObject* o = w.Create("Bus");
        o->SetTag("Player");
        o->SetPosition({0, 0.05f, 0});
        o->AddComponent<Rigidbody>()->SetMass(12000.0f);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 3.0f, 12.0f});
        // The lower face of the body lies 1.8 - 1.5 = 0.3 above the object's origin, which leaves
        // a gap to the ground for the springs to carry the bus.
        box->SetCenter({0, 1.8f, 0});
        bus = o->AddComponent<VehicleController>();

        SceneObject* canvas = w.Create("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* root = Group("DrivingControls", canvas);
        buttons = Group("Controls", root);
        arrows = Group("Arrows", buttons);
        auto* left = Button("SteerLeft", arrows, kLeft, {130, 130}, VehicleButtonInput::SteerLeft);
        auto* right = Button("SteerRight", arrows, kRight, {130, 130}, VehicleButtonInput::SteerRight);
        wheelGroup = Group("Wheel", buttons);
        SceneObject* wheelArea = Element("SteeringWheel", wheelGroup, kWheel, {200, 200});
        // The rim is placed relative to the middle of its parent and takes no touches, so a finger
        // on it reaches the SteeringWheel area behind.
        SceneObject* rim = Element("Rim", wheelArea, {0, 0}, {180, 180}, true);
        tiltMark = Group("TiltMark", buttons);
        SceneObject* pedals = Group("Pedals", buttons);
        Button("Accelerator", pedals, kAccelerator, {120, 200}, VehicleButtonInput::Throttle);
        Button("Brake", pedals, {1000, 110}, {120, 150}, VehicleButtonInput::Brake);
        // This input gets no image or screen position here, unlike the ones made by Button(); it
        // is handed to DrivingControls as steerInput. As a child of the controls group it is
        // hidden along with them.
        auto* steer = w.Add<VehicleInputButton>("SteerInput", buttons);
        steer->input = VehicleButtonInput::Steer;
        notice = Group("NoSensorNotice", root);
        choice = Group("LayoutChoice", root);
        label = w.Add<Text>("SensitivityLabel", canvas);
        // The order matters: the place in this list is the stored layout number, so choices[1] is
        // the wheel and is marked when 1 is stored.
        for (const char* name : {"ButtonsLayout", "WheelLayout", "TiltLayout"})
            choices.push_back(w.Add<Image>(name, canvas));

        w.scene().BeginBuild();
        wheel = wheelArea->AddComponent<SteeringWheel>();
        wheel->rim = rim;
        controls = root->AddComponent<DrivingControls>();
        controls->controls = buttons;
        controls->arrows = arrows;
        controls->wheel = wheelGroup;
        controls->tiltMark = tiltMark;
        controls->noSensorNotice = notice;
        controls->layoutChoice = choice;
        controls->steerLeft = left;
        controls->steerRight = right;
        controls->steerInput = steer;
        controls->steeringWheel = wheel;
        controls->sensitivityLabel = label;
        for (Image* c : choices) controls->layoutButtons.push_back(c);
        w.scene().EndBuild();
        // These 1.5 s also count towards the times for which the notice and the layout choice stay
        // up.
        w.RunSeconds(1.5f);  // the bus settles on its springs
    }
    ~TouchWorld() { VehicleController::ResetSharedState(); }

    // Anchors in opposite corners and no extra size make the group fill its parent. Nested groups
    // therefore all cover the screen, and an element inside them can be placed in screen points.
    SceneObject* Group(const std::string& name, SceneObject* parent) {
        SceneObject* o = w.Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        return o;
    }
    // An element at a screen point (its parents fill the screen).
    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size,
                         bool inside = false) {
        SceneObject* o = w.Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        // With the anchor at the bottom left, `at` is a screen point as long as the parents fill
        // the screen. With `inside` it is an offset from the parent's middle, so {0, 0} centres
        // the element.
        const Vec2 anchor = inside ? Vec2{0.5f, 0.5f} : Vec2{0.0f, 0.0f};
        rt->SetAnchorMin(anchor);
        rt->SetAnchorMax(anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        auto* image = o->AddComponent<Image>();
        image->raycastTarget = !inside;
        return o;
    }
    VehicleInputButton* Button(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size,
                               VehicleButtonInput kind) {
        auto* b = Element(name, parent, at, size)->AddComponent<VehicleInputButton>();
        b->input = kind;
        return b;
    }

    // The bus's heading, degrees: growing as it turns right.
    float Heading() const {
        const Vec3 f = bus->Object().Forward();
        // Facing +z is 0 and facing +x is 90. The result jumps from 180 to -180, so comparing two
        // headings by subtraction only works while the bus does not cross that line between them.
        return std::atan2(f.x, f.z) * Math::Rad2Deg;
    }
    // A finger on the wheel's rim, `degrees` clockwise from its top.
    static Vec2 OnRim(float degrees) {
        const float r = glm::radians(degrees);
        // Sine goes to x and cosine to y, so 0 degrees is the top and angles grow clockwise: 90
        // gives (230, 210). A radius of 70 stays within the 200 x 200 touch area.
        return kWheel + Vec2{std::sin(r), std::cos(r)} * 70.0f;
    }
    // Moves the finger in steps of at most 30 degrees with a frame after each: 170 goes by way of
    // 30, 60, 90, 120 and 150. Small steps leave no doubt about which way round the finger went,
    // which a single jump would. The finger is still down at the end, and the caller has to lift
    // it.
    void DragRound(int pointer, float from, float to) {
        input.PointerDown(pointer, OnRim(from));
        w.Tick();
        for (float a = from; std::fabs(a - to) > 0.01f;) {
            a += std::clamp(to - a, -30.0f, 30.0f);
            input.PointerDrag(pointer, OnRim(a));
            w.Tick();
        }
    }
    // Turns a reading of constant length within the x-y plane. 0 degrees gives (9.81, 0, 0), and a
    // growing angle stands for the device being turned clockwise, that is, steering right.
    static Vec3 Tilted(float degrees) {
        const float r = glm::radians(degrees);
        return {kG * std::cos(r), kG * std::sin(r), 0.0f};
    }
    // The single frame registers the finger, but the bus applies the throttle only in the frame
    // after, as the last test of this file checks.
    void Accelerate(int pointer) {
        input.PointerDown(pointer, kAccelerator);
        w.Tick();
    }
};

// Looks at the object's own flag and not at its parents. An arrow group inside hidden controls
// still counts as shown, which is why the tests check the buttons group separately.
bool Shown(const SceneObject* o) {
    return o->ActiveSelf();
}

}  // namespace

TEST(TouchDrivingTest, EachLayoutShowsItsSteering) {
    // Rows that differ in one point belong together. A missing key and a stored 0 both give the
    // arrows, but only the missing key offers the choice. An unknown 7 falls back to layout 0 and
    // offers nothing, since something is stored.
    struct Case {
        const char* what;
        std::optional<int> stored;
        bool sensor;
        // What Layout() reports, which need not match the group on screen: tilt without a sensor
        // remains 2 while the arrows do the steering.
        int layout;
        bool arrows, wheel, tilt, notice, choice;
    } cases[] = {
        {"nothing stored", std::nullopt, false, 0, true, false, false, false, true},
        {"buttons", 0, false, 0, true, false, false, false, false},
        {"wheel", 1, false, 1, false, true, false, false, false},
        {"tilt", 2, true, 2, false, false, true, false, false},
        {"tilt without a sensor", 2, false, 2, true, false, false, true, false},
        {"no such layout", 7, false, 0, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchWorld t(c.stored, c.sensor ? std::optional<Vec3>(TouchWorld::Tilted(0)) : std::nullopt);
        EXPECT_EQ(t.controls->Layout(), c.layout);
        EXPECT_EQ(Shown(t.arrows), c.arrows);
        EXPECT_EQ(Shown(t.wheelGroup), c.wheel);
        EXPECT_EQ(Shown(t.tiltMark), c.tilt);
        EXPECT_EQ(Shown(t.notice), c.notice);
        EXPECT_EQ(Shown(t.choice), c.choice) << "the first level offers the layouts";
        EXPECT_TRUE(Shown(t.buttons));
    }
}

TEST(TouchDrivingTest, TheChoiceIsReadAgainAndTheNoSensorNoticeComesOnceAndGoes) {
    TouchWorld t(0);
    t.w.store().SetInt(StoreKeys::Controller, 1);
    EXPECT_FALSE(Shown(t.wheelGroup)) << "read when asked, not on every frame";
    t.controls->ReadSettings();
    EXPECT_TRUE(Shown(t.wheelGroup));
    EXPECT_FALSE(Shown(t.arrows));
    // The pause screen marks the chosen layout.
    EXPECT_EQ(t.choices[1]->color, t.controls->chosenColor);
    EXPECT_EQ(t.choices[0]->color, t.controls->otherColor);
    EXPECT_EQ(t.choices[2]->color, t.controls->otherColor);

    t.w.store().SetInt(StoreKeys::Controller, 2);
    t.controls->ReadSettings();
    EXPECT_TRUE(Shown(t.notice));
    EXPECT_TRUE(Shown(t.arrows)) << "without a sensor the arrows steer";
    // Waits a little past the notice's own time, read from the component, so the test holds for
    // other settings of it.
    t.w.RunSeconds(t.controls->noticeSeconds + 0.1f);
    EXPECT_FALSE(Shown(t.notice));
    t.controls->ReadSettings();
    EXPECT_FALSE(Shown(t.notice)) << "said once";

    // A sensor that turns up takes over from the arrows.
    t.input.SetAccelerometer(TouchWorld::Tilted(0));
    // One frame is enough here, without ReadSettings(): the controls look for a sensor while they
    // run, although they read the stored layout only when told to.
    t.w.Tick();
    EXPECT_TRUE(Shown(t.tiltMark));
    EXPECT_FALSE(Shown(t.arrows));
}

TEST(TouchDrivingTest, TheFirstLevelsChoiceGoesOnceChosenOrAfterAWhileOfDriving) {
    {
        // The inner scope ends the first world, and with it the shared vehicle state, before the
        // second one is built.
        TouchWorld t(std::nullopt);
        ASSERT_TRUE(Shown(t.choice));
        t.w.store().SetInt(StoreKeys::Controller, 1);  // chosen (here or on the pause screen)
        t.controls->ReadSettings();
        EXPECT_FALSE(Shown(t.choice));
        EXPECT_TRUE(Shown(t.wheelGroup));
    }
    TouchWorld t(std::nullopt);
    // Building the world has already used 1.5 s, so this ends 0.5 s before the choice times out.
    // The 0.6 s further down carry it 0.1 s past the limit.
    t.w.RunSeconds(t.controls->choiceSeconds - 2.0f);
    EXPECT_TRUE(Shown(t.choice));
    EXPECT_FALSE(t.w.store().HasKey(StoreKeys::Controller));
    t.w.RunSeconds(0.6f);
    EXPECT_FALSE(Shown(t.choice));
    // The default of -1 tells a stored 0 from a missing key. Writing the 0 is what keeps the
    // choice from being offered again.
    EXPECT_EQ(t.w.store().GetInt(StoreKeys::Controller, -1), 0) << "offered once: Buttons stays";
}

TEST(TouchDrivingTest, AWheelDragTurnsTheBusTheWayTheWheelTurnsAndItSpringsBack) {
    // The steering is the angle divided by the lock of 135 degrees: 90 gives about 0.667. At 170
    // the finger has gone past the lock and the value stays at 1.
    struct Case {
        float to;      // degrees clockwise from the top
        float steer;   // what the wheel asks for
        float turned;  // sign of the bus's turn
    } cases[] = {{90.0f, 90.0f / 135.0f, 1.0f}, {-90.0f, -90.0f / 135.0f, -1.0f}, {170.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        TouchWorld t(1);
        t.Accelerate(1);
        // The bus needs some speed first, because turning the wheels of a standing bus would not
        // change its heading.
        t.w.RunSeconds(1.5f);
        const float before = t.Heading();
        t.DragRound(2, 0.0f, c.to);
        EXPECT_NEAR(t.wheel->Steering(), c.steer, 1e-3f) << "the lock is 135 degrees";
        t.w.RunSeconds(2.0f);
        EXPECT_EQ(t.bus->AppliedInput().throttle, 1.0f) << "the other finger still accelerates";
        // Multiplying by the expected sign lets one check serve both directions: a left turn of
        // -20 degrees times -1 passes as 20.
        EXPECT_GT((t.Heading() - before) * c.turned, 10.0f);

        t.input.PointerUp(2, TouchWorld::OnRim(c.to));
        t.w.RunSeconds(0.6f);
        // Compared exactly, so the spring has to end on zero itself and not merely come close to
        // it.
        EXPECT_EQ(t.wheel->Angle(), 0.0f) << "let go, the wheel is back in the middle";
        EXPECT_EQ(t.bus->AppliedInput().steer, 0.0f);
    }
}

TEST(TouchDrivingTest, TiltingTheDeviceTurnsTheBusAndKeysWinOverTheTilt) {
    // Held a little tipped when driving is handed over: that is level.
    TouchWorld t(2, TouchWorld::Tilted(8.0f));
    t.Accelerate(1);
    t.w.RunSeconds(1.0f);
    // Between the dead 3 degrees and the full 30 the steering grows evenly: 16.5 gives (16.5 - 3)
    // / 27 = 0.5. Within 3 degrees it is 0, and -60 is held at -1.
    struct Case {
        float tilt;  // degrees from how it was held
        float steer;
    } cases[] = {{0.0f, 0.0f}, {2.5f, 0.0f}, {16.5f, 0.5f}, {-16.5f, -0.5f}, {30.0f, 1.0f}, {-60.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        // The device was at 8 degrees when the controls took that as level, so each case is added
        // to 8 and not to 0.
        t.input.SetAccelerometer(TouchWorld::Tilted(8.0f + c.tilt));
        t.w.Tick();
        EXPECT_NEAR(t.controls->TiltSteering(), c.steer, 1e-3f) << "3 degrees dead, full at 30";
    }
    float before = t.Heading();
    t.input.SetAccelerometer(TouchWorld::Tilted(8.0f + 20.0f));  // turned clockwise: to the right
    t.w.RunSeconds(2.0f);
    EXPECT_GT(t.Heading() - before, 10.0f);
    // Measured afresh, since the bus has already turned right and only the swing back counts.
    before = t.Heading();
    t.input.SetAccelerometer(TouchWorld::Tilted(8.0f - 20.0f));
    t.w.RunSeconds(2.0f);
    EXPECT_LT(t.Heading() - before, -10.0f);

    // Tilted right, the left key steers left: the key wins, the tilt adds nothing.
    t.input.SetAccelerometer(TouchWorld::Tilted(8.0f + 20.0f));
    t.input.SetKey(Key::Left, true);
    t.w.Ticks(3);
    EXPECT_EQ(t.bus->AppliedInput().steer, -1.0f);
    t.input.SetKey(Key::Left, false);
    // ... and so does a stick (the external input).
    t.bus->SetExternalInput(0.0f, 0.0f, -0.3f, false);
    t.w.Ticks(3);
    // A stick deflection of -0.3 arrives unchanged. Had the tilt of 20 degrees been added, the sum
    // would have been positive.
    EXPECT_FLOAT_EQ(t.bus->AppliedInput().steer, -0.3f);
    t.bus->ClearExternalInput();
    t.w.Ticks(3);
    // With key and stick released the tilt steers again: (20 - 3) / 27 is about 0.63.
    EXPECT_GT(t.bus->AppliedInput().steer, 0.5f);

    // Turned round in the hand (the screen rotates with it): held that way is level now.
    t.input.SetAccelerometer(TouchWorld::Tilted(8.0f + 180.0f));
    t.w.Tick();
    EXPECT_EQ(t.controls->TiltSteering(), 0.0f);
    t.input.SetAccelerometer(TouchWorld::Tilted(8.0f + 180.0f + 16.5f));
    t.w.Tick();
    EXPECT_NEAR(t.controls->TiltSteering(), 0.5f, 1e-3f);
}

TEST(TouchDrivingTest, TwoFingersSteerAndAccelerateAtOnceAndTheArrowBuildsUp) {
    TouchWorld t(0);
    t.input.PointerDown(1, TouchWorld::kAccelerator);
    t.input.PointerDown(2, TouchWorld::kRight);
    // The first frame registers the fingers and the second brings them to the bus, so this catches
    // the arrow near the start of its build-up.
    t.w.Ticks(2);
    const float first = t.bus->AppliedInput().steer;
    EXPECT_GT(first, 0.3f);
    EXPECT_LT(first, 0.6f) << "an arrow starts with a part of the lock";
    const float before = t.Heading();
    t.w.RunSeconds(3.0f);
    EXPECT_EQ(t.bus->AppliedInput().throttle, 1.0f);
    EXPECT_EQ(t.bus->AppliedInput().steer, 1.0f) << "and builds up to full lock";
    EXPECT_GT(t.bus->ForwardSpeed(), 2.0f);
    EXPECT_GT(t.Heading() - before, 10.0f);

    // The steering finger lifts; the other one still accelerates.
    t.input.PointerUp(2, TouchWorld::kRight);
    t.w.Ticks(2);
    // Letting go drops the steering to zero within two frames; only the press builds up gradually.
    EXPECT_EQ(t.bus->AppliedInput().steer, 0.0f);
    EXPECT_EQ(t.bus->AppliedInput().throttle, 1.0f);

    // A second finger on the same pedal: it stays down until both have lifted.
    t.input.PointerDown(3, TouchWorld::kAccelerator + Vec2{20, 40});
    t.w.Tick();
    t.input.PointerUp(1, TouchWorld::kAccelerator);
    t.w.Ticks(2);
    EXPECT_EQ(t.bus->AppliedInput().throttle, 1.0f);
    t.input.PointerUp(3, TouchWorld::kAccelerator + Vec2{20, 40});
    t.w.Ticks(2);
    EXPECT_EQ(t.bus->AppliedInput().throttle, 0.0f);
}

TEST(TouchDrivingTest, SensitivityIsStoredInStepsWithinItsRangeAndScalesTheSteering) {
    TouchWorld t(1);
    EXPECT_EQ(t.label->text, "Steering 100%");
    // One step is a quarter: 1.0 becomes 1.25. Ten more would make 3.75 and stop at the upper end
    // of 2.0, and twenty down stop at the lower end of 0.5.
    t.controls->ChangeSensitivity(1);
    EXPECT_EQ(t.w.store().GetFloat(StoreKeys::SteeringSensitivity), 1.25f);
    EXPECT_EQ(t.label->text, "Steering 125%");
    t.controls->ChangeSensitivity(10);
    EXPECT_EQ(t.controls->Sensitivity(), 2.0f);
    t.controls->ChangeSensitivity(-20);
    EXPECT_EQ(t.controls->Sensitivity(), 0.5f);
    EXPECT_EQ(t.w.store().GetFloat(StoreKeys::SteeringSensitivity), 0.5f);

    // Half the wheel's lock at half the sensitivity: a quarter of the steering.
    t.DragRound(2, 0.0f, 67.5f);
    t.w.Ticks(2);
    EXPECT_NEAR(t.bus->AppliedInput().steer, 0.25f, 1e-3f);
    t.input.PointerUp(2, TouchWorld::OnRim(67.5f));

    // A stored value out of range reads as its nearest end.
    t.w.store().SetFloat(StoreKeys::SteeringSensitivity, 9.0f);
    t.controls->ReadSettings();
    EXPECT_EQ(t.controls->Sensitivity(), 2.0f);
}

TEST(TouchDrivingTest, TheControlsHideWhileNoBusIsDrivenAndLetGo) {
    TouchWorld t(0);
    t.Accelerate(1);
    // Accelerate() has already run one frame, yet the throttle is still zero: a press reaches the
    // bus one frame late.
    EXPECT_EQ(t.bus->AppliedInput().throttle, 0.0f);
    t.w.Tick();
    EXPECT_EQ(t.bus->AppliedInput().throttle, 1.0f);
    t.bus->SetCanControl(false);  // the driver is on foot
    t.w.Tick();
    EXPECT_FALSE(Shown(t.buttons));
    // Finger 1 has not been lifted in the meantime. If hiding the controls did not release the
    // pedal, the throttle would be back at 1 as soon as they reappear.
    t.bus->SetCanControl(true);
    t.w.Ticks(2);
    EXPECT_TRUE(Shown(t.buttons));
    EXPECT_EQ(t.bus->AppliedInput().throttle, 0.0f) << "the hidden pedal let go of its finger";

    // Switching off the controller component hides the controls just as taking away control does.
    t.bus->SetEnabled(false);  // a cut scene
    t.w.Tick();
    EXPECT_FALSE(Shown(t.buttons));
}
