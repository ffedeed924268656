/*
 * Routes pointer and text input to UI objects, and lays out and lists what is to be drawn. Each
 * frame OnInput brings the layout up to date, then sends every pointer event through a hit search
 * and up the parents to a handler, which stays the press target until release. The hit search and
 * the draw list walk the same tree in opposite orders, so what is painted last is hit first. Typed
 * text then goes to the one focused field. Per-element memos and a change mark let LayoutAll skip
 * a full layout when nothing has moved.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

UISystem::UISystem(Engine& engine) : EngineSystem(engine), input_(&engine.GetSystem<InputSystem>()) {}

// ---- canvases -----------------------------------------------------------------

void UISystem::RegisterCanvas(const Canvas& canvas) {
    NoteLayoutChange();
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UISystem::UnregisterCanvas(const Canvas& canvas) {
    NoteLayoutChange();
    std::erase(canvases_, &canvas);
    // Covered reads roots_ between layouts, so a canvas that goes away must leave this list as
    // well.
    std::erase(roots_, &canvas);
}

void UISystem::AddElement(const RectTransform& element) {
    NoteLayoutChange();
    RectTransform::Memo& m = element.memo_;
    // A slot of zero or more means the element is already listed; adding it twice changes nothing.
    if (m.slot >= 0) return;
    m.slot = static_cast<int32_t>(elements_.size());
    m.outside = false;
    elements_.push_back(&element);
}

void UISystem::RemoveElement(const RectTransform& element) {
    NoteLayoutChange();
    RectTransform::Memo& m = element.memo_;
    const size_t slot = static_cast<size_t>(m.slot);
    // The slot counts only if the list really holds this element there, so removing an unlisted
    // element does no harm.
    if (m.slot < 0 || slot >= elements_.size() || elements_[slot] != &element) return;
    // The last element fills the gap, which avoids shifting the rest: removing slot 1 of 4 moves
    // slot 3 to 1. Its memo must follow, or its own removal would fail the check above. The order
    // of elements_ is therefore not kept.
    elements_[slot] = elements_.back();
    elements_[slot]->memo_.slot = static_cast<int32_t>(slot);
    elements_.pop_back();
    m.slot = -1;
    if (m.outside) std::erase(outside_, &element);
    m.outside = false;
}

const std::vector<const Canvas*>& UISystem::CanvasesTopmostFirst() {
    size_t n = 0;
    for (const Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled() || !c->IsRoot()) continue;
        // Entries are reused from call to call to keep their path storage; only the first n belong
        // to this call.
        if (entries_.size() <= n) entries_.emplace_back();
        CanvasEntry& e = entries_[n++];
        e.canvas = c;
        e.sortingOrder = c->sortingOrder;
        e.path.clear();
        // Sibling indices are gathered from the canvas upwards and then reversed, so that paths
        // compare from the top of the hierarchy down.
        for (const SceneObject* o = &c->Object(); o; o = o->Parent()) e.path.push_back(o->GetSiblingIndex());
        std::reverse(e.path.begin(), e.path.end());
    }
    std::sort(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n),
              [](const CanvasEntry& a, const CanvasEntry& b) {
                  // The higher sorting order comes first. On a tie the path that is later in the
                  // hierarchy wins: {0, 2} comes before {0, 1}, because later siblings are drawn
                  // on top.
                  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
                  return std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(),
                                                      a.path.end());
              });
    sorted_.clear();
    for (size_t i = 0; i < n; ++i) sorted_.push_back(entries_[i].canvas);
    // This refers to a member that the next call refills, so a caller must finish with it before
    // anything asks for the canvases again.
    return sorted_;
}

// ---- hit search ---------------------------------------------------------------

namespace {

// What a component is to the UI, by its dynamic type.
enum class UiKind : uint8_t { Rect, Canvas, Graphic, Selectable, Other };

UiKind ClassifyType(const Component& c) {
    // These two match the exact type only, while the casts below also accept derived classes.
    if (typeid(c) == typeid(RectTransform)) return UiKind::Rect;
    if (typeid(c) == typeid(Canvas)) return UiKind::Canvas;
    if (dynamic_cast<const Graphic*>(&c)) return UiKind::Graphic;
    if (dynamic_cast<const Selectable*>(&c)) return UiKind::Selectable;
    return UiKind::Other;
}

// The kind of a component, remembered for its type: the casts run once per
// type instead of once per component of every search.
UiKind KindOf(const Component& c) {
    struct Entry {
        const std::type_info* type = nullptr;
        UiKind kind = UiKind::Other;
    };
    constexpr size_t kSize = 256;
    // An open-addressed table keyed by type address, one per thread so that it needs no lock.
    thread_local std::array<Entry, kSize> table{};
    const std::type_info* type = &typeid(c);
    // The low address bits are dropped because alignment tends to make them alike, which would
    // crowd the entries together.
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kSize;
    for (size_t probe = 0; probe < kSize; ++probe, i = (i + 1) % kSize) {
        Entry& e = table[i];
        if (e.type == type) return e.kind;
        // Entries are not removed, so the first empty one proves that the type has not been seen
        // on this thread and is the place to remember it.
        if (!e.type) {
            e.type = type;
            e.kind = ClassifyType(c);
            return e.kind;
        }
    }
    return ClassifyType(c);  // a full table: asked every time
}

bool DisplayOnly(UiKind kind) {
    return kind == UiKind::Rect || kind == UiKind::Canvas || kind == UiKind::Graphic;
}

}  // namespace

UISystem::Parts UISystem::PartsOf(const SceneObject& object, const Canvas* root) {
    Parts parts;
    for (const auto& c : object.Components()) {
        const Component* comp = c.get();
        if (comp->IsDestroying()) continue;
        switch (KindOf(*comp)) {
            case UiKind::Rect:
                // The first rectangle counts; a second one on the same object is ignored.
                if (!parts.rect) parts.rect = static_cast<const RectTransform*>(comp);
                break;
            case UiKind::Canvas:
                // A switched-off nested canvas hides its object and all below it. The root is
                // exempt here because CanvasesTopmostFirst has already checked it.
                if (comp != root && !comp->Enabled()) parts.hidden = true;
                break;
            case UiKind::Graphic: {
                const auto* g = static_cast<const Graphic*>(comp);
                if (g->raycastTarget && g->IsActiveAndEnabled()) parts.raycastTarget = true;
                break;
            }
            case UiKind::Selectable:
            case UiKind::Other:
                break;
        }
    }
    return parts;
}

Mat4 UISystem::ParentMatrix(const SceneObject& canvasObject) {
    const SceneObject* parent = canvasObject.Parent();
    // The walks multiply local matrices on the way down, so they start from the world matrix above
    // the canvas, or from identity at the top of the scene.
    return parent ? parent->LocalToWorldMatrix() : Mat4(1.0f);
}

Rect UISystem::LayOut(const SceneObject& object, const Parts& parts, const Rect& parentRect,
                      const Canvas* root) {
    if (!parts.rect) return Rect{};  // children of a plain object lay out in a zero rectangle
    // A root canvas takes its rectangle from its own settings; everything below it derives one
    // from the parent.
    if (root && &root->Object() == &object) return parts.rect->SyncRootCanvas(*root);
    return parts.rect->SyncWith(parentRect);
}

SceneObject* UISystem::TopmostIn(SceneObject& object, Vec2 point, const Mat4& parentWorld,
                                 const Rect& parentRect, const Canvas* root) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return nullptr;
    const Parts parts = PartsOf(object, root);
    if (parts.hidden) return nullptr;
    const Rect rect = LayOut(object, parts, parentRect, root);
    const Mat4 world = parentWorld * RectTransform::LocalMatrix(object);
    const auto& children = object.Children();
    // Children go before their parent and the last sibling goes first, the reverse of DrawTree, so
    // the first hit is the one painted on top. A child is tested even where it reaches outside its
    // parent's rectangle. Passing a null root makes nested canvases count as ordinary elements.
    for (size_t i = children.size(); i-- > 0;)
        if (SceneObject* hit = TopmostIn(*children[i], point, world, rect, nullptr)) return hit;
    Vec2 local;
    if (parts.raycastTarget && parts.rect && RectTransform::ScreenToLocal(world, point, local) &&
        rect.Contains(local))
        return &object;
    return nullptr;
}

SceneObject* UISystem::ElementAt(Vec2 screenPixels) {
    if (!std::isfinite(screenPixels.x) || !std::isfinite(screenPixels.y)) return nullptr;
    for (const Canvas* canvas : CanvasesTopmostFirst()) {
        SceneObject& root = canvas->Object();
        if (SceneObject* hit = TopmostIn(root, screenPixels, ParentMatrix(root), Rect{}, canvas)) return hit;
    }
    return nullptr;
}

bool UISystem::TakesPointer(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        const Component* comp = c.get();
        if (comp->IsDestroying() || !comp->IsActiveAndEnabled()) continue;
        // What remains is any control or other active component, whether or not it does something
        // with the events.
        if (DisplayOnly(KindOf(*comp))) continue;
        return true;
    }
    return false;
}

SceneObject* UISystem::HandlerFor(SceneObject* element) const {
    // Climbs from the graphic that was hit to the nearest object that takes the pointer, so a
    // press on a label inside a button reaches the button. The climb ends at the root canvas;
    // objects above it are not asked.
    for (SceneObject* o = element; o; o = o->Parent()) {
        const Canvas* canvas = Canvas::Of(*o);
        const bool rootCanvas = canvas && canvas->IsRoot();
        if (rootCanvas && o != element) break;  // the canvas object itself is no element
        if (TakesPointer(*o)) return o;
        if (rootCanvas) break;
    }
    return nullptr;
}

bool UISystem::OnlySwitchedOffControls(const SceneObject& object) {
    bool anyControl = false;
    for (const auto& c : object.Components()) {
        const Component* comp = c.get();
        if (comp->IsDestroying() || !comp->IsActiveAndEnabled()) continue;
        const UiKind kind = KindOf(*comp);
        if (DisplayOnly(kind)) continue;
        const auto* s = kind == UiKind::Selectable ? static_cast<const Selectable*>(comp) : nullptr;
        // One usable control, or one component that is not a control, is enough for the object to
        // still answer a click. With no control at all the result is false too.
        if (!s || s->interactable) return false;
        anyControl = true;
    }
    return anyControl;
}

// ---- pointer state ------------------------------------------------------------

UISystem::PointerState& UISystem::State(int pointerId) {
    PointerState* free = nullptr;
    for (PointerState& s : pointers_) {
        if (s.id == pointerId) return s;
        if (!s.down && !free) free = &s;
    }
    // An entry that is not pressed is handed to the new id, so the list grows only with the number
    // of pointers held at once. A reference to a released state may therefore come to stand for
    // another pointer once other code has run.
    if (free) {
        *free = PointerState{};
        free->id = pointerId;
        return *free;
    }
    pointers_.push_back(PointerState{});
    pointers_.back().id = pointerId;
    return pointers_.back();
}

const UISystem::PointerState* UISystem::FindState(int pointerId) const {
    for (const PointerState& s : pointers_)
        if (s.id == pointerId) return &s;
    return nullptr;
}

SceneObject* UISystem::PressTargetOf(int pointerId) const {
    const PointerState* s = FindState(pointerId);
    return s && s->down ? s->press.Get() : nullptr;
}

SceneObject* UISystem::QueuePointer(PointerPhase phase, int pointerId, Vec2 screenPixels) {
    SceneObject* target = nullptr;
    if (phase == PointerPhase::Down) {
        target = HandlerAt(screenPixels);
    } else {
        // Replay what is queued for this pointer on top of its current state.
        const PointerState* s = FindState(pointerId);
        bool down = s && s->down;
        bool queuedPress = false;
        Vec2 pressAt{0, 0};
        for (const PointerInput& e : input_->PendingEvents()) {
            if (e.pointerId != pointerId) continue;
            if (e.phase == PointerPhase::Down) {
                down = true;
                queuedPress = true;
                pressAt = e.position;
            } else if (e.phase == PointerPhase::Up) {
                down = false;
                queuedPress = false;
            }
        }
        // A press still in the queue has no recorded target yet, so its handler is searched for at
        // the place it went down. Otherwise the target recorded by Route holds, wherever the
        // pointer is now.
        if (down) target = queuedPress ? HandlerAt(pressAt) : PressTargetOf(pointerId);
    }
    // Queued last, so that the replay above sees only the events that come before this one.
    input_->QueuePointer(phase, pointerId, screenPixels);
    return target;
}

// ---- routing ------------------------------------------------------------------

void UISystem::Deliver(SceneObject& target, Delivery kind, const PointerEventData& data) {
    // A snapshot of the components: a handler may add, remove or hide things.
    const size_t start = deliver_.size();
    for (const auto& c : target.Components()) deliver_.emplace_back(c.get());
    const size_t end = deliver_.size();
    for (size_t i = start; i < end; ++i) {
        Component* c = deliver_[i].Get();
        if (target.IsDestroying()) break;  // on its way out at the end of the frame
        // Checked again before each call, since an earlier component's handler may have switched
        // off or removed this one.
        if (!c || c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
        switch (kind) {
            case Delivery::Down:
                c->OnPointerDown(data);
                break;
            case Delivery::Drag:
                c->OnDrag(data);
                break;
            case Delivery::Up:
                c->OnPointerUp(data);
                break;
            case Delivery::Click:
                c->OnPointerClick(data);
                break;
        }
    }
    deliver_.resize(start);
}

void UISystem::Release(PointerState& s, Vec2 position) {
    if (!s.down) return;
    // Cleared before any handler runs, so a release that leads back here for the same press does
    // nothing.
    s.down = false;
    SceneObject* hit = ElementAt(position);
    // The handler under the pointer is settled before Up is delivered, so whatever the Up handler
    // moves or hides does not change whether this is a click.
    SceneObject* over = HandlerFor(hit);
    Ref<SceneObject> press = s.press;
    s.press = nullptr;
    PointerEventData data;
    data.pointerId = s.id;
    data.position = position;
    data.delta = position - s.last;
    data.pressPosition = s.pressPosition;
    data.pressTarget = press.Get();
    data.currentTarget = hit;
    // The last write to the state; from here on only local copies are used, as handlers may cause
    // the entry to be reused.
    s.last = position;
    if (SceneObject* target = press.Get()) Deliver(*target, Delivery::Up, data);
    // A click needs press and release to resolve to the same handler, not the same graphic: down
    // on a button's label and up on its background still counts. The press is fetched again
    // because the Up handler may have removed it.
    if (SceneObject* target = press.Get(); target && target == over) Deliver(*target, Delivery::Click, data);
}

void UISystem::Route(const PointerInput& event) {
    PointerState& s = State(event.pointerId);
    const int id = event.pointerId;
    switch (event.phase) {
        case PointerPhase::Down: {
            // The old press ends where the pointer was last seen, and it gets its Up, and possibly
            // a Click, before the new one starts.
            if (s.down) Release(s, s.last);  // a press that never came up
            SceneObject* hit = ElementAt(event.position);
            SceneObject* target = HandlerFor(hit);
            // The edit ends before the new target hears of the press, so onEndEdit listeners run
            // first. Pressing the focused field itself keeps the focus.
            if (InputField* f = focused_.Get(); f && &f->Object() != target) Focus(nullptr);
            PointerState& st = State(id);  // Focus may have run scene events; look the state up again
            st.down = true;
            // A press on nothing is recorded as well, with a null target: later drags and the
            // release then keep the positions current but deliver nothing.
            st.press = target;
            st.pressPosition = event.position;
            st.last = event.position;
            PointerEventData data;
            data.pointerId = id;
            data.position = event.position;
            data.pressPosition = event.position;
            data.pressTarget = target;
            data.currentTarget = hit;
            if (target) Deliver(*target, Delivery::Down, data);
            break;
        }
        case PointerPhase::Drag: {
            if (!s.down) return;  // hovering is not tracked
            PointerEventData data;
            data.pointerId = id;
            data.position = event.position;
            data.delta = event.position - s.last;
            data.pressPosition = s.pressPosition;
            data.pressTarget = s.press.Get();
            data.currentTarget = ElementAt(event.position);
            s.last = event.position;
            Ref<SceneObject> press = s.press;
            // Drags go to the object that was pressed even when the pointer has left it;
            // currentTarget tells what lies under it now.
            if (SceneObject* target = press.Get()) Deliver(*target, Delivery::Drag, data);
            break;
        }
        case PointerPhase::Up:
            Release(s, event.position);
            break;
    }
}

void UISystem::Focus(InputField* field) {
    InputField* current = focused_.Get();
    if (current == field) {
        if (field) field->focused_ = true;
        return;
    }
    // The new focus is in place before the old field's event runs, so a listener that calls Focus
    // works on the current state. The event comes last, as listeners may change the focus again.
    focused_ = field;
    if (field) field->focused_ = true;
    if (current) {
        current->focused_ = false;
        current->onEndEdit.Invoke();
    }
}

void UISystem::OnInput() {
    // Done first, so that handlers find up-to-date rectangles.
    LayoutAll();
    // Handlers may queue new events; those land in the input system's next
    // frame, not in this list.
    const std::vector<PointerInput>& events = input_->FrameEvents();
    for (size_t i = 0; i < events.size(); ++i) Route(events[i]);

    // Read after routing, so the text goes to whichever field has the focus once this frame's
    // pointer events are done.
    if (InputField* f = focused_.Get()) {
        if (!f->IsInteractable()) {
            Focus(nullptr);
        } else {
            // The order matters: Backspace works on the text typed in the same frame, and Return
            // ends the edit only after both are in.
            if (!input_->FrameText().empty()) f->Type(input_->FrameText());
            if (input_->GetKeyDown(Key::Backspace)) f->Backspace();
            if (input_->GetKeyDown(Key::Return)) Focus(nullptr);
        }
    }
}

void UISystem::OnSceneUnloading(Scene&) {
    for (PointerState& s : pointers_) {
        // Presses are dropped without an Up, so nothing is delivered into a scene that is being
        // unloaded.
        s.down = false;
        s.press = nullptr;
    }
    // The scene is going away: the edit ends without its event.
    if (InputField* f = focused_.Get()) f->focused_ = false;
    focused_ = nullptr;
}

// ---- rectangles and clicks ----------------------------------------------------

std::optional<Rect> UISystem::ScreenRectOf(const SceneObject& object) {
    const RectTransform* rt = RectTransform::Of(object);
    if (!rt) return std::nullopt;
    return rt->ScreenRect();
}

std::optional<Vec2> UISystem::ScreenCenterOf(const SceneObject& object) {
    const std::optional<Rect> r = ScreenRectOf(object);
    if (!r) return std::nullopt;
    return r->Center();
}

namespace {
void SetError(std::string* out, std::string text) {
    if (out) *out = std::move(text);
}
}  // namespace

SceneObject* UISystem::CheckClick(SceneObject& element, Vec2* point, std::string* error) {
    // Each check has its own message and assumes that those above it passed. Nothing is queued
    // here, and `point` is written only on success.
    const Scene& scene = element.GetScene();
    const std::string path = scene.PathOf(element);
    const RectTransform* rt = RectTransform::Of(element);
    if (!rt) {
        SetError(error, fmt::format("'{}' is not a UI element (it has no RectTransform)", path));
        return nullptr;
    }
    if (!element.ActiveInHierarchy() || element.IsDestroying()) {
        SetError(error, fmt::format("'{}' is not shown", path));
        return nullptr;
    }
    bool onCanvas = false;
    // The element may be the root canvas object itself or lie anywhere below it.
    for (const Canvas* c : CanvasesTopmostFirst())
        if (&c->Object() == &element || element.IsChildOf(c->Object())) onCanvas = true;
    if (!onCanvas) {
        SetError(error, fmt::format("'{}' is not on a shown canvas", path));
        return nullptr;
    }
    const Vec2 centre = rt->ScreenRect().Center();
    const Vec2 screen = input_->ScreenSize();
    // The far edges are outside: on a screen 800 wide, 799.5 passes and 800 does not. The negated
    // form also turns away a NaN centre.
    if (!(centre.x >= 0.0f && centre.x < screen.x && centre.y >= 0.0f && centre.y < screen.y)) {
        SetError(error, fmt::format("the centre of '{}' ({:.1f}, {:.1f}) is off the screen", path, centre.x,
                                    centre.y));
        return nullptr;
    }
    SceneObject* hit = ElementAt(centre);
    if (!hit) {
        SetError(error,
                 fmt::format("nothing that takes pointer input is under the centre of '{}' ({:.1f}, {:.1f})",
                             path, centre.x, centre.y));
        return nullptr;
    }
    // A hit inside the element, such as its label, or on one of its ancestors is accepted; only an
    // unrelated object counts as cover.
    if (hit != &element && !hit->IsChildOf(element) && !element.IsChildOf(*hit)) {
        SetError(error, fmt::format("'{}' is covered by '{}' at ({:.1f}, {:.1f})", path, scene.PathOf(*hit),
                                    centre.x, centre.y));
        return nullptr;
    }
    SceneObject* target = HandlerFor(hit);
    if (!target) {
        SetError(error, fmt::format("nothing under the centre of '{}' takes clicks", path));
        return nullptr;
    }
    // Such a target would receive the press and ignore it, so the caller gets a reason instead of
    // a silent miss.
    if (OnlySwitchedOffControls(*target)) {
        SetError(error, fmt::format("'{}' is not interactable", scene.PathOf(*target)));
        return nullptr;
    }
    if (point) *point = centre;
    return target;
}

SceneObject* UISystem::QueueClick(SceneObject& element, std::string* error, int pointerId) {
    Vec2 point;
    SceneObject* target = CheckClick(element, &point, error);
    if (!target) return nullptr;
    // Both events carry the same point, and they are only queued: the handlers have not run when
    // this returns. The result is the handler expected from the present layout.
    input_->PointerDown(pointerId, point);
    input_->PointerUp(pointerId, point);
    return target;
}

// ---- text ---------------------------------------------------------------------

std::optional<std::string> UISystem::GetText(const SceneObject& object) {
    // An input field is asked first, so an object that also has a label reports what was typed.
    if (const InputField* f = object.GetComponent<InputField>()) return f->GetText();
    if (const Text* t = object.GetComponent<Text>()) return t->text;
    return std::nullopt;
}

// ---- layout and drawing -------------------------------------------------------

void UISystem::LayoutTree(SceneObject& object, const Rect& parentRect, const Canvas* root) {
    if (!object.ActiveInHierarchy()) return;
    Rect rect{};  // children of a plain object lay out in a zero rectangle
    if (const RectTransform* rt = RectTransform::Of(object)) {
        rect = root ? rt->SyncRootCanvas(*root) : rt->SyncWith(parentRect);
        // The stamp tells LayoutEverything which elements this pass reached.
        rt->memo_.pass = pass_;
        ++laidOutCount_;
    }
    const auto& children = object.Children();
    for (size_t i = 0; i < children.size(); ++i) LayoutTree(*children[i], rect, nullptr);
}

bool UISystem::Covered(const SceneObject& object) const {
    for (const Canvas* c : roots_)
        if (&c->Object() == &object || object.IsChildOf(c->Object())) return true;
    return false;
}

void UISystem::LayoutEverything() {
    // A new number makes every earlier stamp stale at once, with no need to clear them.
    ++pass_;
    for (const Canvas* c : roots_) LayoutTree(c->Object(), Rect{}, c);
    // What it did not reach is looked at again once it joins a shown canvas.
    outside_.clear();
    for (const RectTransform* rt : elements_) {
        rt->memo_.outside = rt->memo_.pass != pass_;
        if (rt->memo_.outside) outside_.push_back(rt);
    }
    // Marks the changes up to now as taken in; while the two stay equal, LayoutAll may use its
    // cheaper path.
    laidOut_ = changes_;
}

void UISystem::LayoutAll() {
    // The shown root canvases, each laid out for the screen size and scaling
    // of the moment: when that gives one a new rectangle, all of it moves.
    laidOutCount_ = 0;
    bool everything = laidOut_ != changes_;
    roots_.clear();
    for (const Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled() || !c->IsRoot()) continue;
        roots_.push_back(c);
        // A root rectangle that comes out different forces a full layout. Once that is decided the
        // comparison is skipped, but the loop runs on because LayoutEverything needs the complete
        // list of roots.
        if (const RectTransform* rt = RectTransform::Of(c->Object()); rt && !everything) {
            const Rect before = rt->rect_;
            if (!(rt->SyncRootCanvas(*c) == before)) everything = true;
        }
    }
    if (everything) return LayoutEverything();

    // Nothing changed the layout: only elements placed directly since they
    // were laid out take that in.
    for (const RectTransform* rt : elements_) {
        RectTransform::Memo& m = rt->memo_;
        const SceneObject& o = rt->Object();
        // An element is up to date when its pose version and its parent are those of the memo.
        // Those marked outside are left to the last loop.
        if (m.outside || (m.valid && m.pose == o.PoseVersion() && m.parent == o.Parent())) continue;
        if (!Covered(o)) {
            // The mark also keeps the element from being added to outside_ again on the next call.
            m.outside = true;  // a full layout would not reach it either
            outside_.push_back(rt);
            continue;
        }
        // A new parent can give it, and all below it, a new rectangle.
        if (m.parent != o.Parent()) return LayoutEverything();
        if (RectTransform::Of(o) != rt) continue;  // on its way out, or a second one the layout skips
        if (std::find(roots_.begin(), roots_.end(), Canvas::Of(o)) != roots_.end()) continue;  // done above
        rt->Sync();
        ++laidOutCount_;
    }
    // An element that joins a shown canvas may bring what it missed meanwhile.
    for (const RectTransform* rt : outside_)
        if (Covered(rt->Object())) return LayoutEverything();
}

void UISystem::DrawTree(SceneObject& object, const Mat4& parentWorld, const Rect& parentRect,
                        const Canvas* root, std::vector<UiDrawItem>& out) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
    const Parts parts = PartsOf(object, root);
    if (parts.hidden) return;
    // The rectangle is synced during the walk, so the list does not depend on LayoutAll having run
    // just before.
    const Rect rect = LayOut(object, parts, parentRect, root);
    const Mat4 world = parentWorld * RectTransform::LocalMatrix(object);
    if (parts.rect) {
        auto at = [&](float x, float y) { return Vec3(world * Vec4(x, y, 0.0f, 1.0f)); };
        // The corners go round the edge, from (xMin, yMin) by way of (xMin, yMax) to (xMax, yMin),
        // so neighbours in the array share a side.
        const std::array<Vec3, 4> corners{at(rect.xMin(), rect.yMin()), at(rect.xMin(), rect.yMax()),
                                          at(rect.xMax(), rect.yMax()), at(rect.xMax(), rect.yMin())};
        for (const auto& c : object.Components())
            if (KindOf(*c) == UiKind::Graphic) {
                const auto* g = static_cast<const Graphic*>(c.get());
                // Graphics that ignore the pointer are listed too. Several on one object share the
                // same corners and keep their component order.
                if (!g->IsDestroying() && g->IsActiveAndEnabled()) out.push_back(UiDrawItem{g, corners, 0});
            }
    }
    const auto& children = object.Children();
    // Children follow their parent and siblings go in order, so later items are painted over
    // earlier ones.
    for (size_t i = 0; i < children.size(); ++i) DrawTree(*children[i], world, rect, nullptr, out);
}

void UISystem::CollectDrawList(std::vector<UiDrawItem>& out) {
    out.clear();
    const std::vector<const Canvas*>& canvases = CanvasesTopmostFirst();
    // The list is topmost first, so it is walked backwards to put the topmost canvas at the end,
    // where it is painted last.
    for (size_t i = canvases.size(); i-- > 0;) {
        SceneObject& root = canvases[i]->Object();
        const size_t first = out.size();
        DrawTree(root, ParentMatrix(root), Rect{}, canvases[i], out);
        // DrawTree leaves the order at 0. Everything added since `first` takes the root's order,
        // including graphics under nested canvases.
        for (size_t k = first; k < out.size(); ++k) out[k].canvasSortingOrder = canvases[i]->sortingOrder;
    }
}
