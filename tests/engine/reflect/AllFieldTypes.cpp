/*
 * Registers the test enumeration, asset kind, records and components with the global type
 * registry, and gives AwakeProbe lifecycle hooks that append to one shared log. Field and Method
 * calls pair a string with a member pointer, which is how tests then reach those members by name.
 * The log is static, so its entries outlive the world that wrote them and add up until someone
 * clears it.
 */
#include "engine/reflect/AllFieldTypes.h"

#include "engine/core/SceneObject.h"

// The log is built on first use and returned by reference, so a caller can empty it as well as
// read it.
std::vector<std::string>& AwakeProbe::Log() {
    static std::vector<std::string> log;
    return log;
}

// Puts the field values into the entry itself, because reading them later would not show what
// Awake saw. An object P with value 5 and no reference logs "P:Awake:5:-".
void AwakeProbe::Awake() {
    Log().push_back(Object().Name() + ":Awake:" + std::to_string(value) + ":" +
                    (other ? other->Name() : "-"));
}
void AwakeProbe::OnEnable() {
    Log().push_back(Object().Name() + ":OnEnable");
}
void AwakeProbe::Start() {
    Log().push_back(Object().Name() + ":Start");
}

void RegisterAllFieldTypes() {
    TypeRegistry& reg = TypeRegistry::Global();
    reg.Enum<Gear>("Gear", {{"Neutral", Gear::Neutral}, {"Drive", Gear::Drive}, {"Reverse", Gear::Reverse}});
    reg.RegisterAssetKind<TestClip>("testclip",
                                    [](const AssetEntry& e, std::string& error) -> std::shared_ptr<TestClip> {
                                        auto clip = std::make_shared<TestClip>();
                                        auto file = e.json->find("file");
                                        // The end check has to come first, since the end iterator
                                        // must not be dereferenced.
                                        if (file == e.json->end() || !file->is_string()) {
                                            error = "a test clip needs a file";
                                            return nullptr;
                                        }
                                        // The bytes go straight into the new clip; if reading
                                        // fails, returning null drops the half-made clip.
                                        if (!e.readFile(file->get<std::string>(), clip->bytes, error))
                                            return nullptr;
                                        return clip;
                                    });
    reg.Record<Stop>("Stop")
        .Field("label", &Stop::label)
        .Field("point", &Stop::point)
        .Field("wait", &Stop::wait);
    reg.Record<Route>("Route")
        .Field("endCityName", &Route::endCityName)
        .Field("cash", &Route::cash)
        .Field("stops", &Route::stops)
        .Field("marks", &Route::marks);
    // The calls field goes through a getter and has no setter, so it can be read by name but not
    // set.
    reg.Component<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("precise", &Everything::precise)
        .Field("label", &Everything::label)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("turn", &Everything::turn)
        .Field("tint", &Everything::tint)
        .Field("gear", &Everything::gear)
        .Field("target", &Everything::target)
        .Field("spawn", &Everything::spawn)
        .Field("peer", &Everything::peer)
        .Field("texture", &Everything::texture)
        .Field("sprite", &Everything::sprite)
        .Field("clip", &Everything::clip)
        .Field("numbers", &Everything::numbers)
        .Field("bits", &Everything::bits)
        .Field("objects", &Everything::objects)
        .Field("fixed", &Everything::fixed)
        .Field("points", &Everything::points)
        .Field("route", &Everything::route)
        .Field("routes", &Everything::routes)
        .Field("moreRoutes", &Everything::moreRoutes)
        .Field("onDone", &Everything::onDone)
        .ReadOnly("calls", &Everything::Calls)
        .Method("Ping", &Everything::Ping)
        .Method("Add", &Everything::Add)
        .Method("Say", &Everything::Say)
        .Method("SetGear", &Everything::SetGear);
    reg.Component<AwakeProbe>("AwakeProbe")
        .Field("value", &AwakeProbe::value)
        .Field("other", &AwakeProbe::other);
    reg.Component<BaseThing>("BaseThing")
        .Field("baseValue", &BaseThing::baseValue)
        .Method("Poke", &BaseThing::Poke);
    // Base links to BaseThing's registration, so baseValue and Poke are not repeated here.
    reg.Component<DerivedThing>("DerivedThing").Base<BaseThing>().Field("extra", &DerivedThing::extra);
}
