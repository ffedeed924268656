// The names of everything the game keeps in the progress store. Stored
// progress of earlier runs is found only under these exact, case-sensitive
// keys, so they are spelled once here and nowhere else.
//
// Every value is a 32-bit integer unless noted; a missing integer reads as 0
// unless the reader gives another default. City numbers are 1-based
// (CurrentLevel), route numbers are 1-based (SelectedPath), OldCity and
// OldPath are already 0-based indexes, bus indexes are 0-based.
#pragma once

#include <string>

namespace StoreKeys {

// --- Route play and level flow -------------------------------------------
inline constexpr const char* CurrentLevel = "CurrentLevel";    // departure city number, 1 to 4
inline constexpr const char* SelectedPath = "SelectedPath";    // chosen route number, 1 to 4
inline constexpr const char* RouteSelected = "RouteSelected";  // 0 none, 1 chosen, 2 boarding began
inline constexpr const char* HitTrigger = "HitTrigger";        // one-shot: refill the route rows
inline constexpr const char* Restart = "Restart";              // one-shot: passengers back to the stop
inline constexpr const char* NewPlay = "NewPlay";  // one-shot: as Restart, and retire the old stops
inline constexpr const char* OldCity = "OldCity";  // 0-based city index just completed
inline constexpr const char* OldPath = "OldPath";  // 0-based route index just completed
inline constexpr const char* SpwanPointsGenrated = "SpwanPointsGenrated";  // written only

// --- Buses, cash and experience --------------------------------------------
inline constexpr const char* SelectedPlayer = "SelectedPlayer";  // 0-based index of the driven bus
inline constexpr const char* PlayerLockPrefix = "PlayerLock";    // + bus index: 1 owned
inline constexpr const char* TotalCash = "TotalCash";
inline constexpr const char* CurrentXP = "CurrentXP";
inline constexpr const char* FirstTimeXpOpening = "FirstTimeXpOpening";  // read with default 1
inline constexpr const char* TempMinValue = "TempMinValue";
inline constexpr const char* TempMaxValue = "TempMaxValue";

// --- Menu, settings and profile ---------------------------------------------
inline constexpr const char* isMusicSet = "isMusicSet";
inline constexpr const char* IsMusicAuio = "IsMusicAuio";
inline constexpr const char* IsSoundAuio = "IsSoundAuio";
inline constexpr const char* FirstTimeUsernameOpening = "FirstTimeUsernameOpening";  // read with default 1
inline constexpr const char* UserName = "UserName";                                  // string
inline constexpr const char* Controller =
    "Controller";  // on-screen driving layout: 0 buttons, 1 wheel, 2 tilt
inline constexpr const char* SteeringSensitivity = "SteeringSensitivity";  // float, 0.5 to 2; 1 when missing
inline constexpr const char* UnlockLevel = "UnlockLevel";
inline constexpr const char* UnlockLevel1 = "UnlockLevel1";
inline constexpr const char* DailyRewardStore = "VELMORA_DAILYREWARD_STORE";  // string (JSON text)

// "PlayerLock" followed by the bus index in decimal without leading zeros.
inline std::string PlayerLock(int busIndex) {
    return PlayerLockPrefix + std::to_string(busIndex);
}

}  // namespace StoreKeys
