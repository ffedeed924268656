/*
 * Checks the layout index before storing it, so 3 or -1 is logged and the earlier choice stays.
 */
#include "cabin/MobileControl.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/StoreKeys.h"

void MobileControl::ChangeController(int index) {
    if (index < 0 || index >= kLayouts) {
        Log::Warningf("MobileControl: there is no control layout {}", index);
        return;
    }
    GetEngine().Store().SetInt(StoreKeys::Controller, index);
}
