// WorldCollector: what the 3D view shows this frame, as a flat list of
// meshes with their placement and colour. No GL here, so tests check it
// headless.
//
// Every active object is looked at once, parents before children:
//   - each enabled MeshShape is drawn (a capsule as a cylinder between two
//     spheres, so that it keeps round ends at any proportion);
//   - a solid BoxCollider is drawn as a box (or, by its tag or name, as a
//     bus, a car, a road, a building, a gate or a tree) when neither its
//     object, one of its descendants nor its parent carries a MeshShape - an
//     author who models an object with shapes sees the model, not the box; a
//     disabled MeshShape hides the collider's box without drawing anything;
//   - the stop zones (trigger volumes tagged "Start" and "Finish") are marked
//     on the ground; other trigger volumes show only when asked for;
//   - a character mover with no MeshShape is drawn as a person;
//   - the wheels of a VehicleController that have no model of their own are
//     drawn, turned by the steering and spun by the bus's speed.
// The enabled minimap package views met on the way are listed too (the
// front end draws their maps).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/MeshShape.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class Scene;
class SceneObject;
class VehicleController;
class MinimapView;

struct RenderItem {
    MeshShapeKind mesh = MeshShapeKind::Box;  // never Capsule (drawn from its parts)
    Mat4 model{1.0f};
    Color color = Color::White();
    std::shared_ptr<Texture> texture;  // a material's main texture, or null
    Vec2 uvScale{1, 1};
    Vec2 uvOffset{0, 0};
    bool unlit = false;
    bool Transparent() const { return color.a < 0.999f; }
};

struct WorldCollectOptions {
    bool showTriggers = false;  // draw every trigger volume as a see-through box
};

class WorldCollector {
  public:
    // Fills `out` (cleared first) with this frame's items; `dt` is the
    // frame's scaled time (it spins the wheels).
    void Collect(const Scene& scene, float dt, const WorldCollectOptions& options,
                 std::vector<RenderItem>& out);

    // The look given to a solid box collider without a MeshShape.
    struct ColliderLook {
        MeshShapeKind mesh = MeshShapeKind::Box;
        Color color;
    };
    static ColliderLook LookOf(const SceneObject& object, Vec3 worldSize);
    // A muted colour picked by name, the same every run.
    static Color PaletteColor(std::string_view name);
    // Case-insensitive search for an ASCII word.
    static bool Contains(std::string_view text, std::string_view word);

    // The enabled MinimapViews on active objects of the last Collect.
    const std::vector<const MinimapView*>& Minimaps() const { return minimaps_; }

  private:
    bool Visit(SceneObject& object, bool parentHasShape, std::vector<RenderItem>& out);
    void AddShape(const MeshShape& shape, std::vector<RenderItem>& out);
    void AddWheels(const VehicleController& vehicle, std::vector<RenderItem>& out);

    struct Spin {
        std::vector<float> angles;  // degrees, per wheel
        uint64_t seen = 0;
    };
    std::unordered_map<const VehicleController*, Spin> spins_;
    std::vector<const MinimapView*> minimaps_;
    uint64_t pass_ = 0;
    float dt_ = 0.0f;
    WorldCollectOptions options_;
};
