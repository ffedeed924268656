// A small world for the app's tests: an engine with two scenes built in code
// ("Main" and "Other"), every class registered, and a Protocol over it.
//
// "Main":
//   /Root          tag Player, AppProbe (target -> /Root/Child)
//     /Child
//     /Twin[0] /Twin[1]   two children of one name
//   /Hidden        inactive, tag Player, AppProbe
//   /Canvas        Canvas
//     /Button      RectTransform 200x50 at (100,100), Image, Button (onClick hides /Canvas/Label), PressLog
//     /Label       RectTransform, Text "Hello"
//   /Speaker       AudioSource (clip "Horn", loop), Animator (aniSpeed float, isTrue bool, Walking trigger)
//   /Ground        BoxCollider 100 x 1 x 100, its top at y = 0
//   /Bus           at (0, 1.5, 0): Rigidbody, BoxCollider 2.5 x 3 x 10, VehicleController
//   /Crate         Rigidbody without gravity
#pragma once

#include "app/GameTypes.h"
#include "app/Protocol.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PointerEvent.h"
#include "engine/data/WallClock.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

// A component with a field of every common kind and two operations.
class AppProbe : public Component {
  public:
    int count = 0;
    float speed = 1.5f;
    std::string label = "probe";
    Vec3 offset{1, 2, 3};
    Ref<SceneObject> target;
    bool started = false;
    int updates = 0;

    void Start() override { started = true; }
    void Update() override { ++updates; }
    int Add(int a, int b) { return a + b; }
    void Bump() { ++count; }
    // Draws from the engine's random generator (replays must repeat it).
    void Roll() { count += GetEngine().GetRandom().Range(0, 1000); }
};

// Counts the presses and releases its object gets.
class PressLog : public Component {
  public:
    int downs = 0;
    int ups = 0;
    void OnPointerDown(const PointerEventData&) override { ++downs; }
    void OnPointerUp(const PointerEventData&) override { ++ups; }
};

inline void RegisterAppTestTypes() {
    TypeRegistry& reg = TypeRegistry::Global();
    GameTypes::RegisterAll(reg);
    reg.Component<AppProbe>("AppProbe")
        .Field("count", &AppProbe::count)
        .Field("speed", &AppProbe::speed)
        .Field("label", &AppProbe::label)
        .Field("offset", &AppProbe::offset)
        .Field("target", &AppProbe::target)
        .Field("started", &AppProbe::started)
        .Method("Add", &AppProbe::Add)
        .Method("Bump", &AppProbe::Bump)
        .Method("Roll", &AppProbe::Roll);
    reg.Component<PressLog>("PressLog").Field("downs", &PressLog::downs).Field("ups", &PressLog::ups);
}

inline bool BuildMainScene(Scene& s, std::string&) {
    SceneObject* root = s.CreateObject("Root");
    root->SetTag("Player");
    root->SetPosition({1, 2, 3});
    SceneObject* child = s.CreateObject("Child", root);
    s.CreateObject("Twin", root);
    s.CreateObject("Twin", root)->SetLocalPosition({0, 5, 0});
    root->AddComponent<AppProbe>()->target = child;

    SceneObject* hidden = s.CreateObject("Hidden");
    hidden->SetTag("Player");
    hidden->AddComponent<AppProbe>();
    hidden->SetActive(false);

    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = s.CreateObject("Button", canvas);
    auto* rt = button->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({200, 50});
    rt->SetAnchoredPosition({100, 100});
    button->AddComponent<Image>();
    button->AddComponent<PressLog>();
    SceneObject* label = s.CreateObject("Label", canvas);
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->SetAnchors({0, 0}, {0, 0});
    lrt->SetPivot({0, 0});
    lrt->SetSizeDelta({100, 20});
    lrt->SetAnchoredPosition({600, 600});
    label->AddComponent<Text>()->text = "Hello";
    button->AddComponent<Button>()->onClick.AddSetActive(label, false);

    SceneObject* speaker = s.CreateObject("Speaker");
    auto* audio = speaker->AddComponent<AudioSource>();
    audio->clip = AudioClip::Make("Horn", 2.0f);
    audio->loop = true;
    audio->playOnAwake = false;
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"aniSpeed", AnimatorParameterType::Float, 0.5f, false},
                              {"isTrue", AnimatorParameterType::Bool, 0.0f, true},
                              {"Walking", AnimatorParameterType::Trigger, 0.0f, false}};
    AnimatorState idle;
    idle.name = "Idle";
    controller->states = {idle};
    speaker->AddComponent<Animator>()->controller = controller;

    SceneObject* ground = s.CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    SceneObject* bus = s.CreateObject("Bus");
    bus->SetPosition({0, 1.5f, 0});
    bus->AddComponent<Rigidbody>()->SetMass(8000);
    bus->AddComponent<BoxCollider>()->SetSize({2.5f, 3, 10});
    bus->AddComponent<VehicleController>()->keyboardInput = false;
    SceneObject* crate = s.CreateObject("Crate");
    crate->SetPosition({20, 5, 0});
    crate->AddComponent<Rigidbody>()->SetUseGravity(false);
    crate->AddComponent<BoxCollider>();
    return true;
}

inline bool BuildOtherScene(Scene& s, std::string&) {
    s.CreateObject("Elsewhere")->AddComponent<AppProbe>();
    return true;
}

struct AppWorld {
    Engine engine{EngineOptions{42}};

    explicit AppWorld(bool load = true) {
        VehicleController::ResetSharedState();
        RegisterAppTestTypes();
        engine.RegisterScene("Main", BuildMainScene);
        engine.RegisterScene("Other", BuildOtherScene);
        if (load) engine.LoadSceneNow("Main");
    }
    ~AppWorld() {
        WallClock::Game().UseSystem();
        VehicleController::ResetSharedState();
    }
};

struct ProtocolTest : ::testing::Test {
    AppWorld world;
    Engine& engine = world.engine;
    Protocol protocol{engine};

    JsonValue AskLine(const std::string& line) { return JsonValue::parse(protocol.HandleLine(line)); }
    JsonValue Ask(const JsonValue& request) { return AskLine(request.dump()); }
    // Asks and expects an ok answer.
    JsonValue Ok(const JsonValue& request) {
        JsonValue a = Ask(request);
        EXPECT_EQ(a.value("ok", false), true) << request.dump() << " -> " << a.dump();
        return a;
    }
    // Asks and expects an error answer; returns its message.
    std::string Error(const JsonValue& request) {
        JsonValue a = Ask(request);
        EXPECT_EQ(a.value("ok", true), false) << request.dump() << " -> " << a.dump();
        return a.value("error", std::string());
    }
    AppProbe& RootProbe() { return *engine.ActiveScene()->FindPath("/Root")->GetComponent<AppProbe>(); }
};
