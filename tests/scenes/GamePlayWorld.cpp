/*
 * Loads the GamePlay scene from the assets folder into a test world and plays it as a driver
 * would, steering the selected bus through simulated frames. The constructor registers types,
 * installs the assets, stores the chosen city and bus and then loads the scene. After that the
 * calls build on each other: ChooseRouteAndBoard first drives into the departure stop if the route
 * list is not open, and DriveRoute then follows the chosen route's points. Both drives go through
 * Follow, which sets the vehicle's input before every tick. Failures are returned as false with
 * the reason in error.
 */
#include "GamePlayWorld.h"

#include "app/GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/RegisterTraffic.h"
#include "screens/LevelSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include "support/SourceDir.h"

void RegisterGamePlayTypes() {
    // The registry is shared by the whole process while each test builds its own world, so the
    // static initialiser makes the registration run once only.
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        GameTypes::RegisterAll(reg);
        // The traffic guards and the walking driver are not on the app's list yet.
        if (!reg.Find("Driver")) RegisterTrafficAndDriverTypes(reg);
        return true;
    }();
    (void)done;
}

// The city counts from 1 and the bus from 0. If the assets cannot be loaded or installed, the
// constructor returns before the scene is loaded, so callers must check loaded before using
// anything else.
GamePlayWorld::GamePlayWorld(int city, int bus, float frameTime) : w(frameTime), city_(city), bus_(bus) {
    RegisterGamePlayTypes();
    // Shared vehicle state outlives a single world, so it is reset here to keep an earlier test in
    // the same process from affecting this one.
    VehicleController::ResetSharedState();
    const std::filesystem::path root = SourceDir();
    const std::filesystem::path assets = root / "assets";
    AssetManifest manifest;
    if (!manifest.LoadFolder(assets, error) || !manifest.Install(w.engine(), error)) return;
    // Both values have to be in the store before the scene loads, so that its components find them
    // from the start.
    w.store().SetInt("CurrentLevel", city);
    w.store().SetInt("SelectedPlayer", bus);
    loaded = w.engine().LoadSceneNow("GamePlay", &error);
}

GameController* GamePlayWorld::Controller() {
    SceneObject* o = Find("GameController");
    return o ? o->GetComponent<GameController>() : nullptr;
}

SceneObject* GamePlayWorld::Bus() {
    GameController* gc = Controller();
    // An index outside the bus list gives null, which Player and Vehicle pass on to their callers.
    if (!gc || bus_ < 0 || static_cast<size_t>(bus_) >= gc->bus.size()) return nullptr;
    return gc->bus[static_cast<size_t>(bus_)].Get();
}

PlayerController* GamePlayWorld::Player() {
    SceneObject* b = Bus();
    return b ? b->GetComponent<PlayerController>() : nullptr;
}

VehicleController* GamePlayWorld::Vehicle() {
    SceneObject* b = Bus();
    return b ? b->GetComponent<VehicleController>() : nullptr;
}

bool GamePlayWorld::PanelShown(const std::string& name) {
    SceneObject* o = Find(name);
    // A panel that does not exist counts as not shown, and so does one whose parent is inactive.
    return o && o->ActiveInHierarchy();
}

bool GamePlayWorld::DriveIntoDepartureStop() {
    PlayerController* pc = Player();
    if (!pc) {
        error = "no selected bus";
        return false;
    }
    // Input given earlier would be pointless, so the bus waits up to 30 seconds for the driver to
    // be aboard and his cut scene to be over.
    if (!RunUntil([&] { return pc->DriverAboard() && !pc->iSCutScene; }, 30.0)) {
        error = "the driver did not take his seat";
        return false;
    }
    GameController* gc = Controller();
    // CurrentLevel counts from 1. A stored 0 becomes -1, which the next check rejects before the
    // value is cast to an unsigned index.
    const int city = w.store().GetInt("CurrentLevel") - 1;
    SceneObject* stop = city >= 0 && static_cast<size_t>(city) < gc->pessengerPickPoints.size()
                            ? gc->pessengerPickPoints[static_cast<size_t>(city)].Get()
                            : nullptr;
    if (!stop) {
        error = "the city has no departure stop";
        return false;
    }
    // With a single point Follow treats the stop as the final waypoint and slows towards it. The
    // drive ends as soon as the route list opens, even if the centre has not been reached.
    if (!Follow(
            {stop->Position()}, [&] { return PanelShown("RouteSelectionPanel"); }, 60.0)) {
        error = "the route list did not open at the departure stop: " + error;
        return false;
    }
    return true;
}

bool GamePlayWorld::ChooseRouteAndBoard(int path) {
    if (!PanelShown("RouteSelectionPanel") && !DriveIntoDepartureStop()) return false;
    // A player takes a moment to read the list; by then every component of the shown bus has started.
    w.Ticks(10);
    SceneObject* ui = Find("GameUI");
    auto* list = ui ? ui->GetComponent<LevelSelection>() : nullptr;
    if (!list) {
        error = "no LevelSelection on GameUI";
        return false;
    }
    if (!TypeRegistry::Global().Invoke(*list, "OnClickSelect", JsonValue::array({path}), nullptr, nullptr,
                                       &error))
        return false;
    PlayerController* pc = Player();
    // The start of the cut scene is awaited first, because its flag is also false before boarding
    // and the next wait would otherwise succeed at once.
    if (!RunUntil([&] { return pc->iSCutScene; }, 2.0)) {
        error = "boarding did not begin";
        return false;
    }
    if (!RunUntil([&] { return !pc->iSCutScene && Vehicle()->Enabled(); }, 25.0)) {
        error = "driving did not come back after boarding";
        return false;
    }
    return true;
}

float GamePlayWorld::TurnReach(const std::vector<Vec3>& points, size_t k) {
    // The first and last points have no leg on one side, so no turn can be measured there.
    if (k == 0 || k + 1 >= points.size()) return 9.0f;
    const Vec3 in = points[k] - points[k - 1], out = points[k + 1] - points[k];
    const float c = glm::dot(Math::Normalize(Vec3{in.x, 0, in.z}), Math::Normalize(Vec3{out.x, 0, out.z}));
    // A cosine below 0.5 means a turn of more than 60 degrees. A right-angled corner gives 0 and a
    // reach of 13, while a 30 degree bend gives about 0.87 and keeps 9.
    return c < 0.5f ? 13.0f : 9.0f;
}

bool GamePlayWorld::CrossingCarAhead(SceneObject& bus) {
    const Vec3 p = bus.Position(), fwd = bus.Forward(), right = bus.Right();
    auto* box = bus.GetComponent<BoxCollider>();
    // Distances ahead are measured from the bus's centre, so half its length is added to find its
    // front. Without a box collider 6 is assumed.
    const float half = box ? box->Size().z * 0.5f : 6.0f;
    for (SceneObject* car : scene().FindAllWithTag("Traffic")) {
        auto* body = car->GetComponent<Rigidbody>();
        if (!body || body->IsKinematic()) continue;  // stopped for the bus: the bus goes first
        const float across = glm::dot(car->Forward(), right);
        if (std::fabs(across) < 0.5f) continue;  // along the bus's street, in its own lane
        const Vec3 to = car->Position() - p;
        const float ahead = glm::dot(to, fwd), side = glm::dot(to, right);
        // Its lane ahead, near enough to stop short of it (once the bus is in the lane, the car waits).
        if (ahead < half + 1.5f || ahead > half + 26.0f) continue;
        const bool inTheWay = std::fabs(side) < 4.5f;
        // Opposite signs mean the car is closing on the bus's line. One 20 to the left facing
        // right gives -20 and counts, while one 20 to the right facing right gives 20 and has
        // already crossed.
        const bool coming = side * across < 0.0f && std::fabs(side) < 28.0f;
        if (inTheWay || coming) return true;
    }
    return false;
}

bool GamePlayWorld::DriveRoute(double seconds) {
    GameController* gc = Controller();
    std::vector<Vec3> points;
    for (const auto& p : gc->points)
        if (SceneObject* o = p.Get()) points.push_back(o->Position());
    // Follow reads its first point without checking, so an empty list must be stopped here.
    if (points.empty()) {
        error = "the route has no waypoints";
        return false;
    }
    return Follow(
        points, [&] { return PanelShown("LevelCompletePanel"); }, seconds);
}

bool GamePlayWorld::Follow(const std::vector<Vec3>& points, const std::function<bool()>& done,
                           double seconds) {
    SceneObject* bus = Bus();
    VehicleController* vc = Vehicle();
    size_t next = 0;
    // The limit is in game time, so it does not depend on how fast the test machine runs.
    const double end = w.time().GameTime() + seconds;
    while (!done()) {
        if (PanelShown("LevelFailedPanel") || w.time().GameTime() > end) {
            const Vec3 p = bus->Position();
            std::ostringstream msg;
            msg << "the bus stopped at (" << p.x << ", " << p.z << ") heading for waypoint " << next << " of "
                << points.size() << (PanelShown("LevelFailedPanel") ? " (level failed)" : " (out of time)");
            error = msg.str();
            return false;
        }
        const Vec3 p = bus->Position();
        auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
        float d = Math::Length(flat(points[next] - p));
        // A turning waypoint counts as passed a little earlier, so the bus swings round it on its own
        // side of the junction instead of running wide into the far lane.
        if (next + 1 < points.size() && d < TurnReach(points, next)) {
            ++next;
            // The distance must be measured again for the new waypoint, since the speed rules
            // below use it. The final waypoint is never passed, so next stays in range.
            d = Math::Length(flat(points[next] - p));
        }
        const bool last = next + 1 == points.size();
        const Vec3 to = flat(points[next] - p);
        const float localX = glm::dot(to, bus->Right());
        const float localZ = glm::dot(to, bus->Forward());
        // Zero is straight ahead and positive is to the right. Steering reaches full lock at 0.45
        // radians, so an angle of 0.225 gives half lock.
        const float angle = std::atan2(localX, localZ);
        const float steer = std::clamp(angle / 0.45f, -1.0f, 1.0f);
        // Slow for corners and for the stop; stand still inside the stop zone.
        float target = 13.0f;
        if (!last && d < 35.0f) {
            const Vec3 after = flat(points[next + 1] - points[next]);
            // The clamp keeps rounding from pushing the dot product just outside the range acos
            // accepts, which would give NaN.
            const float turn =
                std::acos(std::clamp(glm::dot(Math::Normalize(after), Math::Normalize(to)), -1.0f, 1.0f));
            if (turn > 0.5f) target = 5.0f;
        }
        if (std::fabs(angle) > 0.6f) target = std::min(target, 5.0f);
        // The target falls in line with the distance: 7 at 23 from the stop, and 0 from 3 inwards.
        if (last) target = std::min(target, std::max(0.0f, (d - 3.0f) * 0.35f));
        // Give way to a car crossing ahead that is not already waiting for the bus.
        if (CrossingCarAhead(*bus)) target = 0.0f;
        const float speed = vc->ForwardSpeed();
        const float throttle = std::clamp((target - speed) * 0.5f, 0.0f, 1.0f);
        // Within 4 of the final point the brake is fully on, whatever small target speed is left.
        // Elsewhere it grows with the excess, so 1 too fast gives 0.4.
        const float brake = last && d < 4.0f ? 1.0f : std::clamp((speed - target) * 0.4f, 0.0f, 1.0f);
        vc->SetExternalInput(throttle, brake, steer, false);
        if (std::getenv("CITYBUS_FOLLOWER_TRACE") && ++frames_ % 30 == 0)
            std::fprintf(stderr, "t=%.1f scale=%g pos=(%.1f, %.1f) next=%zu d=%.1f v=%.1f steer=%.2f\n",
                         w.time().GameTime(), w.time().TimeScale(), p.x, p.z, next, d, speed, steer);
        // The counter advances only in the condition above, so this one tests the same value and
        // lists nearby cars on the same frames.
        if (std::getenv("CITYBUS_FOLLOWER_TRACE") && frames_ % 30 == 0)
            for (SceneObject* car : scene().FindAllWithTag("Traffic"))
                if (Math::Distance(car->Position(), p) < 20.0f)
                    std::fprintf(stderr, "   car %s at (%.1f, %.1f) fwd (%.2f, %.2f) kin %d\n",
                                 car->Name().c_str(), car->Position().x, car->Position().z, car->Forward().x,
                                 car->Forward().z, car->GetComponent<Rigidbody>()->IsKinematic() ? 1 : 0);
        w.Tick();
    }
    vc->ClearExternalInput();
    return true;
}
