// Canvas: the root of a UI drawn in screen space over the whole screen.
//
// A canvas on an object without a canvas above it (a root canvas) covers the
// screen: its rectangle is the screen size divided by the scale factor, its
// pivot is the screen's centre, and its local scale is the scale factor, so
// its elements are laid out in reference units and land on screen pixels.
//   - ConstantPixelSize: the scale factor is `scaleFactor` (1: one unit is one pixel).
//   - ScaleWithScreenSize: the UI is authored for `referenceResolution` and
//     scaled to the real screen as `screenMatchMode` says:
//       MatchWidthOrHeight: matching its width (matchWidthOrHeight 0), its
//         height (1) or a blend in between (the blend is taken on a
//         logarithmic scale, so that halving one side and doubling the
//         other cancel out at 0.5);
//       Expand: the smaller of the two scales, so the canvas is never
//         smaller than the reference in either direction and every element
//         authored inside the reference stays on screen at any aspect (the
//         spare room goes to the longer side);
//       Shrink: the larger of the two scales (the canvas is never larger
//         than the reference; parts of it may fall off screen).
// A canvas below another canvas is laid out like any other element and is
// drawn and hit as part of its root canvas.
//
// Root canvases are drawn in ascending `sortingOrder`; equal orders are drawn
// in hierarchy order (later in the scene on top). Only canvases that are
// enabled and active take part in drawing and pointer input.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class CanvasScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas final : public Component {
  public:
    // The canvas on an object (nullptr when it has none).
    static Canvas* Of(const SceneObject& object);

    int sortingOrder = 0;
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                                                           // ConstantPixelSize
    Vec2 referenceResolution{800.0f, 600.0f};                                           // ScaleWithScreenSize
    CanvasScreenMatchMode screenMatchMode = CanvasScreenMatchMode::MatchWidthOrHeight;  // ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;  // ScaleWithScreenSize, MatchWidthOrHeight: 0 width .. 1 height

    // The scale in use: always a positive finite number (1 when the settings
    // cannot give one, with one error in the log).
    float ScaleFactor() const;
    // The screen size in pixels (from the input system).
    Vec2 ScreenSize() const;
    // No canvas on any object above this one.
    bool IsRoot() const;
    // The root canvas this canvas belongs to (itself when it is a root).
    const Canvas* RootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    mutable bool warned_ = false;
};
