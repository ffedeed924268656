// The on-foot touch controls: the joystick walks the character, the look pad
// turns it and tilts its camera, each pad answers to the finger on its half.
#include "engine/anim/RegisterMedia.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUi.h"
#include "navigation/FootKeyboard.h"
#include "navigation/MobileControl1.h"
#include "navigation/Register.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPad = 200.0f;  // both pads are 200 x 200 with a 60 x 60 knob

// A full-screen touch area on an unscaled canvas, so that screen points and
// the area's corner-based points agree; the joystick pad on the left, the
// look pad on the right. The character stands on a floor facing a yaw of 30
// degrees, its camera pitched 10 degrees down.
struct OnFootWorld {
    TestWorld w;
    InputSystem& input = w.engine().GetSystem<InputSystem>();
    SceneObject* area = nullptr;
    SceneObject* analog = nullptr;
    SceneObject* look = nullptr;
    SceneObject* body = nullptr;
    SceneObject* cam = nullptr;
    CharacterController* mover = nullptr;
    MobileControl1* control = nullptr;

    explicit OnFootWorld(int screenWidth = 1280, bool withPlayer = true) {
        input.SetScreenSize(screenWidth, 720);
        SceneObject* canvas = w.Create("Canvas");
        canvas->AddComponent<Canvas>();
        area = Element("TouchArea", canvas, {0, 0}, {static_cast<float>(screenWidth), 720});
        analog = Element("AnalogLeft", area, {-400, -150}, {kPad, kPad});
        Element("Knob", analog, {0, 0}, {60, 60});
        look = Element("LookDirection", area, {400, -150}, {kPad, kPad});
        Element("Knob", look, {0, 0}, {60, 60});

        SceneObject* floor = w.Create("Floor");
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
        body = w.Create("Walker");
        body->SetPosition({0, 1, 0});
        body->SetEulerAngles({0, 30, 0});
        mover = body->AddComponent<CharacterController>();
        cam = w.Create("Camera", body);
        cam->SetLocalPosition({0, 0.7f, 0});
        cam->SetLocalEulerAngles({10, 0, 0});

        // As a scene file makes it: the player is set before the control wakes.
        w.scene().BeginBuild();
        control = area->AddComponent<MobileControl1>();
        if (withPlayer) control->player = body;
        w.scene().EndBuild();
        w.Tick();
    }

    // A centred element with fixed anchors at the centre of its parent.
    SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 position, Vec2 size) {
        SceneObject* o = w.Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        o->AddComponent<Image>();
        return o;
    }

    void Down(int id, Vec2 p) {
        input.PointerDown(id, p);
        w.Tick();
    }
    void Drag(int id, Vec2 p) {
        input.PointerDrag(id, p);
        w.Tick();
    }
    void Up(int id, Vec2 p) {
        input.PointerUp(id, p);
        w.Tick();
    }

    // Where a pad's centre is on the screen, and its knob's offset from it.
    static Vec2 PadAt(SceneObject* pad) {
        const Vec3 p = RectTransform::Of(*pad)->WorldPosition();
        return {p.x, p.y};
    }
    static Vec2 Knob(SceneObject* pad) { return RectTransform::Of(*pad->GetChild(0))->AnchoredPosition(); }
    float Yaw() const { return body->EulerAngles().y; }
    float Pitch() const { return cam->LocalEulerAngles().x; }
    Vec3 Walking() const {
        const Vec3 v = mover->Velocity();
        return {v.x, 0, v.z};
    }
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

TEST(MobileControl1Test, FindsItsPartsOnCreationAndAsksForSixtyFramesASecond) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    EXPECT_EQ(f.w.time().targetFrameRate, 60);
    EXPECT_EQ(c.analogLeft.Get(), f.analog);
    EXPECT_EQ(c.lookDirection.Get(), f.look);
    EXPECT_EQ(c.camLook.Get(), f.cam);
    EXPECT_EQ(c.rectTransform.Get(), RectTransform::Of(*f.area));
    EXPECT_EQ(c.imgAnalog.Get(), f.analog->GetComponent<Image>());
    EXPECT_EQ(c.imgLook.Get(), f.look->GetComponent<Image>());
    EXPECT_EQ(c.joystickImgAnalog.Get(), f.analog->GetChild(0)->GetComponent<Image>());
    EXPECT_EQ(c.joystickImgLook.Get(), f.look->GetChild(0)->GetComponent<Image>());
    EXPECT_EQ(c.charController.Get(), f.mover);
    ExpectNear(c.xyBase, {10, 30});
    EXPECT_FALSE(c.toqueAnalogic);
    EXPECT_FALSE(c.toqueLook);
    EXPECT_EQ(c.speed, 10.0f);

    // Untouched, the character stands and faces where it did.
    f.w.Ticks(5);
    EXPECT_NEAR(f.Yaw(), 30.0f, 1e-3f);
    EXPECT_NEAR(f.Pitch(), 10.0f, 1e-3f);
    ExpectNear(f.Walking(), {0, 0, 0});
}

TEST(MobileControl1Test, TheJoystickCentresUnderTheFingerAndWalksAtMostAtFullSpeed) {
    OnFootWorld f;
    const Vec2 at{300, 200};
    f.Down(1, at);
    MobileControl1& c = *f.control;
    EXPECT_TRUE(c.toqueAnalogic);
    ExpectNear(f.PadAt(f.analog), at);
    ExpectNear(c.inputVectorAnalogic, {0, 0, 0});

    const Vec3 forward{std::sin(30 * Math::Deg2Rad), 0, std::cos(30 * Math::Deg2Rad)};
    const Vec3 right{forward.z, 0, -forward.x};
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec2 offset;  // of the finger from the pad's centre
        Vec3 input;
    } cases[] = {
        {"half right", {50, 0}, {0.5f, 0, 0}},
        {"full forward", {0, 100}, {0, 0, 1}},
        {"back left", {-30, -40}, {-0.3f, 0, -0.4f}},
        {"far beyond the edge", {300, 0}, {1, 0, 0}},
        {"diagonal to the corner", {100, 100}, {d, 0, d}},
        {"diagonal beyond the corner", {250, 250}, {d, 0, d}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        f.Drag(1, at + k.offset);
        f.w.Ticks(3);
        ExpectNear(c.inputVectorAnalogic, k.input);
        EXPECT_LE(Math::Length(c.inputVectorAnalogic), 1.0f + 1e-5f);
        ExpectNear(f.Knob(f.analog), Vec2{k.input.x, k.input.z} * (kPad / 3.0f));
        ExpectNear(f.Walking(), (forward * k.input.z + right * k.input.x) * 10.0f, 0.05f);
        ExpectNear(f.PadAt(f.analog), at);  // the pad stays where the finger landed
    }
    EXPECT_NEAR(Math::Length(f.Walking()), 10.0f, 0.05f) << "a diagonal is not faster";

    f.input.SetKey(Key::LeftShift, true);
    f.w.Ticks(2);
    EXPECT_NEAR(Math::Length(f.Walking()), 20.0f, 0.1f) << "left Shift runs";
    f.input.SetKey(Key::LeftShift, false);

    f.Up(1, at + Vec2{250, 250});
    EXPECT_FALSE(c.toqueAnalogic);
    ExpectNear(c.inputVectorAnalogic, {0, 0, 0});
    ExpectNear(f.Knob(f.analog), {0, 0});
    f.w.Tick();
    ExpectNear(f.Walking(), {0, 0, 0});
}

TEST(MobileControl1Test, TheLookPadTurnsAndTiltsFromTheViewItFindsAndKeepsItBetweenTouches) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    const Vec2 at{1000, 200};
    f.Down(2, at);
    EXPECT_TRUE(c.toqueLook);
    EXPECT_FALSE(c.toqueAnalogic);
    ExpectNear(f.PadAt(f.look), at);
    EXPECT_NEAR(f.Yaw(), 30.0f, 1e-3f) << "holding the pad does not move the view";

    struct Case {
        Vec2 offset;
        float yaw, pitch;
    } cases[] = {
        {{50, 0}, 120, 10},    // half right: a quarter turn to the right
        {{-100, 0}, 210, 10},  // full left: half a turn to the left (30 - 180)
        {{0, 100}, 30, 310},   // full up: 60 degrees above the base pitch
        {{0, -50}, 30, 40},    // half down
        {{300, 0}, 210, 10},   // beyond the edge: at most half a turn
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.offset.x << "," << k.offset.y);
        f.Drag(2, at + k.offset);
        EXPECT_NEAR(Math::DeltaAngle(f.Yaw(), k.yaw), 0.0f, 1e-2f);
        EXPECT_NEAR(Math::DeltaAngle(f.Pitch(), k.pitch), 0.0f, 1e-2f);
    }
    f.Drag(2, at + Vec2{50, 100});  // half right and up
    EXPECT_GT(f.cam->Forward().y, 0.5f) << "pushing up looks up";
    const Quat view = f.cam->Rotation();
    ExpectNear(f.Knob(f.look), {kPad / 3.0f * 0.4472f, kPad / 3.0f * 0.8944f}, 0.01f);

    f.Up(2, at + Vec2{50, 100});
    EXPECT_FALSE(c.toqueLook);
    f.w.Ticks(5);
    EXPECT_LT(Math::Angle(f.cam->Rotation(), view), 0.01f) << "the view stays turned";

    // A new touch anywhere on the right starts from the view as it is: no jump.
    const Vec2 again{900, 500};
    f.Down(3, again);
    ExpectNear(f.PadAt(f.look), again);
    ExpectNear(c.inputVectorLook, {0, 0, 0});
    EXPECT_LT(Math::Angle(f.cam->Rotation(), view), 0.01f);
    const float base = f.Yaw();
    f.Drag(3, again + Vec2{-50, 0});  // a quarter turn left of the new base
    EXPECT_NEAR(Math::DeltaAngle(f.Yaw(), base - 90.0f), 0.0f, 1e-2f);
}

TEST(MobileControl1Test, APointerOnTheMiddleIsOnTheLeftInAllThreeHandlers) {
    struct Case {
        int screenWidth;
        float x;
        bool look;
    } cases[] = {
        {1280, 640.0f, false},
        {1280, 640.5f, true},  //
        {1281, 640.0f, false},
        {1281, 640.25f, true},  // half of 1281 is 640 in whole pixels
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screenWidth << " / " << k.x);
        OnFootWorld f(k.screenWidth);
        MobileControl1& c = *f.control;
        const Vec2 at{k.x, 300};
        f.Down(1, at);
        EXPECT_EQ(c.toqueLook, k.look);
        EXPECT_EQ(c.toqueAnalogic, !k.look);
        f.Drag(1, {k.x, 350});
        EXPECT_NEAR((k.look ? c.inputVectorLook : c.inputVectorAnalogic).z, 0.5f, 1e-3f);
        EXPECT_EQ((k.look ? c.inputVectorAnalogic : c.inputVectorLook).z, 0.0f);
        f.Up(1, {k.x, 350});
        EXPECT_FALSE(c.toqueLook);
        EXPECT_FALSE(c.toqueAnalogic);
    }
}

TEST(MobileControl1Test, EachPadAnswersOnlyToTheFingerThatHoldsIt) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    f.Down(1, {300, 200});
    f.Drag(1, {350, 200});
    ExpectNear(c.inputVectorAnalogic, {0.5f, 0, 0});

    // A second finger on the held joystick: its press, drags and release do nothing.
    f.Down(2, {500, 500});
    f.Drag(2, {200, 600});
    ExpectNear(f.PadAt(f.analog), {300, 200});
    ExpectNear(c.inputVectorAnalogic, {0.5f, 0, 0});
    f.Up(2, {200, 600});
    EXPECT_TRUE(c.toqueAnalogic);
    ExpectNear(c.inputVectorAnalogic, {0.5f, 0, 0});

    // Meanwhile a finger on the right takes the look pad; both work at once.
    f.Down(3, {1000, 300});
    f.Drag(3, {1050, 300});
    EXPECT_TRUE(c.toqueLook);
    ExpectNear(c.inputVectorLook, {0.5f, 0, 0});
    f.Drag(1, {300, 300});
    ExpectNear(c.inputVectorAnalogic, {0, 0, 1});
    ExpectNear(c.inputVectorLook, {0.5f, 0, 0});

    // The joystick finger strays onto the right half: the look pad is taken,
    // so it drives nothing there, and the joystick keeps its last input.
    f.Drag(1, {1100, 100});
    ExpectNear(c.inputVectorLook, {0.5f, 0, 0});
    ExpectNear(c.inputVectorAnalogic, {0, 0, 1});
    f.Up(3, {1050, 300});
    EXPECT_FALSE(c.toqueLook);
    f.Up(1, {300, 300});
    EXPECT_FALSE(c.toqueAnalogic);
}

TEST(MobileControl1Test, AJoystickFingerThatCrossesTheMiddleLooksAndLeavesTheWalkerWalking) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    f.Down(1, {300, 200});
    f.Drag(1, {300, 300});  // full forward
    f.Drag(1, {900, 300});  // over the middle: now it drives the free look pad
    ExpectNear(c.inputVectorAnalogic, {0, 0, 1});
    EXPECT_NE(c.inputVectorLook.x, 0.0f);
    EXPECT_FALSE(c.toqueLook);

    // Lifted on the right, the joystick is not let go: the walker walks on.
    f.Up(1, {900, 300});
    EXPECT_TRUE(c.toqueAnalogic);
    f.w.Ticks(3);
    EXPECT_NEAR(Math::Length(f.Walking()), 10.0f, 0.05f);
    f.Down(2, {200, 500});
    ExpectNear(f.PadAt(f.analog), {300, 200});  // the joystick still counts as held

    // Until a pointer comes up on the left half.
    f.Up(2, {200, 500});
    EXPECT_FALSE(c.toqueAnalogic);
    ExpectNear(c.inputVectorAnalogic, {0, 0, 0});
    f.w.Tick();
    ExpectNear(f.Walking(), {0, 0, 0});
    f.Down(4, {200, 500});
    ExpectNear(f.PadAt(f.analog), {200, 500});  // free again
}

TEST(MobileControl1Test, HiddenControlsLetGoOfBothPads) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    f.Down(1, {300, 200});
    f.Drag(1, {300, 300});
    f.Down(2, {1000, 200});
    f.Drag(2, {1100, 200});
    f.area->SetActive(false);  // the release never reaches the hidden area
    EXPECT_FALSE(c.toqueAnalogic);
    EXPECT_FALSE(c.toqueLook);
    ExpectNear(c.inputVectorAnalogic, {0, 0, 0});
    ExpectNear(c.inputVectorLook, {1, 0, 0});  // the view keeps its turn
    f.w.Tick();
    f.area->SetActive(true);
    f.w.Ticks(3);
    ExpectNear(f.Walking(), {0, 0, 0});
    EXPECT_NEAR(f.Yaw(), 210.0f, 1e-2f);
    f.Down(3, {250, 400});
    EXPECT_TRUE(c.toqueAnalogic);
    ExpectNear(f.PadAt(f.analog), {250, 400});
}

TEST(MobileControl1Test, BadSetUpsAreLoggedAndNeverBreakTheControls) {
    {
        LogCapture log;
        OnFootWorld f(1280, /*withPlayer=*/false);
        EXPECT_TRUE(log.Contains("MobileControl1 'TouchArea': no player is set"));
        f.Down(1, {300, 200});
        f.Drag(1, {350, 250});
        f.w.Ticks(3);
        ExpectNear(f.control->inputVectorAnalogic, {0.5f, 0, 0.5f});
        f.Up(1, {350, 250});
    }
    {
        // A pad stretched with its parent has no size of its own to measure the finger by.
        OnFootWorld f;
        RectTransform* pad = RectTransform::Of(*f.analog);
        pad->SetAnchors({0, 0}, {0.2f, 0.3f});
        pad->SetSizeDelta({0, 0});
        LogCapture log;
        f.Down(1, {100, 100});
        f.Drag(1, {150, 150});
        f.w.Ticks(3);
        EXPECT_EQ(log.Count("'AnalogLeft' has no size of its own"), 1);
        ExpectNear(f.control->inputVectorAnalogic, {0, 0, 0});
        const Vec3 at = f.body->Position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.z));
        EXPECT_NEAR(f.Yaw(), 30.0f, 1e-3f);
    }
}

TEST(MobileControl1Test, IsFoundByTheNamesSceneFilesUse) {
    TypeRegistry& reg = TypeRegistry::Global();
    RegisterUiTypes(reg);
    RegisterMediaTypes(reg);
    RegisterPhysicsTypes(reg);
    RegisterNavigationTypes(reg);
    const TypeInfo* control = reg.Find("MobileControl1");
    ASSERT_TRUE(control);
    std::vector<std::string> fields;
    for (const FieldInfo* field : control->AllFields()) fields.push_back(field->name);
    EXPECT_EQ(fields,
              (std::vector<std::string>{"toqueAnalogic", "toqueLook", "analogLeft", "lookDirection", "player",
                                        "camLook", "imgAnalog", "imgLook", "joystickImgAnalog",
                                        "joystickImgLook", "inputVectorAnalogic", "inputVectorLook", "speed",
                                        "rectTransform", "xyBase", "charController"}));
    EXPECT_EQ(control->DefaultValue("speed"), 10.0);
    EXPECT_EQ(control->DefaultValue("toqueLook"), false);
    EXPECT_EQ(control->FindField("player")->TypeName(), "object");
    EXPECT_EQ(control->FindField("joystickImgLook")->TypeName(), "ref<Image>");
    EXPECT_EQ(control->FindField("rectTransform")->TypeName(), "ref<RectTransform>");
    EXPECT_EQ(control->FindField("charController")->TypeName(), "ref<CharacterController>");
    EXPECT_EQ(control->FindField("inputVectorLook")->TypeName(), "vector3");
    EXPECT_EQ(control->FindField("xyBase")->TypeName(), "vector2");
}

// Shown again after the character was put somewhere new (out of a bus), the
// controls look the way he faces now, with no look offset left over.
TEST(MobileControl1Test, ShownAgainTheControlsTakeTheCharactersNewHeading) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    f.Down(2, {1000, 200});
    f.Drag(2, {1050, 200});
    f.Up(2, {1050, 200});
    ASSERT_GT(c.inputVectorLook.x, 0.4f);

    f.area->SetActive(false);
    f.body->SetEulerAngles({0, 250, 0});
    f.area->SetActive(true);
    f.w.Ticks(3);
    ExpectNear(c.inputVectorLook, {0, 0, 0});
    EXPECT_NEAR(Math::DeltaAngle(f.Yaw(), 250.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(Math::DeltaAngle(f.Pitch(), 10.0f), 0.0f, 1e-2f);
}

// The desktop keys work the same controls: W A S D walk while no finger holds
// the joystick (at most full speed), letting go stops; the arrows turn and
// tilt within the pitch limit; a finger on the joystick wins over the keys.
TEST(MobileControl1Test, KeysWalkTurnAndTiltThroughTheSameControls) {
    OnFootWorld f;
    MobileControl1& c = *f.control;
    f.w.scene().BeginBuild();
    auto* keys = f.area->AddComponent<FootKeyboard>();
    keys->control = &c;
    f.w.scene().EndBuild();
    f.w.Tick();

    struct Case {
        std::vector<Key> held;
        Vec3 input;
    } cases[] = {
        {{Key::W}, {0, 0, 1}},         {{Key::S}, {0, 0, -1}},
        {{Key::A}, {-1, 0, 0}},        {{Key::W, Key::D}, {0.7071f, 0, 0.7071f}},
        {{Key::W, Key::S}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        for (Key key : k.held) f.input.SetKey(key, true);
        f.w.Ticks(2);
        ExpectNear(c.inputVectorAnalogic, k.input);
        EXPECT_LE(Math::Length(f.Walking()), c.speed + 1e-3f);
        for (Key key : k.held) f.input.SetKey(key, false);
        f.w.Ticks(2);
        ExpectNear(c.inputVectorAnalogic, {0, 0, 0});
    }

    // A finger on the joystick wins: the keys leave its input alone.
    f.Down(1, {300, 300});
    f.Drag(1, {300, 350});
    const Vec3 byFinger = c.inputVectorAnalogic;
    f.input.SetKey(Key::A, true);
    f.w.Ticks(2);
    ExpectNear(c.inputVectorAnalogic, byFinger);
    f.input.SetKey(Key::A, false);
    f.Up(1, {300, 350});

    // One second of the right arrow turns by turnSpeed; the up arrow tilts no further than maxPitch.
    const float yaw = f.Yaw();
    f.input.SetKey(Key::Right, true);
    f.w.RunSeconds(1.0f);
    f.input.SetKey(Key::Right, false);
    f.w.Tick();
    EXPECT_NEAR(Math::DeltaAngle(yaw, f.Yaw()), keys->turnSpeed, 5.0f);
    f.input.SetKey(Key::Up, true);
    f.w.RunSeconds(3.0f);
    f.input.SetKey(Key::Up, false);
    f.w.Tick();
    EXPECT_NEAR(Math::DeltaAngle(0.0f, f.Pitch()), -keys->maxPitch, 1e-2f) << "looking up, as far as allowed";
}

// On a scaled canvas (a phone's screen is not the reference size), with the
// touch area stretched over the whole screen: each pad still lands under the
// finger, the halves are still the screen's, and the input still reaches full
// deflection at the pad's edge.
TEST(MobileControl1Test, OnAScaledCanvasThePadsLandUnderTheFingers) {
    OnFootWorld f(1920);
    MobileControl1& c = *f.control;
    f.w.scene().FindByName("Canvas")->GetComponent<Canvas>()->scaleFactor = 1.5f;
    auto* area = RectTransform::Of(*f.area);
    area->SetAnchors({0, 0}, {1, 1});
    area->SetSizeDelta({0, 0});
    f.w.Tick();

    f.Down(1, {1500, 300});
    EXPECT_TRUE(c.toqueLook);
    EXPECT_FALSE(c.toqueAnalogic);
    ExpectNear(f.PadAt(f.look), {1500, 300}, 0.01f);
    f.Down(2, {700, 300});
    EXPECT_TRUE(c.toqueAnalogic);
    ExpectNear(f.PadAt(f.analog), {700, 300}, 0.01f);
    // Half the pad's width (100 units, 150 pixels) to the right: full deflection.
    f.Drag(2, {850, 300});
    ExpectNear(c.inputVectorAnalogic, {1, 0, 0});
}
