// The route-play classes configured from a scene file: the small one-route
// scene in tests/fixtures/gameplay is loaded, checked and played to the end.
#include "RouteScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/ui/Text.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include "support/SourceDir.h"

namespace {

// A file that cannot be opened gives an empty string and no error here; the failure shows up
// later, when the text is loaded.
std::string Fixture(const std::string& name) {
    const std::filesystem::path root = SourceDir();
    std::ifstream in(root.string() + "/tests/fixtures/gameplay/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class T>
T* Find(TestWorld& w, const char* name) {
    // Gives null when no object has the name, so the main lookups are asserted before use.
    SceneObject* o = w.scene().FindByName(name);
    return o ? o->GetComponent<T>() : nullptr;
}

// The classes and the animations the one-route scene names.
void PrepareWorld(TestWorld& w) {
    // Types and animations have to be in place before the load, since the scene text refers to
    // them by name.
    RegisterGameplayForTests();
    RegisterTestStandIns();
    auto walk = PassengerWalkAnimation();
    walk->name = "Passenger";
    w.engine().Assets().Add(walk);
    auto fade = FadeAnimation();
    fade->name = "Fade";
    w.engine().Assets().Add(fade);
}

}  // namespace

// Unlike the end-to-end test, nothing here is wired in code: the components are looked up by
// object name after the load, so the file's references and values are what is being tested.
TEST(GameplaySceneFileTest, OneRouteSceneLoadsAndPlaysThrough) {
    TestWorld w(0.02f);
    PrepareWorld(w);
    w.store().SetInt(StoreKeys::CurrentLevel, 1);

    SceneLoader loader;
    // The last argument is the name used for the text in error messages.
    loader.AddPrefabText("Passenger", Fixture("Passenger.json"), "Passenger.json");
    std::string error;
    ASSERT_TRUE(loader.LoadFromText(w.scene(), Fixture("OneRoute.json"), "OneRoute.json", error)) << error;

    auto* gc = Find<GameController>(w, "GameController");
    auto* timer = Find<Timer>(w, "GameController");
    auto* pc = Find<PlayerController>(w, "Bus");
    auto* departure = Find<BusStop>(w, "MadridStop");
    auto* destination = Find<BusStop>(w, "BerlinStop");
    auto* screens = Find<FakeResultScreens>(w, "Canvas");
    ASSERT_TRUE(gc && timer && pc && departure && destination && screens);
    ASSERT_EQ(gc->cities.size(), 1u);
    const CityPaths& route = gc->cities[0].cityPath[0];
    EXPECT_EQ(route.endCityName, "Berlin");
    EXPECT_EQ(route.pathDistane, 85);
    EXPECT_EQ(route.cash, 400);
    EXPECT_FLOAT_EQ(route.gameShowTime, 280.0f);
    // Compares addresses: the reference written in the file must resolve to the very object that
    // carries the destination's BusStop.
    EXPECT_EQ(route.pessengerDropPoint.Get(), &destination->Object());
    EXPECT_EQ(departure->PessengerArr.size(), 3u);
    EXPECT_EQ(departure->NoofPassengers, 3) << "a field the file leaves out keeps its default";
    EXPECT_EQ(pc->wayPointsList.size(), 5u);
    EXPECT_EQ(departure->gameController.Get(), gc);

    // Scene start; the bus settles at the departure stop and the route list opens.
    w.RunSeconds(3.0f);
    ASSERT_GT(screens->Count("ShowRouteSelection"), 0);
    EXPECT_EQ(Find<Text>(w, "Mins")->text, "00");

    // A route row's button: "SelectedPath", the set-up by name, "RouteSelected".
    w.store().SetInt(StoreKeys::SelectedPath, 1);
    // Called through the registry with JSON arguments, level 1 and route 1, so the registered name
    // and the argument conversion are covered too. RouteScene::ChooseRoute calls the method
    // directly.
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*gc, "_GameController", JsonValue::array({1, 1}), nullptr,
                                              nullptr, &error))
        << error;
    w.store().SetInt(StoreKeys::RouteSelected, 1);
    EXPECT_EQ(gc->points[1].Get(), w.scene().FindByName("RoutePoint1"));
    w.Ticks(2);
    EXPECT_EQ(w.store().GetInt(StoreKeys::RouteSelected), 2);
    // With the fraction dropped, 299.96 s shows as 04:59. Counting from the 280 s of gameShowTime
    // would show 04:39 instead.
    EXPECT_EQ(Find<Text>(w, "Mins")->text, "04");
    EXPECT_EQ(Find<Text>(w, "Secs")->text, "59");

    // Boarding to driving.
    w.RunSeconds(20.8f);
    EXPECT_FALSE(pc->iSCutScene);
    ASSERT_EQ(departure->psg.size(), 6u);
    // The path has only points 0 to 4, so 7 is not a place on it but the value of a seated
    // passenger.
    for (auto& p : departure->psg) EXPECT_EQ(p->GetComponent<PassengerController>()->currentWaypoint, 7);

    // To the destination and standing there: 2 s later the level completes.
    SceneObject* bus = &pc->Object();
    bus->GetComponent<Rigidbody>()->Teleport({RouteScene::kDestinationX, 0.6f, 0}, bus->Rotation());
    double stood = -1.0;
    // At most 500 frames of 0.02 s, or 10 s, so a level that never completes fails the assertion
    // below instead of hanging.
    for (int i = 0; i < 500 && screens->Count("showlevelComplete") == 0; ++i) {
        w.Tick();
        // Records only the first frame on which the call is pending. The starting -1 cannot be a
        // game time, so it also reveals that the call was never seen.
        if (stood < 0.0 && pc->IsDelayedCallPending("LevelCompleted")) stood = w.time().GameTime();
    }
    ASSERT_EQ(screens->Count("showlevelComplete"), 1);
    ASSERT_GE(stood, 0.0);
    // The delayed call can come up to one frame late, hence 0.02 plus a little for rounding.
    EXPECT_NEAR(screens->callTimes.back() - stood, 2.0, 0.021);
    EXPECT_EQ(destination->count, 6);
    EXPECT_FALSE(timer->isTimeStart);
    // Roughly 31 s at most have passed since the route was chosen: 0.04 + 20.8 + 10.
    EXPECT_GT(timer->RemainingTime, 250.0f);
}

// The fixture is altered in memory only; the file stays as it is.
TEST(GameplaySceneFileTest, ANegativeRouteCashRefusesTheSceneWithItsPath) {
    // Money never goes below 0: a route that would take cash away is a fault
    // of the scene, found when it loads rather than on the result screen.
    TestWorld w(0.02f);
    PrepareWorld(w);
    std::string text = Fixture("OneRoute.json");
    const size_t at = text.find("\"cash\": 400");
    // Without a match the replace below would throw, so a reformatted fixture is reported here.
    ASSERT_NE(at, std::string::npos);
    // Both replacements are 11 characters long, like the original text, so the same position and
    // length still fit the second one. That is why the 0 below is padded with spaces.
    text.replace(at, 11, "\"cash\": -50");
    SceneLoader loader;
    loader.AddPrefabText("Passenger", Fixture("Passenger.json"), "Passenger.json");
    std::string error;
    EXPECT_FALSE(loader.LoadFromText(w.scene(), text, "OneRoute.json", error));
    // The message has to name the file, the path to the field and the refused value.
    EXPECT_NE(error.find("OneRoute.json"), std::string::npos) << error;
    EXPECT_NE(error.find("/cityPath/0/cash"), std::string::npos) << error;
    EXPECT_NE(error.find("must be 0 or more, got -50"), std::string::npos) << error;

    text.replace(at, 11, "\"cash\":   0");
    error.clear();
    // A fresh world keeps anything from the refused load out of this one. The loader is reused and
    // still has its prefab text.
    TestWorld fine(0.02f);
    PrepareWorld(fine);
    EXPECT_TRUE(loader.LoadFromText(fine.scene(), text, "OneRoute.json", error))
        << "0 is a route's cash: " << error;
}
