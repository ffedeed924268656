/*
 * Each theme method only turns its own things on; Update pairs it with the step that hides the
 * other theme's things, so a theme method called alone can leave both sceneries showing. Since
 * Update repeats the work on every frame, textures and sky are compared before they are written.
 * An unset material, scenery object or theme sky is skipped there, and the rest of the theme still
 * applies.
 */
#include "screens/um_EnvirementManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"

namespace {

void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}

// The shared material's look; a material left unset changes nothing.
void Dress(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture) {
    if (material && material->mainTexture != texture) material->mainTexture = texture;
}

}  // namespace

void um_EnvirementManager::SetSky(const std::shared_ptr<Material>& sky) {
    RenderSettings& settings = GetEngine().GetSystem<RenderSettings>();
    // Compares pointers, so a frame that changes nothing leaves the render settings unwritten.
    if (settings.skybox != sky) settings.skybox = sky;
}

void um_EnvirementManager::Start() {
    if (!Road || !RoadSides)
        Log::Warningf(
            "um_EnvirementManager on '{}': the Road or RoadSides material is not set; roads keep their look",
            Object().Name());
    // Hidden until the first Update, which shows it again if the theme is snow.
    SetShown(SnowFall, false);
    SetSky(SnowSkyBox);
}

void um_EnvirementManager::Update() {
    switch (EnvirementName) {
        case um_EName::Forest:
            ForestEnvirement();
            hideSnowEniverment();
            break;
        case um_EName::Snow:
            SnowEnvirement();
            SetShown(ForestEnvirementElements, false);
            break;
    }
}

void um_EnvirementManager::SnowEnvirement() {
    SetShown(SnowFall, true);
    Dress(Road, SnowRoadTexture);
    if (Road) Road->color = kSnowRoadColor;
    Dress(RoadSides, SnowTexture);
    SetShown(SnowEnvirementEelemets, true);
    // With no snow sky set, the sky already showing stays, for example the forest one after a
    // switch.
    if (SnowSkyBox) SetSky(SnowSkyBox);
}

void um_EnvirementManager::ForestEnvirement() {
    Dress(Road, ForestRoadTexture);
    if (Road) Road->color = kForestRoadColor;
    Dress(RoadSides, ForestSideTexture);
    SetShown(ForestEnvirementElements, true);
    if (ForestSkyBox) SetSky(ForestSkyBox);
}

void um_EnvirementManager::hideSnowEniverment() {
    SetShown(SnowFall, false);
    SetShown(SnowEnvirementEelemets, false);
}

void um_EnvirementManager::OnDisable() {
    Log::Info("script was removed");
}
