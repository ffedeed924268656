// Test types that hold every kind of field the registry accepts, registered
// by RegisterAllFieldTypes() (safe to call again).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Texture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

enum class Gear { Neutral, Drive, Reverse = 7 };

// A stand-in for an audio clip kind owned by another folder.
struct TestClip : Asset {
    std::string bytes;
};

struct Stop {
    std::string label;
    Ref<SceneObject> point;
    float wait = 1.5f;
};

struct Route {
    std::string endCityName = "Rome";
    int32_t cash = 100;
    std::vector<Stop> stops;
    std::array<Ref<SceneObject>, 2> marks;
};

class Everything : public Component {
  public:
    bool flag = true;
    int32_t count = 3;
    float speed = 2.5f;
    double precise = 0.125;
    std::string label = "bus";
    Vec2 v2{1, 2};
    Vec3 v3{1, 2, 3};
    Vec4 v4{1, 2, 3, 4};
    Quat turn{1, 0, 0, 0};
    Color tint{1, 0.5f, 0.25f, 1};
    Gear gear = Gear::Drive;
    Ref<SceneObject> target;
    Ref<SceneObject> spawn;  // a transform
    Ref<Everything> peer;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<TestClip> clip;
    std::vector<int32_t> numbers;
    std::vector<bool> bits;
    std::vector<Ref<SceneObject>> objects;
    std::array<float, 3> fixed{0.5f, 0.5f, 0.5f};
    Ref<SceneObject> points[4];
    Route route;
    std::array<Route, 2> routes;
    std::vector<Route> moreRoutes;
    SceneEvent onDone;

    int calls = 0;
    std::string heard;
    int Calls() const { return calls; }
    void Ping() { ++calls; }
    void Add(int n) { calls += n; }
    void Say(std::string s, float f, bool b) {
        heard = s + ":" + std::to_string(f) + ":" + (b ? "yes" : "no");
    }
    void SetGear(Gear g) { gear = g; }
};

// A component whose Awake records whether its fields were already set.
class AwakeProbe : public Component {
  public:
    int value = 0;
    Ref<SceneObject> other;
    static std::vector<std::string>& Log();
    void Awake() override;
    void OnEnable() override;
    void Start() override;
};

// Derived class: base fields are found through it.
class BaseThing : public Component {
  public:
    int32_t baseValue = 11;
    void Poke() { ++baseValue; }
};
class DerivedThing : public BaseThing {
  public:
    std::string extra = "x";
};

void RegisterAllFieldTypes();
