// LevelSelection: the city picker of the menu and the route list of the
// gameplay scene, one class for both; each instance uses the fields of its
// role and leaves the others empty.
//
// Menu: it highlights the picture of the stored departure city, stores the
// city of a pressed city button, and forwards Back and Next to the menu
// manager on the same object. Gameplay: it fills one row per route of the
// current city (departure, arrival, distance, time left to drive it) on start
// and whenever the bus controller asks through "HitTrigger", and a picked row
// stores the route, sets the level up for it and closes the route panel.
//
// A stored city or route number outside the configured tables is logged and
// changes nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "gameplay/RoutesSelection.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class GameController;

class MenuManager;

class LevelSelection : public Component {
  public:
    std::vector<Ref<Image>> citySelector;  // menu: picture i belongs to city i + 1
    std::vector<RoutesSelection> routes;   // gameplay: row i shows route i + 1
    std::vector<std::string> titleImages;  // gameplay: station title of city i + 1
    Ref<RichText> StationName;             // gameplay: the current city's title
    Ref<GameController> gameController;    // gameplay: the level set-up
    float elapsed = 0.0f;                  // seconds since start, as of the last row fill
    float t = 0.0f;                        // game time when this component started
    float gameTime = 0.0f;                 // the route time being converted
    float RemainingTime = 0.0f;            // gameTime less elapsed, never below 0
    int32_t hours = 0;
    int32_t minutes = 0;

    // --- Buttons ------------------------------------------------------------
    void onClickLevel(int32_t Level_No);
    void onClickBack();
    void OnClickNext();
    void OnClickSelect(int32_t path);
    void FillAll();

    void Start() override;
    void Update() override;

  private:
    void Selector();
    void TimeConversion();
    // The menu manager on the same object; logs and answers null when there is none.
    MenuManager* Menu(const char* operation);

    static constexpr int32_t kNoCityShown = INT32_MIN;
    int32_t highlighted_ = kNoCityShown;  // the stored city the highlight last showed
};
