/*
 * Checks that UI components can be found, read, written and invoked by name through the type
 * registry, and that fonts load from manifest entries. The fixture registers the UI types, then
 * Set and Get pass JSON values through the registry, with a resolver turning object paths into
 * scene objects and giving access to the engine's assets. Values written this way must obey the
 * same limits as the widgets themselves, and button events described as data must work when the
 * button is clicked.
 */
#include "UiFixture.h"

#include "engine/input/Key.h"
#include "engine/reflect/AssetKind.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RegisterUi.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"

namespace {
// Resolves object paths and assets as the automation protocol does.
class PathResolver : public RefResolver {
  public:
    // The engine is borrowed, so it must outlive the resolver.
    explicit PathResolver(Engine& e) : engine_(&e) {}
    bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) override {
        // A value that is not a string takes the same way out as an unknown path: out becomes null
        // and the error is set.
        out = j.is_string() ? engine_->ActiveScene()->FindPath(j.get<std::string>()) : nullptr;
        if (!out) error = "no such object";
        return out != nullptr;
    }
    JsonValue WriteObject(const SceneObject& o) override { return o.GetScene().PathOf(o); }
    AssetDatabase* Assets() override { return &engine_->Assets(); }

  private:
    Engine* engine_;
};

// The base fixture is built first, so w already exists when resolver asks it for the engine. The
// registry is global while the fixture is built anew for each test, so RegisterUiTypes has to cope
// with repeated calls.
struct RegisterUiTest : UiTest {
    TypeRegistry& reg = TypeRegistry::Global();
    PathResolver resolver{w.engine()};
    RegisterUiTest() { RegisterUiTypes(reg); }

    void Set(Component& c, const char* field, JsonValue value) {
        std::string error;
        EXPECT_TRUE(reg.SetField(c, field, value, &resolver, &error)) << field << ": " << error;
    }
    JsonValue Get(Component& c, const char* field) {
        JsonValue out;
        std::string error;
        EXPECT_TRUE(reg.GetField(c, field, &resolver, out, &error)) << field << ": " << error;
        return out;
    }
};
}  // namespace

TEST_F(RegisterUiTest, ClassesAndFieldsByTheirSceneNames) {
    const std::pair<const char*, std::vector<const char*>> expected[] = {
        {"Canvas",
         {"sortingOrder", "uiScaleMode", "referenceResolution", "screenMatchMode", "matchWidthOrHeight"}},
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "size"}},
        {"Image", {"color", "sprite", "raycastTarget"}},
        {"Text", {"text", "color", "fontSize", "alignment", "font", "raycastTarget"}},
        {"RichText", {"text", "color", "fontSize"}},
        {"Button", {"interactable", "onClick", "image"}},
        {"Slider", {"value", "minValue", "maxValue", "wholeNumbers", "onValueChanged"}},
        {"Scrollbar", {"value", "size"}},
        {"InputField", {"text", "characterLimit", "onValueChanged", "onEndEdit"}},
    };
    // A missing type ends the test, because its fields cannot be looked up; a missing field is
    // only recorded, so one run lists all that are absent.
    for (const auto& [type, fields] : expected) {
        const TypeInfo* t = reg.Find(type);
        ASSERT_NE(t, nullptr) << type;
        for (const char* f : fields) EXPECT_NE(t->FindField(f), nullptr) << type << "." << f;
    }
    EXPECT_TRUE(reg.Find("RichText")->IsA(*reg.Find("Text")));
    EXPECT_TRUE(reg.Find("Button")->IsA(*reg.Find("Selectable")));

    const EnumInfo* keys = reg.FindEnum(typeid(Key));
    ASSERT_NE(keys, nullptr);
    bool found = false;
    // The flag stays false both when the name is absent and when it carries another value.
    for (const auto& [name, value] : keys->values)
        if (name == "left_shift") found = value == static_cast<int64_t>(Key::LeftShift);
    EXPECT_TRUE(found);
}

TEST_F(RegisterUiTest, FieldsSetByNameKeepTheWidgetsRules) {
    auto* slider = Box("Bar", {0, 0}, {100, 10})->AddComponent<Slider>();
    // The range goes in before the value, so that 25 is held to the new maximum of 10.
    Set(*slider, "maxValue", 10);
    Set(*slider, "value", 25);
    EXPECT_EQ(Get(*slider, "value"), 10.0);

    auto* field = Box("Name", {0, 0}, {100, 10})->AddComponent<InputField>();
    // The limit has to be in place before the text, which is then cut to its first three
    // characters.
    Set(*field, "characterLimit", 3);
    Set(*field, "text", "Madrid");
    EXPECT_EQ(Get(*field, "text"), "Mad");

    auto sprite = std::make_shared<Sprite>();
    sprite->name = "BuyImage";
    // Scene data names a sprite instead of holding it, so the sprite must be in the asset database
    // before the field is set. Reading the field turns the pointer back into the name.
    w.engine().Assets().Add(sprite);
    auto* image = Box("Btn", {0, 0}, {10, 10})->GetComponent<Image>();
    Set(*image, "sprite", "BuyImage");
    EXPECT_EQ(image->sprite, sprite);
    EXPECT_EQ(Get(*image, "sprite"), "BuyImage");
    Set(*image, "color", JsonValue::array({1, 0, 0, 0.5}));
    EXPECT_EQ(image->color, Color(1, 0, 0, 0.5f));

    RectTransform* rt = Rect(&image->Object());
    Set(*rt, "anchoredPosition", JsonValue::array({5, 6}));
    // Writing the field by name moves the object at once, just as the setter does in code.
    EXPECT_EQ(image->Object().Position(), Vec3(5, 6, 0));
    std::string error;
    // The size can be read by name but not written; the refused write leaves it at 10 x 10.
    EXPECT_FALSE(reg.SetField(*rt, "size", JsonValue::array({1, 1}), &resolver, &error));
    EXPECT_EQ(Get(*rt, "size"), JsonValue::array({10.0, 10.0}));

    auto* label = Box("Label", {0, 0}, {10, 10})->AddComponent<RichText>();
    EXPECT_TRUE(reg.Invoke(*label, "SetText", JsonValue::array({"<b>85 KM</b>"}), &resolver, nullptr, &error))
        << error;
    EXPECT_EQ(label->text, "<b>85 KM</b>");
    Set(*label, "alignment", "MiddleCenter");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
}

TEST_F(RegisterUiTest, ButtonEventsFromSceneData) {
    SceneObject* panel = Box("Panel", {500, 500}, {10, 10});
    auto* button = Box("Close", {0, 0}, {100, 100})->AddComponent<Button>();
    // The value is a list with one entry: an object that names its target by path and gives the
    // state to put it in.
    Set(*button, "onClick", JsonValue::array({{{"target", "/Canvas/Panel"}, {"setActive", false}}}));
    std::string error;
    ASSERT_TRUE(ui.QueueClick(button->Object(), &error)) << error;
    // QueueClick only queues the press and release; the listener runs when the frame delivers
    // them.
    w.Tick();
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(RegisterUiTest, FontsFromTheAssetManifest) {
    const AssetKindInfo* kind = reg.FindAssetKind("font");
    ASSERT_NE(kind, nullptr);
    // Separate from the engine's database, so the fonts found at the end can only come from the
    // loop below.
    AssetDatabase assets;
    AssetEntry entry;
    entry.kind = "font";
    entry.assets = &assets;
    // Accepts a single relative path and never touches the disk. The message set here must come
    // back from the loader with the member's path, /file, in front.
    entry.resolveFile = [](std::string_view relative, std::string& full, std::string& error) {
        if (relative != "fonts/Body.ttf") {
            error = "the file '" + std::string(relative) + "' does not exist in the assets folder";
            return false;
        }
        full = "/game/assets/fonts/Body.ttf";
        return true;
    };
    struct Case {
        const char* name;
        JsonValue json;
        std::string error;  // empty: loads
    } cases[] = {
        {"Body", {{"file", "fonts/Body.ttf"}, {"size", 18}}, ""},
        {"Default", JsonValue::object(), ""},
        {"Missing",
         {{"file", "fonts/None.ttf"}},
         "/file: the file 'fonts/None.ttf' does not exist in the assets folder"},
        {"Zero", {{"size", 0}}, "/size: a font size is a whole number of points from 1 to 1000, got 0"},
        {"Odd", {{"face", "bold"}}, "/face: 'face' is not a member of a font (file, size)"},
    };
    for (const Case& c : cases) {
        entry.name = c.name;
        // The entry only points at the JSON, which stays alive in the table for the whole loop.
        entry.json = &c.json;
        std::string error;
        EXPECT_EQ(kind->load(entry, error), c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    std::shared_ptr<Font> body = assets.Find<Font>("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->file, "/game/assets/fonts/Body.ttf");
    EXPECT_EQ(body->size, 18);
    EXPECT_EQ(assets.Find<Font>("Default")->file, "");
    // A failed load must not leave a half-made font behind under its name.
    EXPECT_EQ(assets.Find<Font>("Missing"), nullptr);
}
