// CameraSystem: the enabled cameras and the screen they render to. The front
// end sets the screen size (headless keeps the default) and asks which
// cameras to draw, in order.
#pragma once

#include "engine/core/EngineSystem.h"

#include <vector>

class Camera;

class CameraSystem : public EngineSystem {
  public:
    explicit CameraSystem(Engine& engine) : EngineSystem(engine) {}

    // The screen (window) size in pixels; sizes below 1 are taken as 1.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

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
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
};
