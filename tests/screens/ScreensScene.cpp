/*
 * Builds the GamePlay fixture scene inside a TestWorld and gives screen tests handles and
 * shortcuts for driving it. The constructor prepares the engine, store and optional ads before it
 * loads the scene, then looks up the handles. Most of the other methods use those handles or the
 * active scene directly, so they need a complete fixture. Effects of a click or a move are seen by
 * ticking the world.
 */
#include "ScreensScene.h"

#include "engine/anim/RegisterMedia.h"
#include "engine/input/RegisterInput.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/UISystem.h"
#include "gameplay/Register.h"
#include "gameplay/StoreKeys.h"
#include "rewards/Register.h"
#include "screens/Register.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "support/SourceDir.h"

// The static initialiser runs its lambda once per process, so each ScreensScene can call this
// although the registry is global.
void RegisterScreensForTests() {
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterInputTypes(reg);
        RegisterUiTypes(reg);
        RegisterMediaTypes(reg);
        RegisterPhysicsTypes(reg);
        RegisterPackageTypes(reg);
        AssetManifest::RegisterBuiltinAssetKinds(reg);
        RegisterGameplayTypes(reg);
        RegisterScreensTypes(reg);
        RegisterRewardsTypes(reg);
        return true;
    }();
    (void)done;
}

std::string ScreensAssetsFolder() {
    const std::filesystem::path root = SourceDir();
    return root.string() + "/tests/fixtures/screens/assets";
}

// The stored city must be set before the scene loads, since it decides where the bus starts. The
// checks are EXPECT because a gtest ASSERT returns from the function, which a constructor does not
// allow.
ScreensScene::ScreensScene(ScreensSceneOptions options) : w(options.frameTime) {
    RegisterScreensForTests();
    VehicleController::ResetSharedState();
    w.store().SetInt(StoreKeys::CurrentLevel, options.city);
    if (options.adsReady) {
        w.engine().GetSystem<AdsService>().Initialize("citybus-android");
        w.RunSeconds(1.0f);
    }
    AssetManifest manifest;
    std::string error;
    EXPECT_TRUE(manifest.LoadFolder(ScreensAssetsFolder(), error)) << error;
    EXPECT_TRUE(manifest.Install(w.engine(), error)) << error;
    EXPECT_TRUE(w.engine().LoadSceneNow("GamePlay", &error)) << error;

    // Each lookup tolerates a missing object, so a broken fixture ends in the one message below
    // instead of a null dereference here.
    SceneObject* ui = Object("/UI/GameUI");
    gm = ui ? ui->GetComponent<GameManager>() : nullptr;
    ls = ui ? ui->GetComponent<LevelSelection>() : nullptr;
    SceneObject* controller = Named("GameController");
    gc = controller ? controller->GetComponent<GameController>() : nullptr;
    timer = controller ? controller->GetComponent<Timer>() : nullptr;
    bus = Named("Bus");
    pc = bus ? bus->GetComponent<PlayerController>() : nullptr;
    busBody = bus ? bus->GetComponent<Rigidbody>() : nullptr;
    vehicle = bus ? bus->GetComponent<VehicleController>() : nullptr;
    EXPECT_TRUE(gm && ls && gc && timer && pc && busBody && vehicle) << "the fixture scene is incomplete";
}

// The vehicle's shared state is static and would otherwise reach the next test. The world is still
// alive here, since members are destroyed after this body.
ScreensScene::~ScreensScene() {
    VehicleController::ResetSharedState();
    w.time().SetTimeScale(1.0f);
}

SceneObject* ScreensScene::Object(const std::string& path) {
    return w.engine().ActiveScene()->FindPath(path);
}

SceneObject* ScreensScene::Named(const std::string& name) {
    return w.engine().ActiveScene()->FindByName(name);
}

Text* ScreensScene::Label(const std::string& path) {
    SceneObject* o = Object(path);
    return o ? o->GetComponent<Text>() : nullptr;
}

BusStop* ScreensScene::Stop(const std::string& name) {
    SceneObject* o = Named(name);
    return o ? o->GetComponent<BusStop>() : nullptr;
}

// A path without an object also counts as not shown, so false does not prove that the object
// exists.
bool ScreensScene::Shown(const std::string& path) {
    SceneObject* o = Object(path);
    return o && o->ActiveInHierarchy();
}

// Reads each panel's own flag and not its parents', unlike Shown. A null panel gives '0'; pause
// and failed together give "10100".
std::string ScreensScene::Panels() const {
    std::string out;
    for (SceneObject* p : {pausePanel(), completePanel(), failedPanel(), loadingPanel(), routePanel()})
        out += p && p->ActiveSelf() ? '1' : '0';
    return out;
}

void ScreensScene::StartWithBusAway() {
    w.Tick(0.001f);
    // The fixture's farthest stop is at x = 800, so the bus stands 700 units beyond it before the
    // two full frames run.
    PlaceBus({1500.0f, 0.6f, 0});
    w.Ticks(2);
}

// Keeps the bus's rotation and clears its velocity, so speed from before the move does not carry
// it away from the new place.
void ScreensScene::PlaceBus(Vec3 position) {
    busBody->Teleport(position, bus->Rotation());
    busBody->SetVelocity({0, 0, 0});
}

// A missing object or a refused click adds a non-fatal failure and returns false, so the test goes
// on. The click is only queued until the tick below, which lets its effects show by the time this
// returns.
bool ScreensScene::Click(const std::string& path) {
    SceneObject* button = Object(path);
    if (!button) {
        ADD_FAILURE() << "no object " << path;
        return false;
    }
    std::string error;
    if (!w.engine().GetSystem<UISystem>().QueueClick(*button, &error)) {
        ADD_FAILURE() << "cannot click " << path << ": " << error;
        return false;
    }
    w.Tick();
    return true;
}
