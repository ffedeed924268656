/*
 * Checks which element a pointer reaches and which events follow. A point is first matched to the
 * topmost raycast target, then passed up through its parents to the nearest element that handles
 * it; that element keeps the pointer until release, and a click follows only if the release is
 * over it too. Pointer input is queued and takes effect in the next Tick, so tests queue events,
 * tick, and then compare the fixture's event log. Later tests cover click commands, their error
 * messages, the draw order and scene changes.
 */
#include "UiFixture.h"

#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <functional>
#include <memory>

using Events = std::vector<std::string>;

namespace {
struct RoutingTest : UiTest {
    // A miss becomes the word null, so that failed comparisons stay readable.
    std::string Path(SceneObject* o) { return o ? o->Name() : "null"; }
    std::string At(Vec2 p) { return Path(ui.ElementAt(p)); }
};

// Counts the clicks of a button.
std::shared_ptr<int> CountClicks(Button* b) {
    // The listener and the test share the counter, so it stays valid whichever of them goes away
    // first.
    auto count = std::make_shared<int>(0);
    b->onClick.AddListener([count] { ++*count; });
    return count;
}
}  // namespace

TEST_F(RoutingTest, TopmostRaycastTargetWins) {
    SceneObject* a = Box("A", {100, 100}, {200, 200});
    SceneObject* b = Box("B", {200, 200}, {200, 200});          // later sibling: drawn over A
    SceneObject* child = Box("AChild", {50, 50}, {20, 20}, a);  // at (150, 150) on the screen
    // A covers 100 to 300 on both axes and B 200 to 400, so this point lies in both and only the
    // sibling order decides.
    EXPECT_EQ(At({250, 250}), "B");
    EXPECT_EQ(At({150, 150}), "AChild") << "children draw over their parent";
    EXPECT_EQ(At({120, 120}), "A");
    EXPECT_EQ(At({500, 500}), "null");

    // Past elements that do not take the pointer.
    b->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(At({250, 250}), "A");
    b->GetComponent<Image>()->raycastTarget = true;
    // Three separate switches take B out of the search: the raycast flag, the disabled component
    // and the inactive object. Each is undone before the next, so that it is tested alone.
    b->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(At({250, 250}), "A");
    b->GetComponent<Image>()->SetEnabled(true);
    b->SetActive(false);
    EXPECT_EQ(At({250, 250}), "A");
    a->SetActive(false);
    EXPECT_EQ(At({150, 150}), "null") << "a hidden parent hides its children";

    // Sibling order decides again once it changes.
    a->SetActive(true);
    b->SetActive(true);
    // There are fewer siblings than that; an index past the end puts A last, and so on top.
    a->SetSiblingIndex(5);
    EXPECT_EQ(At({250, 250}), "A");
    (void)child;
}

TEST_F(RoutingTest, CanvasesBySortOrderThenHierarchyActiveOnly) {
    Box("Under", {0, 0}, {100, 100});
    Canvas* second = w.Add<Canvas>("Second");  // later in the hierarchy
    Element("Over", &second->Object(), {0, 0}, {0, 0}, {0, 0}, {100, 100});
    EXPECT_EQ(At({50, 50}), "Over") << "equal sort orders: the later canvas is on top";

    canvas->sortingOrder = 1;
    EXPECT_EQ(At({50, 50}), "Under") << "a higher sort order is on top wherever it stands";
    canvas->sortingOrder = 0;
    // Only the order of the numbers counts: a canvas at 0 still lies over one at -1.
    second->sortingOrder = -1;
    EXPECT_EQ(At({50, 50}), "Under");
    second->sortingOrder = 5;

    second->Object().SetActive(false);
    EXPECT_EQ(At({50, 50}), "Under") << "an inactive canvas takes no pointer";
    second->Object().SetActive(true);
    second->SetEnabled(false);
    EXPECT_EQ(At({50, 50}), "Under") << "nor does a disabled one";
    second->SetEnabled(true);
    EXPECT_EQ(At({50, 50}), "Over");

    // A nested canvas belongs to its root canvas; disabling it hides its part.
    Canvas* nested = w.Create("Nested", &canvas->Object())->AddComponent<Canvas>();
    EXPECT_FALSE(nested->IsRoot());
    RectTransform* nr = Rect(&nested->Object());
    // Stretched over the whole parent, so that the nested canvas's lower-left corner, to which
    // Inner is anchored, is also the screen's.
    nr->SetAnchors({0, 0}, {1, 1});
    nr->SetSizeDelta({0, 0});
    nr->SetAnchoredPosition({0, 0});
    Element("Inner", &nested->Object(), {0, 0}, {0, 0}, {0, 0}, {50, 50});
    // Raises the root canvas above the second one at 5; Inner rises with it, without a sort order
    // of its own being set.
    canvas->sortingOrder = 10;
    EXPECT_EQ(At({10, 10}), "Inner");
    nested->SetEnabled(false);
    EXPECT_EQ(At({10, 10}), "Under");
    EXPECT_EQ(ui.CanvasesTopmostFirst().size(), 2u) << "nested canvases are not root canvases";
}

TEST_F(RoutingTest, PressDragReleaseAndClickOnOneElement) {
    SceneObject* pad = LoggedBox("Pad", {100, 100}, {200, 200});
    input.PointerDown(0, {150, 150});
    input.PointerDrag(0, {160, 170});
    input.PointerUp(0, {170, 180});
    EXPECT_TRUE(events().empty()) << "delivered in the next frame";
    w.Tick();
    EXPECT_EQ(events(), (Events{"Pad:down#0", "Pad:drag#0", "Pad:up#0", "Pad:click#0"}));
    const PointerEventData& e = pad->GetComponent<PointerLog>()->last;
    EXPECT_EQ(e.position, Vec2(170, 180));
    // Measured from the previous event of this pointer, not from the press: (170, 180) - (160,
    // 170).
    EXPECT_EQ(e.delta, Vec2(10, 10));
    EXPECT_EQ(e.pressPosition, Vec2(150, 150));
    EXPECT_EQ(e.pressTarget, pad);
    EXPECT_EQ(e.currentTarget, pad);
}

TEST_F(RoutingTest, TwoFingersOnTwoElementsAtOnce) {
    LoggedBox("Left", {0, 0}, {640, 720});
    LoggedBox("Right", {640, 0}, {640, 720});
    // The ids 3 and 7 are deliberately neither small nor consecutive: a pointer is known by its
    // id, not by its place in a list.
    input.PointerDown(3, {100, 100});
    w.Tick();
    input.PointerDown(7, {1000, 100});
    input.PointerDrag(3, {120, 100});
    w.Tick();
    EXPECT_EQ(ui.PressTargetOf(3)->Name(), "Left");
    EXPECT_EQ(ui.PressTargetOf(7)->Name(), "Right");
    input.PointerDrag(7, {900, 150});
    input.PointerUp(3, {130, 100});
    w.Tick();
    input.PointerUp(7, {900, 150});
    w.Tick();
    // Within a frame, events arrive in the order they were queued, across fingers: the press of 7
    // comes before the drag of 3.
    EXPECT_EQ(events(), (Events{"Left:down#3", "Right:down#7", "Left:drag#3", "Right:drag#7", "Left:up#3",
                                "Left:click#3", "Right:up#7", "Right:click#7"}));
    // Releasing one finger clears only its own press.
    EXPECT_EQ(ui.PressTargetOf(3), nullptr);
}

TEST_F(RoutingTest, DragsGoToTheElementThatTookThePress) {
    SceneObject* a = LoggedBox("A", {0, 0}, {100, 100});
    SceneObject* b = LoggedBox("B", {200, 0}, {100, 100});
    // Both events fall in the same frame, so the press has to be settled before the drag is
    // routed.
    input.PointerDown(0, {50, 50});
    input.PointerDrag(0, {250, 50});  // now over B
    w.Tick();
    EXPECT_EQ(a->GetComponent<PointerLog>()->last.currentTarget, b)
        << "the handler learns what is under the finger";
    input.PointerUp(0, {250, 50});
    w.Tick();
    EXPECT_EQ(events(), (Events{"A:down#0", "A:drag#0", "A:up#0"}))
        << "no click: released over another element";
}

TEST_F(RoutingTest, ClickOnlyWhenReleasedOverThePressedButton) {
    SceneObject* o = Box("Play", {100, 100}, {200, 80});
    // The button covers x from 100 up to, but not including, 300 and y from 100 to 180, which
    // decides the two edge cases below.
    auto* button = o->AddComponent<Button>();
    std::shared_ptr<int> clicks = CountClicks(button);
    Box("Elsewhere", {600, 100}, {100, 100});

    struct Case {
        const char* what;
        Vec2 down;
        std::vector<Vec2> drags;
        Vec2 up;
        int clicks;
    } cases[] = {
        {"press and release on the button", {150, 120}, {}, {160, 130}, 1},
        {"released outside", {150, 120}, {{400, 400}}, {400, 400}, 0},
        {"released over another element", {150, 120}, {}, {650, 150}, 0},
        {"pressed outside, released over the button", {650, 150}, {}, {150, 120}, 0},
        {"dragged off and back", {150, 120}, {{500, 500}, {200, 110}}, {200, 110}, 1},
        {"release on the lower-left edge", {150, 120}, {}, {100, 100}, 1},
        {"release just past the right edge", {150, 120}, {}, {300, 120}, 0},
    };
    // Only the places of press and release matter for a click: being dragged to (500, 500) and
    // back still counts. The button must also end up unpressed when the release happened
    // elsewhere.
    for (const Case& c : cases) {
        *clicks = 0;
        input.PointerDown(0, c.down);
        for (Vec2 d : c.drags) input.PointerDrag(0, d);
        input.PointerUp(0, c.up);
        w.Tick();
        EXPECT_EQ(*clicks, c.clicks) << c.what;
        // A button left pressed here would carry its state into the next case.
        EXPECT_FALSE(button->IsPressed()) << c.what;
    }

    button->interactable = false;
    *clicks = 0;
    input.PointerDown(0, {150, 120});
    input.PointerUp(0, {150, 120});
    w.Tick();
    EXPECT_EQ(*clicks, 0) << "a button that is switched off does not click";
}

TEST_F(RoutingTest, LabelsOnAButtonPassThePressToTheButton) {
    SceneObject* o = Box("Next", {100, 100}, {200, 80});
    auto* button = o->AddComponent<Button>();
    std::shared_ptr<int> clicks = CountClicks(button);
    SceneObject* label = Element("Label", o, {0, 0}, {0, 0}, {0, 0}, {200, 80}, false);
    label->AddComponent<Text>()->text = "Next";
    // Its lower-left corner is at (110, 110) on the screen, so (115, 115) hits the icon first,
    // then passes through the label to the button.
    SceneObject* icon = Element("Icon", label, {0, 0}, {0, 0}, {10, 10}, {20, 20});

    EXPECT_EQ(At({150, 120}), "Label") << "the label is the topmost raycast target";
    EXPECT_EQ(ui.HandlerAt({150, 120}), o) << "but the button handles it";
    EXPECT_EQ(ui.HandlerAt({115, 115}), o) << "through any depth of display-only elements";
    // Press and release hit different elements. The click still counts because it is the handlers
    // that are compared, not the elements directly under the pointer.
    input.PointerDown(0, {115, 115});
    input.PointerUp(0, {150, 120});
    w.Tick();
    EXPECT_EQ(*clicks, 1) << "pressed on the icon, released on the label: the same button";
    (void)icon;
}

TEST_F(RoutingTest, DisplayOnlyElementsSwallowThePress) {
    SceneObject* o = Box("Buy", {100, 100}, {200, 80});
    auto* button = o->AddComponent<Button>();
    std::shared_ptr<int> clicks = CountClicks(button);
    // A panel over the button, on a canvas object that carries a game component.
    canvas->Object().AddComponent<PointerLog>();
    Box("Dialogue", {0, 0}, {400, 400});
    EXPECT_EQ(At({150, 120}), "Dialogue");
    // Dialogue is the button's sibling, not its child, so the search goes up from it to the canvas
    // object and stops there. The button lying underneath is not tried as a second choice.
    EXPECT_EQ(ui.HandlerAt({150, 120}), nullptr) << "the canvas object is not an element";
    input.PointerDown(0, {150, 120});
    input.PointerUp(0, {150, 120});
    w.Tick();
    EXPECT_EQ(*clicks, 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(RoutingTest, ADisabledHandlerLetsThePressBubbleOn) {
    SceneObject* outer = LoggedBox("Outer", {0, 0}, {300, 300});
    SceneObject* inner = LoggedBox("Inner", {0, 0}, {100, 100}, outer);
    // With its handler disabled, Inner is still hit but no longer handles the press, so its parent
    // gets it.
    inner->GetComponent<PointerLog>()->SetEnabled(false);
    EXPECT_EQ(ui.HandlerAt({50, 50}), outer);
    inner->GetComponent<PointerLog>()->SetEnabled(true);
    EXPECT_EQ(ui.HandlerAt({50, 50}), inner);
}

TEST_F(RoutingTest, HandlersThatHideOrDestroyThingsMidEvent) {
    // A handler that hides its own object on press; the release goes nowhere.
    struct HideOnDown : Component {
        void OnPointerDown(const PointerEventData&) override { Object().SetActive(false); }
    };
    SceneObject* a = LoggedBox("A", {0, 0}, {100, 100});
    // PointerLog was added before this component, so the press is logged as well as hiding the
    // object.
    a->AddComponent<HideOnDown>();
    input.PointerDown(0, {50, 50});
    input.PointerDrag(0, {60, 60});
    input.PointerUp(0, {60, 60});
    w.Tick();
    // Drag and release were already queued when the object vanished; they must be dropped, without
    // an up event for a hidden element.
    EXPECT_EQ(events(), (Events{"A:down#0"}));

    // A handler that destroys its object on release: the click is not delivered.
    struct DestroyOnUp : Component {
        void OnPointerUp(const PointerEventData&) override { GetScene().Destroy(&Object()); }
    };
    // Cleared so that the checks below count B's events only.
    events().clear();
    SceneObject* b = LoggedBox("B", {200, 0}, {100, 100});
    b->AddComponent<DestroyOnUp>();
    input.PointerDown(1, {250, 50});
    input.PointerUp(1, {250, 50});
    w.Tick();
    // The object still sees its release, because it is destroyed from within that call. The click
    // that would follow has no element left to go to.
    EXPECT_EQ(events(), (Events{"B:down#1", "B:up#1"}));
    EXPECT_EQ(w.scene().FindByName("B"), nullptr);
    // Pressing the same spot again must find nothing, rather than the destroyed object.
    input.PointerDown(1, {250, 50});
    input.PointerUp(1, {250, 50});
    w.Tick();
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(RoutingTest, ASecondPressOfAHeldPointerReleasesItFirst) {
    LoggedBox("A", {0, 0}, {100, 100});
    LoggedBox("B", {200, 0}, {100, 100});
    input.PointerDown(0, {50, 50});
    input.PointerDown(0, {250, 50});  // the up was lost
    input.PointerUp(0, {250, 50});
    w.Tick();
    // The press of A is ended as if the finger had lifted where it was: A gets a click, which it
    // would not if the release were placed at (250, 50), over B. Only then does the new press
    // start.
    EXPECT_EQ(events(), (Events{"A:down#0", "A:up#0", "A:click#0", "B:down#0", "B:up#0", "B:click#0"}));
}

TEST_F(RoutingTest, StrayDragsAndReleasesAreIgnored) {
    LoggedBox("A", {0, 0}, {100, 100});
    input.PointerDrag(4, {50, 50});
    input.PointerUp(4, {50, 50});
    w.Tick();
    EXPECT_TRUE(events().empty());
}

TEST_F(RoutingTest, QueuedPointerAnswersWhereItWillGo) {
    SceneObject* a = LoggedBox("A", {0, 0}, {100, 100});
    // The answer has to take the events still waiting in the queue into account, since none of
    // them has been delivered yet.
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Down, 2, {50, 50}), a);
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Drag, 2, {500, 500}), a)
        << "a drag goes where the queued press goes";
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Up, 2, {500, 500}), a);
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Drag, 2, {50, 50}), nullptr) << "released by then";
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Down, 3, {500, 500}), nullptr);
    w.Tick();
    // No click, since the release at (500, 500) was outside A. The drag after it and the press by
    // pointer 3 reached nothing.
    EXPECT_EQ(events(), (Events{"A:down#2", "A:drag#2", "A:up#2"}));
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Down, 2, {50, 50}), a);
    w.Tick();
    // The queue is empty again by now, so this answer comes from the press delivered by the last
    // Tick.
    EXPECT_EQ(ui.QueuePointer(PointerPhase::Drag, 2, {50, 50}), a) << "held from the last frame";
}

TEST_F(RoutingTest, ClickCommandThroughTheNormalRouting) {
    SceneObject* o = Box("Play", {100, 100}, {200, 80});
    auto* button = o->AddComponent<Button>();
    std::shared_ptr<int> clicks = CountClicks(button);
    SceneObject* label = Element("Label", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 30}, false);
    label->AddComponent<Text>();
    std::string error;
    EXPECT_EQ(ui.QueueClick(*o, &error), o) << error;
    // Button and label share the centre (200, 140), where the label is on top. The returned object
    // is the one that will handle the click.
    EXPECT_EQ(ui.QueueClick(*label, &error), o) << "clicking the label clicks its button";
    EXPECT_EQ(*clicks, 0);
    w.Tick();
    // Each command brings its own press and release, so two clicks fit into one frame without
    // merging.
    EXPECT_EQ(*clicks, 2) << "press and release are both routed in one frame";
}

TEST_F(RoutingTest, ClickCommandErrors) {
    SceneObject* o = Box("Play", {100, 100}, {200, 80});
    auto* button = o->AddComponent<Button>();
    SceneObject* plain = w.Create("Plain", &canvas->Object());
    SceneObject* panel = Box("Panel", {600, 0}, {100, 100});
    // Its centre lies at 1270 + 50 = 1320, beyond the 1280 wide screen, although its left edge is
    // still visible.
    SceneObject* off = Box("Off", {1270, 0}, {100, 100});
    off->AddComponent<Button>();
    SceneObject* ghost = Element("Ghost", nullptr, {0, 0}, {0, 0}, {800, 100}, {50, 50}, false);

    struct Case {
        const char* what;
        SceneObject* element;
        std::function<void()> setUp;
        std::string error;
    } cases[] = {
        {"no rectangle", plain, [] {}, "'/Canvas/Plain' is not a UI element (it has no RectTransform)"},
        {"hidden", o, [&] { o->SetActive(false); }, "'/Canvas/Play' is not shown"},
        {"canvas disabled", o, [&] { canvas->SetEnabled(false); }, "'/Canvas/Play' is not on a shown canvas"},
        {"covered", o,
         [&] {
             Box("Popup", {0, 0}, {400, 400});
         },
         "'/Canvas/Play' is covered by '/Canvas/Popup' at (200.0, 140.0)"},
        {"switched off", o, [&] { button->interactable = false; }, "'/Canvas/Play' is not interactable"},
        {"nothing handles it", panel, [] {}, "nothing under the centre of '/Canvas/Panel' takes clicks"},
        {"off the screen", off, [] {}, "the centre of '/Canvas/Off' (1320.0, 50.0) is off the screen"},
        {"no raycast target", ghost, [] {},
         "nothing that takes pointer input is under the centre of '/Canvas/Ghost' (825.0, 125.0)"},
    };
    // Each case changes the scene, asks once and expects no target along with the exact message.
    // The cases share one scene, so each change is undone at the end of the pass; a popup left
    // standing would cover the button in the cases after it.
    for (const Case& c : cases) {
        c.setUp();
        std::string error;
        EXPECT_EQ(ui.QueueClick(*c.element, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // Undo.
        o->SetActive(true);
        canvas->SetEnabled(true);
        button->interactable = true;
        if (SceneObject* popup = w.scene().FindByName("Popup")) popup->SetActive(false);
    }
    // No frame has run in this test, so a press queued by one of the refused commands would still
    // be waiting here.
    EXPECT_TRUE(input.PendingEvents().empty()) << "a refused click queues nothing";
}

TEST_F(RoutingTest, TextOfLabelsAndFields) {
    SceneObject* label = Element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, false);
    label->AddComponent<Text>()->text = "$ 400";
    EXPECT_EQ(UISystem::GetText(*label), "$ 400");
    // An element without text gives no value at all, which callers can tell apart from a label
    // that is blank.
    EXPECT_EQ(UISystem::GetText(*Box("Panel", {0, 0}, {1, 1})), std::nullopt);
}

TEST_F(RoutingTest, DrawListBackToFront) {
    Canvas* top = w.Add<Canvas>("Top");
    // Top was created after the fixture's canvas, and its higher order also places it last in the
    // draw list.
    top->sortingOrder = 2;
    Element("Map", &top->Object(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, false)->AddComponent<RawImage>();
    SceneObject* panel = Box("Panel", {10, 10}, {300, 200});
    Box("Icon", {5, 5}, {10, 10}, panel);
    Box("Hidden", {0, 0}, {10, 10})->SetActive(false);
    SceneObject* label = Element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, false);
    label->AddComponent<Text>()->SetEnabled(false);

    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    std::vector<std::string> names;
    for (const UiDrawItem& i : items) names.push_back(i.graphic->Object().Name());
    // Parents come before their children and lower canvases before higher ones. Hidden is inactive
    // and Label's text is disabled, so neither appears.
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Icon", "Map"}));
    ASSERT_EQ(items.size(), 3u);
    // Corner 0 is the bottom left: the panel's 10 plus the icon's own 5. Corner 2 is the top
    // right, 10 units further on both axes.
    EXPECT_EQ(items[1].corners[0], Vec3(15, 15, 0));
    EXPECT_EQ(items[1].corners[2], Vec3(25, 25, 0));
    EXPECT_EQ(items[2].canvasSortingOrder, 2);
    EXPECT_EQ(At({50, 50}), "Map") << "what is drawn last is hit first";
}

TEST_F(RoutingTest, ASceneChangeDropsHeldPointers) {
    LoggedBox("A", {0, 0}, {100, 100});
    input.PointerDown(0, {50, 50});
    w.Tick();
    w.engine().NewScene("Next");
    // The fixture's canvas belonged to the old scene, so the new scene needs its own.
    Canvas* next = w.Add<Canvas>("Canvas");
    Element("B", &next->Object(), {0, 0}, {0, 0}, {0, 0}, {100, 100})->AddComponent<PointerLog>();
    // B now lies where A was. The finger is still down, but its press was made in the old scene,
    // so B must not receive the rest of it.
    input.PointerDrag(0, {60, 60});
    input.PointerUp(0, {60, 60});
    w.Tick();
    EXPECT_EQ(events(), (Events{"A:down#0"})) << "the old press ends with its scene; B never saw it";
    // The pointer id is free again: a fresh press works normally in the new scene.
    input.PointerDown(0, {50, 50});
    w.Tick();
    EXPECT_EQ(events().back(), "B:down#0");
}

namespace {
// A graphic of the game's own kind, and a game component that is neither a
// graphic nor a control.
class Swatch : public Graphic {};
// Derives straight from Component and overrides a single pointer callback, which is enough for
// HandlerAt to return its object.
class Tally : public Component {
  public:
    int presses = 0;
    void OnPointerDown(const PointerEventData&) override { ++presses; }
};
}  // namespace

TEST_F(RoutingTest, GraphicsAndHandlersOfTheGamesOwnKinds) {
    // Each kind is told apart the same way on every object and in every search.
    SceneObject* a = Element("A", nullptr, {0, 0}, {0, 0}, {100, 100}, {100, 100}, false);
    a->AddComponent<Swatch>();
    Tally* tally = a->AddComponent<Tally>();
    SceneObject* b = Element("B", nullptr, {0, 0}, {0, 0}, {300, 100}, {100, 100}, false);
    // On A the graphic is added before the handler, on B after it, so the outcome must not depend
    // on the order of the components.
    Tally* other = b->AddComponent<Tally>();
    b->AddComponent<Swatch>()->raycastTarget = false;
    // The second round asks the same questions again, so that anything remembered from the first
    // search must give the same answers.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(At({150, 150}), "A");
        EXPECT_EQ(At({350, 150}), "null") << "not a raycast target";
    }
    EXPECT_EQ(ui.HandlerAt({150, 150}), a);
    input.PointerDown(1, {150, 150});
    w.Tick();
    EXPECT_EQ(tally->presses, 1);
    EXPECT_EQ(other->presses, 0);
    std::vector<UiDrawItem> items;
    ui.CollectDrawList(items);
    // B is drawn even though it takes no pointer: the raycast flag affects hits, not the draw
    // list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic->Object().Name(), "A");
    EXPECT_EQ(items[1].graphic->Object().Name(), "B");
}
