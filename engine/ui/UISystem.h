// UISystem: routes pointer input to the UI, and answers what is under a point.
//
// Every frame, in the input step (right after the InputSystem), it lays out
// the shown canvases (see LayoutAll) and routes that frame's pointer events:
//   - A press goes to the topmost raycast target under the pointer (see
//     ElementAt): root canvases from the highest sortingOrder down, equal
//     orders and elements within a canvas in hierarchy order, later siblings
//     and children on top. Hidden objects, disabled graphics, graphics that
//     are not raycast targets and canvases that are disabled or hidden take
//     no part.
//   - The event is handled on that element, or, when the element carries
//     only display components (RectTransform, Canvas, images, text labels),
//     on the nearest object above it, up to but not including the root
//     canvas object, that carries another enabled component (a button, a
//     slider, a game component with pointer handlers...). Every enabled
//     component of that object gets OnPointerDown. An element with no such
//     object above it swallows the press.
//   - Drags and the release of that pointer go to the object that took its
//     press (OnDrag, OnPointerUp); OnPointerClick follows the release only
//     when the pointer comes up over that same object.
//   - Each pointer id is tracked on its own, so several fingers can hold
//     several elements at once. A second press of a pointer that is still
//     down first releases it.
// The queries below use the same search, so what they answer is what the
// routing does with the layout of that moment.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Ref.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Rect.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class Canvas;
class Component;
class Graphic;
class InputField;
class RectTransform;
class SceneObject;

// One graphic to draw, in drawing order (front end).
struct UiDrawItem {
    const Graphic* graphic = nullptr;
    std::array<Vec3, 4> corners{};  // screen pixels: bottom-left, top-left, top-right, bottom-right
    int canvasSortingOrder = 0;
};

class UISystem final : public EngineSystem {
  public:
    static constexpr int kOrder =
        InputSystem::kOrder + 10;                 // routes after the input step has taken its queue
    static constexpr int kClickPointerId = 1000;  // the pointer id of QueueClick

    explicit UISystem(Engine& engine);

    int Order() const override { return kOrder; }
    void OnInput() override;
    void OnSceneUnloading(Scene& scene) override;

    // --- Canvases (Canvas registers itself while it is enabled) -------------
    void RegisterCanvas(const Canvas& canvas);
    void UnregisterCanvas(const Canvas& canvas);
    // The root canvases that take part in drawing and input, topmost first.
    const std::vector<const Canvas*>& CanvasesTopmostFirst();

    // --- What is under a point (screen pixels, origin bottom-left) ----------
    // The object of the topmost raycast target graphic, or nullptr.
    SceneObject* ElementAt(Vec2 screenPixels);
    // The object that handles pointer events hitting `element` (see above).
    SceneObject* HandlerFor(SceneObject* element) const;
    // The object a press at this point goes to, or nullptr.
    SceneObject* HandlerAt(Vec2 screenPixels) { return HandlerFor(ElementAt(screenPixels)); }
    // The object that took the press of a pointer that is down now.
    SceneObject* PressTargetOf(int pointerId) const;

    // Queues one raw pointer event (delivered next frame) and answers where it
    // will go as things stand: a press, the object at the point; a drag or a
    // release, the object that took (or will take) that pointer's press;
    // nullptr when nothing takes it.
    SceneObject* QueuePointer(PointerPhase phase, int pointerId, Vec2 screenPixels);

    // --- Rectangles on the screen --------------------------------------------
    // The screen rectangle (pixels) around an element's world corners; nullopt
    // when the object has no RectTransform.
    static std::optional<Rect> ScreenRectOf(const SceneObject& object);
    static std::optional<Vec2> ScreenCenterOf(const SceneObject& object);

    // --- Clicks as the automation protocol makes them ------------------------
    // Checks that a press at the centre of `element` would reach it: it is a
    // shown UI element on a shown canvas, its centre is on the screen, the
    // topmost element there is the element itself, one of its children or
    // one of its parents, and something there handles the press and is not a
    // control switched off. Answers the object that would take the click and
    // the point; nullptr and a one-sentence error otherwise.
    SceneObject* CheckClick(SceneObject& element, Vec2* point, std::string* error);
    // CheckClick, then queues a press and a release at that point for the
    // next frame (both are routed in that frame's input step).
    SceneObject* QueueClick(SceneObject& element, std::string* error, int pointerId = kClickPointerId);

    // --- Text --------------------------------------------------------------
    // The text of the input field, rich-text label or label on the object.
    static std::optional<std::string> GetText(const SceneObject& object);
    InputField* FocusedField() const { return focused_.Get(); }

    // --- Layout and drawing ------------------------------------------------
    // Brings every shown element's transform into step with its rectangle.
    // What it leaves is what laying out every element of every shown canvas
    // would leave, but it only does the work that changed anything: all of
    // it after a layout change (a field of an element set, an element or a
    // canvas shown, hidden, added or removed, an element moved to another
    // parent, or a new screen size or scaling of a canvas), otherwise only
    // the elements placed directly (moved, turned or scaled) since they were
    // last laid out. A frame in which no element changed does no layout.
    void LayoutAll();
    // Something may lay out differently: the next LayoutAll does all of it.
    void NoteLayoutChange() { ++changes_; }
    // Statistics for tests and benchmarks: how many elements the last
    // LayoutAll laid out (every shown one after a layout change, none in a
    // frame in which nothing changed).
    size_t ElementsLaidOut() const { return laidOutCount_; }
    // How many times LayoutAll had to lay out everything.
    uint64_t FullLayouts() const { return pass_; }
    // The screen size in pixels.
    Vec2 ScreenSize() const { return input_->ScreenSize(); }
    // Every shown graphic of the shown canvases, in drawing order (back to front).
    void CollectDrawList(std::vector<UiDrawItem>& out);

  private:
    friend class InputField;
    friend class RectTransform;

    // The shown elements (a RectTransform registers itself while it is enabled).
    void AddElement(const RectTransform& element);
    void RemoveElement(const RectTransform& element);
    // Under one of the shown root canvases of the last LayoutAll (or one itself).
    bool Covered(const SceneObject& object) const;
    void LayoutEverything();

    enum class Delivery { Down, Drag, Up, Click };
    struct PointerState {
        int id = 0;
        bool down = false;
        Ref<SceneObject> press;
        Vec2 pressPosition{0, 0};
        Vec2 last{0, 0};
    };
    struct CanvasEntry {
        const Canvas* canvas = nullptr;
        int sortingOrder = 0;
        std::vector<int> path;  // sibling indices from the root
    };

    void Focus(InputField* field);
    PointerState& State(int pointerId);
    const PointerState* FindState(int pointerId) const;
    void Route(const PointerInput& event);
    void Release(PointerState& s, Vec2 position);
    void Deliver(SceneObject& target, Delivery kind, const PointerEventData& data);
    // What one object of a canvas tree is to the UI.
    struct Parts {
        const RectTransform* rect = nullptr;
        bool raycastTarget = false;  // carries a shown graphic that takes the pointer
        bool hidden = false;         // a nested canvas that is disabled hides its part
    };
    static Parts PartsOf(const SceneObject& object, const Canvas* root);
    // The top-down passes over a canvas tree: each object is laid out once,
    // with its parent's rectangle and local-to-world matrix at hand.
    static Mat4 ParentMatrix(const SceneObject& canvasObject);
    static Rect LayOut(const SceneObject& object, const Parts& parts, const Rect& parentRect,
                       const Canvas* root);
    SceneObject* TopmostIn(SceneObject& object, Vec2 point, const Mat4& parentWorld, const Rect& parentRect,
                           const Canvas* root);
    void LayoutTree(SceneObject& object, const Rect& parentRect, const Canvas* root);
    void DrawTree(SceneObject& object, const Mat4& parentWorld, const Rect& parentRect, const Canvas* root,
                  std::vector<UiDrawItem>& out);
    static bool TakesPointer(const SceneObject& object);
    static bool OnlySwitchedOffControls(const SceneObject& object);

    InputSystem* input_;
    std::vector<const Canvas*> canvases_;
    std::vector<const Canvas*> roots_;            // the shown root canvases, for LayoutAll
    std::vector<const RectTransform*> elements_;  // every enabled element
    std::vector<const RectTransform*> outside_;   // the enabled elements the last full layout did not reach
    uint64_t changes_ = 1;                        // layout changes noted so far
    uint64_t laidOut_ = 0;                        // the value of changes_ the last full layout saw
    uint64_t pass_ = 0;                           // full layouts so far
    size_t laidOutCount_ = 0;
    std::vector<CanvasEntry> entries_;
    std::vector<const Canvas*> sorted_;
    std::vector<PointerState> pointers_;
    std::vector<Ref<Component>> deliver_;
    Ref<InputField> focused_;
};
