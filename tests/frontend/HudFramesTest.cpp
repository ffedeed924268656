// The driver's HUD on the real driving screen, frame after frame while the bus
// drives a route: once its labels have been written the first time, it
// allocates nothing (the speed, the distance and the marker change every
// frame).
#include "app/GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "gameplay/DriverHud.h"
#include "gameplay/GameController.h"
#include "gameplay/RegisterTraffic.h"
#include "gameplay/Timer.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

extern std::atomic<long> g_news;  // AllocationCounter.cpp

TEST(HudFramesTest, SteadyHudUpdatesAllocateNothing) {
    TypeRegistry& reg = TypeRegistry::Global();
    GameTypes::RegisterAll(reg);
    if (!reg.Find("Driver")) RegisterTrafficAndDriverTypes(reg);
    Engine engine(EngineOptions{7});
    engine.SetStore(SettingsStore::OpenMemory());
    const std::filesystem::path root = SourceDir();
    const std::filesystem::path assets = root / "assets";
    std::string error;
    AssetManifest manifest;
    ASSERT_TRUE(manifest.LoadFolder(assets, error) && manifest.Install(engine, error)) << error;
    engine.GetSystem<InputSystem>().SetScreenSize(1280, 720);
    engine.Store().SetInt("CurrentLevel", 1);
    ASSERT_TRUE(engine.LoadSceneNow("GamePlay", &error)) << error;
    engine.Tick(1.0f / 30.0f);

    SceneObject* hudObject = engine.ActiveScene()->FindByName("DriverHud");
    ASSERT_NE(hudObject, nullptr);
    DriverHud* hud = hudObject->GetComponent<DriverHud>();
    ASSERT_NE(hud, nullptr);
    GameController* gc = hud->gameController.Get();
    ASSERT_NE(gc, nullptr);
    // Route 1 chosen: the countdown runs and the destination stop is the target.
    engine.Store().SetInt("SelectedPath", 1);
    gc->_GameController(1, 1);
    SceneObject* bus = gc->bus[0].Get();
    ASSERT_NE(bus, nullptr);
    Rigidbody* body = bus->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);

    auto frame = [&](int i) {
        body->SetVelocity({0.0f, 0.0f, 3.0f + static_cast<float>(i % 40)});
        bus->SetPosition(bus->Position() + Vec3{static_cast<float>(i % 7) - 3.0f, 0.0f, 4.0f});
        hud->timer->RemainingTime = 30.0f - static_cast<float>(i) * 0.2f;  // into the last 10 s
        hud->LateUpdate();
    };
    // Every label written once at its longest, and every object the HUD moves
    // noted once in the scene's list of moved objects (with no physics step
    // between, that list only grows by an object not moved before).
    for (int i = 0; i < 180; ++i) frame(i);
    const long before = g_news.load();
    for (int i = 60; i < 180; ++i) frame(i);
    EXPECT_EQ(g_news.load() - before, 0) << "operator new calls in 120 HUD updates";
    EXPECT_FALSE(hud->speedText->text.empty());
    EXPECT_FALSE(hud->distanceText->text.empty());
}
