// One physics step of a city-sized scene: 200 moving bodies (cars driving in
// circles), 100 trigger volumes they drive through, and 2,000 static boxes
// (20 floor slabs and 1,980 buildings between the cars' circles). The same bodies are stepped in a bare
// Bullet world in the same run, to show what the engine's layer (transform sync, trigger bookkeeping,
// callbacks) adds to the Bullet step itself.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCars = 200;
constexpr int kZones = 100;
constexpr int kStatics = 2000;  // 20 floor slabs and 1,980 buildings
// The slabs make a 300 x 240 floor, wide enough for the 280 x 140 grid of car cells.
constexpr int kSlabsX = 5, kSlabsZ = 4;
constexpr float kSlab = 60.0f;
constexpr float kCell = 14.0f;  // cars drive in circles on a 20 x 10 grid of cells
constexpr float kSpeed = 8.0f;
constexpr float kStep = 0.02f;
// Two simulated seconds: at 8 units/s a car covers about 16 units, enough to settle on the floor
// and pass the zone ahead of its start before timing begins.
constexpr int kWarmUpSteps = 100;

// A car's path seen from above; `phase` is the starting angle in radians, measured from +x towards
// +z.
struct Circle {
    Vec3 center;
    float radius;
    float phase;
};

struct StaticBox {
    Vec3 center;
    Vec3 size;
};

// The layout both worlds share.
struct Layout {
    std::vector<StaticBox> statics;
    std::vector<Circle> cars;
    std::vector<Vec3> zones;

    // The order matters: the buildings are tested against `cars` and the zones are placed from it,
    // so the cars must be laid out before both. The slabs count towards the kStatics limit that
    // ends the building loops.
    Layout() {
        // Centres the floor on the origin: i = 0..4 gives x = -120 to 120 and k = 0..3 gives z =
        // -90 to 90. The slabs are 1 high and centred at -0.5, which puts the driving surface at y
        // = 0.
        for (int i = 0; i < kSlabsX; ++i)
            for (int k = 0; k < kSlabsZ; ++k)
                statics.push_back({{(static_cast<float>(i) - 0.5f * (kSlabsX - 1)) * kSlab, -0.5f,
                                    (static_cast<float>(k) - 0.5f * (kSlabsZ - 1)) * kSlab},
                                   {kSlab, 1.0f, kSlab}});
        // Car 23 gets cell (3, 1), centre (-91, -49), and radius 3 + 0.4 * 3 = 4.2. The widest
        // radius is 4.6, so circles in neighbouring cells, 14 apart, keep at least 4.8 between
        // them and cars that stay on course don't collide. The phases differ so that the cars
        // don't move in unison.
        for (int i = 0; i < kCars; ++i) {
            const int gx = i % 20, gz = i / 20;
            const Vec3 c{(static_cast<float>(gx) - 9.5f) * kCell, 0.0f,
                         (static_cast<float>(gz) - 4.5f) * kCell};
            cars.push_back({c, 3.0f + 0.4f * static_cast<float>(i % 5), 0.7f * static_cast<float>(i)});
        }
        // Buildings wherever no car drives: a 4.5-unit grid over the floor, away from every circle.
        for (float x = -148.0f; x < 148.0f && static_cast<int>(statics.size()) < kStatics; x += 4.5f)
            for (float z = -118.0f; z < 118.0f && static_cast<int>(statics.size()) < kStatics; z += 4.5f) {
                bool free = true;
                for (const Circle& c : cars)
                    free = free && glm::length(Vec2(x - c.center.x, z - c.center.z)) > 6.8f;
                // Heights vary from 3 to just under 12 but repeat exactly on each run, with no
                // random source. At (-148, -118) the sum is -1390, 1390 mod 9 is 4, and the
                // building is 7 high with its centre at 3.5, so it stands on the floor.
                const float h = 3.0f + std::fmod(std::fabs(x * 7.0f + z * 3.0f), 9.0f);
                if (free) statics.push_back({{x, 0.5f * h, z}, {1.8f, h, 1.8f}});
            }
        // A zone on the path of every second car.
        for (int i = 0; i < kZones; ++i) {
            const Circle& c = cars[static_cast<size_t>(2 * i)];
            // Drive moves cars towards larger angles, so 1.5 radians past the start is ahead of
            // the car: 4.5 units of arc on the smallest circle, 6.9 on the widest.
            const float a = c.phase + 1.5f;
            zones.push_back(c.center + Vec3{c.radius * std::cos(a), 1.0f, c.radius * std::sin(a)});
        }
    }

    // The car box is 1 high, so a centre at 0.6 starts it 0.1 above the floor, clear of any
    // initial penetration.
    Vec3 Start(const Circle& c) const {
        return c.center + Vec3{c.radius * std::cos(c.phase), 0.6f, c.radius * std::sin(c.phase)};
    }
    // Drive along the circle, steering back onto it.
    static Vec3 Drive(const Circle& c, const Vec3& position, float verticalSpeed) {
        // Height is dropped so that bouncing or settling doesn't count as distance from the
        // circle.
        Vec3 out = position - c.center;
        out.y = 0;
        // The lower bound avoids dividing by zero at the centre, where the horizontal velocity
        // then comes out as zero instead of NaN.
        const float d = std::max(glm::length(out), 1e-3f);
        const Vec3 radial = out / d;
        const Vec3 tangent{-radial.z, 0.0f, radial.x};
        // The correction grows with the error: a car 3.5 from the centre of a circle of radius 3
        // gets (3 - 3.5) * 2 = -1, one unit/s inwards, on top of its 8 along the tangent. The
        // caller's vertical speed is passed through, so gravity and floor contact still act.
        const Vec3 v = tangent * kSpeed + radial * (c.radius - d) * 2.0f;
        return {v.x, verticalSpeed, v.z};
    }
};

// Built on first use and then shared as const, so both worlds get identical positions and can
// match their cars to its circles by index.
const Layout& TheLayout() {
    static Layout layout;
    return layout;
}

// ---- the engine's world --------------------------------------------------------

class ZoneCounter : public Component {
  public:
    // The handlers do no more than count, which keeps the cost of a callback close to that of
    // delivering it.
    int64_t calls = 0;
    void OnTriggerEnter(Collider&) override { ++calls; }
    void OnTriggerStay(Collider&) override { ++calls; }
    void OnTriggerExit(Collider&) override { ++calls; }
};

// The pointers are borrowed from objects living in `engine`'s scene; `cars` must keep the order of
// the layout's cars because Step pairs them by index.
struct EngineScene {
    Engine engine;
    std::vector<Rigidbody*> cars;
    std::vector<ZoneCounter*> zones;

    EngineScene() {
        Scene& scene = engine.NewScene("Bench");
        const Layout& layout = TheLayout();
        for (const StaticBox& b : layout.statics) {
            SceneObject* o = scene.CreateObject("static");
            o->SetPosition(b.center);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        for (const Vec3& p : layout.zones) {
            SceneObject* o = scene.CreateObject("zone");
            o->SetPosition(p);
            auto* box = o->AddComponent<BoxCollider>();
            // Full edge lengths here, where Bullet's boxes take half extents: 3 x 2 x 3 matches
            // the bare world's zoneShape of 1.5, 1, 1.5.
            box->SetSize({3, 2, 3});
            box->SetIsTrigger(true);
            zones.push_back(o->AddComponent<ZoneCounter>());
        }
        for (const Circle& c : layout.cars) {
            SceneObject* o = scene.CreateObject("car");
            o->SetTag("Traffic");
            o->SetPosition(layout.Start(c));
            o->AddComponent<BoxCollider>()->SetSize({1.8f, 1.0f, 1.8f});
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetMass(1200.0f);
            // Drive sets linear velocity only, so the cars slide without turning; the bare world
            // does the same with an angular factor of zero.
            rb->SetFreezeRotation(true);
            cars.push_back(rb);
        }
        // Runs in the constructor, so building and settling stay outside the benchmark's timed
        // loop.
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    // Velocities are renewed before each tick because contacts and gravity change them. The
    // steering is part of the measured time here and in BareScene::Step, so the comparison stays
    // even.
    void Step() {
        const Layout& layout = TheLayout();
        for (size_t i = 0; i < cars.size(); ++i) {
            Rigidbody* rb = cars[i];
            rb->SetVelocity(Layout::Drive(layout.cars[i], rb->Position(), rb->Velocity().y));
        }
        engine.Tick(kStep);
    }
};

// ---- the bare Bullet world -------------------------------------------------------

struct BareScene {
    // Declaration order is a dependency order: the world keeps pointers to the four objects above
    // it, and the bodies point to the shapes, so each must be built earlier and destroyed later
    // than its users.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    btBoxShape zoneShape{btVector3(1.5f, 1.0f, 1.5f)};
    btBoxShape carShape{btVector3(0.9f, 0.5f, 0.9f)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> cars;

    explicit BareScene(bool withZones) {
        const Layout& layout = TheLayout();
        // The same settings the engine uses: only moving objects refresh their bounds.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        auto addStatic = [&](const btVector3& p, btBoxShape* shape, int flags) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape);
            o->setCollisionFlags(flags);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            // The transform and shape are set first because Bullet computes an object's bounds
            // when it is added. The filter keeps static objects from pairing with one another, so
            // buildings, slabs and zones meet the cars only.
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // A new collision object starts out active, and active objects get their bounds
            // recomputed in each step even with the forced update off. Putting it to sleep spares
            // the static boxes that work.
            o->forceActivationState(ISLAND_SLEEPING);
            statics.push_back(std::move(o));
        };
        for (const StaticBox& b : layout.statics) {
            shapes.push_back(
                std::make_unique<btBoxShape>(btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)));
            addStatic(btVector3(b.center.x, b.center.y, b.center.z), shapes.back().get(),
                      btCollisionObject::CF_STATIC_OBJECT);
        }
        // Plain Bullet triggers: objects without contact response, whose overlaps
        // Bullet works out inside its step.
        if (withZones)
            for (const Vec3& p : layout.zones)
                addStatic(btVector3(p.x, p.y, p.z), &zoneShape,
                          btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        btVector3 inertia;
        carShape.calculateLocalInertia(1200.0f, inertia);
        for (const Circle& c : layout.cars) {
            const Vec3 p = layout.Start(c);
            // Without a motion state, Bullet takes the start transform from `info`, and Step reads
            // positions straight from the body.
            btRigidBody::btRigidBodyConstructionInfo info(1200.0f, nullptr, &carShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            body->setAngularFactor(0.0f);
            world.addRigidBody(body.get());
            cars.push_back(std::move(body));
        }
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }
    // The world is destroyed after the bodies and static objects, since it is declared before
    // them. They must leave it here, or its destructor would reach freed objects.
    ~BareScene() {
        for (auto& b : cars) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }

    void Step() {
        const Layout& layout = TheLayout();
        for (size_t i = 0; i < cars.size(); ++i) {
            btRigidBody& b = *cars[i];
            const btVector3& o = b.getWorldTransform().getOrigin();
            const Vec3 v = Layout::Drive(layout.cars[i], {o.x(), o.y(), o.z()}, b.getLinearVelocity().y());
            b.setLinearVelocity(btVector3(v.x, v.y, v.z));
            // Setting a velocity does not wake a sleeping body in Bullet; this does, and resets
            // its sleep timer too.
            b.activate(true);
        }
        // Zero substeps selects Bullet's variable-step mode: exactly one step of 0.02 s per call,
        // with no leftover time carried over and no interpolation.
        world.stepSimulation(kStep, 0, kStep);
    }
};

constexpr int kMeasuredSteps = 2000;

// The counters average the overlaps and callbacks over the measured steps, to show that the
// triggers were really at work while the time was taken.
void BM_EnginePhysicsStep(benchmark::State& state) {
    EngineScene scene;
    int64_t overlaps = 0, calls = 0;
    for (auto _ : state) {
        scene.Step();
        const PhysicsWorld::Stats& s = scene.engine.GetSystem<PhysicsWorld>().LastStep();
        overlaps += s.triggerOverlaps;
        calls += s.callbacks;
    }
    state.counters["overlaps/step"] = benchmark::Counter(static_cast<double>(overlaps) / state.iterations());
    state.counters["callbacks/step"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
    state.counters["colliders"] = scene.engine.GetSystem<PhysicsWorld>().LastStep().colliders;
    // Expects 2,000 + 100 + 200 = 2,300 colliders. A layout change that leaves too few free grid
    // points for the buildings is then reported as an error instead of passing as a faster step.
    if (scene.engine.GetSystem<PhysicsWorld>().LastStep().colliders != kStatics + kZones + kCars)
        state.SkipWithError("the scene does not have the planned number of colliders");
}
// A fixed count gives each repetition a new scene and the same 40 simulated seconds.
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(3);

void BM_BareBulletStep(benchmark::State& state) {
    BareScene scene(true);
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(3);

// Its difference from BM_BareBulletStep is what the 100 zones cost inside Bullet.
void BM_BareBulletStepWithoutZones(benchmark::State& state) {
    BareScene scene(false);
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_BareBulletStepWithoutZones)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMeasuredSteps)
    ->Repetitions(3);

// Both worlds stepped alternately in one loop, so that the load of the
// machine weighs on both alike; the counters give each one's time per step.
void BM_EngineBesideBareBullet(benchmark::State& state) {
    EngineScene engine;
    BareScene bare(true);
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.Step();
        const auto t1 = Clock::now();
        bare.Step();
        const auto t2 = Clock::now();
        // The benchmark's own time covers both worlds together, so each share is summed separately
        // from the shared middle timestamp.
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    // The engine's extra time relative to bare Bullet: 300 us beside 200 us gives 50, and a
    // negative value means the engine was faster.
    state.counters["layer_pct"] = (engineSeconds / bareSeconds - 1.0) * 100.0;
}
BENCHMARK(BM_EngineBesideBareBullet)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMeasuredSteps)
    ->Repetitions(3);

// What buildings that never move cost each step: 20 cars driving on a floor
// slab beside `n` static boxes under "City/Block" groups (the shape of a level's
// scene). The step time should not grow with `n`.
void BM_StaticBuildingsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    Scene& scene = engine.NewScene("Statics");
    SceneObject* floor = scene.CreateObject("floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    SceneObject* city = scene.CreateObject("City");
    SceneObject* block = nullptr;
    for (int i = 0; i < n; ++i) {
        // Starts a group at every hundredth building, including i = 0, so `block` is set before
        // its first use; 2,000 buildings make 20 groups.
        if (i % 100 == 0) block = scene.CreateObject("Block", city);
        SceneObject* o = scene.CreateObject("Building", block);
        // Rows of 120, 3 apart: building 250 is in column 10 of row 2, at x = -160, z = 26. The
        // larger counts run past the floor's edge at z = 200, which is harmless because static
        // boxes need no support.
        o->SetPosition(
            {-190.0f + 3.0f * static_cast<float>(i % 120), 2.0f, 20.0f + 3.0f * static_cast<float>(i / 120)});
        o->AddComponent<BoxCollider>()->SetSize({2, 4, 2});
    }
    std::vector<Rigidbody*> cars;
    std::vector<Circle> circles;
    for (int i = 0; i < 20; ++i) {
        // The circles lie around z = -50 and the buildings begin at z = 20, so no car reaches one
        // and the contact work stays the same for each `n`. Centres 15 apart with radius 5 also
        // keep the cars from each other.
        const Circle c{
            {-150.0f + 15.0f * static_cast<float>(i), 0.0f, -50.0f}, 5.0f, 0.3f * static_cast<float>(i)};
        SceneObject* o = scene.CreateObject("car");
        o->SetPosition(c.center + Vec3{c.radius * std::cos(c.phase), 0.6f, c.radius * std::sin(c.phase)});
        o->AddComponent<BoxCollider>()->SetSize({1.8f, 1.0f, 1.8f});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(1200.0f);
        rb->SetFreezeRotation(true);
        cars.push_back(rb);
        circles.push_back(c);
    }
    // Steers by index, so `cars` and `circles` must be filled in step with each other.
    auto step = [&] {
        for (size_t i = 0; i < cars.size(); ++i)
            cars[i]->SetVelocity(Layout::Drive(circles[i], cars[i]->Position(), cars[i]->Velocity().y));
        engine.Tick(kStep);
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    // Counts the floor and the 20 cars as well: 2,021 for 2,000 buildings.
    state.counters["colliders"] = engine.GetSystem<PhysicsWorld>().LastStep().colliders;
}
// Zero gives the cost of the cars and floor alone, the baseline for judging growth.
BENCHMARK(BM_StaticBuildingsStep)->Arg(0)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

}  // namespace
