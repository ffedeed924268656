/*
 * Gives the static request an empty body, so calling it changes nothing.
 */
#include "rewards/MenuAdManager.h"

void MenuAdManager::showVideoAd() {}
