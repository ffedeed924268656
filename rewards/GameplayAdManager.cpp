/*
 * Gives the static request an empty body, so calling it changes nothing.
 */
#include "rewards/GameplayAdManager.h"

void GameplayAdManager::showVideoAd() {}
