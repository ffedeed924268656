// The request for an interstitial after a level is won or lost. The ads
// adapter installs its handler here when it starts; until then (and in tests
// without ads) a request does nothing. The hook keeps the route-play code
// free of any dependency on the ads adapter.
#pragma once

#include <functional>

class WinLoseAds {
  public:
    using Handler = std::function<void()>;

    // Installs the handler that serves every later request; an empty handler
    // removes it again.
    static void Install(Handler handler);
    static bool Installed();

    // Asks for the win/lose interstitial; nothing happens when no handler is installed.
    static void Request();
};
