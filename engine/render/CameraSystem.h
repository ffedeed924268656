// CameraSystem: the enabled cameras. The front end asks it which cameras to
// draw, in order. The screen size the cameras render to is the input
// system's (InputSystem::SetScreenSize), the one size the UI uses too.
#pragma once

#include "engine/core/EngineSystem.h"

#include <vector>

class Camera;

class CameraSystem : public EngineSystem {
  public:
    explicit CameraSystem(Engine& engine) : EngineSystem(engine) {}

    // Enabled cameras, in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    // Cameras that draw to the screen, lowest depth first (drawn first); equal
    // depths keep their enabling order. Cleared and filled into `out`.
    void ScreenCameras(std::vector<Camera*>& out) const;
    // Cameras that draw into a texture (drawn before the screen cameras).
    void TextureCameras(std::vector<Camera*>& out) const;
    // See Camera::Main.
    Camera* Main() const;

  private:
    friend class Camera;
    void Register(Camera& camera);
    void Unregister(Camera& camera);

    std::vector<Camera*> cameras_;
};
