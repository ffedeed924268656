/*
 * Finds the slider and the bus on start, then sets the two arrows from the bus's direction each
 * frame. Flipping the slider is a separate path that does not touch the vehicle.
 */
#include "cabin/GearSelector.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "gameplay/VehicleLink.h"

namespace {

void Show(const Ref<Image>& arrow, bool shown) {
    if (Image* image = arrow.Get()) image->Object().SetActive(shown);
}

}  // namespace

void GearSelector::Start() {
    GearBar = GetComponent<Scrollbar>();
    if (!GearBar) Log::Warningf("GearSelector: '{}' has no Scrollbar", Object().Name());
    // Searched for only here; with no bus found, SwitchGear returns early and leaves the arrows as
    // they stand.
    SceneObject* bus = GetScene().FindWithTag("Player");
    vehicleController = bus ? VehicleLink::Find(*bus) : nullptr;
    if (!vehicleController)
        Log::Warning("GearSelector: there is no bus with a VehicleController tagged \"Player\"");
}

void GearSelector::Update() {
    SwitchGear();
}

void GearSelector::SwitchGear() {
    const VehicleController* vehicle = vehicleController.Get();
    if (!vehicle) return;
    const bool forward = vehicle->DrivingDirection() == 1;
    Show(GearUpwards, forward);
    Show(GearDownwards, !forward);
}

void GearSelector::ChangeSliderValue() {
    Scrollbar* bar = GearBar.Get();
    if (!bar || changing_) return;  // the slider's own change event may lead back here
    // Without this flag, a change event wired to this method would flip the value straight back,
    // from 1 to 0 and on.
    changing_ = true;
    bar->SetValue(bar->Value() < 0.5f ? 1.0f : 0.0f);
    changing_ = false;
}
