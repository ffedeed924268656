/*
 * Each late update asks InCab once and switches the body and the listed shapes to match.
 */
#include "cabin/CabView.h"

#include "engine/core/SceneObject.h"

bool CabView::InCab() const {
    const VehicleCamera* cam = camera.Get();
    return cam && cam->IsActiveAndEnabled() && cam->view == VehicleCameraView::Cabin;
}

namespace {
void Show(MeshShape* shape, bool shown) {
    if (shape && !shape->IsDestroying() && shape->Enabled() != shown) shape->SetEnabled(shown);
}
}  // namespace

void CabView::LateUpdate() {
    const bool outside = !InCab();
    Show(body.Get(), outside);
    for (const auto& s : hiddenInCab) Show(s.Get(), outside);
}

// LateUpdate no longer runs to restore them, so shapes hidden in the cabin view would otherwise
// stay off.
void CabView::OnDisable() {
    Show(body.Get(), true);
    for (const auto& s : hiddenInCab) Show(s.Get(), true);
}
