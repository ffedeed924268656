// Experience levels: the table lookup, the first start, the slider's range
// and its cache across runs, the level check one level a frame, the end of
// the table, the text and the checking panel.
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/StoreKeys.h"
#include "rewards/Demo.h"
#include "rewards/Register.h"
#include "rewards/XPManagerCharacter.h"
#include "rewards/XpManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the name and the thresholds are set; the other fields of the group keep their defaults. The
// list is passed by value and moved in.
XPGroup Graph(const std::string& name, std::vector<float> values) {
    XPGroup g;
    g.GraphName = name;
    g.XPValueList = std::move(values);
    return g;
}

// The level display with a table of "XP" thresholds 24, 45.5, 120 (and a
// second graph searched after it), made inactive so that the store can be
// prepared before it starts.
struct Levels {
    // The pointers below refer to objects made in this world, so use them only while it lives.
    TestWorld w{0.02f};
    XpManager* table = nullptr;
    XPManagerCharacter* xp = nullptr;
    Slider* slider = nullptr;
    Text* level = nullptr;
    Text* experience = nullptr;

    explicit Levels(std::vector<float> values = {24.0f, 45.5f, 120.0f}) {
        table = w.Add<XpManager>("Table");
        // The two "XP" graphs show that the first match wins: level 1 must give 24, not 7. "Coins"
        // stands first, so a lookup that ignored the name would give 1.
        table->XPGroupList = {Graph("Coins", {1, 2}), Graph("XP", std::move(values)), Graph("XP", {7})};
        slider = w.Add<Slider>("Slider");
        level = w.Add<Text>("Level");
        experience = w.Add<Text>("Experience");
        SceneObject* o = w.Create("Player");
        // Being inactive also lets the references below be set before the component's first frame.
        o->SetActive(false);
        xp = o->AddComponent<XPManagerCharacter>();
        xp->myslider = slider;
        xp->levelText = level;
        xp->ExperienceText = experience;
        xp->XPComponent = table;
    }
    // Activates the object and runs one frame. Whatever the start should find in the store must be
    // written before this call.
    void Start() {
        xp->Object().SetActive(true);
        w.Tick();
    }
    int32_t Stored(const char* key) { return w.store().GetInt(key); }
};

}  // namespace

// Levels count from 1, so level 2 reads the second entry. A level outside the table gives -2, and
// a name that matches no graph gives -1; case and trailing spaces count.
TEST(XpManager, LooksUpTheFirstGraphOfThatExactNameAndNeverReadsOutsideIt) {
    Levels l;
    LogCapture log;
    struct Case {
        const char* graph;
        int level;
        float value;
    } cases[] = {
        {"XP", 1, 24.0f}, {"XP", 2, 45.5f},  {"XP", 3, 120.0f}, {"Coins", 2, 2.0f}, {"XP", 0, -2.0f},
        {"XP", 4, -2.0f}, {"XP", -7, -2.0f}, {"xp", 1, -1.0f},  {"XP ", 1, -1.0f},  {"", 1, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.table->GetXPValue(c.graph, c.level), c.value) << c.graph << c.level;
    // Just the three -1 cases log this message; a level out of range gives -2 without it.
    EXPECT_EQ(log.Count("GraphName is invalid!"), 3);
}

TEST(XpManager, SceneDataFillsTheGraphsAndKeepsTheLevelCountInRange) {
    // The registry is global to the process, so the static makes the registration here run once
    // even if the test is repeated.
    static const bool registered = [] {
        RegisterRewardsTypes(TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    Levels l;
    const JsonValue graphs = JsonValue::parse(R"([
        {"GraphName": "XP", "LevelMax": 20000, "XPValueList": [10, 20.5]},
        {"GraphName": "Short", "LevelMax": 0, "CurveValue": [{"time": 0, "value": 0.5}]}
    ])");
    std::string error;
    ASSERT_TRUE(TypeRegistry::Global().SetField(*l.table, "XPGroupList", graphs, nullptr, &error)) << error;
    // The new list replaces the three graphs of the fixture; it is not added to them.
    ASSERT_EQ(l.table->XPGroupList.size(), 2u);
    const XPGroup& xp = l.table->XPGroupList[0];
    // The level count is held between 1 and 9999: 20000 comes down to 9999, and the 0 of the
    // second graph goes up to 1.
    EXPECT_EQ(xp.levelMax, 9999);
    EXPECT_EQ(l.table->XPGroupList[1].levelMax, 1);
    EXPECT_EQ(xp.xpMin, 24);
    EXPECT_EQ(xp.xpMax, 120);
    // The first graph gives no curve and has two points all the same; the one point given for the
    // second replaces its points instead of joining them.
    ASSERT_EQ(xp.CurveValue.size(), 2u);
    EXPECT_EQ(xp.CurveValue[1].value, 1.0f);
    EXPECT_EQ(l.table->XPGroupList[1].CurveValue.size(), 1u);
    EXPECT_EQ(xp.BoxColor, (Color{0, 1, 0, 1}));
    JsonValue result;
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*l.table, "GetXPValue", JsonValue::parse(R"(["XP", 2])"),
                                              nullptr, &result, &error))
        << error;
    // Level 2 of the new table, 20.5, and no longer the fixture's 45.5.
    EXPECT_EQ(result.get<float>(), 20.5f);
}

// FirstTimeXpOpening is left unwritten here, which makes this a first start: the stored 500 and 3
// are overwritten with 0 and 1. The other tests that prepare a level write 0 to that key first, so
// that their values survive.
TEST(XPManagerCharacter, AFreshInstallStartsAtLevelOneWithTheFirstRange) {
    Levels l;
    l.w.store().SetInt(StoreKeys::CurrentXP, 500);  // left over from before the first start
    l.w.store().SetInt(StoreKeys::CurrentLevel, 3);
    l.Start();
    EXPECT_EQ(l.Stored(StoreKeys::FirstTimeXpOpening), 0);
    EXPECT_EQ(l.Stored(StoreKeys::CurrentXP), 0);
    EXPECT_EQ(l.Stored(StoreKeys::CurrentLevel), 1);
    EXPECT_EQ(l.xp->Level, 1);
    EXPECT_EQ(l.Stored(StoreKeys::TempMinValue), 0);
    EXPECT_EQ(l.Stored(StoreKeys::TempMaxValue), 24);
    EXPECT_EQ(l.slider->MinValue(), 0.0f);
    EXPECT_EQ(l.slider->MaxValue(), 24.0f);
    EXPECT_EQ(l.level->GetText(), "1");
    EXPECT_EQ(l.experience->GetText(), "0 / 24");
}

TEST(XPManagerCharacter, TheLevelRisesAtTheThresholdOneLevelAFrameAndTheRangeIsCached) {
    Levels l;
    l.w.store().SetInt(StoreKeys::FirstTimeXpOpening, 0);
    l.w.store().SetInt(StoreKeys::CurrentLevel, 1);
    l.w.store().SetInt(StoreKeys::CurrentXP, 10);
    l.Start();
    EXPECT_EQ(l.experience->GetText(), "10 / 24");
    EXPECT_EQ(l.slider->Value(), 10.0f);

    // Exactly on the first threshold: the threshold counts as reached.
    l.xp->CurrentXP = 24;
    l.w.Tick();
    EXPECT_EQ(l.xp->Level, 2);
    EXPECT_EQ(l.Stored(StoreKeys::CurrentLevel), 2);
    EXPECT_EQ(l.Stored(StoreKeys::TempMinValue), 24);
    EXPECT_EQ(l.Stored(StoreKeys::TempMaxValue), 45);  // 45.5 cut toward zero
    l.w.Tick();
    EXPECT_EQ(l.xp->Level, 2);
    // The text takes the threshold from the table with its fraction, while the slider uses the
    // whole numbers kept in the store, hence 45.5 here and 45 below.
    EXPECT_EQ(l.experience->GetText(), "24 / 45.5");
    EXPECT_EQ(l.slider->MinValue(), 24.0f);
    EXPECT_EQ(l.slider->MaxValue(), 45.0f);

    // A total past two thresholds: one level in each of two frames.
    l.xp->CurrentXP = 130;
    // 130 is past 45.5, so this frame lifts level 2 to 3. It is past 120 as well, but the table
    // has no fourth entry, so the later frames leave the level at 3.
    l.w.Tick();
    EXPECT_EQ(l.xp->Level, 3);
    l.w.Tick();
    // The last level of the table is the highest; its slider shows full.
    l.w.Ticks(3);
    EXPECT_EQ(l.xp->Level, 3);
    EXPECT_EQ(l.Stored(StoreKeys::CurrentLevel), 3);
    EXPECT_EQ(l.slider->MinValue(), 45.0f);
    EXPECT_EQ(l.slider->MaxValue(), 120.0f);
    // The slider stops at its maximum, while the text goes on showing the real total of 130.
    EXPECT_EQ(l.slider->Value(), 120.0f);
    EXPECT_EQ(l.experience->GetText(), "130 / 120");
}

TEST(XPManagerCharacter, ALaterRunReadsTheRangeBackFromTheStore) {
    Levels l;
    l.w.store().SetInt(StoreKeys::FirstTimeXpOpening, 0);
    l.w.store().SetInt(StoreKeys::CurrentLevel, 2);
    l.w.store().SetInt(StoreKeys::CurrentXP, 30);
    l.w.store().SetInt(StoreKeys::TempMinValue, 24);
    l.w.store().SetInt(StoreKeys::TempMaxValue, 45);
    l.Start();
    EXPECT_EQ(l.xp->Level, 2);
    EXPECT_EQ(l.xp->sliderMinValue, 24);
    EXPECT_EQ(l.xp->sliderMaxValue, 45);
    EXPECT_EQ(l.level->GetText(), "2");
    // 30 lies below 45.5, so the first frame keeps level 2. The text's limit comes from the table,
    // not from the cached 45.
    EXPECT_EQ(l.experience->GetText(), "30 / 45.5");
}

TEST(XPManagerCharacter, TheButtonAddsTenToTheStoredTotalAndReadsItBack) {
    Levels l;
    l.Start();
    l.w.store().SetInt(StoreKeys::CurrentXP, 5);  // paid by a level meanwhile; shown after the next reload
    l.w.Tick();
    // The component shows its own copy of the total, so a write to the store alone changes nothing
    // on screen.
    EXPECT_EQ(l.experience->GetText(), "0 / 24");
    l.xp->addXP();
    // The ten go on top of the stored 5, not the displayed 0; adding to the copy would give 10 and
    // lose what was paid meanwhile.
    EXPECT_EQ(l.Stored(StoreKeys::CurrentXP), 15);
    l.w.Tick();
    EXPECT_EQ(l.experience->GetText(), "15 / 24");
    l.w.store().SetInt(StoreKeys::CurrentXP, 2147483640);
    l.xp->addXP();
    // 2147483640 + 10 would pass the 32-bit maximum by 3. The field is already up to date without
    // another frame.
    EXPECT_EQ(l.xp->CurrentXP, 2147483647) << "the total stops at the limit";
}

// The failed lookup's -1 must not be taken for a threshold: 90 is above it, and the level would
// climb each frame.
TEST(XPManagerCharacter, WithoutAnXpGraphTheLevelHoldsAndTheLogSaysSoOnce) {
    Levels l;
    l.table->XPGroupList = {Graph("Coins", {1, 2})};
    l.w.store().SetInt(StoreKeys::FirstTimeXpOpening, 0);
    l.w.store().SetInt(StoreKeys::CurrentLevel, 2);
    l.w.store().SetInt(StoreKeys::CurrentXP, 90);
    LogCapture log;
    l.Start();
    l.w.Ticks(5);
    EXPECT_EQ(l.xp->Level, 2);
    EXPECT_EQ(l.Stored(StoreKeys::CurrentLevel), 2);
    // Six frames have run by now. GetXPValue logs at each failed lookup, so one message means that
    // the display does not repeat it every frame.
    EXPECT_EQ(log.Count("GraphName is invalid!"), 1);
}

TEST(Demo, ShowsTheValueOrWhyThereIsNone) {
    Levels l;
    auto* field = l.w.Add<InputField>("Graph");
    auto* picker = l.w.Add<Slider>("Picker");
    // Leaves room for level 5, which lies past the end of the table.
    picker->SetMaxValue(10);
    auto* demo = l.w.Add<Demo>("Panel");
    demo->FieldInputGraphName = field;
    demo->FieldLevelSlider = picker;
    demo->FieldLevel = l.w.Add<Text>("LevelLabel");
    demo->FieldXpValueResult = l.w.Add<Text>("Result");
    demo->XpScript = l.table;
    struct Case {
        const char* graph;
        float level;
        const char* shown;
    } cases[] = {
        {"XP", 2.0f, "45.5"},
        {"XP", 3.7f, "120"},
        {"XP", 5.0f, "This Level is not available on this Graph"},
        {"Xp", 1.0f, "GraphName is invalid!"},
    };
    // The slider's value is cut to a whole level: 3.7 asks for level 3 and shows 120, where
    // rounding to 4 would give the "not available" text. That text stands for the lookup's -2, the
    // other message for its -1.
    for (const Case& c : cases) {
        field->SetText(c.graph);
        picker->SetValue(c.level);
        demo->OnButton();
        EXPECT_EQ(demo->FieldXpValueResult->GetText(), c.shown) << c.graph << " " << c.level;
    }
    // The label follows the argument, not the picker, which still stands at 1. Unlike the lookup
    // it keeps the fraction, so 2.5 stays 2.5.
    demo->OnSliderChange(3.0f);
    EXPECT_EQ(demo->FieldLevel->GetText(), "Level 3");
    demo->OnSliderChange(2.5f);
    EXPECT_EQ(demo->FieldLevel->GetText(), "Level 2.5");
}
