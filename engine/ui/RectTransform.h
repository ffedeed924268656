// RectTransform: the rectangle of a UI element, laid out inside its parent's
// rectangle.
//
// - Anchors (anchorMin, anchorMax) are fractions of the parent rectangle; when
//   they coincide the element has a fixed size, when they differ it stretches
//   with the parent.
// - sizeDelta is the size difference to the anchors: rectangle size =
//   (anchorMax - anchorMin) * parent size + sizeDelta.
// - pivot is the fraction of the element's own rectangle that its position
//   refers to (0.5, 0.5 is the centre); the element's local space has its
//   origin at the pivot, so LocalRect() starts at -pivot * size.
// - anchoredPosition is the pivot's offset from the anchor reference point
//   (the point between the anchors that the pivot picks).
// - Local scale, rotation and world position are the object's own transform.
//   On a screen-space canvas, world units are screen pixels (origin
//   bottom-left), so world corners and world positions are screen points.
//
// The object's transform and these fields are kept in step: setting a field
// moves the object at once; moving the object directly (SetPosition,
// SetLocalPosition, SetParent) is taken into anchoredPosition at the next
// layout. A RectTransform whose fields were never set takes its first
// anchoredPosition from where the object stands. Layout runs on demand (every
// geometry query), when the element wakes, and once per frame for every shown
// canvas (see UISystem::LayoutAll). Scene files set the fields; the object's
// position in the file is then overridden by them. A copy (Instantiate) of a
// laid-out element keeps its world placement like any copied object.
//
// An element remembers what it was last laid out from (its parent's
// rectangle, its own placement, for a canvas the screen and the scaling), so
// laying out again when none of that changed costs a few comparisons and
// gives exactly the same result.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"

#include <array>
#include <cstdint>

class UISystem;

class RectTransform final : public Component {
  public:
    static RectTransform* Of(const SceneObject& object);

    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    // Sets sizeDelta so that the rectangle gets this size under the current anchors.
    void SetSize(Vec2 size);

    // The rectangle in the element's own local units, relative to the pivot.
    Rect LocalRect() const;
    // Width and height of LocalRect().
    Vec2 Size() const;
    Vec3 LocalScale() const;
    // The pivot in world space (screen pixels on a screen-space canvas).
    Vec3 WorldPosition() const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // The screen rectangle that holds the four world corners.
    Rect ScreenRect() const;

    // A screen point (pixels) as a point of the element's local space
    // (relative to its pivot, in local units). False when the point cannot be
    // converted: not a finite point, or the rectangle is turned edge-on or
    // squashed to nothing.
    bool ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const;
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   Vec2& localPoint) {
        return rect.ScreenPointToLocalPoint(screenPoint, localPoint);
    }
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // Brings the object's transform and the rectangle into step (parents first).
    void Layout() const { Sync(); }

    // Lays the element out as soon as it exists in a built scene, so that
    // fields from a scene file or a copied original apply before game code
    // moves the object.
    void Awake() override;
    // Shown elements are known to the UI system, which lays out again only
    // what changed.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The hit test's conversion: a screen point onto the z = 0 plane of a
    // local space given by its local-to-world matrix.
    static bool ScreenToLocal(const Mat4& localToWorld, Vec2 screenPoint, Vec2& localPoint);
    // The object's own translation, rotation and scale as a matrix.
    static Mat4 LocalMatrix(const SceneObject& object);

  private:
    friend class UISystem;
    const Rect& Sync() const;
    // Layout when the parent's rectangle is known (top-down passes).
    const Rect& SyncWith(const Rect& parentRect) const;
    const Rect& SyncRootCanvas(const Canvas& canvas) const;
    Rect ParentRect() const;
    template <class F>
    void Change(F&& change);
    // The engine's UI system, once there is one.
    UISystem* Ui() const;
    // Tells the UI system that a layout may have changed.
    void NoteChange() const;
    // Remembers what the layout just done was made from.
    void Remember(const Rect& parentRect, bool settled) const;

    // What the last layout was made from. A copy starts with nothing
    // remembered: it is laid out afresh.
    struct Memo {
        Memo() = default;
        Memo(const Memo&) {}
        Memo& operator=(const Memo&) { return *this; }

        bool valid = false;                   // a repeat with the same inputs changes nothing
        uint64_t pose = 0;                    // the object's PoseVersion after that layout
        const SceneObject* parent = nullptr;  // its parent then
        Rect parentRect{};                    // the rectangle it was laid out in
        // A root canvas: the screen and the scaling it was laid out for.
        const Canvas* canvas = nullptr;
        Vec2 screen{0.0f, 0.0f};
        CanvasScaleMode mode = CanvasScaleMode::ConstantPixelSize;
        float scaleFactor = 0.0f;
        Vec2 referenceResolution{0.0f, 0.0f};
        CanvasScreenMatchMode matchMode = CanvasScreenMatchMode::MatchWidthOrHeight;
        float match = 0.0f;
        uint64_t pass = 0;     // the UI system's full layout that last reached it
        int32_t slot = -1;     // place in the UI system's list of enabled elements
        bool outside = false;  // on the UI system's list of elements no full layout reached
    };

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    // Derived from the object's transform when that moved.
    mutable Vec2 anchoredPosition_{0.0f, 0.0f};
    mutable Rect rect_{-50.0f, -50.0f, 100.0f, 100.0f};
    mutable Vec2 syncedLocal_{0.0f, 0.0f};  // the local position the last layout left
    mutable bool synced_ = false;
    mutable bool fieldsChanged_ = false;  // the fields win at the next layout
    mutable Memo memo_;
    mutable UISystem* ui_ = nullptr;
};
