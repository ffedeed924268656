/*
 * Exercises the type registry through the test components: type names, constructor defaults,
 * reading and writing fields as JSON, calling methods by name, copying objects with their
 * references, and replacing an asset kind. The fixture registers the shared types before each
 * test, and tests then look them up in the one global registry, so whatever a test registers stays
 * there for later ones. Tests that write object references or assets pass a PathResolver, which
 * turns scene paths into objects and back; the ones that handle plain values pass null instead.
 */
#include "engine/reflect/AllFieldTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Names objects by their scene path, as the automation protocol does.
class PathResolver : public RefResolver {
  public:
    // Keeps references to both arguments, so the scene and the database must outlive the resolver.
    PathResolver(Scene& scene, AssetDatabase& assets) : scene_(scene), assets_(assets) {}
    // Fails with a bare message such as "no object at /Nowhere"; the registry puts the "field
    // 'target': " part in front. After a failed lookup out is null, while a value that is not a
    // string leaves it untouched.
    bool ReadObject(const JsonValue& j, SceneObject*& out, std::string& error) override {
        if (!j.is_string()) {
            error = "expected a path";
            return false;
        }
        out = scene_.FindPath(j.get<std::string>());
        if (!out) error = "no object at " + j.get<std::string>();
        return out != nullptr;
    }
    // Gives the same path form that ReadObject looks up, so a written reference can be read back.
    JsonValue WriteObject(const SceneObject& o) override { return scene_.PathOf(o); }
    AssetDatabase* Assets() override { return &assets_; }

  private:
    Scene& scene_;
    AssetDatabase& assets_;
};

// Every field of a component, as JSON.
JsonValue Snapshot(const Component& c, RefResolver& r) {
    JsonValue out = JsonValue::object();
    for (const FieldInfo* f : c.Type()->AllFields()) {
        JsonValue v;
        std::string error;
        // A field that cannot be read is left out instead of failing the test, so two snapshots
        // also differ when a field is readable in just one of them.
        if (TypeRegistry::Global().GetField(c, f->name, &r, v, &error)) out[f->name] = v;
    }
    return out;
}

struct RegistryTest : ::testing::Test {
    // Runs before each test in the fixture, so the same types are registered again and again in
    // one process.
    void SetUp() override { RegisterAllFieldTypes(); }
    TypeRegistry& reg() { return TypeRegistry::Global(); }
    // Relies on SetUp having registered Everything, because the result of Find is dereferenced
    // directly.
    const TypeInfo& everything() { return *reg().Find("Everything"); }
};

}  // namespace

// Checks the type names built for plain, nested and fixed-size fields. A C array and a std::array
// share one form: points, declared as Ref<SceneObject>[4], is "array<object,4>".
TEST_F(RegistryTest, EveryFieldTypeHasItsTypeName) {
    struct Case {
        const char* field;
        const char* type;
    } cases[] = {
        {"flag", "bool"},
        {"count", "int"},
        {"speed", "float"},
        {"precise", "double"},
        {"label", "string"},
        {"v2", "vector2"},
        {"v3", "vector3"},
        {"v4", "vector4"},
        {"turn", "quaternion"},
        {"tint", "color"},
        {"gear", "Gear"},
        {"target", "object"},
        {"peer", "ref<Everything>"},
        {"clip", "asset<testclip>"},
        {"numbers", "list<int>"},
        {"bits", "list<bool>"},
        {"objects", "list<object>"},
        {"fixed", "array<float,3>"},
        {"points", "array<object,4>"},
        {"route", "Route"},
        {"routes", "array<Route,2>"},
        {"moreRoutes", "list<Route>"},
        {"onDone", "event"},
        {"calls", "int"},
    };
    for (const Case& c : cases) {
        const FieldInfo* f = everything().FindField(c.field);
        // Stops the test here on a missing field, because the next line dereferences f.
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->TypeName(), c.type) << c.field;
    }
    EXPECT_TRUE(everything().FindField("calls")->readOnly);
    // The names come from the method's signature: std::string, float and bool parameters, in that
    // order.
    EXPECT_EQ(everything().FindMethod("Say")->ArgTypes(),
              (std::vector<std::string>{"string", "float", "bool"}));
    EXPECT_EQ(everything().FindMethod("SetGear")->ArgTypes(), (std::vector<std::string>{"Gear"}));
}

namespace {
// Must stay unregistered until the middle of the test below, which checks the type name both
// before and after.
struct LateRecord {
    int32_t a = 4;
};
struct UsesLate : Component {
    LateRecord late;
};
}  // namespace

TEST_F(RegistryTest, RecordTypeNamesDoNotDependOnRegistrationOrder) {
    reg().Component<UsesLate>("UsesLate").Field("late", &UsesLate::late);
    // This pointer is kept across the registration of LateRecord. The later check on the same
    // pointer passes only if the name is worked out when asked for, not stored when the field was
    // added.
    const FieldInfo* f = reg().Find("UsesLate")->FindField("late");
    EXPECT_NE(f->TypeName(), "LateRecord");
    reg().Record<LateRecord>("LateRecord").Field("a", &LateRecord::a);
    EXPECT_EQ(f->TypeName(), "LateRecord");
    // The default also follows the late registration: the record is now written out by its own
    // fields, giving {"a": 4}.
    EXPECT_EQ(reg().Find("UsesLate")->DefaultValue("late"), (JsonValue{{"a", 4}}));
}

// Compares the registry's defaults with the member initialisers in the class. Empty references and
// assets become null, and an enumeration becomes its registered name. The fractions used, such as
// 2.5 and 0.125, are exact in binary, so float members compare equal to the JSON doubles.
TEST_F(RegistryTest, DefaultsComeFromTheConstructor) {
    const TypeInfo& t = everything();
    struct Case {
        const char* field;
        JsonValue value;
    } cases[] = {
        {"flag", true},
        {"count", 3},
        {"speed", 2.5},
        {"precise", 0.125},
        {"label", "bus"},
        {"v3", JsonValue::array({1.0, 2.0, 3.0})},
        {"tint", JsonValue::array({1.0, 0.5, 0.25, 1.0})},
        {"gear", "Drive"},
        {"target", nullptr},
        {"clip", nullptr},
        {"numbers", JsonValue::array()},
        {"fixed", JsonValue::array({0.5, 0.5, 0.5})},
        {"points", JsonValue::array({nullptr, nullptr, nullptr, nullptr})},
        {"route", JsonValue{{"endCityName", "Rome"},
                            {"cash", 100},
                            {"stops", JsonValue::array()},
                            {"marks", JsonValue::array({nullptr, nullptr})}}},
        {"onDone", JsonValue::array()},
    };
    for (const Case& c : cases) EXPECT_EQ(t.DefaultValue(c.field), c.value) << c.field;
    EXPECT_EQ(t.DefaultValue(*t.FindField("count")), 3);
    EXPECT_TRUE(t.DefaultValue("noSuchField").is_null());
    EXPECT_TRUE(t.DefaultValue("calls").is_null()) << "a getter-based field has no constructor default";
    // The one field without a default is calls, so the object holds one entry fewer than the field
    // list.
    EXPECT_EQ(t.Defaults().size(), t.AllFields().size() - 1);
    EXPECT_EQ(reg().Find("Stop")->DefaultValue("wait"), 1.5);
    // Base fields have their defaults through the derived class.
    EXPECT_EQ(reg().Find("DerivedThing")->DefaultValue("baseValue"), 11);
    EXPECT_EQ(reg().Find("DerivedThing")->DefaultValue("extra"), "x");
}

namespace {
// Its getters need the component to be on an object, as engine components' do.
struct NeedsObject : Component {
    float height = 2;
    float Height() const { return Object().LocalScale().y * height; }
    // Undoes Height by dividing by the same scale. With a y scale of 3, a height of 2 reads as 6,
    // and setting 9 stores 3.
    void SetHeight(float h) { height = h / Object().LocalScale().y; }
    std::string Name() const { return Object().Name(); }
};
}  // namespace

// Computing defaults uses a component that sits on no object, where these getters could not do
// their work. Accessor-based fields must therefore be left out of the defaults, yet still read and
// write normally once the component is on an object.
TEST_F(RegistryTest, DefaultsNeverCallGettersOfAComponentThatIsOnNoObject) {
    reg()
        .Component<NeedsObject>("NeedsObject")
        .Field("height", &NeedsObject::height)
        .Property("scaledHeight", &NeedsObject::Height, &NeedsObject::SetHeight)
        .ReadOnly("name", &NeedsObject::Name);
    const TypeInfo& t = *reg().Find("NeedsObject");
    EXPECT_EQ(t.Defaults(), (JsonValue{{"height", 2.0}}));
    EXPECT_TRUE(t.DefaultValue("scaledHeight").is_null());
    // The accessor flag tells a property built from functions apart from a plain member such as
    // height.
    EXPECT_TRUE(t.FindField("scaledHeight")->accessor);
    EXPECT_FALSE(t.FindField("height")->accessor);
    TestWorld w;
    auto* n = w.Add<NeedsObject>("Tall");
    n->Object().SetLocalScale({1, 3, 1});
    JsonValue v;
    std::string error;
    // No resolver is needed, because a number holds no object or asset reference.
    ASSERT_TRUE(reg().GetField(*n, "scaledHeight", nullptr, v, &error)) << error;
    EXPECT_EQ(v, 6.0);
    ASSERT_TRUE(reg().SetField(*n, "scaledHeight", 9, nullptr, &error)) << error;
    EXPECT_FLOAT_EQ(n->height, 3);
}

// Fills one component, carries its writable fields through JSON into a second one, and compares
// the two. The closing checks look at the C++ members directly, since a mistake made the same way
// in reading and writing would cancel out in JSON.
TEST_F(RegistryTest, EveryFieldTypeRoundTrips) {
    TestWorld w;
    AssetDatabase& db = w.engine().Assets();
    auto tex = std::make_shared<Texture>();
    tex->name = "Road";
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "Icon";
    sprite->texture = tex;
    auto clip = std::make_shared<TestClip>();
    clip->name = "Horn";
    // Assets are written as names, so they have to be in the database before SetField can find
    // them again.
    db.Add(tex);
    db.Add(sprite);
    db.Add(clip);

    SceneObject* a = w.Create("A");
    SceneObject* b = w.Create("B");
    SceneObject* p1 = w.Create("P1", a);
    SceneObject* p2 = w.Create("P2", a);
    auto* src = a->AddComponent<Everything>();
    auto* dst = b->AddComponent<Everything>();
    src->flag = false;
    // This is the smallest 32-bit integer, spelled as a subtraction because 2147483648 on its own
    // does not fit in an int.
    src->count = -2147483647 - 1;
    src->speed = -0.75f;
    // Far too small for a float, so the value would become zero if a double were passed through
    // one on the way.
    src->precise = 1e-300;
    src->label = "Señor \"bus\"";
    src->v2 = {3, 4};
    src->v3 = {-1, 0, 1e6f};
    src->v4 = {9, 8, 7, 6};
    // The single negative component makes a shifted order visible; four equal values would hide
    // it.
    src->turn = Quat{0.5f, 0.5f, -0.5f, 0.5f};
    src->tint = {0, 0.25f, 1, 0.5f};
    src->gear = Gear::Reverse;
    src->target = p1;
    src->spawn = p2;
    src->peer = dst;
    src->texture = tex;
    src->sprite = sprite;
    src->clip = clip;
    src->numbers = {1, -2, 3};
    src->bits = {true, false, true};
    // The null in the middle checks that an empty reference keeps its place in the list rather
    // than being dropped.
    src->objects = {p2, nullptr, p1};
    src->fixed = {1, 2, 3};
    src->points[0] = p1;
    src->points[3] = p2;
    src->route.endCityName = "Berlin";
    src->route.stops = {Stop{"first", p1, 2}, Stop{"second", nullptr, 0}};
    src->route.marks = {p2, p1};
    src->routes[1].cash = 250;
    src->moreRoutes = {Route{}, Route{"Vienna", 7, {}, {}}};
    // The call is aimed at the object holding dst, so invoking the copied event later shows up in
    // dst->calls.
    src->onDone.AddCall(b, "Everything", "Add", JsonValue::array({2})).AddSetActive(p1, false);

    PathResolver r(w.scene(), db);
    for (const FieldInfo* f : everything().AllFields()) {
        // A read-only field such as calls would be refused by SetField below.
        if (f->readOnly) continue;
        JsonValue v;
        std::string error;
        ASSERT_TRUE(reg().GetField(*src, f->name, &r, v, &error)) << error;
        // Keeps the test honest: dst starts with the defaults, so a SetField that did nothing
        // would pass for a field left at its default. A newly registered writable field therefore
        // needs a different value set on src above.
        EXPECT_NE(v, everything().DefaultValue(*f)) << f->name << " should differ from its default here";
        ASSERT_TRUE(reg().SetField(*dst, f->name, v, &r, &error)) << f->name << ": " << error;
        JsonValue back;
        ASSERT_TRUE(reg().GetField(*dst, f->name, &r, back, &error));
        EXPECT_EQ(back, v) << f->name;
    }
    EXPECT_EQ(dst->count, src->count);
    EXPECT_EQ(dst->label, src->label);
    EXPECT_EQ(dst->turn, src->turn) << "[x, y, z, w] read back in the same order";
    EXPECT_EQ(dst->gear, Gear::Reverse);
    EXPECT_EQ(dst->target.Get(), p1);
    // The reference points at dst itself, which shows that the path led back to the component and
    // not just to some object.
    EXPECT_EQ(dst->peer.Get(), dst);
    EXPECT_EQ(dst->texture, tex);
    EXPECT_EQ(dst->sprite, sprite);
    EXPECT_EQ(dst->clip, clip);
    EXPECT_EQ(dst->bits, src->bits);
    EXPECT_EQ(dst->objects[1].Get(), nullptr);
    EXPECT_EQ(dst->points[3].Get(), p2);
    EXPECT_EQ(dst->route.stops[0].point.Get(), p1);
    EXPECT_FLOAT_EQ(dst->route.stops[0].wait, 2);
    EXPECT_EQ(dst->route.marks[0].Get(), p2);
    EXPECT_EQ(dst->routes[1].cash, 250);
    EXPECT_EQ(dst->moreRoutes[1].endCityName, "Vienna");
    // Checked before invoking, so that the counts below really come from the two expected actions.
    ASSERT_EQ(dst->onDone.actions.size(), 2u);
    // Comes last because it changes state: Add raises dst->calls from 0 to 2, and the second
    // action switches p1 off.
    dst->onDone.Invoke();
    EXPECT_EQ(dst->calls, 2);
    EXPECT_FALSE(p1->ActiveSelf());
}

// Each case must be refused with exactly the given text, and the component must be the same at the
// end as at the start. Many cases hold a valid part before or beside the bad one, such as {1,
// true} for a list of integers, so a half-applied write would show.
TEST_F(RegistryTest, BadValuesAreRefusedWithAPreciseMessageAndChangeNothing) {
    TestWorld w;
    SceneObject* o = w.Create("O");
    auto* e = o->AddComponent<Everything>();
    PathResolver r(w.scene(), w.engine().Assets());
    // Messages name the field and then the way down to the bad part, counting elements from 0. For
    // routes, "/1/stops/0/wait" is the second route, its first stop, and that stop's wait. The
    // clip case relies on no asset named Horn being added in this test.
    struct Case {
        const char* field;
        JsonValue value;
        const char* message;
    } cases[] = {
        {"flag", 1, "field 'flag': expected a boolean, got a number"},
        {"count", "3", "field 'count': expected a whole number, got a string"},
        {"count", 3000000000u, "field 'count': the number 3000000000 is out of range for a 32-bit integer"},
        {"count", -3000000000LL,
         "field 'count': the number -3000000000 is out of range for a 32-bit integer"},
        {"count", 1.5, "field 'count': expected a whole number, got 1.5"},
        {"speed", "fast", "field 'speed': expected a number, got a string"},
        {"speed", 1e300, "field 'speed': the number 1e+300 is out of range for a float"},
        {"label", nullptr, "field 'label': expected a string, got null"},
        {"v3", JsonValue::array({1, 2}), "field 'v3': expected 3 numbers, got 2"},
        {"v3", JsonValue::array({1, "2", 3}), "field 'v3'/1: expected a number, got a string"},
        {"tint", JsonValue::array({1, 1, 1.5}), "field 'tint'/2: the number 1.5 is outside 0 to 1"},
        {"tint", JsonValue::array({1, 1}), "field 'tint': expected 3 or 4 numbers, got 2"},
        {"gear", "Fly", "field 'gear': 'Fly' is not a value of Gear (Neutral, Drive, Reverse)"},
        {"gear", 3, "field 'gear': 3 is not a value of Gear (Neutral, Drive, Reverse)"},
        {"target", "/Nowhere", "field 'target': no object at /Nowhere"},
        {"peer", "/O/Child", "field 'peer': the object 'Child' has no Everything component"},
        {"clip", "Horn", "field 'clip': there is no testclip asset named 'Horn'"},
        {"clip", 5, "field 'clip': expected an asset name, got a number"},
        {"numbers", JsonValue::array({1, true}), "field 'numbers'/1: expected a whole number, got a boolean"},
        {"fixed", JsonValue::array({1, 2, 3, 4}), "field 'fixed': expected at most 3 elements, got 4"},
        {"points", JsonValue::array({nullptr, 7}), "field 'points'/1: expected a path"},
        {"route", JsonValue{{"cash", "lots"}}, "field 'route'/cash: expected a whole number, got a string"},
        {"route", JsonValue{{"cahs", 1}}, "field 'route'/cahs: 'cahs' is not a field of Route"},
        {"routes",
         JsonValue::array({JsonValue::object(), JsonValue{{"stops", JsonValue::array({{{"wait", "x"}}})}}}),
         "field 'routes'/1/stops/0/wait: expected a number, got a string"},
        {"moreRoutes", 3, "field 'moreRoutes': expected an array, got a number"},
        {"onDone", JsonValue::array({{{"target", "/O"}, {"component", "Everything"}, {"method", "Pong"}}}),
         "field 'onDone'/0/method: 'Pong' is not a method of Everything"},
        {"onDone", JsonValue::array({{{"target", "/O"}, {"component", "Nope"}, {"method", "Ping"}}}),
         "field 'onDone'/0/component: unknown component class 'Nope'"},
        {"onDone",
         JsonValue::array({{{"target", "/O/Child"}, {"component", "Everything"}, {"method", "Ping"}}}),
         "field 'onDone'/0/target: the object 'Child' has no Everything component"},
        {"onDone",
         JsonValue::array(
             {{{"target", "/O"}, {"component", "Everything"}, {"method", "Add"}, {"args", {"x"}}}}),
         "field 'onDone'/0/args: argument 1 of Add: expected a whole number, got a string"},
        {"onDone", JsonValue::array({{{"target", "/O"}, {"component", "Everything"}, {"method", "Say"}}}),
         "field 'onDone'/0/args: Say takes 3 arguments, got 0"},
        {"onDone", JsonValue::array({{{"target", "/O"}, {"setActive", true}, {"method", "Ping"}}}),
         "field 'onDone'/0/setActive: an event action either sets the active flag or calls a method, not "
         "both"},
        {"onDone", JsonValue::array({{{"target", "/O"}, {"when", 1}}}),
         "field 'onDone'/0/when: 'when' is not a member of an event action (target, component, method, args, "
         "setActive)"},
        {"calls", 5, "field 'calls': the field 'calls' is read-only"},
        {"nope", 5, "'nope' is not a field of Everything"},
    };
    // Has to exist before the loop, and without an Everything component. Otherwise the cases using
    // /O/Child would report a missing object, or succeed, instead of reporting the missing
    // component.
    w.Create("Child", o);
    const JsonValue before = Snapshot(*e, r);
    for (const Case& c : cases) {
        // A fresh string per case, so a message left by an earlier case cannot pass for this one.
        std::string error;
        EXPECT_FALSE(reg().SetField(*e, c.field, c.value, &r, &error)) << c.field;
        EXPECT_EQ(error, c.message);
    }
    // One comparison after the loop is enough to catch a change, but it does not tell which case
    // made it.
    EXPECT_EQ(Snapshot(*e, r), before) << "a refused value changes nothing";
}

// Calls methods by name with JSON arguments, first with valid ones and then with a wrong name, a
// wrong count, a value that is not an array, and wrong types.
TEST_F(RegistryTest, OperationsAreInvokedByNameWithCheckedArguments) {
    TestWorld w;
    auto* e = w.Add<Everything>("O");
    std::string error;
    EXPECT_TRUE(reg().InvokeByName(*e, "Ping", &error)) << error;
    EXPECT_TRUE(reg().Invoke(*e, "Add", JsonValue::array({4}), nullptr, nullptr, &error)) << error;
    // Ping adds 1 and Add adds 4, which gives 5.
    EXPECT_EQ(e->calls, 5);
    EXPECT_TRUE(reg().Invoke(*e, "Say", JsonValue::array({"hi", 0.5, true}), nullptr, nullptr, &error));
    // std::to_string prints a float with six decimals, so 0.5 becomes 0.500000.
    EXPECT_EQ(e->heard, "hi:0.500000:yes");
    EXPECT_TRUE(reg().Invoke(*e, "SetGear", JsonValue::array({"Neutral"}), nullptr, nullptr, &error));
    EXPECT_EQ(e->gear, Gear::Neutral);

    // Arguments are counted from 1 in these messages, unlike the elements in field messages: "no"
    // is argument 2 of Say.
    struct Case {
        const char* method;
        JsonValue args;
        const char* message;
    } cases[] = {
        {"Pong", JsonValue::array(), "'Pong' is not a method of Everything"},
        {"Add", JsonValue::array(), "Add takes 1 argument, got 0"},
        {"Add", JsonValue::array({1, 2}), "Add takes 1 argument, got 2"},
        {"Add", 5, "the arguments of Add must be an array"},
        {"Say", JsonValue::array({"hi", "no", true}), "argument 2 of Say: expected a number, got a string"},
        {"SetGear", JsonValue::array({"Park"}),
         "argument 1 of SetGear: 'Park' is not a value of Gear (Neutral, "
         "Drive, Reverse)"},
    };
    // The error string is shared between the cases, so a refused call must replace the old text.
    // Neighbouring cases expect different messages, which means a stale one would be noticed.
    for (const Case& c : cases) {
        EXPECT_FALSE(reg().Invoke(*e, c.method, c.args, nullptr, nullptr, &error)) << c.method;
        EXPECT_EQ(error, c.message);
    }
    // Compares with the total from the valid calls above, so an Add that ran despite a wrong
    // argument count would change it.
    EXPECT_EQ(e->calls, 5) << "a refused call runs nothing";
}

TEST_F(RegistryTest, DelayedCallRunsARegisteredOperationByName) {
    // With ticks of 0.1 seconds, a delay of 0.25 has not passed after two ticks (0.2) but has
    // after the third (0.3).
    TestWorld w(0.1f);
    auto* e = w.Add<Everything>("O");
    // Created before the delayed calls, so it catches the message about Pong whether it is logged
    // on scheduling or when the delay ends.
    LogCapture log;
    e->DelayedCall("Ping", 0.25f);
    e->DelayedCall("Pong", 0.25f);
    w.Ticks(2);
    EXPECT_EQ(e->calls, 0);
    w.Tick();
    EXPECT_EQ(e->calls, 1);
    EXPECT_TRUE(log.Contains("'Pong' is not a method of Everything"));
}

// Sets, calls and looks up members of BaseThing through a DerivedThing instance.
TEST_F(RegistryTest, BaseClassFieldsAndOperationsAreFoundThroughTheDerivedClass) {
    TestWorld w;
    auto* d = w.Add<DerivedThing>("D");
    std::string error;
    ASSERT_TRUE(reg().SetField(*d, "baseValue", 40, nullptr, &error)) << error;
    ASSERT_TRUE(reg().SetField(*d, "extra", "y", nullptr, &error)) << error;
    ASSERT_TRUE(reg().InvokeByName(*d, "Poke", &error)) << error;
    // The value set by name is 40, and Poke adds 1.
    EXPECT_EQ(d->baseValue, 41);
    EXPECT_EQ(d->extra, "y");
    // Asking for the base class name finds the derived component, while the name of an unrelated
    // class gives null.
    EXPECT_EQ(reg().FindComponentOn(d->Object(), "BaseThing"), d);
    EXPECT_EQ(reg().FindComponentOn(d->Object(), "Everything"), nullptr);
    std::vector<std::string> names;
    for (const FieldInfo* f : reg().Find("DerivedThing")->AllFields()) names.push_back(f->name);
    // The order is part of the check: base fields are listed before those of the derived class.
    EXPECT_EQ(names, (std::vector<std::string>{"baseValue", "extra"}));
}

namespace {
// Must stay out of the registry, since the test below depends on its having no registered value
// names.
enum class Unlisted { A, B };
struct HasUnlisted : Component {
    Unlisted u = Unlisted::A;
};
}  // namespace

// An enumeration without registered names has nothing to check a number against, so even 1, which
// matches B, is refused and the field keeps A.
TEST_F(RegistryTest, AnUnregisteredEnumerationTakesNoNumbers) {
    reg().Component<HasUnlisted>("HasUnlisted").Field("u", &HasUnlisted::u);
    TestWorld w;
    auto* h = w.Add<HasUnlisted>("H");
    std::string error;
    EXPECT_FALSE(reg().SetField(*h, "u", 1, nullptr, &error));
    // Looks for just part of the message, so the rest of the wording can change without breaking
    // the test.
    EXPECT_NE(error.find("is not registered"), std::string::npos) << error;
    EXPECT_EQ(h->u, Unlisted::A);
}

// Copies a small tree and checks where its references lead. Those to objects inside the tree must
// move to the matching copies, at whatever depth they sit: in records, arrays, lists or event
// actions. Those to outside objects must stay as they are.
TEST_F(RegistryTest, InstantiateRemapsReferencesInRecordsArraysAndEvents) {
    TestWorld w;
    SceneObject* outside = w.Create("Outside");
    SceneObject* bus = w.Create("Bus");
    SceneObject* seat = w.Create("Seat", bus);
    SceneObject* door = w.Create("Door", bus);
    auto* e = bus->AddComponent<Everything>();
    auto* inner = seat->AddComponent<Everything>();
    // This refers to a component, not an object, so the copy has to find the Everything on its own
    // seat.
    e->peer = inner;
    e->points[0] = seat;
    e->points[1] = outside;
    e->route.stops = {Stop{"s", door, 1}};
    e->route.marks = {seat, outside};
    // Refers to the root of the copied tree, which must lead to the new root and not back to the
    // original bus.
    e->routes[1].stops = {Stop{"t", bus, 1}};
    e->moreRoutes = {Route{"x", 1, {Stop{"u", seat, 1}}, {}}};
    e->objects = {door, outside};
    e->onDone.AddSetActive(door, false).AddCall(seat, "Everything", "Ping");
    e->count = 9;

    SceneObject* copy = w.scene().Instantiate(*bus);
    SceneObject* cseat = copy->Find("Seat");
    SceneObject* cdoor = copy->Find("Door");
    auto* ce = copy->GetComponent<Everything>();
    // Confirms that there are two separate components; the checks below would mean little if ce
    // were e.
    ASSERT_NE(ce, e);
    EXPECT_EQ(ce->count, 9);
    EXPECT_EQ(ce->peer.Get(), cseat->GetComponent<Everything>());
    EXPECT_EQ(ce->points[0].Get(), cseat);
    EXPECT_EQ(ce->points[1].Get(), outside) << "references out of the copied tree stay";
    EXPECT_EQ(ce->route.stops[0].point.Get(), cdoor);
    EXPECT_EQ(ce->route.marks[0].Get(), cseat);
    EXPECT_EQ(ce->route.marks[1].Get(), outside);
    EXPECT_EQ(ce->routes[1].stops[0].point.Get(), copy);
    EXPECT_EQ(ce->moreRoutes[0].stops[0].point.Get(), cseat);
    EXPECT_EQ(ce->objects[0].Get(), cdoor);
    // Remapping must work on the copy's own data; writing through to the source would show here.
    EXPECT_EQ(e->route.stops[0].point.Get(), door) << "the original keeps its references";
    // Invoking the copy's event shows where its actions really go: the copied door switches off
    // and the copied seat counts one Ping, while the original door and seat stay unchanged.
    ce->onDone.Invoke();
    EXPECT_FALSE(cdoor->ActiveSelf());
    EXPECT_TRUE(door->ActiveSelf());
    EXPECT_EQ(cseat->GetComponent<Everything>()->calls, 1);
    EXPECT_EQ(inner->calls, 0);
}

// Registers testclip a second time with a loader that just fails, and checks that it takes the
// place of the first one.
TEST_F(RegistryTest, AssetKindsAreListedInRegistrationOrderAndReplaceable) {
    auto before = reg().AssetKinds().size();
    reg().RegisterAssetKind<TestClip>("testclip",
                                      [](const AssetEntry&, std::string& error) -> std::shared_ptr<TestClip> {
                                          error = "replaced";
                                          return nullptr;
                                      });
    // The size stays equal because testclip was already registered by SetUp; a second entry under
    // the same name would raise it.
    EXPECT_EQ(reg().AssetKinds().size(), before);
    const AssetKindInfo* k = reg().FindAssetKind("testclip");
    ASSERT_NE(k, nullptr);
    // Looking up by name and by C++ type must lead to the same entry, so the replacement has to
    // reach both.
    EXPECT_EQ(reg().FindAssetKindByType(typeid(TestClip)), k);
    AssetDatabase db;
    // The JSON is left empty on purpose of the check: the ordinary loader would complain about the
    // missing file, so the text "replaced" proves which loader ran.
    JsonValue j = JsonValue::object();
    AssetEntry entry;
    entry.kind = "testclip";
    entry.name = "Horn";
    entry.json = &j;
    entry.assets = &db;
    std::string error;
    EXPECT_FALSE(k->load(entry, error));
    EXPECT_EQ(error, "replaced");
    // Puts the ordinary loader back, because the global registry outlives this test and would
    // otherwise keep the failing one.
    RegisterAllFieldTypes();
}
