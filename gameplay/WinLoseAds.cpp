#include "gameplay/WinLoseAds.h"

#include <utility>

namespace {
WinLoseAds::Handler& Slot() {
    static WinLoseAds::Handler handler;
    return handler;
}
}  // namespace

void WinLoseAds::Install(Handler handler) {
    Slot() = std::move(handler);
}

bool WinLoseAds::Installed() {
    return static_cast<bool>(Slot());
}

void WinLoseAds::Request() {
    // Copied first, so a handler that reinstalls itself does not destroy the
    // function that is running.
    Handler handler = Slot();
    if (handler) handler();
}
