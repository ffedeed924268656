/*
 * Checks that input fed in from outside reaches the game in step with its frames. Keys, pointer
 * events and text are queued when they are fed in and take effect in the input step of the next
 * tick. A watcher component notes in its Update what it sees of one key, which makes a list with
 * one entry per frame to compare against. The rest checks the key names and that invalid keys,
 * screen sizes and positions are refused without changing anything.
 */
#include "engine/input/InputSystem.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what a component sees of one key in each frame update.
class KeyWatcher : public Component {
  public:
    Key key = Key::Escape;
    std::vector<std::string> seen;
    void Update() override {
        auto& in = GetEngine().GetSystem<InputSystem>();
        std::string s;
        if (in.GetKeyDown(key)) s += "down ";
        if (in.GetKey(key)) s += "held ";
        if (in.GetKeyUp(key)) s += "up ";
        // A frame in which the key shows nothing still gets an entry, so the position in the list
        // is the number of the frame. Otherwise the last space is cut off.
        seen.push_back(s.empty() ? "-" : s.substr(0, s.size() - 1));
    }
};

struct InputTest : ::testing::Test {
    // The world must be declared first: members are initialized in this order, and the two below
    // are taken from it.
    TestWorld w;
    InputSystem& in = w.engine().GetSystem<InputSystem>();
    KeyWatcher* watcher = w.Add<KeyWatcher>("watcher");
};

}  // namespace

TEST_F(InputTest, BackKeyPressIsDownForExactlyOneFrame) {
    w.Tick();
    // PressKey feeds both the press and the release. The release waits for the frame after the
    // press, so that the key is seen as held for a frame.
    in.PressKey(kBackKey);
    EXPECT_FALSE(in.GetKeyDown(Key::Escape)) << "a press takes effect in the next frame's input step";
    w.Ticks(3);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"-", "down held", "up", "-"}));
}

TEST_F(InputTest, HeldKeyStaysDownUntilReleased) {
    watcher->key = Key::LeftShift;
    in.SetKey(Key::LeftShift, true);
    w.Ticks(3);
    in.SetKey(Key::LeftShift, false);
    w.Ticks(2);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"down held", "held", "held", "up", "-"}));
}

TEST_F(InputTest, RepeatedDownIsNoNewEdgeAndEachKeyIsItsOwn) {
    in.SetKey(Key::Escape, true);
    w.Tick();
    // The key is already down, so this must change nothing: the second frame shows held without a
    // new down.
    in.SetKey(Key::Escape, true);  // auto-repeat from the device
    in.PressKey(Key::Space);
    w.Tick();
    EXPECT_FALSE(in.GetKeyDown(Key::Escape));
    EXPECT_TRUE(in.GetKey(Key::Escape));
    EXPECT_TRUE(in.GetKeyDown(Key::Space));
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"down held", "held"}));
}

TEST_F(InputTest, FastTapsAreSpreadOverFramesInOrder) {
    // Two presses fed in together: down, up, down, up over four frames.
    in.PressKey(Key::Escape);
    in.PressKey(Key::Escape);
    // Four frames take up the two taps, one change per frame, and the fifth shows that nothing is
    // left over.
    w.Ticks(5);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"down held", "up", "down held", "up", "-"}));
}

TEST_F(InputTest, KeyQueriesInFixedStepsSeeTheLastInputStep) {
    // Fixed steps run before the input step: a press shows from the frame's input step on.
    struct FixedWatcher : Component {
        std::vector<bool> downs;
        void FixedUpdate() override {
            downs.push_back(GetEngine().GetSystem<InputSystem>().GetKeyDown(Key::Escape));
        }
    };
    auto* f = w.Add<FixedWatcher>("fixed");
    // At 0.02 s per frame there is one fixed step in each, so the three ticks give three entries.
    w.frameTime = 0.02f;
    w.Tick();
    in.PressKey(Key::Escape);
    w.Ticks(2);
    // The press is seen in Update but in none of the fixed steps, not even in that of the
    // following frame, so a key edge has to be read in Update.
    EXPECT_EQ(f->downs, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(watcher->seen[1], "down held");
}

TEST_F(InputTest, KeyNamesOfTheAutomationProtocol) {
    struct Case {
        const char* name;
        Key key;
    } cases[] = {{"escape", Key::Escape},
                 {"left_shift", Key::LeftShift},
                 {"up", Key::Up},
                 {"down", Key::Down},
                 {"left", Key::Left},
                 {"right", Key::Right},
                 {"space", Key::Space},
                 {"a", Key::A},
                 {"z", Key::Z},
                 {"0", Key::Alpha0},
                 {"backspace", Key::Backspace}};
    for (const Case& c : cases) {
        EXPECT_EQ(InputSystem::KeyFromName(c.name), c.key) << c.name;
        EXPECT_EQ(KeyName(c.key), c.name);
    }
    // Names must match exactly, in lower case and with an underscore, and a near miss gives no
    // key.
    for (const char* bad : {"", "Escape", "shift", "aa", "left shift"})
        EXPECT_EQ(KeyFromName(bad), Key::None) << bad;
    EXPECT_EQ(KeyName(Key::None), "");
    // A value outside the enumeration gets an empty name instead of reading past the known ones.
    EXPECT_EQ(KeyName(static_cast<Key>(9999)), "");
    // Every key has a name that leads back to it.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i)) << i;
}

TEST_F(InputTest, InvalidKeysAndScreenSizesAreRefused) {
    LogCapture log;
    in.SetKey(Key::None, true);
    in.SetKey(static_cast<Key>(-3), true);
    w.Tick();
    EXPECT_FALSE(in.GetKey(Key::None));
    EXPECT_FALSE(in.GetKeyDown(static_cast<Key>(-3)));
    // Two messages for the two calls of SetKey; asking about an invalid key answers false and logs
    // nothing.
    EXPECT_EQ(log.Count("is not a key"), 2);

    EXPECT_EQ(in.ScreenSize(), Vec2(1280, 720));
    EXPECT_FALSE(in.SetScreenSize(0, 720));
    EXPECT_FALSE(in.SetScreenSize(640, -1));
    // A refused size leaves both dimensions as they were, including the one that was valid.
    EXPECT_EQ(in.ScreenSize(), Vec2(1280, 720));
    EXPECT_TRUE(in.SetScreenSize(1, 1));
    EXPECT_EQ(in.ScreenWidth(), 1);
}

TEST_F(InputTest, PointerEventsArriveInTheNextInputStepInOrder) {
    in.PointerDown(0, {10, 20});
    in.PointerDown(1, {30, 40});
    in.PointerDrag(0, {12, 22});
    in.PointerUp(1, {31, 41});
    // Until the tick the events are only pending, so a component never sees input change in the
    // middle of a frame.
    EXPECT_TRUE(in.FrameEvents().empty());
    EXPECT_EQ(in.PendingEvents().size(), 4u);
    w.Tick();
    ASSERT_EQ(in.FrameEvents().size(), 4u);
    // The drag of pointer 0 keeps its place between the events of pointer 1: the order holds
    // across pointers, not just within one.
    EXPECT_EQ(in.FrameEvents()[2].phase, PointerPhase::Drag);
    EXPECT_EQ(in.FrameEvents()[2].pointerId, 0);
    EXPECT_EQ(in.FrameEvents()[3].position, Vec2(31, 41));
    EXPECT_TRUE(in.PendingEvents().empty());
    w.Tick();
    EXPECT_TRUE(in.FrameEvents().empty()) << "each event is delivered in one frame only";
}

TEST_F(InputTest, NonFinitePointerPositionsAreDropped) {
    LogCapture log;
    // One coordinate that is not finite is enough to drop the event, and each dropped event is
    // logged.
    in.PointerDown(0, {std::numeric_limits<float>::quiet_NaN(), 1});
    in.PointerDrag(0, {1, std::numeric_limits<float>::infinity()});
    EXPECT_TRUE(in.PendingEvents().empty());
    EXPECT_EQ(log.Count("is not a screen point"), 2);
}

TEST_F(InputTest, TypedTextBelongsToOneFrame) {
    in.TypeText("ab");
    // Unlike key taps, which are spread over frames, texts typed before the same tick are joined
    // in order. The second one takes more than one byte in UTF-8 and must stay whole.
    in.TypeText("ç");
    w.Tick();
    EXPECT_EQ(in.FrameText(), "abç");
    w.Tick();
    EXPECT_EQ(in.FrameText(), "");
}
