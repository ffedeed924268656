// The minimap classes are found by the exact names scene files use.
#include "engine/anim/RegisterMedia.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RegisterUi.h"
#include "navigation/Register.h"

#include <gtest/gtest.h>

// Registers the UI, media and navigation types in the global registry and looks up four minimap
// classes by name, checking their reflected field lists, then the default value, type names and
// read-only mark of selected fields.
TEST(NavigationRegisterTest, NamesAndDefaults) {
    TypeRegistry& reg = TypeRegistry::Global();
    RegisterUiTypes(reg);
    RegisterMediaTypes(reg);
    RegisterNavigationTypes(reg);
    using Names = std::vector<std::string>;
    struct Case {
        const char* type;
        Names fields;
    } cases[] = {
        {"MapObject", {"owner", "icon"}},
        {"MakeMapObject", {"iconImage"}},
        {"MiniMapController", {"mapCamera", "updateDelay", "mapObjects"}},
        {"MiniMap", {"player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = reg.Find(c.type);
        ASSERT_TRUE(t);
        Names fields;
        for (const FieldInfo* f : t->AllFields()) fields.push_back(f->name);
        // Vector equality compares order and length as well as names, so a field that is renamed,
        // added, dropped or moved fails its case.
        EXPECT_EQ(fields, c.fields);
    }
    const TypeInfo& controller = *reg.Find("MiniMapController");
    EXPECT_EQ(controller.DefaultValue("updateDelay"), 0.5);
    EXPECT_EQ(controller.FindField("mapObjects")->TypeName(), "list<MapObject>");
    EXPECT_TRUE(controller.FindField("mapObjects")->readOnly);
    EXPECT_EQ(reg.Find("MapObject")->FindField("icon")->TypeName(), "ref<Image>");
}
