/*
 * Runs Animator components inside a TestWorld, with small controllers written as JSON. The tests
 * assign a controller, set parameters, advance the world by ticks of a known length, and then read
 * the state name, the object's transform or an animated value. Expected numbers follow from tick
 * length times tick count, scaled by the animator's speed and the world's time scale. Together
 * they cover root motion, triggers, exit times, poses, swings, value tracks, copying and a change
 * of controller.
 */
#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Parses a controller for a test. It uses EXPECT because gtest's ASSERT macros need a function
// returning void, so after a parse failure the test goes on with a null controller.
std::shared_ptr<AnimatorController> Controller(const char* json) {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(json), error);
    EXPECT_TRUE(c) << error;
    return c;
}

// A passenger: stands, walks forward by the walking motion at "aniSpeed", sits.
const char* kPassenger = R"({
  "name": "Passenger",
  "parameters": [{"name": "aniSpeed", "type": "float"}],
  "states": [
    {"name": "Idle"},
    {"name": "Walk", "speedParameter": "aniSpeed", "tracks": [{"type": "move", "velocity": [0, 0, 1.5]}]},
    {"name": "Sit"}
  ],
  "transitions": [
    {"from": "*", "to": "Sit", "conditions": [{"parameter": "aniSpeed", "greater": 0.8}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "aniSpeed", "greater": 0.01}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.01}]},
    {"from": "Sit", "to": "Idle", "conditions": [{"parameter": "aniSpeed", "less": 0.8}]}
  ]
})";

// The distance is 1.5 (the track's velocity) * aniSpeed * playback * timeScale * 2 s. For the
// first case that is 1.5 * 0.3 * 2 = 0.9, and a time scale of 0.5 halves it to 0.45.
TEST(Animator, RootMotionCoversSpeedTimesParameterTimesPlaybackSpeed) {
    struct Case {
        float aniSpeed;
        float playback;
        float timeScale;
        float expected;  // metres after 2 s of frames
    } cases[] = {
        {0.3f, 1.0f, 1.0f, 0.9f},  {0.6f, 1.0f, 1.0f, 1.8f}, {0.3f, 2.0f, 1.0f, 1.8f},
        {0.3f, 1.0f, 0.5f, 0.45f}, {0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},  // seated: no motion
    };
    for (const Case& c : cases) {
        // A new world for each case, so position and state start afresh; 100 ticks of 0.02 s make
        // the 2 s.
        TestWorld w{0.02f};
        SceneObject* passenger = w.Create("Passenger");
        // The track moves along the object's own +Z, which this turn points at world +X. Motion
        // taken in world space would show up in p.z instead.
        passenger->SetEulerAngles({0, 90, 0});  // facing +X
        auto* anim = passenger->AddComponent<Animator>();
        anim->controller = Controller(kPassenger);
        anim->speed = c.playback;
        anim->SetFloat("aniSpeed", c.aniSpeed);
        w.time().SetTimeScale(c.timeScale);
        w.Ticks(100);
        const Vec3 p = passenger->Position();
        // The tolerance is below one frame's travel (0.009 m in the first case), so the frame that
        // enters Walk must already move. With aniSpeed 1.0 the conditions for Sit and Walk both
        // hold in Idle; a single frame of Walk would give 0.03 m and fail, so Sit has to be taken
        // directly.
        EXPECT_NEAR(p.x, c.expected, 1e-3f) << "aniSpeed " << c.aniSpeed << " playback " << c.playback;
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    }
}

TEST(Animator, ParametersDriveTheStatesAndAnUnknownNameOnlyWarns) {
    TestWorld w;
    auto* anim = w.Add<Animator>("Passenger");
    anim->controller = Controller(kPassenger);
    // Known before any tick has run. The controller gives no "defaultState", so the first state is
    // the start.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetFloat("aniSpeed", 0.3f);
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    anim->SetFloat("aniSpeed", 1.0f);
    // The transition from "*" applies in Walk too, so 1.0 leads to Sit without passing through
    // Idle.
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "Sit");
    anim->SetFloat("aniSpeed", 0.0f);
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");

    LogCapture log;
    anim->SetBool("isTrue", true);
    // The repeated call must not add a second warning for the same name.
    anim->SetBool("isTrue", true);
    anim->SetBool("aniSpeed", true);  // a float set as a bool
    EXPECT_EQ(log.Count("Parameter 'isTrue' does not exist."), 1);
    EXPECT_TRUE(log.Contains("Parameter 'aniSpeed' is not a bool"));
    // One warning for the unknown name and one for the wrong type.
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 2u);
    // The refused SetBool leaves the float as it was.
    EXPECT_FLOAT_EQ(anim->GetFloat("aniSpeed"), 0.0f);

    EXPECT_EQ(anim->GetParameterValue("aniSpeed"), JsonValue(0.0));
    // An unknown name gives an empty optional, which a caller can tell apart from a parameter
    // whose value is zero or false.
    EXPECT_FALSE(anim->GetParameterValue("isTrue").has_value());

    auto* bare = w.Add<Animator>("NoController");
    bare->SetTrigger("Walking");
    EXPECT_TRUE(log.Contains("has no controller"));
    EXPECT_EQ(bare->CurrentStateName(), "");
    // An animator without a controller must also get through a tick.
    w.Tick();
}

// The driver: a trigger starts the walk; another trigger plays the door
// animation once (one length) from any state, and back to standing.
const char* kDriver = R"({
  "name": "Driver",
  "parameters": [{"name": "Walking", "type": "trigger"}, {"name": "DoorOpen", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "Walk", "tracks": [{"type": "move", "velocity": [0, 0, 1]}]},
    {"name": "OpenDoor", "length": 0.5}
  ],
  "transitions": [
    {"from": "*", "to": "OpenDoor", "conditions": [{"parameter": "DoorOpen"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walking"}]},
    {"from": "OpenDoor", "to": "Idle", "exitTime": 1}
  ]
})";

TEST(Animator, ATriggerIsConsumedByTheTransitionThatUsesIt) {
    TestWorld w{0.1f};
    auto* anim = w.Add<Animator>("Driver");
    anim->controller = Controller(kDriver);
    anim->SetTrigger("Walking");
    // Setting a trigger twice does not queue two uses: one transition clears it, as the GetBool
    // check after the tick shows.
    anim->SetTrigger("Walking");
    EXPECT_EQ(anim->GetParameterValue("Walking"), JsonValue(true));
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    EXPECT_FALSE(anim->GetBool("Walking"));
    w.Ticks(9);
    // The tick that entered Walk counts as well: 10 ticks * 0.1 s * 1 unit per second = 1.
    EXPECT_NEAR(anim->Object().Position().z, 1.0f, 1e-4f);

    anim->SetTrigger("DoorOpen");
    anim->SetTrigger("Walking");  // no transition from OpenDoor uses it: it stays set
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "OpenDoor");
    EXPECT_FALSE(anim->GetBool("DoorOpen"));
    // Five ticks of 0.1 s match the length of 0.5, and an exitTime of 1 means one whole length.
    // Walking is already set when Idle is reached, yet the state is still Idle here, so one tick
    // takes at most one transition and the walk starts on the next.
    w.Ticks(5);  // the door animation's length has played
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_TRUE(anim->GetBool("Walking"));
    w.Tick();
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    EXPECT_FALSE(anim->GetBool("Walking"));
}

// A door leaf that swings open on "IsDoorOn" and back.
const char* kDoor = R"({
  "name": "Door",
  "parameters": [{"name": "IsDoorOn", "type": "bool"}],
  "states": [
    {"name": "Closed", "tracks": [{"type": "pose", "target": "Leaf", "duration": 1}]},
    {"name": "Open", "tracks": [{"type": "pose", "target": "Leaf", "rotation": [0, 90, 0],
                                 "position": [0.2, 0, 0], "duration": 1}]}
  ],
  "transitions": [
    {"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsDoorOn", "equals": true}]},
    {"from": "Open", "to": "Closed", "conditions": [{"parameter": "IsDoorOn", "equals": false}]}
  ]
})";

// Poses are offsets from the rest pose, and a new pose starts from where the leaf is at that
// moment. At speed 2 a tick of 0.05 s covers 0.1 of the 1 s duration, so five ticks are half of a
// swing and ten the whole.
TEST(Animator, ADoorSwingsToItsOpenPoseAndBackFromWhereItIs) {
    TestWorld w{0.05f};
    SceneObject* bus = w.Create("Bus");
    SceneObject* leaf = w.Create("Leaf", bus);
    // A rest pose away from zero shows that the offsets are added to it: fully open means yaw 10 +
    // 90 = 100 and x = 1 + 0.2 = 1.2.
    leaf->SetLocalPosition({1, 0, 0});
    leaf->SetLocalEulerAngles({0, 10, 0});
    auto* anim = bus->AddComponent<Animator>();
    anim->controller = Controller(kDoor);
    anim->speed = 2.0f;  // opens in half a second
    w.Ticks(4);
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 10.0f, 1e-3f);  // the closed pose is the rest pose
    anim->SetBool("IsDoorOn", true);
    w.Ticks(5);
    // Half way from 10 to 100 degrees; x is likewise half way from 1 to 1.2.
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 55.0f, 0.05f);
    EXPECT_NEAR(leaf->LocalPosition().x, 1.1f, 1e-3f);
    w.Ticks(5);
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 100.0f, 0.05f);
    anim->SetBool("IsDoorOn", false);
    w.Ticks(5);
    // Closing runs from 100 back to 10, so half the duration gives 55 again.
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 55.0f, 0.05f);
    anim->SetBool("IsDoorOn", true);  // open again from half way: half the way to go
    w.Ticks(5);
    // The swing restarts at 55 with its full duration, so half of it covers half of the remaining
    // 45 degrees: 55 + 22.5 = 77.5.
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 77.5f, 0.05f);
    // More ticks than the swing still needs; the leaf holds the open pose without overshooting.
    w.Ticks(10);
    EXPECT_NEAR(leaf->LocalEulerAngles().y, 100.0f, 0.05f);
}

// Wipers turn back and forth while "IsWiperOn" holds and return to rest after.
const char* kWiper = R"({
  "name": "Wiper",
  "parameters": [{"name": "IsWiperOn", "type": "bool"}],
  "states": [
    {"name": "Off", "tracks": [{"type": "pose", "duration": 0.25}]},
    {"name": "On", "tracks": [{"type": "swing", "axis": [0, 0, 1], "from": 0, "to": 80, "period": 1}]}
  ],
  "transitions": [
    {"from": "Off", "to": "On", "conditions": [{"parameter": "IsWiperOn", "equals": true}]},
    {"from": "On", "to": "Off", "conditions": [{"parameter": "IsWiperOn", "equals": false}]}
  ]
})";

// One period of 1 s takes the swing from 0 to 80 and back, which is 20 ticks. The tracks name no
// target, so they turn the animator's own object.
TEST(Animator, WipersSwingBackAndForthAndComeToRest) {
    TestWorld w{0.05f};
    auto* anim = w.Add<Animator>("Wiper");
    anim->controller = Controller(kWiper);
    anim->SetBool("IsWiperOn", true);
    w.Ticks(10);
    EXPECT_NEAR(anim->Object().LocalEulerAngles().z, 80.0f, 0.05f);
    w.Ticks(10);
    EXPECT_NEAR(anim->Object().LocalEulerAngles().z, 0.0f, 0.05f);
    w.Ticks(5);
    // A quarter of the way into the second period, the wiper is half way up.
    EXPECT_NEAR(anim->Object().LocalEulerAngles().z, 40.0f, 0.05f);
    anim->SetBool("IsWiperOn", false);
    // Five ticks are the 0.25 s of the Off pose, which brings the wiper from 40 back to rest
    // instead of snapping it there.
    w.Ticks(5);
    EXPECT_NEAR(anim->Object().LocalEulerAngles().z, 0.0f, 0.05f);
}

// Stands in for a screen overlay whose alpha the value tracks drive. Its alpha of 0.25 differs
// from both fade ends, so a fade that ignored the starting value would show.
struct TestOverlay : Component {
    Color color{0, 0, 0, 0.25f};
};

// The fade overlay: "isTrue" fades to black over one second and back.
const char* kFade = R"({
  "name": "Fade",
  "parameters": [{"name": "isTrue", "type": "bool"}],
  "states": [
    {"name": "Clear", "tracks": [{"type": "value", "name": "alpha", "to": 0, "duration": 1,
                                  "component": "TestOverlay", "field": "color"}]},
    {"name": "Black", "tracks": [{"type": "value", "name": "alpha", "to": 1, "duration": 1,
                                  "component": "TestOverlay", "field": "color"}]}
  ],
  "transitions": [
    {"from": "Clear", "to": "Black", "conditions": [{"parameter": "isTrue", "equals": true}]},
    {"from": "Black", "to": "Clear", "conditions": [{"parameter": "isTrue", "equals": false}]}
  ]
})";

TEST(Animator, TheFadeOverlayOpacityFollowsItsBool) {
    // The tracks give the component and field as strings, so both are registered under the names
    // used in the JSON.
    TypeRegistry::Global().Component<TestOverlay>("TestOverlay").Field("color", &TestOverlay::color);
    TestWorld w{0.05f};
    SceneObject* overlay = w.Create("FadeCam");
    auto* image = overlay->AddComponent<TestOverlay>();
    auto* anim = overlay->AddComponent<Animator>();
    anim->controller = Controller(kFade);
    w.Ticks(2);
    // Two ticks are 0.1 of the 1 s fade, leaving 0.9 of the starting alpha: 0.225. With no "ease"
    // given the fade is linear.
    EXPECT_NEAR(anim->GetValue("alpha"), 0.25f * 0.9f, 1e-4f);  // from the overlay's own alpha towards 0
    w.Ticks(20);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    anim->SetBool("isTrue", true);
    w.Ticks(10);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(anim->GetValue("alpha"), 0.5f, 1e-3f);
    w.Ticks(10);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    // The value goes into alpha alone; red would be 1 by now if it were written to the whole
    // colour.
    EXPECT_FLOAT_EQ(image->color.r, 0.0f);
    anim->SetBool("isTrue", false);
    w.time().SetTimeScale(0.000001f);  // a frozen screen holds the fade
    // The fade follows scaled time: these 20 ticks amount to about a millionth of a second, so
    // alpha hardly leaves 1.
    w.Ticks(20);
    EXPECT_GT(image->color.a, 0.999f);
}

TEST(Animator, ACopyStartsFreshAndAChangedControllerRebinds) {
    TestWorld w;
    auto* anim = w.Add<Animator>("Passenger");
    anim->controller = Controller(kPassenger);
    anim->SetFloat("aniSpeed", 0.5f);
    w.Tick();
    // The original is in Walk with aniSpeed 0.5 at this point. The copy keeps the controller but
    // neither the parameter values nor the current state.
    SceneObject* copy = w.scene().Instantiate(anim->Object());
    auto* other = copy->GetComponent<Animator>();
    EXPECT_FLOAT_EQ(other->GetFloat("aniSpeed"), 0.0f);
    EXPECT_EQ(other->CurrentStateName(), "Idle");
    anim->controller = Controller(kDriver);
    // No tick lies between the assignment and these reads, so the switch must be noticed by the
    // queries themselves. The old controller was in Walk, and the new one begins in its own first
    // state with its own parameters.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FALSE(anim->HasParameter("aniSpeed"));
    EXPECT_TRUE(anim->HasParameter("Walking"));
}

}  // namespace
