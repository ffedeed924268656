/*
 * Turns a camera's settings and its object's pose into pixel sizes, projected points and matrices.
 * A world point goes into the object's local frame, then to viewport coordinates, then to pixels;
 * ViewportToWorldPoint runs the first two steps backwards. Numeric settings are replaced or
 * clamped where they are read, and the fields keep what they held. Enabling and disabling maintain
 * the CameraSystem list that Main searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/CameraSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

// Keeps the tangent of the half angle positive and finite: 200 is used as 179, NaN as 60.
float Camera::SafeFov() const {
    return Math::Clamp(Finite(fieldOfView, 60.0f), 0.01f, 179.0f);
}
// The sign is dropped, so -5 acts as 5, and zero becomes 1e-6 because callers divide by the
// result.
float Camera::SafeOrthoSize() const {
    const float s = std::fabs(Finite(orthographicSize, 5.0f));
    return s > 1e-6f ? s : 1e-6f;
}

// A rect width of 0.5 on a 1920 pixel screen gives 960. The minimum of 1 also protects the
// division in Aspect.
int Camera::PixelWidth() const {
    if (targetTexture) return std::max(1, targetTexture->width);
    const int screen = GetEngine().GetSystem<InputSystem>().ScreenWidth();
    const float w = Math::Clamp01(Finite(rect.z, 1.0f));
    return std::max(1, static_cast<int>(std::lround(w * screen)));
}

int Camera::PixelHeight() const {
    if (targetTexture) return std::max(1, targetTexture->height);
    const int screen = GetEngine().GetSystem<InputSystem>().ScreenHeight();
    const float h = Math::Clamp01(Finite(rect.w, 1.0f));
    return std::max(1, static_cast<int>(std::lround(h * screen)));
}

float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const SceneObject& o = Object();
    const Vec3 local = glm::inverse(o.Rotation()) * (world - o.Position());
    const float aspect = Aspect();
    if (orthographic) {
        const float size = SafeOrthoSize();
        // With size 5 and aspect 2 the view is 20 units wide, so local.x = 10 lands on 1.0, the
        // right edge.
        return {0.5f + local.x / (2.0f * size * aspect), 0.5f + local.y / (2.0f * size), local.z};
    }
    const float tanHalf = std::tan(SafeFov() * 0.5f * Math::Deg2Rad);
    // A point in the camera's own plane has no projection: keep it finite and far out.
    float z = local.z;
    // The sign is kept so the point stays on its side of the plane; the returned z is still the
    // unadjusted local.z.
    if (std::fabs(z) < 1e-6f) z = z < 0.0f ? -1e-6f : 1e-6f;
    return {0.5f + 0.5f * local.x / (z * tanHalf * aspect), 0.5f + 0.5f * local.y / (z * tanHalf), local.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const SceneObject& o = Object();
    const float aspect = Aspect();
    Vec3 local;
    if (orthographic) {
        const float size = SafeOrthoSize();
        local = {(v.x - 0.5f) * 2.0f * size * aspect, (v.y - 0.5f) * 2.0f * size, v.z};
    } else {
        const float tanHalf = std::tan(SafeFov() * 0.5f * Math::Deg2Rad);
        // Offsets grow with v.z, so at distance 0 every viewport point maps to the camera's
        // position.
        local = {(v.x - 0.5f) * 2.0f * v.z * tanHalf * aspect, (v.y - 0.5f) * 2.0f * v.z * tanHalf, v.z};
    }
    return o.Position() + o.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    float originX = 0.0f, originY = 0.0f;
    // The rect offset applies only on the screen; texture pixels start at 0, 0.
    if (!targetTexture) {
        const InputSystem& screen = GetEngine().GetSystem<InputSystem>();
        originX = Math::Clamp01(Finite(rect.x, 0.0f)) * static_cast<float>(screen.ScreenWidth());
        originY = Math::Clamp01(Finite(rect.y, 0.0f)) * static_cast<float>(screen.ScreenHeight());
    }
    return {originX + v.x * PixelWidth(), originY + v.y * PixelHeight(), v.z};
}

Mat4 Camera::ViewMatrix() const {
    const SceneObject& o = Object();
    // Camera space looks along +Z; GL eye space looks along -Z: flip z.
    const Mat4 toLocal =
        glm::mat4_cast(glm::inverse(o.Rotation())) * glm::translate(Mat4(1.0f), -o.Position());
    // The flip is leftmost, so it acts last, after translation and rotation. Object scale plays no
    // part.
    return glm::scale(Mat4(1.0f), Vec3{1, 1, -1}) * toLocal;
}

Mat4 Camera::ProjectionMatrix() const {
    const float nearPlane = std::max(1e-4f, Finite(nearClipPlane, 0.3f));
    // Keeps the depth range above zero: near 5 with far 2 gives a far plane of 5.001.
    const float farPlane = std::max(nearPlane + 1e-3f, Finite(farClipPlane, 1000.0f));
    if (orthographic) {
        const float h = SafeOrthoSize(), w = h * Aspect();
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(SafeFov() * Math::Deg2Rad, Aspect(), nearPlane, farPlane);
}

Camera* Camera::Main(Engine& engine) {
    const CameraSystem* s = engine.FindSystem<CameraSystem>();
    return s ? s->Main() : nullptr;
}

void Camera::OnEnable() {
    GetEngine().GetSystem<CameraSystem>().Register(*this);
}

void Camera::OnDisable() {
    if (CameraSystem* s = GetEngine().FindSystem<CameraSystem>()) s->Unregister(*this);
}

void Camera::OnDestroy() {
    // Harmless after an earlier OnDisable, since Unregister ignores a camera that is not listed.
    OnDisable();
}
