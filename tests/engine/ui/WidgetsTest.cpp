/*
 * Checks sliders, scrollbars, input fields and rich-text labels inside the fixture's small UI
 * world. Some tests call a widget's setters and read the settled value back at once; others send
 * pointer, text or key input and run a tick before checking, since input is handled during the
 * tick. Listeners on the widgets' events count notifications, which shows when a setter should
 * stay quiet. Layout results are read back as screen rectangles, with one canvas unit taken as one
 * pixel.
 */
#include "UiFixture.h"

#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {
// The listener holds its own copy of the shared pointer, so the counter stays valid however long
// the event outlives the caller's handle. Callers may reset it through their handle.
std::shared_ptr<int> CountEvents(SceneEvent& e) {
    auto count = std::make_shared<int>(0);
    e.AddListener([count] { ++*count; });
    return count;
}
}  // namespace

using WidgetsTest = UiTest;

TEST_F(WidgetsTest, SliderKeepsItsValueWithinTheBounds) {
    auto* s = Box("Bar", {0, 0}, {100, 20})->AddComponent<Slider>();
    s->SetMaxValue(10);
    auto changes = CountEvents(s->onValueChanged);
    struct Case {
        const char* what;
        float min, max;
        bool whole;
        float set, value;
    } cases[] = {
        {"inside", 0, 10, false, 3.25f, 3.25f},
        {"above the maximum", 0, 10, false, 15, 10},
        {"below the minimum", 0, 10, false, -5, 0},
        {"exactly the maximum", 0, 10, false, 10, 10},
        {"whole numbers round", 0, 10, true, 3.6f, 4},
        {"whole numbers round halves to even", 0, 10, true, 2.5f, 2},
        {"whole numbers clamp first", 0, 10, true, 12.7f, 10},
        {"whole numbers inside fractional bounds", 0.3f, 0.7f, true, 0.31f, 0.3f},
        {"bounds given the wrong way round", 10, 0, false, 12, 10},
        {"negative range", -5, -1, false, 0, -1},
    };
    // One slider runs through all cases, so it carries the previous bounds and value into the
    // next. The bounds change one at a time and may be briefly reversed; only the state after the
    // final SetValue is checked.
    for (const Case& c : cases) {
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.set);
        // Rounding alone is not enough: 0.31 rounds to 0, which lies below the minimum of 0.3, so
        // the result has to be brought back to 0.3.
        EXPECT_FLOAT_EQ(s->Value(), c.value) << c.what;
        // The bounds are sorted here because one case passes 10 as minimum and 0 as maximum, and
        // still expects 12 to settle at 10.
        EXPECT_GE(s->Value(), std::min(c.min, c.max)) << c.what;
        EXPECT_LE(s->Value(), std::max(c.min, c.max)) << c.what;
    }

    s->SetWholeNumbers(false);
    s->SetMinValue(0);
    s->SetMaxValue(100);
    s->SetValue(50);
    *changes = 0;
    s->SetValue(50);
    EXPECT_EQ(*changes, 0) << "no event when nothing changes";
    s->SetMaxValue(40);
    EXPECT_FLOAT_EQ(s->Value(), 40) << "a lowered maximum takes the value along";
    EXPECT_EQ(*changes, 1);
    s->SetValueWithoutNotify(10);
    EXPECT_EQ(*changes, 1);
    // The silent set still moved the value: 10 within 0 to 40 is 0.25.
    EXPECT_FLOAT_EQ(s->NormalizedValue(), 0.25f);

    LogCapture log;
    // Non-finite input is refused with one logged error per call, leaving the value at 10 and the
    // maximum at 40.
    s->SetValue(std::numeric_limits<float>::quiet_NaN());
    s->SetMaxValue(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(s->Value(), 10);
    EXPECT_FLOAT_EQ(s->MaxValue(), 40);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
}

TEST_F(WidgetsTest, SliderFromASceneFileSettlesOnceBuilt) {
    // A scene file may list the value before the bounds.
    w.scene().BeginBuild();
    // Clamping waits for EndBuild. Were 50 clamped when set, it would be cut to the default
    // maximum of 1 before the bound of 100 arrived.
    auto* s = Box("Xp", {0, 0}, {100, 20})->AddComponent<Slider>();
    s->SetValue(50);
    s->SetMaxValue(100);
    s->SetWholeNumbers(true);
    w.scene().EndBuild();
    EXPECT_FLOAT_EQ(s->Value(), 50);

    w.scene().BeginBuild();
    auto* t = Box("Xp2", {0, 0}, {100, 20})->AddComponent<Slider>();
    t->SetValue(500);
    w.scene().EndBuild();
    EXPECT_FLOAT_EQ(t->Value(), 1) << "a value outside the bounds settles inside them";
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndShowsItsFill) {
    SceneObject* bar = Box("Bar", {100, 100}, {200, 20});
    auto* s = bar->AddComponent<Slider>();
    SceneObject* fill = w.Create("Fill", bar);
    s->fillRect = fill->AddComponent<RectTransform>();
    // With no size of its own, the fill's rectangle comes from its anchors alone, which the slider
    // moves.
    s->fillRect->SetSizeDelta({0, 0});
    s->fillRect->SetAnchoredPosition({0, 0});
    s->SetMinValue(0);
    s->SetMaxValue(10);
    // The bar spans x 100 to 300, so a press at 150 is a quarter of the way along: 2.5 of 10.
    input.PointerDown(0, {150, 110});
    w.Tick();
    EXPECT_FLOAT_EQ(s->Value(), 2.5f);
    input.PointerDrag(0, {500, 110});  // beyond the end
    w.Tick();
    EXPECT_FLOAT_EQ(s->Value(), 10);
    input.PointerDrag(0, {250, 110});
    input.PointerUp(0, {250, 110});
    w.Tick();
    EXPECT_FLOAT_EQ(s->Value(), 7.5f);
    EXPECT_EQ(s->fillRect->AnchorMax(), Vec2(0.75f, 1));
    // Three quarters of the 200-pixel bar is 150. The leading :: is needed because the fixture's
    // Rect method hides the type's name.
    EXPECT_EQ(UISystem::ScreenRectOf(*fill), ::Rect(100, 100, 150, 20));

    s->interactable = false;
    // This press would give 0.5 if the slider still listened.
    input.PointerDown(0, {110, 110});
    w.Tick();
    EXPECT_FLOAT_EQ(s->Value(), 7.5f) << "a switched-off slider ignores the pointer";
}

TEST_F(WidgetsTest, ScrollbarValueSizeAndSteps) {
    auto* sb = Box("Scroll", {0, 0}, {20, 200})->AddComponent<Scrollbar>();
    sb->SetValue(1.5f);
    EXPECT_FLOAT_EQ(sb->Value(), 1);
    sb->SetValue(-0.5f);
    EXPECT_FLOAT_EQ(sb->Value(), 0);
    sb->SetSize(2);
    EXPECT_FLOAT_EQ(sb->Size(), 1);
    sb->SetSize(0.25f);
    sb->SetNumberOfSteps(5);
    // Five steps leave the stops 0, 0.25, 0.5, 0.75 and 1. 0.6 × 4 = 2.4 rounds to stop 2, while
    // 0.63 × 4 = 2.52 rounds to stop 3.
    sb->SetValue(0.6f);
    EXPECT_FLOAT_EQ(sb->Value(), 0.5f);
    sb->SetValue(0.63f);
    EXPECT_FLOAT_EQ(sb->Value(), 0.75f);

    SceneObject* handle = w.Create("Handle", &sb->Object());
    sb->handleRect = handle->AddComponent<RectTransform>();
    sb->handleRect->SetSizeDelta({0, 0});
    sb->handleRect->SetAnchoredPosition({0, 0});
    sb->direction = FillDirection::BottomToTop;
    sb->SetNumberOfSteps(0);
    sb->SetValue(1);
    // The handle is 0.25 × 200 = 50 high, leaving 150 of travel; value 1 from bottom to top puts
    // its lower edge at 150.
    EXPECT_EQ(UISystem::ScreenRectOf(*handle), ::Rect(0, 150, 20, 50))
        << "a quarter of the track, at the top";
}

TEST_F(WidgetsTest, InputFieldCharacterLimitInUtf16Units) {
    EXPECT_EQ(InputField::Utf16Length("Ali"), 3u);
    EXPECT_EQ(InputField::Utf16Length("Zoë"), 3u);
    EXPECT_EQ(InputField::Utf16Length("\xF0\x9F\x9A\x8C"), 2u) << "a bus emoji is two UTF-16 units";
    EXPECT_EQ(InputField::Utf16Length("\xFF\xC3"), 2u) << "broken bytes count one each";
    // One unit is left after "ab" but the emoji needs two, so it is dropped whole.
    EXPECT_EQ(InputField::TruncateUtf16("ab\xF0\x9F\x9A\x8C", 3), "ab") << "never half a character";

    auto* f = Box("Name", {0, 0}, {200, 40})->AddComponent<InputField>();
    auto changes = CountEvents(f->onValueChanged);
    f->SetCharacterLimit(14);
    f->SetText("ABCDEFGHIJKLMN");  // 14
    EXPECT_EQ(f->GetText(), "ABCDEFGHIJKLMN");
    f->SetText("ABCDEFGHIJKLMNO");  // 15: cut
    EXPECT_EQ(f->GetText(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(*changes, 1) << "the cut text is the same as before";
    // A lower limit cuts the text already held, not just later input.
    f->SetCharacterLimit(3);
    EXPECT_EQ(f->GetText(), "ABC");
    // Zero means no limit, so all 32 characters stay.
    f->SetCharacterLimit(0);
    f->SetText("a much longer name than fourteen");
    EXPECT_EQ(f->GetText(), "a much longer name than fourteen");
    LogCapture log;
    f->SetCharacterLimit(-1);
    EXPECT_EQ(f->CharacterLimit(), 0);
    EXPECT_TRUE(log.Contains("is refused"));
}

TEST_F(WidgetsTest, InputFieldTakesTypingWhileFocused) {
    SceneObject* o = Box("Name", {100, 100}, {200, 40});
    auto* f = o->AddComponent<InputField>();
    SceneObject* shown = Element("Shown", o, {0, 0}, {0, 0}, {0, 0}, {200, 40}, false);
    f->textComponent = shown->AddComponent<Text>();
    // The label covers the field, so it must not catch the pointer; otherwise the click below
    // would not land on the field itself.
    shown->GetComponent<Text>()->raycastTarget = false;
    SceneObject* hint = Element("Hint", o, {0, 0}, {0, 0}, {0, 0}, {200, 40}, false);
    f->placeholder = hint->AddComponent<Text>();
    hint->GetComponent<Text>()->raycastTarget = false;
    f->SetCharacterLimit(5);
    auto ends = CountEvents(f->onEndEdit);

    // Text typed without focus is discarded rather than kept for later: none of it appears once
    // the field is clicked.
    input.TypeText("ignored");
    w.Tick();
    EXPECT_EQ(f->GetText(), "") << "not focused";

    std::string error;
    ASSERT_EQ(ui.QueueClick(*o, &error), o) << error;
    w.Tick();
    EXPECT_TRUE(f->IsFocused());
    // Z, o and ë take three of the five places, the newline and tab take none, and X and Y fill
    // the rest. The typed newline does not end the edit, unlike the Return key below.
    input.TypeText("Zo\xC3\xAB\n\tXYZ");  // control characters are dropped; the limit holds
    w.Tick();
    EXPECT_EQ(f->GetText(),
              "Zo\xC3\xAB"
              "XY");
    EXPECT_EQ(UISystem::GetText(*o),
              "Zo\xC3\xAB"
              "XY");
    EXPECT_EQ(f->textComponent->text,
              "Zo\xC3\xAB"
              "XY");
    EXPECT_FALSE(hint->GetComponent<Text>()->Enabled()) << "the placeholder hides while there is text";
    input.PressKey(Key::Backspace);
    w.Tick();
    input.PressKey(Key::Backspace);
    w.Ticks(2);
    EXPECT_EQ(f->GetText(), "Zo\xC3\xAB") << "backspace takes whole characters";
    // ë is two bytes in UTF-8; removing only one would leave a broken string.
    input.PressKey(Key::Backspace);
    w.Ticks(2);
    EXPECT_EQ(f->GetText(), "Zo");
    input.PressKey(Key::Return);
    w.Tick();
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(*ends, 1);

    // A press elsewhere ends the edit too.
    ui.QueueClick(*o, &error);
    w.Tick();
    EXPECT_TRUE(f->IsFocused());
    // The field covers x 100 to 300 and y 100 to 140, so this lands outside it. The press alone
    // ends the edit, with no release sent.
    input.PointerDown(0, {900, 600});
    w.Tick();
    EXPECT_FALSE(f->IsFocused());
    EXPECT_EQ(*ends, 2);
}

TEST_F(WidgetsTest, RichTextRuns) {
    auto runs = RichText::Parse("Level <b>5</b> <color=#FF000080>of <size=20>7</size></color> <x>",
                                Color::White(), 14);
    // The single space between the bold and colour tags is a run of its own, runs[2].
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "Level ");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].text, "5");
    EXPECT_EQ(runs[3].text, "of ");
    EXPECT_FLOAT_EQ(runs[3].color.r, 1.0f);
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_NEAR(runs[3].color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(runs[4].fontSize, 20);
    EXPECT_EQ(runs[5].text, " <x>") << "unknown tags are shown as they are";
    // A closing tag with nothing open stays as text, and so does a colour tag whose value cannot
    // be read, together with its closing tag.
    EXPECT_EQ(RichText::PlainText("<color=red>Purchased!</color> </b>"), "Purchased! </b>");
    EXPECT_EQ(RichText::PlainText("<color=#12>a</color>"), "<color=#12>a</color>");

    SceneObject* o = Element("Speed", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, false);
    auto* label = o->AddComponent<RichText>();
    label->SetText("<b>120</b>");
    // Lookup by the base type finds the rich-text component, so code written for plain labels
    // works on it too.
    EXPECT_EQ(o->GetComponent<Text>(), label) << "a rich-text label is a label";
    EXPECT_EQ(UISystem::GetText(*o), "<b>120</b>") << "the text as it stands";
}
