/*
 * Gives the button hook an empty body, so a press changes nothing.
 */
#include "rewards/RewardedVideoAds.h"

void RewardedVideoAds::ShowRewardedAd() {}
