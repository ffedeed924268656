// CabView: the driver's cab seen from the driver's seat. While the bus's
// driving camera (`camera`) shows the cabin view, the bus's outer body
// (`body`, the shape that shows the bus from outside) is switched off so that
// the cab modelled inside it (windscreen, dashboard, wheel, doors) is seen,
// and the world through its glass; in every other view the body is shown
// again, and so are the shapes of `hiddenInCab` (the seated driver: the
// camera is his eyes). The cab itself stays in the scene, hidden inside the
// body.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/render/MeshShape.h"

#include <vector>

class CabView : public Component {
  public:
    Ref<VehicleCamera> camera;
    Ref<MeshShape> body;
    std::vector<Ref<MeshShape>> hiddenInCab;

    // The driving camera is shown and in the cabin view.
    bool InCab() const;

    void LateUpdate() override;
    void OnDisable() override;
};
