#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(Material, ReadsItsTextureByNameAndIsSharedByEveryUser) {
    AssetDatabase assets;
    assets.Add(Texture::Make("RoadSnow", 64, 64));
    std::string error;
    auto road = Material::FromJson(
        JsonValue::parse(R"({"name": "Road", "mainTexture": "RoadSnow", "color": [0.55, 0.55, 0.55]})"),
        error, &assets);
    ASSERT_TRUE(road) << error;
    EXPECT_EQ(road->mainTexture, assets.Find<Texture>("RoadSnow"));
    EXPECT_EQ(road->color, Color(0.55f, 0.55f, 0.55f, 1.0f));
    assets.Add(road);
    auto shared = assets.Find<Material>("Road");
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
        error.clear();
        EXPECT_FALSE(Material::FromJson(JsonValue::parse(c.json), error, &assets)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
    }
    error.clear();
    EXPECT_FALSE(Material::FromJson(JsonValue::parse(R"({"name": "M", "mainTexture": "RoadSnow"})"), error));
}

TEST(RenderSettings, TheSkyIsAMaterialAndABadRecordChangesNothing) {
    TestWorld w;
    auto& settings = w.engine().GetSystem<RenderSettings>();
    auto snow = Material::Make("SnowSky", Color::White());
    w.engine().Assets().Add(snow);
    std::string error;
    ASSERT_TRUE(
        settings.ReadJson(JsonValue::parse(R"({"skybox": "SnowSky", "fog": true, "ambientIntensity": 0.5})"),
                          w.engine().Assets(), error))
        << error;
    EXPECT_EQ(settings.skybox, snow);
    EXPECT_TRUE(settings.fog);
    EXPECT_FALSE(settings.ReadJson(JsonValue::parse(R"({"fog": false, "skybox": "Forest"})"),
                                   w.engine().Assets(), error));
    EXPECT_NE(error.find("'Forest'"), std::string::npos) << error;
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.WriteJson()["skybox"], JsonValue("SnowSky"));
    settings.Reset();
    EXPECT_EQ(settings.skybox, nullptr);
    EXPECT_FALSE(settings.fog);
    EXPECT_FLOAT_EQ(settings.ambientIntensity, 1.0f);
}

TEST(Texture, PixelsAreSetInsideAndIgnoredOutside) {
    auto t = Texture::Make("Fade", 1, 1, Color::White());
    EXPECT_EQ(t->GetPixel(0, 0), Color::White());
    const uint64_t before = t->version;
    t->SetPixel(0, 0, Color(0, 0, 0, 0.5f));
    EXPECT_NEAR(t->GetPixel(0, 0).a, 0.5f, 1.0f / 255.0f);
    EXPECT_GT(t->version, before);
    t->SetPixel(1, 0, Color::White());
    t->SetPixel(-1, 5, Color::White());
    EXPECT_EQ(t->rgba.size(), 4u);
    EXPECT_EQ(t->GetPixel(3, 3), Color::Clear());

    std::string error;
    auto rt = RenderTexture::FromJson(
        JsonValue::parse(R"({"name": "MiniMapView", "width": 256, "height": 128})"), error);
    ASSERT_TRUE(rt) << error;
    EXPECT_EQ(rt->width, 256);
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "width": 0})"), error));
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "height": 99999})"), error));
    EXPECT_FALSE(RenderTexture::FromJson(JsonValue::parse(R"({"name": "X", "depth": 8})"), error));
}

}  // namespace
