/*
 * Covers how materials, render settings and textures are built from JSON and how they refuse bad
 * input. Names in the JSON are resolved through an AssetDatabase, so an asset has to be added
 * before a record that mentions it is read. Failures come back as a false result plus text in an
 * error string. For RenderSettings the tests also require that a refused record changes nothing,
 * which they check by comparing the state before and after.
 */
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(Material, ReadsItsTextureByNameAndIsSharedByEveryUser) {
    AssetDatabase assets;
    // The texture goes in first, because FromJson looks up mainTexture by name while it reads.
    assets.Add(Texture::Make("RoadSnow", 64, 64));
    std::string error;
    auto road = Material::FromJson(
        JsonValue::parse(R"({"name": "Road", "mainTexture": "RoadSnow", "color": [0.55, 0.55, 0.55]})"),
        error, &assets);
    ASSERT_TRUE(road) << error;
    EXPECT_EQ(road->mainTexture, assets.Find<Texture>("RoadSnow"));
    // The JSON gives three channels, and the alpha left out becomes 1.
    EXPECT_EQ(road->color, Color(0.55f, 0.55f, 0.55f, 1.0f));
    assets.Add(road);
    auto shared = assets.Find<Material>("Road");
    // Find returns the stored object itself, so a change made through one pointer shows through
    // the other.
    shared->color = Color(0.4f, 0.4f, 0.4f, 1.0f);
    EXPECT_EQ(road->color, shared->color);

    struct Case {
        const char* json;
        const char* fragment;
    } bad[] = {
        {R"({"name": "M", "mainTexture": "Nope"})", "no texture named 'Nope'"},
        {R"({"name": "M", "color": [1, 2]})", "color"},
        {R"({"name": "M", "glossiness": 1})", "'glossiness' is not a member"},
        {R"({"color": [1, 1, 1]})", "name"},
    };
    for (const Case& c : bad) {
        // Clearing first keeps a message from the previous case from satisfying the search below.
        error.clear();
        EXPECT_FALSE(Material::FromJson(JsonValue::parse(c.json), error, &assets)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
    }
    error.clear();
    // The same texture name that worked above fails here, as no database is passed to resolve it.
    EXPECT_FALSE(Material::FromJson(JsonValue::parse(R"({"name": "M", "mainTexture": "RoadSnow"})"), error));
}

TEST(RenderSettings, TheSkyIsAMaterialAndABadRecordChangesNothing) {
    TestWorld w;
    auto& settings = w.engine().GetSystem<RenderSettings>();
    auto snow = Material::Make("SnowSky", Color::White());
    // The sky must be in the engine's own assets, the database given to ReadJson below.
    w.engine().Assets().Add(snow);
    std::string error;
    ASSERT_TRUE(
        settings.ReadJson(JsonValue::parse(R"({"skybox": "SnowSky", "fog": true, "ambientIntensity": 0.5})"),
                          w.engine().Assets(), error))
        << error;
    EXPECT_EQ(settings.skybox, snow);
    EXPECT_TRUE(settings.fog);
    // The fog value is valid and the sky is not. Fog must still be true afterwards, so members
    // cannot be applied one at a time while later ones are still unchecked.
    EXPECT_FALSE(settings.ReadJson(JsonValue::parse(R"({"fog": false, "skybox": "Forest"})"),
                                   w.engine().Assets(), error));
    EXPECT_NE(error.find("'Forest'"), std::string::npos) << error;
    EXPECT_TRUE(settings.fog);
    // The sky is written as its name, the same form ReadJson accepts.
    EXPECT_EQ(settings.WriteJson()["skybox"], JsonValue("SnowSky"));
    // Defaults are no sky, no fog and full ambient intensity, so the 0.5 read earlier must be
    // gone.
    settings.Reset();
    EXPECT_EQ(settings.skybox, nullptr);
    EXPECT_FALSE(settings.fog);
    EXPECT_FLOAT_EQ(settings.ambientIntensity, 1.0f);
}

// Every member is written and read back as it was; a bad record names the
// JSON path of the member at fault and leaves every value as it was.
TEST(RenderSettings, WritesEveryMemberReadsItBackAndNamesTheBadMember) {
    TestWorld w;
    auto& settings = w.engine().GetSystem<RenderSettings>();
    w.engine().Assets().Add(Material::Make("DaySky", Color::White()));
    std::string error;
    // The fractions are exact in binary floating point, so they survive float storage and the
    // exact comparison below. A value such as 0.1 could come back slightly different.
    const JsonValue look = JsonValue::parse(R"({"skybox": "DaySky", "ambientColor": [0.125, 0.25, 0.375, 1],
        "ambientIntensity": 0.5, "sunColor": [1, 0.5, 0.25, 1], "sunIntensity": 2, "sunRotation": [10, 20, 30],
        "fog": true, "fogColor": [0.25, 0.25, 0.5, 1], "fogDensity": 0.5})");
    ASSERT_TRUE(settings.ReadJson(look, w.engine().Assets(), error)) << error;
    EXPECT_EQ(settings.WriteJson(), look);

    struct Case {
        const char* json;
        const char* error;
    };
    // The object records also carry a valid "fog": false, which would show up as a change if it
    // were applied before the fault was found. The number in a path counts from zero: sunColor/1
    // is the second channel. Its 2 is refused although a sunIntensity of 2 is accepted above.
    for (const Case& c : {
             Case{R"([1, 2])", "renderSettings must be a JSON object"},
             Case{R"({"fog": false, "skybox": 3})", "renderSettings/skybox: expected a material name"},
             Case{R"({"fog": false, "haze": 1})",
                  "renderSettings/haze: 'haze' is not a field of RenderSettings"},
             Case{R"({"fog": false, "fogDensity": "thick"})",
                  "renderSettings/fogDensity: expected a number, got a string"},
             Case{R"({"fog": false, "sunColor": [1, 2, 0]})",
                  "renderSettings/sunColor/1: the number 2 is outside 0 to 1"},
         }) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(settings.ReadJson(JsonValue::parse(c.json), w.engine().Assets(), error));
        // The whole message is compared and the string is not cleared between cases, so each
        // failure has to overwrite the last one.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(settings.WriteJson(), look) << "a bad record changes nothing";
    }
}

TEST(Texture, PixelsAreSetInsideAndIgnoredOutside) {
    auto t = Texture::Make("Fade", 1, 1, Color::White());
    EXPECT_EQ(t->GetPixel(0, 0), Color::White());
    // The version must grow when a pixel changes, which lets a holder of the texture notice new
    // contents.
    const uint64_t before = t->version;
    t->SetPixel(0, 0, Color(0, 0, 0, 0.5f));
    // Channels are stored in steps of 1/255, so 0.5 cannot be kept exactly and comes back within
    // one step.
    EXPECT_NEAR(t->GetPixel(0, 0).a, 0.5f, 1.0f / 255.0f);
    EXPECT_GT(t->version, before);
    // x = 1 is the first column past a texture one pixel wide. Writes outside are dropped and the
    // buffer stays at four bytes, one pixel of RGBA.
    t->SetPixel(1, 0, Color::White());
    t->SetPixel(-1, 5, Color::White());
    EXPECT_EQ(t->rgba.size(), 4u);
    // Reading outside gives a clear colour instead of touching the buffer.
    EXPECT_EQ(t->GetPixel(3, 3), Color::Clear());

    std::string error;
    auto rt = RenderTexture::FromJson(
        JsonValue::parse(R"({"name": "MiniMapView", "width": 256, "height": 128})"), error);
    ASSERT_TRUE(rt) << error;
    EXPECT_EQ(rt->width, 256);
    // Zero and very large sizes are refused while the record is read, before a texture exists.
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "width": 0})"), error));
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "height": 99999})"), error));
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "depth": 8})"), error));
}

}  // namespace
