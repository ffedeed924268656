/*
 * Keeps the registered cameras and sorts them into screen and texture lists for drawing, or picks
 * the main one. The list holds plain pointers in registration order, so a camera must be
 * unregistered before it is destroyed.
 */
#include "engine/render/CameraSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <algorithm>

void CameraSystem::Register(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraSystem::Unregister(Camera& camera) {
    auto it = std::find(cameras_.begin(), cameras_.end(), &camera);
    if (it != cameras_.end()) cameras_.erase(it);
}

void CameraSystem::ScreenCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (!c->targetTexture) out.push_back(c);
    // Stable, so equal depths keep registration order: depths 1, 0, 1 come out as the second,
    // first, third camera.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void CameraSystem::TextureCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (c->targetTexture) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

Camera* CameraSystem::Main() const {
    for (Camera* c : cameras_)
        if (c->Object().CompareTag("MainCamera")) return c;
    return nullptr;
}
