/*
 * Checks that the media components can be reached through the type registry by strings alone. A
 * table lists the fields and methods that must be found for each type, followed by a few default
 * values. The rest works on live components: it invokes methods, reads fields as JSON and writes
 * them, comparing the results with the components' own state. RegisterMediaTypes has to run before
 * any lookup.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplineMover.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterMedia, ScenesAndTheProtocolReachTheMediaComponentsByName) {
    TypeRegistry& reg = TypeRegistry::Global();
    RegisterMediaTypes(reg);
    struct Case {
        const char* type;
        // Names that must be present; further fields or methods on a type do not fail the test.
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    } cases[] = {
        {"AudioSource",
         {"clip", "loop", "mute", "volume", "playOnAwake", "playing", "paused"},
         {"Play", "Stop", "Pause", "UnPause"}},
        {"Animator", {"controller", "speed", "state"}, {"SetFloat", "SetBool", "SetTrigger"}},
        {"SplinePath", {"points", "closed"}, {}},
        {"SplineMover", {"path", "speed", "loop"}, {"Pause", "Resume"}},
        {"Camera", {"fieldOfView", "depth", "targetTexture", "rect"}, {}},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = reg.Find(c.type);
        // ASSERT, because the checks below dereference the pointer.
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->kind, TypeInfo::Kind::Component);
        for (const char* f : c.fields) EXPECT_NE(t->FindField(f), nullptr) << c.type << "." << f;
        for (const char* m : c.methods) EXPECT_NE(t->FindMethod(m), nullptr) << c.type << "." << m;
        // The defaults are read from an instance on no object: every field must be readable there.
        EXPECT_TRUE(t->Defaults().is_object()) << c.type;
    }
    EXPECT_EQ(reg.Find("AudioSource")->DefaultValue("playOnAwake"), JsonValue(true));
    EXPECT_EQ(reg.Find("Animator")->DefaultValue("speed"), JsonValue(1.0));
    EXPECT_EQ(reg.Find("SplineMover")->DefaultValue("loop"), JsonValue(true));

    TestWorld w;
    auto* source = w.Add<AudioSource>("Horn");
    source->playOnAwake = false;
    // A clip with a length but no samples is enough, since playing and paused do not depend on
    // audio data here.
    source->clip = AudioClip::Make("HornClip", 1.0f);
    std::string error;
    ASSERT_TRUE(reg.InvokeByName(*source, "Play", &error)) << error;
    JsonValue playing, clip, paused;
    ASSERT_TRUE(reg.GetField(*source, "playing", nullptr, playing, &error)) << error;
    ASSERT_TRUE(reg.GetField(*source, "clip", nullptr, clip, &error)) << error;
    ASSERT_TRUE(reg.GetField(*source, "paused", nullptr, paused, &error)) << error;
    EXPECT_EQ(playing, JsonValue(true));
    // A clip field reads back as the clip's name, the same form in which a scene file refers to
    // it.
    EXPECT_EQ(clip, JsonValue("HornClip"));
    EXPECT_EQ(paused, JsonValue(false));
    EXPECT_TRUE(reg.SetField(*source, "mute", true, nullptr, &error)) << error;
    EXPECT_TRUE(source->mute);
    // "playing" can be read but not written: setting it must fail, whereas "mute" just above
    // accepts a value.
    EXPECT_FALSE(reg.SetField(*source, "playing", false, nullptr, &error));

    auto* anim = w.Add<Animator>("Door");
    std::string json =
        R"({"name": "D", "parameters": [{"name": "IsDoorOn", "type": "bool"}], "states": [{"name": "A"}]})";
    anim->controller = AnimatorController::FromJson(JsonValue::parse(json), error);
    // The arguments travel as one JSON array in the order of the method's parameters: the name,
    // then the value.
    ASSERT_TRUE(reg.Invoke(*anim, "SetBool", JsonValue::array({"IsDoorOn", true}), nullptr, nullptr, &error))
        << error;
    EXPECT_EQ(anim->GetParameterValue("IsDoorOn"), JsonValue(true));
    JsonValue state;
    ASSERT_TRUE(reg.GetField(*anim, "state", nullptr, state, &error));
    // The state field gives the state's name, not its index, and is readable before the first
    // tick.
    EXPECT_EQ(state, JsonValue("A"));
}

}  // namespace
