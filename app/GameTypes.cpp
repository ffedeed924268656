#include "app/GameTypes.h"

#include "engine/reflect/TypeRegistry.h"

// Every folder's classes are registered here: a folder whose registration is
// missing from the build fails to link instead of leaving classes unknown.
#include "cabin/Register.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/input/RegisterInput.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/ui/RegisterUi.h"
#include "gameplay/Register.h"
#include "gameplay/RegisterTraffic.h"
#include "navigation/Register.h"
#include "rewards/Register.h"
#include "screens/Register.h"

void GameTypes::RegisterAll(TypeRegistry& registry) {
    // Engine classes first: game classes may name them as their bases.
    RegisterInputTypes(registry);
    RegisterUiTypes(registry);
    RegisterMediaTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterPackageTypes(registry);
    RegisterRenderTypes(registry);
    AssetManifest::RegisterBuiltinAssetKinds(registry);
    // Then the game's folders, in the order the build lists them.
    RegisterGameplayTypes(registry);
    RegisterTrafficAndDriverTypes(registry);
    RegisterScreensTypes(registry);
    RegisterRewardsTypes(registry);
    RegisterCabinTypes(registry);
    RegisterNavigationTypes(registry);
}

std::vector<std::string> GameTypes::Groups() {
    return {"input",    "ui",      "media",   "physics", "packages", "render",    "scene_io",
            "gameplay", "traffic", "screens", "rewards", "cabin",    "navigation"};
}
