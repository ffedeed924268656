// MobileControl: remembers the on-screen control layout the player chose
// (0 to 2) in the progress store.
#pragma once

#include "engine/core/Component.h"

class MobileControl : public Component {
  public:
    static constexpr int kLayouts = 3;

    // Stores `index` as the chosen layout; an index outside 0 to 2 is ignored.
    void ChangeController(int index);
};
