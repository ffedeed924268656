/*
 * Starts the ads service unless something else, such as AdsManager::Awake, already has.
 */
#include "rewards/AdsInitialization.h"

#include "engine/core/Engine.h"
#include "engine/packages/ads/AdsService.h"

void AdsInitialization::Start() {
    AdsService& service = GetEngine().GetSystem<AdsService>();
    if (!service.IsInitialized()) service.Initialize(Initialization_ID);
}
