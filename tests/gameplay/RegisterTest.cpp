// Scene files, delayed calls and the automation protocol find the route-play
// classes by these exact names; a renamed or reordered field breaks them.
#include "GameplayTestSupport.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/BusStop.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"

#include <gtest/gtest.h>

using Names = std::vector<std::string>;

// Each expected list is compared as a whole vector, so a missing, extra or swapped name fails just
// like a misspelt one. The odd spellings (pathDistane, deley, SeatPositsion, and both
// gamePlayCanvas and gamePlayCanvus) are the registered names themselves; correcting one here
// makes the test fail.
TEST(GameplayRegisterTest, FieldsInDeclarationOrder) {
    RegisterGameplayForTests();
    struct Case {
        const char* type;
        Names fields;
    } cases[] = {
        {"City", {"startingCityName", "cityPath", "pathPointsObject"}},
        {"CityPaths",
         {"endCityName", "pathSprite", "gameTime", "gameShowTime", "pathDistane", "cash",
          "pessengerDropPoint", "distanceWaypoints"}},
        {"RoutesSelection", {"currentStation", "nextStation", "distance", "time"}},
        {"GameController",
         {"driver", "_Pessengers", "bus", "pessengerPickPoints", "busStartSpwan", "driverSpwan",
          "pessengersSpwan", "cities", "IsStart", "points"}},
        {"Timer",
         {"mins", "secs", "gameManager", "gameTime", "RemainingTime", "isTimeStart", "elapsed", "t"}},
        {"BusStop",
         {"gameController", "pessengerParent", "PessengerArr", "NoofPassengers", "player", "isPlayer",
          "isInvokeSit", "isPick", "Side", "psg", "tempList", "seatsList", "stopSide", "isPessengerGenrate",
          "isMoving", "loopClose", "dropPessenger", "isPessengersDroped", "count"}},
        {"PassengerController",
         {"anim", "speed", "inSideBus", "outsideBus", "currentWaypoint", "wayPoints", "dropPoints", "deley",
          "initRotation"}},
        {"PlayerController",
         {"wayPointsList", "SeatPositsion", "animFadeCam", "gamePlayCanvas", "drivingCam", "fadeCam",
          "gamePlayCanvus", "iSCutScene", "isPessengerDrooped", "sitPessenger", "allPessengerList",
          "pessengerComfort", "go", "goAgain", "pickDropCount"}},
    };
    for (const Case& c : cases) {
        // Adds the type name to a failure message. As the check is an EXPECT, the remaining types
        // are still compared after a mismatch.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RegisteredFields(c.type), c.fields);
    }
}

TEST(GameplayRegisterTest, OperationsByName) {
    RegisterGameplayForTests();
    // A one-name list needs no extra parentheses. The longer lists below do, because the
    // preprocessor splits macro arguments at commas inside braces.
    EXPECT_EQ(RegisteredMethods("GameController"), Names{"_GameController"});
    EXPECT_EQ(RegisteredMethods("BusStop"), (Names{"ActivePlayers", "DropPessenger", "SitPessenger",
                                                   "PessengerDroped", "RestartLevel", "NextLevel"}));
    EXPECT_EQ(RegisteredMethods("PassengerController"),
              (Names{"MovementTowardbus", "MovementOutwardFromBus", "IdleAnimation"}));
    EXPECT_EQ(RegisteredMethods("PlayerController"),
              (Names{"CutScene", "showControl", "BusDoorOpenClose", "FadeCameraOn", "FadeCameraOff",
                     "PessengerSit", "LevelCompleted", "StartEngine"}));
}

TEST(GameplayRegisterTest, DefaultsAreTheConstructors) {
    RegisterGameplayForTests();
    const TypeRegistry& reg = TypeRegistry::Global();
    const TypeInfo* stop = reg.Find("BusStop");
    // ASSERT rather than EXPECT, because the pointer is dereferenced on the next line.
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->DefaultValue("NoofPassengers"), 3);
    EXPECT_EQ(stop->DefaultValue("isPick"), true);
    EXPECT_EQ(stop->DefaultValue("loopClose"), true);
    EXPECT_EQ(stop->DefaultValue("count"), 0);
    const TypeInfo* walker = reg.Find("PassengerController");
    ASSERT_TRUE(walker);
    // Read back as float because 0.1f widened to double is about 0.1000000015, not the double 0.1.
    // The delay of 1.0 is exact in both types and can be compared directly.
    EXPECT_FLOAT_EQ(walker->DefaultValue("speed").get<float>(), 0.1f);
    EXPECT_EQ(walker->DefaultValue("deley"), 1.0);
    EXPECT_EQ(walker->DefaultValue("currentWaypoint"), 0);
    const TypeInfo* gc = reg.Find("GameController");
    ASSERT_TRUE(gc);
    // The default already holds eight entries before any route point is assigned, and the type
    // name carries the same length. Changing the size of the array therefore means changing both
    // expectations.
    EXPECT_EQ(gc->DefaultValue("points").size(), 8u);
    EXPECT_EQ(reg.Find("GameController")->FindField("points")->TypeName(), "array<object,8>");
}
