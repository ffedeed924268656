/*
 * Walks the active objects of a scene and turns them into a flat list of render items. Visit
 * recurses through the tree: mesh shapes are drawn as they are, while a solid box or a character
 * controller gets a simple figure when neither its parent, itself nor anything active below it has
 * a shape. Collect starts each pass by clearing the output and the minimap list. The wheel angles
 * in spins_ live on from pass to pass, keyed by vehicle, and pass_ tells which of them are out of
 * date.
 */
#include "frontend/WorldCollector.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/packages/minimap/MinimapView.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace {

// Stretches a mesh of unit size, centred on its origin, over a box given in local space. The lower
// limit keeps a flat box from giving a matrix that cannot be inverted.
Mat4 Placement(const Mat4& objectToWorld, Vec3 center, Vec3 size) {
    return glm::scale(glm::translate(objectToWorld, center), glm::max(glm::abs(size), Vec3(1e-4f)));
}

// The lengths of the matrix's axis columns; a mirrored axis comes out positive as well.
Vec3 ScaleOf(const Mat4& m) {
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

}  // namespace

// Search that ignores letter case, for object names: "CityRoad" contains "road" from index 4.
bool WorldCollector::Contains(std::string_view text, std::string_view word) {
    // Covers two cases at once: an empty word is found in any text, a word longer than the text in
    // none.
    if (word.empty() || word.size() > text.size()) return word.empty();
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        // The casts matter: tolower is undefined for a negative char, which bytes of UTF-8 names
        // can be.
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                                      std::tolower(static_cast<unsigned char>(word[k])))
            ++k;
        if (k == word.size()) return true;
    }
    return false;
}

Color WorldCollector::PaletteColor(std::string_view name) {
    static constexpr Color kPalette[] = {
        {0.78f, 0.70f, 0.58f}, {0.62f, 0.66f, 0.72f}, {0.80f, 0.56f, 0.45f}, {0.56f, 0.62f, 0.52f},
        {0.85f, 0.80f, 0.68f}, {0.50f, 0.55f, 0.63f}, {0.70f, 0.48f, 0.40f}, {0.74f, 0.74f, 0.70f},
    };
    uint32_t h = 2166136261u;  // FNV-1a: stable across runs and platforms
    // The unsigned product wraps at 32 bits, which is part of the hash.
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return kPalette[h % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

// The first match wins, so the order is the rule: tags come before names, and a "street house" is
// a road, not a building.
WorldCollector::ColliderLook WorldCollector::LookOf(const SceneObject& object, Vec3 worldSize) {
    const std::string& name = object.Name();
    if (object.CompareTag("Player")) return {MeshShapeKind::Bus, {0.98f, 0.76f, 0.12f, 1}};
    if (object.CompareTag("Traffic")) {
        static constexpr Color kCars[] = {{0.75f, 0.12f, 0.10f},
                                          {0.15f, 0.30f, 0.70f},
                                          {0.85f, 0.85f, 0.85f},
                                          {0.20f, 0.20f, 0.22f},
                                          {0.20f, 0.55f, 0.30f}};
        const Color base = PaletteColor(name);
        // Spreads the palette colours over the five car colours, so a car keeps its colour between
        // runs. The first palette entry gives 0.78 + 2.10 + 4.06 = 6.94, times 97 is 673, and 673
        // % 5 picks index 3, the dark grey.
        const int pick = static_cast<int>((base.r + base.g * 3 + base.b * 7) * 97.0f) % 5;
        return {MeshShapeKind::Car, kCars[pick]};
    }
    if (Contains(name, "road") || Contains(name, "street")) return {MeshShapeKind::Road, Color::White()};
    if (Contains(name, "ground") || Contains(name, "terrain") || Contains(name, "grass"))
        return {MeshShapeKind::Box, {0.40f, 0.55f, 0.33f, 1}};
    if (Contains(name, "gate") || Contains(name, "barrier")) return {MeshShapeKind::Gate, Color::White()};
    if (Contains(name, "tree")) return {MeshShapeKind::Tree, Color::White()};
    // Size decides when the name says nothing: a box 10 wide, 5 high and 3 deep counts as a
    // building, but at 0.5 deep it stays a plain box.
    if (Contains(name, "building") || Contains(name, "house") || Contains(name, "shop") ||
        (worldSize.y >= 4.0f && worldSize.x >= 2.0f && worldSize.z >= 2.0f))
        return {MeshShapeKind::Building, PaletteColor(name)};
    return {MeshShapeKind::Box, PaletteColor(name)};
}

void WorldCollector::Collect(const Scene& scene, float dt, const WorldCollectOptions& options,
                             std::vector<RenderItem>& out) {
    out.clear();
    minimaps_.clear();
    ++pass_;
    dt_ = dt;
    options_ = options;
    for (const auto& root : scene.Roots())
        if (root->ActiveInHierarchy()) Visit(*root, false, out);
    // An entry survives two passes without being seen: last seen in pass 10, it is still there in
    // pass 12 and goes in pass 13. The keys are only compared, not followed, so a vehicle may be
    // gone by then.
    for (auto it = spins_.begin(); it != spins_.end();)
        it = (it->second.seen + 2 < pass_) ? spins_.erase(it) : std::next(it);
}

// Returns whether this object or an active descendant has a mesh shape; the parent needs that to
// decide on its own figure.
bool WorldCollector::Visit(SceneObject& object, bool parentHasShape, std::vector<RenderItem>& out) {
    bool hasShape = false;
    const BoxCollider* solidBox = nullptr;
    const CharacterController* mover = nullptr;
    const Mat4 toWorld = object.LocalToWorldMatrix();
    for (const auto& c : object.Components()) {
        // Compares exact types, so a class derived from one of these is not matched; this is also
        // what makes the static casts below valid.
        const std::type_info& type = typeid(*c);
        if (type == typeid(MeshShape)) {
            // Set even for a disabled shape: switching a shape off hides the object and does not
            // bring up a box in its place.
            hasShape = true;
            if (c->Enabled()) AddShape(static_cast<const MeshShape&>(*c), out);
        } else if (type == typeid(BoxCollider)) {
            const auto& box = static_cast<const BoxCollider&>(*c);
            if (!box.Enabled()) continue;
            if (!box.IsTrigger()) {
                // With several enabled solid boxes, the last one is used.
                solidBox = &box;
                continue;
            }
            const bool start = object.CompareTag("Start"), finish = object.CompareTag("Finish");
            if (start || finish) {
                // A mark on the ground where the bus has to stand still.
                const Vec3 size = box.Size();
                // The slab is 0.04 thick and centred 0.03 above the box's bottom, so it spans 0.01
                // to 0.05 and does not flicker against a floor at the bottom's height.
                const Vec3 floor = box.Center() - Vec3{0, size.y * 0.5f - 0.03f, 0};
                RenderItem item;
                item.model = Placement(toWorld, floor, {size.x, 0.04f, size.z});
                item.color = start ? Color{0.15f, 0.85f, 0.30f, 0.55f} : Color{0.95f, 0.55f, 0.10f, 0.55f};
                item.unlit = true;
                out.push_back(std::move(item));
            } else if (options_.showTriggers) {
                RenderItem item;
                item.model = Placement(toWorld, box.Center(), box.Size());
                item.color = {0.3f, 0.7f, 1.0f, 0.25f};
                item.unlit = true;
                out.push_back(std::move(item));
            }
        } else if (type == typeid(CharacterController)) {
            if (c->Enabled()) mover = static_cast<const CharacterController*>(c.get());
        } else if (type == typeid(VehicleController)) {
            // Wheels do not count as a shape, so a vehicle with only a collider still gets its
            // body below.
            AddWheels(static_cast<const VehicleController&>(*c), out);
        } else if (type == typeid(MinimapView)) {
            if (c->Enabled()) minimaps_.push_back(static_cast<const MinimapView*>(c.get()));
        }
    }

    // Children come before the object's own figure because their answer decides whether it is
    // drawn. They are told only about this object's own shape; one further up does not count for
    // them.
    bool subtreeHasShape = hasShape;
    for (size_t i = 0; i < object.Children().size(); ++i) {
        SceneObject& child = *object.Children()[i];
        if (child.ActiveInHierarchy() && Visit(child, hasShape, out)) subtreeHasShape = true;
    }

    if (!subtreeHasShape && !parentHasShape) {
        if (solidBox) {
            const Vec3 size = solidBox->Size();
            // The look is judged by the size in the world, with the object's scale included, while
            // the model matrix takes the local size.
            const ColliderLook look = LookOf(object, ScaleOf(toWorld) * glm::abs(size));
            RenderItem item;
            item.mesh = look.mesh;
            item.model = Placement(toWorld, solidBox->Center(), size);
            item.color = look.color;
            out.push_back(std::move(item));
        }
        if (mover) {
            // A capsule is never shorter than its two round ends, so the height is at least twice
            // the radius.
            const float r = mover->Radius(), h = std::max(mover->Height(), 2.0f * r);
            RenderItem item;
            item.mesh = MeshShapeKind::Person;
            // The mover stays upright: only the object's position and heading count.
            const Vec3 pos = Vec3(toWorld * glm::vec4(mover->Center(), 1.0f));
            const Vec3 fwd = object.Forward();
            // The angle from +Z towards +X: a forward of (1, 0, 0) gives a quarter turn about Y.
            // Pitch, roll and the object's scale are left out.
            const float yaw = std::atan2(fwd.x, fwd.z);
            Mat4 m = glm::translate(Mat4(1.0f), pos);
            m = glm::rotate(m, yaw, Vec3{0, 1, 0});
            item.model = glm::scale(m, Vec3{1.8f * r, h, 0.9f * r});
            item.color = PaletteColor(object.Name());
            out.push_back(std::move(item));
        }
    }
    return subtreeHasShape;
}

void WorldCollector::AddShape(const MeshShape& shape, std::vector<RenderItem>& out) {
    RenderItem item;
    item.color = shape.EffectiveColor();
    item.unlit = shape.unlit;
    if (shape.material) {
        item.texture = shape.material->mainTexture;
        item.uvScale = shape.material->mainTextureScale;
        item.uvOffset = shape.material->mainTextureOffset;
        // The material can only switch lighting off; it does not undo the shape's own unlit flag.
        if (shape.material->shader == "Unlit") item.unlit = true;
    }
    if (shape.shape != MeshShapeKind::Capsule) {
        item.mesh = shape.shape;
        item.model = shape.WorldMatrix();
        out.push_back(std::move(item));
        return;
    }
    // A capsule along local Y: round ends of the smaller width, a cylinder between.
    const Vec3 size = glm::abs(shape.size);
    const float diameter = std::min(size.x, size.z);
    // A size of (1, 3, 1) gives a diameter of 1 and a middle of 2, with spheres centred at -1 and
    // 1, so the whole spans -1.5 to 1.5.
    const float middle = std::max(size.y - diameter, 0.0f);
    const Mat4 base = shape.Object().LocalToWorldMatrix() * glm::translate(Mat4(1.0f), shape.center) *
                      glm::mat4_cast(Math::Euler(shape.rotation));
    RenderItem body = item;
    body.mesh = MeshShapeKind::Cylinder;
    body.model = glm::scale(base, glm::max(Vec3{size.x, middle, size.z}, Vec3(1e-4f)));
    // When the capsule is no taller than its diameter there is no cylinder, and both ends fall on
    // the same spot.
    if (middle > 0.0f) out.push_back(body);
    for (float end : {-0.5f, 0.5f}) {
        RenderItem cap = item;
        cap.mesh = MeshShapeKind::Sphere;
        cap.model = glm::scale(glm::translate(base, Vec3{0, end * middle, 0}),
                               glm::max(Vec3{size.x, diameter, size.z}, Vec3(1e-4f)));
        out.push_back(std::move(cap));
    }
}

// Draws the wheels that have no visual of their own and returns early when there are none. It
// needs pass_ and dt_, which Collect sets before the walk.
void WorldCollector::AddWheels(const VehicleController& vehicle, std::vector<RenderItem>& out) {
    const auto& wheels = vehicle.wheels;
    bool anyBare = false;
    for (const VehicleWheel& w : wheels) anyBare = anyBare || !w.visual;
    if (!anyBare) return;
    Spin& spin = spins_[&vehicle];
    spin.seen = pass_;
    // A new vehicle, or one whose number of wheels changed, starts with all angles at 0.
    if (spin.angles.size() != wheels.size()) spin.angles.assign(wheels.size(), 0.0f);
    const float speed = vehicle.ForwardSpeed();
    const Mat4 toWorld = vehicle.Object().LocalToWorldMatrix();
    // How far the wheels hang below their mounts: a length of 0.4 with a sag of 0.25 leaves 0.3.
    const float drop = vehicle.suspensionLength * (1.0f - Math::Clamp01(vehicle.suspensionSag));
    for (size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        const float r = std::max(w.radius, 0.05f);
        // Rolling without slip: the distance travelled divided by the radius. Speed 10, radius 0.5
        // and a step of 0.02 turn the wheel by 0.4 radians, about 23 degrees. Wheels with a visual
        // are advanced too, so the angles stay in step.
        spin.angles[i] = Math::NormalizeAngle(spin.angles[i] + speed / r * dt_ * Math::Rad2Deg);
        if (w.visual) continue;
        Mat4 m = glm::translate(toWorld, w.position - Vec3{0, drop, 0});
        // Steering is applied outside the roll, so the wheel spins about its own axle. In the
        // other order the steering axis would tumble with the wheel.
        if (w.steer) m = glm::rotate(m, vehicle.SteerAngle() * Math::Deg2Rad, Vec3{0, 1, 0});
        m = glm::rotate(m, spin.angles[i] * Math::Deg2Rad, Vec3{1, 0, 0});
        RenderItem item;
        item.mesh = MeshShapeKind::Wheel;
        // The axle lies along local X: 0.7 radii wide, and two radii across in the other
        // directions.
        item.model = glm::scale(m, Vec3{0.7f * r, 2.0f * r, 2.0f * r});
        item.color = {0.75f, 0.76f, 0.78f, 1};
        out.push_back(std::move(item));
    }
}
