#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SplineFixture : ::testing::Test {
    TestWorld w{0.05f};
    // A straight road along +Z with control points every 10 units as child objects.
    SplinePath* StraightRoad(int points = 3) {
        SceneObject* road = w.Create("Road");
        for (int i = 0; i < points; ++i)
            w.Create("P" + std::to_string(i), road)->SetLocalPosition({0, 0, 10.0f * i});
        return road->AddComponent<SplinePath>();
    }
    SplineMover* Bus(SplinePath* path, float speed, bool loop = true) {
        auto* m = w.Add<SplineMover>("Traffic");
        m->path = path;
        m->speed = speed;
        m->loop = loop;
        return m;
    }
};

TEST_F(SplineFixture, AMoverFollowsThePathAtItsSpeedAndFacesAlongIt) {
    SplinePath* road = StraightRoad();
    EXPECT_NEAR(road->Length(), 20.0f, 1e-3f);
    road->Object().SetPosition({100, 0, 0});
    SplineMover* bus = Bus(road, 5.0f);
    w.Tick();  // starts at the beginning, then moves one frame
    EXPECT_NEAR(bus->Object().Position().z, 0.25f, 1e-3f);
    w.Ticks(19);
    EXPECT_NEAR(bus->Object().Position().x, 100.0f, 1e-4f);
    EXPECT_NEAR(bus->Object().Position().z, 5.0f, 1e-3f);
    EXPECT_NEAR(Math::Length(bus->Object().Forward() - Vec3(0, 0, 1)), 0.0f, 1e-4f);
    // Time scale near zero: almost still.
    w.time().SetTimeScale(0.000001f);
    w.Ticks(40);
    EXPECT_NEAR(bus->Object().Position().z, 5.0f, 1e-3f);
}

TEST_F(SplineFixture, AMoverFacesAlongLevelAndSlopingPathsInEveryDirection) {
    // Straight paths from the origin: level ones in eight headings (straight back among them) and sloping
    // ones.
    const Vec3 ends[] = {{0, 0, 10},    {10, 0, 10}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10},
                         {-10, 0, -10}, {-10, 0, 0}, {-7, 0, 3}, {0, 3, 10},   {-4, -2, -9}};
    for (const Vec3& end : ends) {
        SCOPED_TRACE(testing::Message() << end.x << ", " << end.y << ", " << end.z);
        auto* path = w.Add<SplinePath>("Path");
        path->points = {{0, 0, 0}, end};
        SplineMover* m = Bus(path, 1.0f);
        w.Tick();
        const Vec3 along = Math::Normalize(end);
        EXPECT_NEAR(Math::Length(m->Object().Forward() - along), 0.0f, 1e-4f);
        EXPECT_NEAR(Math::Length(m->Object().Up() - Math::LookRotation(along) * Vec3(0, 1, 0)), 0.0f, 1e-4f)
            << "upright as a look along the path";
        EXPECT_NEAR(glm::length(m->Object().Rotation()), 1.0f, 1e-5f);
    }
}

TEST_F(SplineFixture, PauseHoldsWithoutATimedResumeAndResumeGoesOn) {
    SplineMover* bus = Bus(StraightRoad(), 5.0f);
    w.Ticks(20);
    bus->Pause();
    EXPECT_TRUE(bus->IsPaused());
    const Vec3 held = bus->Object().Position();
    w.Ticks(200);  // ten seconds: nothing brings it back by itself
    EXPECT_EQ(bus->Object().Position(), held);
    bus->Pause();  // twice is still paused
    bus->Resume();
    EXPECT_FALSE(bus->IsPaused());
    w.Ticks(20);
    EXPECT_NEAR(bus->Object().Position().z, 10.0f, 1e-3f);
}

TEST_F(SplineFixture, TheEndOfAnOpenPathLoopsOrStops) {
    SplineMover* looping = Bus(StraightRoad(), 5.0f, true);
    SplineMover* once = Bus(StraightRoad(), 5.0f, false);
    w.Ticks(90);  // 4.5 s: 22.5 units along a 20-unit road
    EXPECT_NEAR(looping->Object().Position().z, 2.5f, 1e-3f);
    EXPECT_FALSE(looping->IsFinished());
    EXPECT_NEAR(once->Object().Position().z, 20.0f, 1e-3f);
    EXPECT_TRUE(once->IsFinished());
}

TEST_F(SplineFixture, AClosedCurvePassesThroughEveryPointAndReturnsToTheStart) {
    SceneObject* ring = w.Create("Ring");
    auto* path = ring->AddComponent<SplinePath>();
    path->points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    path->closed = true;
    const float length = path->Length();
    EXPECT_GT(length, 40.0f);   // longer than the square through the points ...
    EXPECT_LT(length, 44.43f);  // ... shorter than the circle through them
    for (const Vec3& p : path->points) {
        float nearest = std::numeric_limits<float>::max();
        for (int i = 0; i <= 2000; ++i)
            nearest = std::min(nearest, Math::Distance(path->PointAt(i / 2000.0f), p));
        EXPECT_LT(nearest, 0.05f) << p.x << "," << p.z;
    }
    EXPECT_LT(Math::Distance(path->PointAt(1.0f), path->PointAt(0.0f)), 1e-4f);
    // Leaving the first point the curve heads towards the second, bending in from the last.
    const Vec3 d = path->DirectionAtDistance(0.0f);
    EXPECT_GT(d.x, 0.5f);
    EXPECT_LT(d.z, 0.0f);
}

TEST_F(SplineFixture, MovingAControlPointReshapesThePath) {
    SplinePath* road = StraightRoad();
    EXPECT_NEAR(road->Length(), 20.0f, 1e-3f);
    road->Object().GetChild(2)->SetLocalPosition({0, 0, 30});
    EXPECT_GT(road->Length(), 29.0f);
    w.Create("P3", &road->Object())->SetLocalPosition({0, 0, 40});
    EXPECT_EQ(road->ControlPointCount(), 4);
    EXPECT_NEAR(Math::Distance(road->ControlPoint(3), {0, 0, 40}), 0.0f, 1e-5f);
    // A list of points takes over from the children, and editing it reshapes the path too.
    road->points = {{0, 0, 0}, {0, 0, 5}};
    EXPECT_NEAR(road->Length(), 5.0f, 1e-4f);
    road->points[1] = {0, 0, 8};
    EXPECT_NEAR(road->Length(), 8.0f, 1e-4f);
    road->points.clear();
    EXPECT_EQ(road->ControlPointCount(), 4);
}

TEST_F(SplineFixture, DegeneratePathsAreSafe) {
    SceneObject* empty = w.Create("Empty");
    empty->SetPosition({1, 2, 3});
    auto* none = empty->AddComponent<SplinePath>();
    EXPECT_FLOAT_EQ(none->Length(), 0.0f);
    EXPECT_EQ(none->PointAtDistance(5), Vec3(1, 2, 3));
    none->points = {{1, 0, 0}};
    EXPECT_EQ(none->PointAtDistance(5), Vec3(2, 2, 3));
    EXPECT_EQ(none->ControlPoint(99), Vec3(2, 2, 3));
    SplineMover* m = Bus(none, 5.0f);
    w.Ticks(3);
    EXPECT_EQ(m->Object().Position(), Vec3(2, 2, 3));
    SplineMover* lost = Bus(nullptr, 5.0f);
    LogCapture log;
    w.Tick();
    EXPECT_TRUE(log.Contains("has no path"));
    EXPECT_EQ(lost->Object().Position(), Vec3(0, 0, 0));
}

}  // namespace
