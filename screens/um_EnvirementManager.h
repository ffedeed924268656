// um_EnvirementManager: dresses the scene as a snow or a forest landscape -
// the road and road-side textures and the road colour (on the shared
// materials, so every road changes together), the scenery of each theme, the
// snowfall and the sky. The theme is applied on every frame, so changing
// EnvirementName while the scene runs switches the landscape on the next frame.
//
// Start shows the snow sky whatever the theme; from the first frame on, the
// forest theme shows the forest sky when one is set.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <memory>

enum class um_EName { Snow = 0, Forest = 1 };

class um_EnvirementManager : public Component {
  public:
    um_EName EnvirementName = um_EName::Snow;
    std::shared_ptr<Material> SnowSkyBox;
    std::shared_ptr<Material> ForestSkyBox;
    std::shared_ptr<Material> RoadSides;         // shared by every road side
    std::shared_ptr<Material> Road;              // shared by every road
    std::shared_ptr<Texture> SnowTexture;        // snow road sides
    std::shared_ptr<Texture> SnowRoadTexture;    // snow road
    std::shared_ptr<Texture> ForestRoadTexture;  // forest road
    std::shared_ptr<Texture> ForestSideTexture;  // forest road sides
    Ref<SceneObject> SnowEnvirementEelemets;     // snow scenery
    Ref<SceneObject> SnowFall;                   // the falling-snow effect
    Ref<SceneObject> ForestEnvirementElements;   // forest scenery

    static constexpr Color kSnowRoadColor{0.55f, 0.55f, 0.55f, 1.0f};
    static constexpr Color kForestRoadColor{0.4f, 0.4f, 0.4f, 1.0f};

    void SnowEnvirement();
    void ForestEnvirement();
    // Removes the snow: the snowfall and the snow scenery.
    void hideSnowEniverment();

    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void SetSky(const std::shared_ptr<Material>& sky);
};
