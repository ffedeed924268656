/*
 * Switches the screen between driving and walking around the seating done by VehicleEnterExit.
 * GetOut records which driving controls were shown before hiding them, and EnterDrivingScreen uses
 * that record to bring them back, whether the driver got in himself or Update put him back in his
 * seat. Whether he is on foot is always asked of `enterExit`, not stored here, and the buttons are
 * worked out afresh on every update.
 */
#include "gameplay/OnFootMode.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/PlayerController.h"
#include "gameplay/StoreKeys.h"
#include "gameplay/VehicleLink.h"

namespace {
// ShowButtons comes through here every frame, so an object already in the wanted state is not
// switched again.
void SetShown(SceneObject* o, bool shown) {
    if (o && o->ActiveSelf() != shown) o->SetActive(shown);
}
}  // namespace

VehicleController* OnFootMode::Bus() const {
    const VehicleEnterExit* ee = enterExit.Get();
    if (!ee) return nullptr;
    // The same stored index picks from GameController's `bus` list, so both lists need the same
    // order. With three vehicles, an index of 3 gives no bus, and getting out is then refused.
    const int index = GetEngine().Store().GetInt(StoreKeys::SelectedPlayer);
    if (index < 0 || index >= static_cast<int>(ee->vehicles.size())) return nullptr;
    return ee->vehicles[static_cast<size_t>(index)].Get();
}

PlayerController* OnFootMode::BusController() const {
    VehicleController* bus = Bus();
    return bus ? bus->Object().GetComponent<PlayerController>() : nullptr;
}

bool OnFootMode::IsOnFoot() const {
    const VehicleEnterExit* ee = enterExit.Get();
    return ee && !ee->IsSeated();
}

bool OnFootMode::HeldSeated() const {
    for (const auto& o : seatedWhile)
        if (const SceneObject* shown = o.Get(); shown && shown->ActiveInHierarchy()) return true;
    return false;
}

bool OnFootMode::CanGetOut() const {
    const VehicleEnterExit* ee = enterExit.Get();
    if (!ee || !ee->CanGetOut() || HeldSeated()) return false;
    // Only at full speed: a frozen screen (pause, route list) holds him in.
    if (GetTime().TimeScale() != 1.0f) return false;
    const VehicleController* bus = Bus();
    const PlayerController* pc = BusController();
    // The bus must be his to drive: no cut scene, driving switched on.
    return bus && bus->IsActiveAndEnabled() && pc && !pc->iSCutScene && pc->IsStanding();
}

bool OnFootMode::CanGetIn() const {
    const VehicleEnterExit* ee = enterExit.Get();
    return ee && ee->CanGetIn() && GetTime().TimeScale() == 1.0f;
}

bool OnFootMode::GetOut() {
    if (!CanGetOut()) return false;
    PlayerController* pc = BusController();
    if (!enterExit->GetOut()) return false;
    drivingShown_.clear();
    for (const auto& o : drivingControls) {
        SceneObject* c = o.Get();
        // One entry per control, in list order, with false for an unset one. Controls shown,
        // hidden, shown give true, false, true, so the second stays hidden when he gets in again.
        drivingShown_.push_back(c && c->ActiveSelf());
        SetShown(c, false);
    }
    if (pc) SetShown(pc->drivingCam.Get(), false);
    SetShown(footControls.Get(), true);
    Log::Info("OnFoot: the driver got out");
    ShowButtons();
    return true;
}

bool OnFootMode::GetIn() {
    if (!CanGetIn() || !enterExit->GetIn()) return false;
    EnterDrivingScreen();
    Log::Info("OnFoot: the driver got in");
    return true;
}

void OnFootMode::EnterDrivingScreen() {
    SetShown(footControls.Get(), false);
    for (size_t i = 0; i < drivingControls.size(); ++i)
        if (i < drivingShown_.size() && drivingShown_[i]) SetShown(drivingControls[i].Get(), true);
    drivingShown_.clear();
    // During a cut scene the camera is left alone, so the driving view does not cut into it.
    if (PlayerController* pc = BusController(); pc && !pc->iSCutScene)
        VehicleLink::ShowCamera(pc->drivingCam.Get());
    ShowButtons();
}

bool OnFootMode::ToggleOnFoot() {
    // Without `enterExit` he counts as seated, so this goes to GetOut, which refuses.
    return IsOnFoot() ? GetIn() : GetOut();
}

void OnFootMode::Start() {
    if (!enterExit) Log::Errorf("OnFootMode on '{}': no enterExit is set", Object().Name());
}

void OnFootMode::ShowButtons() {
    // The pads are up exactly while he is on foot, whichever component started first.
    SetShown(footControls.Get(), IsOnFoot());
    SetShown(getOutButton.Get(), CanGetOut());
    SetShown(getInButton.Get(), CanGetIn());
}

void OnFootMode::Update() {
    if (IsOnFoot()) {
        const PlayerController* pc = BusController();
        if (HeldSeated() || (pc && pc->iSCutScene)) {
            // The level ended or starts again: he is back at the wheel.
            if (enterExit->SeatNow()) {
                EnterDrivingScreen();
                Log::Info("OnFoot: the driver is back in his seat");
            }
        }
    }
    // The key is read after the forced seating: F in that same frame cannot put him out again, as
    // CanGetOut refuses while a result screen or cut scene lasts.
    if (keyboardInput)
        if (const InputSystem* keys = GetEngine().FindSystem<InputSystem>(); keys && keys->GetKeyDown(Key::F))
            ToggleOnFoot();
    ShowButtons();
}
