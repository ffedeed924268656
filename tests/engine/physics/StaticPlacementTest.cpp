// Static colliders are looked at only when something moves them: every way
// of moving one must still reach the simulation on the next step.
#include "PhysicsTestKit.h"

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <functional>
#include <string>

namespace {
// Where a downward ray at (x, z) first meets a solid collider, or nothing.
const Collider* HitAt(PhysicsFixture& f, float x, float z) {
    RaycastHit hit;
    return f.physics().Raycast({x, 20, z}, {0, -1, 0}, hit) ? hit.collider.Get() : nullptr;
}

struct Move {
    const char* name;
    std::function<void(SceneObject& root, SceneObject& group, SceneObject& box)> apply;
    float x, z;  // where the box is afterwards
};
}  // namespace

class StaticPlacement : public ::testing::TestWithParam<Move> {};

TEST_P(StaticPlacement, IsFollowedOnTheNextStep) {
    PhysicsFixture f;
    SceneObject* root = f.world.Create("City");
    SceneObject* group = f.world.Create("Block", root);
    BoxCollider* box = f.Box("house", {0, 0, 0}, {1, 1, 1}, false, false, group);
    SceneObject* other = f.world.Create("Elsewhere");
    other->SetPosition({-30, 0, 0});
    f.world.Ticks(3);
    ASSERT_EQ(HitAt(f, 0, 0), box);
    // Steps in which nothing moves change nothing.
    f.world.Ticks(2);
    ASSERT_EQ(HitAt(f, 0, 0), box);

    GetParam().apply(*root, *group, box->Object());
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 0, 0), nullptr) << GetParam().name;
    EXPECT_EQ(HitAt(f, GetParam().x, GetParam().z), box) << GetParam().name;
    Collider::Bounds b = box->WorldBounds();
    EXPECT_NEAR(0.5f * (b.min.x + b.max.x), GetParam().x, 1e-3f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Moves, StaticPlacement,
                         ::testing::Values(Move{"own position",
                                                [](SceneObject&, SceneObject&, SceneObject& b) {
                                                    b.SetPosition({5, 0, 0});
                                                },
                                                5, 0},
                                           Move{"parent",
                                                [](SceneObject&, SceneObject& g, SceneObject&) {
                                                    g.SetLocalPosition({0, 0, 7});
                                                },
                                                0, 7},
                                           Move{"grandparent turned",
                                                [](SceneObject& r, SceneObject& g, SceneObject&) {
                                                    g.SetLocalPosition({4, 0, 0});
                                                    r.SetLocalRotation(Math::Euler({0, 90, 0}));
                                                },
                                                0, -4},
                                           Move{"re-parented",
                                                [](SceneObject&, SceneObject&, SceneObject& b) {
                                                    b.SetParent(b.GetScene().FindByName("Elsewhere"), false);
                                                },
                                                -30, 0}),
                         [](const ::testing::TestParamInfo<Move>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ' || c == '-') c = '_';
                             return n;
                         });

TEST(StaticPlacements, ResizedMovedOrDestroyedInOneFrame) {
    PhysicsFixture f;
    SceneObject* group = f.world.Create("Block");
    BoxCollider* a = f.Box("a", {0, 0, 0}, {1, 1, 1}, false, false, group);
    BoxCollider* b = f.Box("b", {10, 0, 0}, {1, 1, 1}, false, false, group);
    f.world.Tick();
    // Scaled through its parent: the shape is rebuilt at its new size.
    group->SetLocalScale({4, 1, 1});
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 1.5f, 0), a);
    EXPECT_EQ(HitAt(f, 40, 0), b);
    // Moved and destroyed in the same frame: it leaves, nothing dangles.
    b->Object().SetPosition({20, 0, 0});
    group->SetLocalPosition({0, 0, 1});
    f.world.scene().Destroy(&b->Object());
    f.world.Tick();
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 20, 0), nullptr);
    EXPECT_EQ(HitAt(f, 0, 1), a);
}

TEST(StaticPlacements, AColliderLeftByItsBodyBecomesStaticAndIsFollowed) {
    PhysicsFixture f;
    Rigidbody* body = f.Body("cart", {0, 0, 0}, {1, 1, 1}, true, false, false);
    BoxCollider* box = body->GetComponent<BoxCollider>();
    f.world.Tick();
    EXPECT_EQ(box->AttachedRigidbody(), body);
    body->SetEnabled(false);  // the collider stays, as a static one
    f.world.Tick();
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    box->Object().SetPosition({6, 0, 0});
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 6, 0), box);
    EXPECT_EQ(HitAt(f, 0, 0), nullptr);
    body->SetEnabled(true);  // and it moves with the body again
    f.world.Tick();
    EXPECT_EQ(box->AttachedRigidbody(), body);
    body->Object().SetPosition({-6, 0, 0});
    f.world.Tick();
    EXPECT_EQ(HitAt(f, -6, 0), box);
}

TEST(StaticPlacements, ACollidersNewParentMovesItOnLaterSteps) {
    // An object that never stood above a static collider takes one in, and
    // moves it frames later; and one taken in with a whole branch.
    PhysicsFixture f;
    SceneObject* block = f.world.Create("Block");
    BoxCollider* house = f.Box("house", {0, 0, 0}, {1, 1, 1}, false, false, block);
    BoxCollider* shed = f.Box("shed", {10, 0, 0}, {1, 1, 1}, false, false, block);
    SceneObject* crane = f.world.Create("Crane");
    SceneObject* lorry = f.world.Create("Lorry");
    f.world.Ticks(3);
    house->Object().SetParent(crane, true);
    f.world.Ticks(2);
    crane->SetPosition({0, 0, 8});
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 0, 8), house);
    EXPECT_EQ(HitAt(f, 0, 0), nullptr);
    block->SetParent(lorry, true);
    f.world.Ticks(2);
    lorry->SetPosition({0, 0, -5});
    f.world.Tick();
    EXPECT_EQ(HitAt(f, 10, -5), shed);
    EXPECT_EQ(HitAt(f, 10, 0), nullptr);
}

TEST(StaticPlacements, StaticCollidersAndTriggersCostTheStepNothingAndLeaveNothingBehind) {
    // Bullet walks its list of objects several times a step; the colliders
    // this world places itself are kept out of it (in the broadphase only),
    // and still meet bodies and rays, and leave cleanly.
    PhysicsFixture f;
    SceneObject* city = f.world.Create("City");
    for (int i = 0; i < 40; ++i)
        f.Box("house" + std::to_string(i),
              {static_cast<float>(i % 8) * 4.0f, 0, static_cast<float>(i / 8) * 4.0f}, {2, 1, 2}, false,
              false, city);
    BoxCollider* zone = f.Box("zone", {0, 3, 20}, {2, 2, 2}, true, false, city);
    BoxCollider* ground = f.Box("ground", {0, -1, 40}, {6, 1, 6}, false, false);
    Rigidbody* crate = f.Body("crate", {0, 2, 40}, {1, 1, 1}, false, false, false);
    f.world.Ticks(60);
    btDiscreteDynamicsWorld& bullet = *f.physics().BulletWorld();
    EXPECT_EQ(bullet.getNumCollisionObjects(), 1);  // the crate's body alone
    EXPECT_NEAR(crate->Object().Position().y, 0.0f, 0.05f) << "rests on the ground";
    RaycastHit hit;
    ASSERT_TRUE(f.physics().Raycast({0, 10, 20}, {0, -1, 0}, hit, 20.0f, false));
    EXPECT_EQ(hit.collider.Get(), zone);
    ASSERT_TRUE(f.physics().Raycast({12, 10, 8}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "house19");

    // The ground goes: its pair with the crate goes with it, and the crate falls.
    f.world.scene().Destroy(&ground->Object());
    f.world.Ticks(30);
    EXPECT_LT(crate->Object().Position().y, -1.0f);
    f.world.scene().Destroy(city);
    f.world.Tick();
    auto& broadphase = dynamic_cast<btDbvtBroadphase&>(*bullet.getBroadphase());
    EXPECT_EQ(broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves, 1);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}
