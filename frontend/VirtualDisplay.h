// VirtualDisplay: a private X server in memory (Xvfb) for tests and
// benchmarks, so that the window front end runs where there is no screen.
// It picks a free display number itself, points DISPLAY at it for this
// process (and the programs it starts), and stops the server when it goes.
// Mesa's software renderer draws into it.
#pragma once

#include <sys/types.h>
#include <memory>
#include <string>

class VirtualDisplay {
  public:
    // Null (with the reason) when Xvfb cannot be started.
    static std::unique_ptr<VirtualDisplay> Start(int width, int height, std::string& error);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }  // ":N"

  private:
    VirtualDisplay() = default;
    pid_t pid_ = -1;
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};
