#include "app/GameTypes.h"

#include "engine/reflect/TypeRegistry.h"

// The build defines CITYBUS_HAS_<GROUP> for every group whose registration
// source is part of the engine or game library (see app/CMakeLists.txt).
#if CITYBUS_HAS_INPUT
#include "engine/input/RegisterInput.h"
#endif
#if CITYBUS_HAS_UI
#include "engine/ui/RegisterUi.h"
#endif
#if CITYBUS_HAS_MEDIA
#include "engine/anim/RegisterMedia.h"
#endif
#if CITYBUS_HAS_PHYSICS
#include "engine/physics/RegisterPhysics.h"
#endif
#if CITYBUS_HAS_PACKAGES
#include "engine/packages/RegisterPackages.h"
#endif
#if CITYBUS_HAS_RENDER
#include "engine/render/RegisterRender.h"
#endif
#if CITYBUS_HAS_SCENE_IO
#include "engine/scene_io/AssetManifest.h"
#endif
#if CITYBUS_HAS_GAMEPLAY
#include "gameplay/Register.h"
#endif
#if CITYBUS_HAS_TRAFFIC
#include "gameplay/RegisterTraffic.h"
#endif
#if CITYBUS_HAS_SCREENS
#include "screens/Register.h"
#endif
#if CITYBUS_HAS_REWARDS
#include "rewards/Register.h"
#endif
#if CITYBUS_HAS_CABIN
#include "cabin/Register.h"
#endif
#if CITYBUS_HAS_NAVIGATION
#include "navigation/Register.h"
#endif

void GameTypes::RegisterAll(TypeRegistry& registry) {
    (void)registry;
    // Engine classes first: game classes may name them as their bases.
#if CITYBUS_HAS_INPUT
    RegisterInputTypes(registry);
#endif
#if CITYBUS_HAS_UI
    RegisterUiTypes(registry);
#endif
#if CITYBUS_HAS_MEDIA
    RegisterMediaTypes(registry);
#endif
#if CITYBUS_HAS_PHYSICS
    RegisterPhysicsTypes(registry);
#endif
#if CITYBUS_HAS_PACKAGES
    RegisterPackageTypes(registry);
#endif
#if CITYBUS_HAS_RENDER
    RegisterRenderTypes(registry);
#endif
#if CITYBUS_HAS_SCENE_IO
    AssetManifest::RegisterBuiltinAssetKinds(registry);
#endif
    // Then the game's folders, in the order the build lists them.
#if CITYBUS_HAS_GAMEPLAY
    RegisterGameplayTypes(registry);
#endif
#if CITYBUS_HAS_TRAFFIC
    RegisterTrafficAndDriverTypes(registry);
#endif
#if CITYBUS_HAS_SCREENS
    RegisterScreensTypes(registry);
#endif
#if CITYBUS_HAS_REWARDS
    RegisterRewardsTypes(registry);
#endif
#if CITYBUS_HAS_CABIN
    RegisterCabinTypes(registry);
#endif
#if CITYBUS_HAS_NAVIGATION
    RegisterNavigationTypes(registry);
#endif
}

std::vector<std::string> GameTypes::Groups() {
    std::vector<std::string> groups;
#if CITYBUS_HAS_INPUT
    groups.emplace_back("input");
#endif
#if CITYBUS_HAS_UI
    groups.emplace_back("ui");
#endif
#if CITYBUS_HAS_MEDIA
    groups.emplace_back("media");
#endif
#if CITYBUS_HAS_PHYSICS
    groups.emplace_back("physics");
#endif
#if CITYBUS_HAS_PACKAGES
    groups.emplace_back("packages");
#endif
#if CITYBUS_HAS_RENDER
    groups.emplace_back("render");
#endif
#if CITYBUS_HAS_SCENE_IO
    groups.emplace_back("scene_io");
#endif
#if CITYBUS_HAS_GAMEPLAY
    groups.emplace_back("gameplay");
#endif
#if CITYBUS_HAS_TRAFFIC
    groups.emplace_back("traffic");
#endif
#if CITYBUS_HAS_SCREENS
    groups.emplace_back("screens");
#endif
#if CITYBUS_HAS_REWARDS
    groups.emplace_back("rewards");
#endif
#if CITYBUS_HAS_CABIN
    groups.emplace_back("cabin");
#endif
#if CITYBUS_HAS_NAVIGATION
    groups.emplace_back("navigation");
#endif
    return groups;
}
