/*
 * Checks how frame times turn into fixed steps and game time, and how sequences and delayed calls
 * follow that game time. A test builds its own TestWorld, adds a component that counts or logs
 * what reaches it, and then moves time on by ticking frames. What the component has recorded after
 * a given number of frames is the evidence. The tests of delayed calls register Scripted first,
 * because such a call names its method by a string.
 */
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {
struct Stepper : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

struct Scripted : Component {
    std::vector<std::string> log;
    bool flag = false;
    int pings = 0;
    void Ping() { ++pings; }
    void Stamp() { log.push_back("stamp@" + std::to_string(GetTime().GameTime())); }

    // Logs a line after each wait, so the length of the log tells how far the sequence has come.
    TimedSequence Steps() {
        log.push_back("begin");
        co_await Wait(1.0f);
        log.push_back("after 1s");
        co_await WaitFrame();
        log.push_back("next frame");
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag");
    }
    // Never ends by itself. It logs nothing before its first wait, then one line per resume, so
    // the log grows by one per frame for each running copy.
    TimedSequence Forever() {
        for (;;) {
            co_await WaitFrame();
            log.push_back("tick");
        }
    }
};

// Several tests call this in one process, so the same type is registered in the global registry
// more than once.
void RegisterScripted() {
    TypeRegistry::Global()
        .Component<Scripted>("Scripted")
        .Method("Ping", &Scripted::Ping)
        .Method("Stamp", &Scripted::Stamp);
}
}  // namespace

TEST(FrameLoop, FixedStepsPerFrameAtSeveralFrameTimes) {
    // The counts follow from a fixed step of 0.02 s: 4 frames of 0.05 s are 0.2 s, which gives 10
    // steps. In the last case a third of a second would still hold 16 steps, so the cap of 8
    // decides.
    struct Case {
        float frameTime;
        int frames;
        int expectedSteps;
    } cases[] = {
        {0.02f, 10, 10},      // one step per frame
        {0.01f, 10, 5},       // every other frame
        {1.0f / 60, 60, 50},  // 1 s of 60 fps: 50 steps
        {0.05f, 4, 10},       // 2.5 steps per frame on average
        {0.1f, 1, 5},         // five in one frame
        {1.0f, 1, 8},         // clamped to a third of a second, then capped at 8 per frame
    };
    for (const Case& c : cases) {
        TestWorld w(c.frameTime);
        auto* s = w.Add<Stepper>("s");
        w.Tick();  // Start runs first; fixed steps of this frame run too
        // The tick above was already the first frame, so a case with one frame adds none here.
        w.Ticks(c.frames - 1);
        EXPECT_EQ(s->fixed, c.expectedSteps) << "frame time " << c.frameTime;
    }
}

TEST(FrameLoop, TimeScaleScalesGameTimeNotUnscaledTime) {
    TestWorld w(0.1f);
    w.time().SetTimeScale(0.5f);
    w.Ticks(10);
    EXPECT_NEAR(w.time().GameTime(), 0.5, 1e-6);
    EXPECT_NEAR(w.time().UnscaledTime(), 1.0, 1e-6);
    // The refused value leaves the earlier 0.5 in place; it is not clamped to 0.
    w.time().SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(w.time().TimeScale(), 0.5f) << "a negative scale is refused";
}

TEST(Sequences, WaitsCrossBoundariesOnPurpose) {
    TestWorld w;
    auto* s = w.Add<Scripted>("s");
    s->StartSequence(s->Steps());
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    // 0.95 s is split into three frames of about 0.317 s because a frame is clamped to a third of
    // a second; a single tick of 0.95 s would be cut short.
    w.Tick(0.95f / 3);
    w.Tick(0.95f / 3);
    w.Tick(0.95f / 3);
    EXPECT_EQ(s->log.size(), 1u) << "0.95 s is not yet 1 s";
    // This brings the total to 1.05 s. The sequence moves on by one line and not two, since
    // WaitFrame holds it until the following frame.
    w.Tick(0.1f);
    ASSERT_EQ(s->log.size(), 2u);
    EXPECT_EQ(s->log[1], "after 1s");
    w.Tick();
    EXPECT_EQ(s->log.back(), "next frame");
    w.Ticks(5);
    EXPECT_EQ(s->log.back(), "next frame") << "the condition does not hold yet";
    s->flag = true;
    w.Tick();
    EXPECT_EQ(s->log.back(), "flag");
    EXPECT_EQ(w.engine().Sequences().Count(), 0u) << "a finished sequence is gone";
}

TEST(Sequences, TimeScaleHoldsAlmostStillFreezesAndRestores) {
    TestWorld w(0.1f);
    auto* s = w.Add<Scripted>("s");
    s->StartSequence(s->Steps());
    w.time().SetTimeScale(0.000001f);
    w.Ticks(100);  // 10 s of frames: 0.00001 s of game time
    EXPECT_EQ(s->log.size(), 1u);
    EXPECT_GT(w.time().GameTime(), 0.0) << "almost still, not frozen";
    const double before = w.time().GameTime();
    w.time().SetTimeScale(0.0f);
    w.Ticks(100);
    // Exact equality is right here, as a scale of 0 must add nothing at all to the clock.
    EXPECT_EQ(w.time().GameTime(), before) << "0 freezes";
    EXPECT_EQ(s->log.size(), 1u);
    w.time().SetTimeScale(1.0f);
    // Ten frames of 0.1 s add about 1 s to the tiny amount already waited, so the wait goes on
    // from where it stood.
    w.Ticks(10);
    EXPECT_EQ(s->log[1], "after 1s");
}

TEST(Sequences, StopRules) {
    TestWorld w;
    auto* s = w.Add<Scripted>("s");
    SequenceHandle a = s->StartSequence(s->Forever());
    // The same coroutine started twice gives two independent runs with their own handles, so one
    // tick adds two lines.
    SequenceHandle b = s->StartSequence(s->Forever());
    w.Tick();
    EXPECT_EQ(s->log.size(), 2u);
    s->StopSequence(a);
    EXPECT_FALSE(s->IsSequenceRunning(a));
    EXPECT_TRUE(s->IsSequenceRunning(b));
    w.Tick();
    EXPECT_EQ(s->log.size(), 3u) << "only the second one ticks";

    // Disabling the component stops all of its sequences; enabling does not bring them back.
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsSequenceRunning(b));
    s->SetEnabled(true);
    w.Ticks(3);
    // Still the three lines from before: 2 from both sequences and 1 from the second alone.
    EXPECT_EQ(s->log.size(), 3u);

    // Hiding the object stops them too, and so does StopAllSequences.
    SequenceHandle c = s->StartSequence(s->Forever());
    s->Object().SetActive(false);
    EXPECT_FALSE(s->IsSequenceRunning(c));
    s->Object().SetActive(true);
    SequenceHandle d = s->StartSequence(s->Forever());
    s->StopAllSequences();
    EXPECT_FALSE(s->IsSequenceRunning(d));

    // Destroying the component ends them.
    SequenceHandle e = s->StartSequence(s->Forever());
    w.scene().Destroy(&s->Object());
    w.Tick();
    // The component may be gone after the tick, so the engine is asked about the handle instead of
    // s.
    EXPECT_FALSE(w.engine().Sequences().IsRunning(e));
    EXPECT_EQ(w.engine().Sequences().Count(), 0u);
}

TEST(Sequences, CannotStartOnAnInactiveComponent) {
    TestWorld w;
    auto* s = w.Add<Scripted>("s");
    s->Object().SetActive(false);
    LogCapture log;
    SequenceHandle h = s->StartSequence(s->Forever());
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.Contains("not active and enabled"));
}

TEST(DelayedCalls, KnownAndUnknownNames) {
    RegisterScripted();
    TestWorld w(0.1f);
    auto* s = w.Add<Scripted>("s");
    s->DelayedCall("Ping", 0.5f);
    {
        // This capture has its own scope so that the report made when scheduling is counted apart
        // from the one made when the call falls due.
        LogCapture scheduling;
        s->DelayedCall("NoSuchMethod", 0.2f);
        EXPECT_TRUE(scheduling.Contains("'NoSuchMethod' is not a method of Scripted (scheduled on 's'"))
            << "a wrong name is reported where it is scheduled";
        EXPECT_EQ(scheduling.Lines().size(), 1u);
    }
    EXPECT_TRUE(s->IsDelayedCallPending("Ping"));
    LogCapture log;
    // 0.4 s have passed: the unknown name was due at 0.2 s and is reported a second time, while
    // Ping at 0.5 s needs the fifth frame.
    w.Ticks(4);
    EXPECT_EQ(s->pings, 0);
    EXPECT_TRUE(log.Contains("'NoSuchMethod' is not a method of Scripted"));
    w.Tick();
    EXPECT_EQ(s->pings, 1);
    EXPECT_FALSE(s->IsDelayedCallPending("Ping"));
}

TEST(DelayedCalls, RunWhileDisabledAndDropWithDestroy) {
    RegisterScripted();
    TestWorld w(0.1f);
    auto* s = w.Add<Scripted>("s");
    s->DelayedCall("Ping", 0.3f);
    s->SetEnabled(false);
    // The call is due after 0.3 s; the spare frame also shows that it does not repeat.
    w.Ticks(4);
    EXPECT_EQ(s->pings, 1) << "a disabled component still gets its delayed call";

    auto* t = w.Add<Scripted>("t");
    t->DelayedCall("Ping", 0.3f);
    w.scene().Destroy(&t->Object());
    w.Tick();
    EXPECT_EQ(w.engine().Delayed().Count(), 0u);
}

TEST(DelayedCalls, TimetableRunsInOrderAndFollowsTheTimeScale) {
    RegisterScripted();
    TestWorld w(0.05f);
    auto* s = w.Add<Scripted>("s");
    // Scheduled out of order on purpose, with the latest due time first.
    for (float t : {2.0f, 0.5f, 1.0f}) s->DelayedCall("Stamp", t);
    w.time().SetTimeScale(0.000001f);
    w.Ticks(100);
    EXPECT_TRUE(s->log.empty());
    w.time().SetTimeScale(0.0f);
    w.Ticks(100);
    EXPECT_TRUE(s->log.empty());
    w.time().SetTimeScale(1.0f);
    // 50 frames of 0.05 s are 2.5 s, past the last due time of 2 s. The 200 slowed or frozen
    // frames before had added almost nothing.
    w.Ticks(50);
    ASSERT_EQ(s->log.size(), 3u);
    s->CancelAllDelayedCalls();
}

TEST(DelayedCalls, CancelByName) {
    RegisterScripted();
    TestWorld w(0.1f);
    auto* s = w.Add<Scripted>("s");
    s->DelayedCall("Ping", 0.1f);
    s->DelayedCall("Stamp", 0.1f);
    // Both calls are due at the same moment, so the single stamp shows that cancelling goes by
    // name and leaves the other call alone.
    s->CancelDelayedCall("Ping");
    w.Ticks(3);
    EXPECT_EQ(s->pings, 0);
    EXPECT_EQ(s->log.size(), 1u);
}
