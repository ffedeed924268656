// Camera: a view of the scene from its object's position and rotation,
// looking along the object's forward (+Z) with its up (+Y). It renders to the
// screen (into its viewport rectangle, by depth: higher depth draws later, on
// top) or, with a targetTexture, into that texture, which a UI panel shows
// (the minimap). The front end draws; the engine answers the geometry.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTexture.h"

#include <memory>

class Engine;

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vec4 rect{0, 0, 1, 1};  // viewport on the screen: x, y, width, height from 0 to 1 (bottom left origin)
    float depth = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    std::shared_ptr<RenderTexture> targetTexture;

    // Width / height of what it renders: the target texture, or its part of the
    // screen (the screen size is InputSystem's).
    float Aspect() const;
    // Size in pixels of what it renders.
    int PixelWidth() const;
    int PixelHeight() const;

    // A world point in viewport coordinates: x and y from 0 to 1 across the
    // view (left to right, bottom to top; outside that range off the view),
    // z the distance in front of the camera (negative behind it).
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // The inverse: viewport x, y and a distance z in front of the camera.
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    // In pixels of the screen (or of the target texture), z as above.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    // For the front end: world to eye space in the usual GL form (looking down
    // -Z), and the projection to clip space.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* Main(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    float SafeFov() const;
    float SafeOrthoSize() const;
};
