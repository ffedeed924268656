// Every route of the GamePlay scene, driven from its departure stop to its
// destination stop within its countdown, each with one of the five buses.
#include "GamePlayWorld.h"
#include "gameplay/GameController.h"
#include "gameplay/Timer.h"

#include <gtest/gtest.h>

class GamePlayEveryRoute : public ::testing::TestWithParam<int> {};

TEST_P(GamePlayEveryRoute, DrivenWithinTheCountdown) {
    const int index = GetParam();
    const int city = index / 4 + 1;
    const int path = index % 4 + 1;
    GamePlayWorld g(city, index % 5);
    ASSERT_TRUE(g.loaded) << g.error;
    ASSERT_TRUE(g.ChooseRouteAndBoard(path)) << g.error;
    const float countdown = g.Controller()
                                ->cities[static_cast<size_t>(city - 1)]
                                .cityPath[static_cast<size_t>(path - 1)]
                                .gameTime;
    ASSERT_TRUE(g.DriveRoute(countdown)) << g.error;
    EXPECT_GT(g.Find("GameController")->GetComponent<Timer>()->RemainingTime, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Routes, GamePlayEveryRoute, ::testing::Range(0, 16), [](const auto& info) {
    return "City" + std::to_string(info.param / 4 + 1) + "Route" + std::to_string(info.param % 4 + 1);
});
