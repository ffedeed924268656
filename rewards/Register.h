// Registers the reward and ads classes under the names that scene files,
// delayed calls and the automation protocol use, and routes route play's
// win/lose interstitial requests to the ads adapter.
#pragma once

class TypeRegistry;

void RegisterRewardsTypes(TypeRegistry& reg);
