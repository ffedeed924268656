/*
 * Keeps one static list of markers and redraws their icons on the panel at a fixed interval.
 * Registration copies the icon template at once, but the copy joins the panel and gets its place
 * only in the next DrawIcons. Each redraw checks the owner and icon of an entry again and skips it
 * when either is gone.
 */
#include "navigation/MiniMapController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

void MiniMapController::RegisterMapObject(SceneObject* obj, Image* img) {
    if (!obj) {
        Log::Error("MiniMapController: a marker was registered without an object");
        return;
    }
    if (!img) {
        Log::Errorf("MiniMapController: the marker '{}' has no icon image", obj->Name());
        return;
    }
    // Nothing checks for an earlier entry, so registering one object twice gives two icons;
    // RemoveMapObject drops both.
    SceneObject& copy = *img->Object().GetScene().Instantiate(img->Object());
    Image* icon = copy.GetComponent<Image>();
    mapObjects.push_back(MapObject{obj, icon});
}

void MiniMapController::RemoveMapObject(SceneObject* obj) {
    if (!obj) return;
    std::erase_if(mapObjects, [obj](const MapObject& entry) {
        if (entry.owner.Get() != obj) return false;
        if (Image* icon = entry.icon.Get()) icon->GetScene().Destroy(&icon->Object());
        return true;
    });
}

void MiniMapController::Update() {
    updateDelay -= GetTime().DeltaTime();
    if (updateDelay > 0.0f) return;
    // The overshoot is dropped: the countdown restarts at 0.5 even from -0.7, so a long frame
    // causes one redraw, not several.
    updateDelay = kRedrawInterval;
    DrawIcons();
}

void MiniMapController::DrawIcons() {
    Camera* camera = mapCamera.Get();
    RectTransform* panel = RectTransform::Of(Object());
    if (!camera || !panel) {
        Log::Errorf("MiniMapController '{}': {}", Object().Name(),
                    camera ? "the panel has no RectTransform" : "no mapCamera is set");
        return;
    }
    for (const MapObject& entry : mapObjects) {
        SceneObject* owner = entry.owner.Get();
        Image* icon = entry.icon.Get();
        if (!owner || !icon) continue;  // left behind by an object that is gone
        const Vec3 view = camera->WorldToViewportPoint(owner->Position());
        SceneObject& iconObject = icon->Object();
        if (iconObject.Parent() != &Object()) iconObject.SetParent(&Object(), true);
        // The templates wait hidden in the scene; an icon shows while its object does
        // (the bus, the city's departure stop, the chosen route's destination).
        const bool shown = owner->ActiveInHierarchy();
        if (iconObject.ActiveSelf() != shown) iconObject.SetActive(shown);
        const auto corners = panel->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
        const Vec2 size = panel->Size();
        float x = corners[0].x + view.x * size.x;
        // On a panel from x 100 to 300, a view x of 1.2 gives 100 + 1.2 * 200 = 340, which is held
        // at 290.
        x = Math::Clamp(x, corners[0].x + kEdgeInset, corners[2].x - kEdgeInset);
        float y = corners[0].y + view.y * size.y;
        y = Math::Clamp(y, corners[0].y + kEdgeInset, corners[1].y - kEdgeInset);
        iconObject.SetPosition({x, y, 0.0f});
    }
}
