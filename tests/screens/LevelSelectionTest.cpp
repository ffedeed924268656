// The route list of the gameplay scene (rows, times, the refill request, the
// route choice and its order of effects) and the city picker of the menu.
#include "ScreensScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "gameplay/StoreKeys.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

constexpr const char* kRows = "/UI/GameUI/RouteSelectionPanel/Route";

std::string Row(ScreensScene& s, int row, const char* label) {
    Text* t = s.Label(kRows + std::to_string(row) + "/" + label);
    return t ? t->text : "<missing>";
}

// Notes what the route choice has done so far whenever its object is shown or hidden.
class ChoiceProbe : public Component {
  public:
    std::string label;
    Ref<SceneObject> panel;
    std::vector<std::string>* notes = nullptr;
    void OnEnable() override { Note("shown"); }
    void OnDisable() override { Note("hidden"); }

  private:
    void Note(const char* what) {
        const SettingsStore& store = GetEngine().Store();
        notes->push_back(
            fmt::format("{} {}: SelectedPath={} RouteSelected={} panel={} scale={}", label, what,
                        store.GetInt(StoreKeys::SelectedPath), store.GetInt(StoreKeys::RouteSelected),
                        panel->ActiveSelf() ? "up" : "down", GetTime().TimeScale() == 1.0f ? "1" : "frozen"));
    }
};

}  // namespace

TEST(LevelSelectionTest, RowsOfTheCurrentCityAtStart) {
    struct Case {
        int32_t city;
        const char* title;
        const char* rows[2][4];
    } cases[] = {
        {1,
         "Madrid Central Station",
         {{"Madrid", "Berlin", "120 KM", "01 Hours 30 Mints"},
          {"Madrid", "London", "48 KM", "00 Hours 59 Mints"}}},
        {2,
         "Berlin Hauptbahnhof",
         {{"Berlin", "London", "95 KM", "02 Hours 00 Mints"},
          {"Berlin", "Madrid", "60 KM", "00 Hours 16 Mints"}}},
    };
    for (const Case& c : cases) {
        ScreensScene s({.city = c.city});
        s.StartWithBusAway();
        EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/StationName")->text, c.title);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(Row(s, row, "CurrentStation"), c.rows[row][0]);
            EXPECT_EQ(Row(s, row, "NextStation"), c.rows[row][1]);
            EXPECT_EQ(Row(s, row, "Distance"), c.rows[row][2]);
            EXPECT_EQ(Row(s, row, "Time"), c.rows[row][3]) << "city " << c.city << " row " << row;
        }
    }
}

TEST(LevelSelectionTest, ShownTimeIsTheRouteTimeLessTheSceneTime) {
    // Filled at scene start.
    struct Case {
        float shown;
        const char* text;
    } atStart[] = {{3599.0f, "00 Hours 59 Mints"}, {7200.0f, "02 Hours 00 Mints"},
                   {3660.0f, "01 Hours 01 Mints"}, {59.9f, "00 Hours 00 Mints"},
                   {0.0f, "00 Hours 00 Mints"},    {-30.0f, "00 Hours 00 Mints"}};
    for (const Case& c : atStart) {
        ScreensScene s;
        s.gc->cities[0].cityPath[0].gameShowTime = c.shown;
        s.StartWithBusAway();
        EXPECT_EQ(Row(s, 0, "Time"), c.text) << c.shown;
    }

    // Refilled 100 seconds of the scene later (long frames; the bus is parked far away).
    ScreensScene s;
    s.StartWithBusAway();
    std::vector<CityPaths>& routes = s.gc->cities[0].cityPath;
    s.w.Ticks(300, 1.0f / 3.0f);
    ASSERT_NEAR(s.w.time().GameTime(), 100.0, 0.1);
    routes[0].gameShowTime = 5400.0f;
    routes[1].gameShowTime = 90.0f;  // below the seconds already elapsed
    s.ls->FillAll();
    EXPECT_EQ(Row(s, 0, "Time"), "01 Hours 28 Mints");
    EXPECT_EQ(Row(s, 1, "Time"), "00 Hours 00 Mints");
    EXPECT_FLOAT_EQ(s.ls->RemainingTime, 0.0f);
    EXPECT_EQ(Row(s, 1, "Distance"), "48 KM");
}

TEST(LevelSelectionTest, HitTriggerOneRefillsOnce) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    Text* arrival = s.Label(std::string(kRows) + "0/NextStation");

    arrival->SetText("x");
    store.SetInt(StoreKeys::HitTrigger, 2);
    s.w.Tick();
    EXPECT_EQ(arrival->text, "x") << "only 1 asks for a refill";
    EXPECT_EQ(store.GetInt(StoreKeys::HitTrigger), 2);

    store.SetInt(StoreKeys::HitTrigger, 1);
    s.w.Tick();
    EXPECT_EQ(arrival->text, "Berlin");
    EXPECT_EQ(store.GetInt(StoreKeys::HitTrigger), 0);
    arrival->SetText("y");
    s.w.Tick();
    EXPECT_EQ(arrival->text, "y") << "once";
}

TEST(LevelSelectionTest, RouteChoiceSetsUpThenStoresThenClosesThenThaws) {
    std::vector<std::string> notes;  // outlives the scene, whose teardown hides the probes
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    for (const char* name : {"MadridLondonSprite", "RouteSelectionPanel"}) {
        auto* probe = s.Named(name)->AddComponent<ChoiceProbe>();
        probe->label = name;
        probe->panel = s.routePanel();
        probe->notes = &notes;
    }
    s.gm->ShowRouteSelection();
    notes.clear();

    s.ls->OnClickSelect(2);
    const std::vector<std::string> expected = {
        "MadridLondonSprite shown: SelectedPath=2 RouteSelected=0 panel=up scale=frozen",
        "RouteSelectionPanel hidden: SelectedPath=2 RouteSelected=1 panel=down scale=frozen",
    };
    EXPECT_EQ(notes, expected);
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    EXPECT_TRUE(s.timer->isTimeStart);
    EXPECT_FLOAT_EQ(s.timer->gameTime, 40.0f);
    EXPECT_TRUE(s.Named("MadridLondonEnd")->ActiveSelf());
    EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 1);
    EXPECT_TRUE(s.w.engine().GetSystem<AudioSystem>().Paused())
        << "the sound stays paused until boarding ends";
}

TEST(LevelSelectionTest, NumbersOutsideTheTablesChangeNothing) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    LogCapture log;
    s.StartWithBusAway();
    s.gm->ShowRouteSelection();
    store.SetInt(StoreKeys::SelectedPath, 1);

    for (int32_t path : {0, 3, 5, -1}) {
        s.ls->OnClickSelect(path);
        EXPECT_EQ(store.GetInt(StoreKeys::SelectedPath), 1) << path;
        EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 0) << path;
        EXPECT_TRUE(s.routePanel()->ActiveSelf()) << path;
        EXPECT_FALSE(s.timer->isTimeStart) << path;
    }
    EXPECT_TRUE(log.Contains("no route is chosen"));

    for (int32_t city : {0, 3, 2147483647}) {
        store.SetInt(StoreKeys::CurrentLevel, city);
        Text* arrival = s.Label(std::string(kRows) + "0/NextStation");
        arrival->SetText("x");
        s.ls->FillAll();
        EXPECT_EQ(arrival->text, "x") << city;
        s.ls->OnClickSelect(1);
        EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 0) << city;
    }

    // A city with fewer routes than the screen has rows fills the rows it can.
    store.SetInt(StoreKeys::CurrentLevel, 1);
    s.gc->cities[0].cityPath.pop_back();
    s.Label(std::string(kRows) + "1/NextStation")->SetText("x");
    log.Clear();
    s.ls->FillAll();
    EXPECT_EQ(Row(s, 0, "NextStation"), "Berlin");
    EXPECT_EQ(Row(s, 1, "NextStation"), "x");
    EXPECT_TRUE(log.Contains("the other rows are left as they are"));
}

TEST(LevelSelectionTest, CityPickerHighlightsTheStoredCity) {
    RegisterScreensForTests();
    TestWorld w;
    SettingsStore& store = w.store();
    SceneObject* menu = w.Create("Menu");
    auto* picker = menu->AddComponent<LevelSelection>();
    std::vector<SceneObject*> pictures;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = w.Create("City" + std::to_string(i + 1), menu);
        picker->citySelector.push_back(o->AddComponent<Image>());
        pictures.push_back(o);
    }
    auto visible = [&] {
        std::string out;
        for (SceneObject* p : pictures) out += p->ActiveSelf() ? '1' : '0';
        return out;
    };

    w.Tick();  // no city stored yet: the pictures stay as they are
    EXPECT_EQ(visible(), "1111");
    store.SetInt(StoreKeys::CurrentLevel, 3);
    picker->onClickLevel(3);
    EXPECT_EQ(visible(), "0010");
    picker->onClickLevel(1);
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 1);
    EXPECT_EQ(visible(), "1000");
    picker->onClickLevel(9);  // no picture of its own: none is highlighted
    EXPECT_EQ(visible(), "0000");
    picker->FillAll();  // the menu's instance has no rows: nothing to do

    // Whoever changes the stored city (the experience display does), the highlight follows it.
    store.SetInt(StoreKeys::CurrentLevel, 2);
    w.Tick();
    EXPECT_EQ(visible(), "0100");
    pictures[0]->SetActive(true);  // a panel shown again keeps the one highlight
    store.SetInt(StoreKeys::CurrentLevel, 4);
    w.Tick();
    EXPECT_EQ(visible(), "0001");

    // Back and Next go to the menu manager on the same object (the menu's own tests follow them there).
    LogCapture log;
    picker->onClickBack();
    EXPECT_TRUE(log.Contains("no MenuManager"));
}
