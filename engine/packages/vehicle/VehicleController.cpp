/*
 * Turns pedal and steering input into spring, tyre and drag forces on a Rigidbody, one physics
 * step at a time, and keeps a process-wide record of which bus is driven. FixedUpdate does the
 * physics in a fixed chain: input and selector, steering angle, ray casts, suspension loads, drive
 * and brake totals, tyre forces, and last engine speed and gears. Each stage reads what the stage
 * before it left in the per-wheel state or in locals, so the stages cannot be reordered freely.
 * Update runs per frame instead: it claims the driven role, reads one-shot keys, advances the
 * motor and places the wheel visuals from the last step's results. Start must size the wheel state
 * after the wheels exist, and FixedUpdate sizes it again if the list changes length.
 */
#include "engine/packages/vehicle/VehicleController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/packages/vehicle/WheelRaycaster.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

// m/s: the damper never acts on a faster compression (a hard landing).
constexpr float kMaxCompressionSpeed = 5.0f;
// The most a wheel carries, in multiples of its share of the weight at rest.
constexpr float kMaxLoadFactor = 4.0f;

// The flags are copies that only a driven bus's Update refreshes, so they keep their last values
// when no bus writes them.
struct SharedState {
    Ref<VehicleController> driven;
    bool engineRunning = false;
    bool reverse = false;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// global objects are initialised.
SharedState& Shared() {
    static SharedState state;
    return state;
}

// NaN and infinity become 0 rather than a limit, so a broken throttle value releases the pedal;
// std::clamp alone would let NaN through into the forces.
float Finite01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
float FiniteSigned(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// A NaN length also fails the comparison and yields the fallback, which is returned as given, so
// callers pass a unit vector.
Vec3 NormalizedOr(const Vec3& v, const Vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}

}  // namespace

// A new set-up field must be added to this list by hand, or copies silently get its default.
// Members left out on purpose include body_, which would otherwise tie the copy to the original's
// Rigidbody, and the per-wheel state.
VehicleController::VehicleController(const VehicleController& other)
    : Component(other),
      wheels(other.wheels),
      maxSpeed(other.maxSpeed),
      maxReverseSpeed(other.maxReverseSpeed),
      maxAcceleration(other.maxAcceleration),
      brakeDeceleration(other.brakeDeceleration),
      engineBraking(other.engineBraking),
      rollingResistance(other.rollingResistance),
      airDrag(other.airDrag),
      maxSteerAngle(other.maxSteerAngle),
      highSpeedSteerAngle(other.highSpeedSteerAngle),
      steerSpeed(other.steerSpeed),
      suspensionLength(other.suspensionLength),
      suspensionSag(other.suspensionSag),
      suspensionDamping(other.suspensionDamping),
      antiRoll(other.antiRoll),
      rollInfluence(other.rollInfluence),
      grip(other.grip),
      centerOfMassDrop(other.centerOfMassDrop),
      engineStartTime(other.engineStartTime),
      engineRunningAtStart(other.engineRunningAtStart),
      automaticReverse(other.automaticReverse),
      maxDirectionChangeSpeed(other.maxDirectionChangeSpeed),
      keyboardInput(other.keyboardInput),
      canControl(other.canControl),
      motor_(other.motor_),
      gearbox_(other.gearbox_),
      tyre_(other.tyre_) {
    // The motor and gearbox are copied whole to keep their tuning, so the running state that came
    // along has to be shut off here.
    motor_.Stop();
    gearbox_.Engage(false);
}

// ---- the process-wide view --------------------------------------------------

VehicleController* VehicleController::Driven() {
    // A bus that is hidden (a scene's other buses) is driven by nobody.
    VehicleController* v = Shared().driven.Get();
    // The stored reference is left in place when a check fails, so the same bus counts as driven
    // again once it is active and controllable. The component's own enabled state is not tested
    // here; Update does that.
    return v && v->canControl && v->Object().ActiveInHierarchy() ? v : nullptr;
}

bool VehicleController::SharedEngineRunning() {
    return Shared().engineRunning;
}
bool VehicleController::SharedReverse() {
    return Shared().reverse;
}

// The role does not stay vacant for long while buses are running: the next controllable one to
// reach Update claims it.
void VehicleController::ResetSharedState() {
    Shared().driven = nullptr;
    Shared().engineRunning = false;
    Shared().reverse = false;
}

// ---- operations ---------------------------------------------------------------

void VehicleController::ToggleEngine() {
    motor_.startDuration = engineStartTime;
    motor_.Toggle();
    // A starting engine is not yet running, so the gearbox stays disengaged here and Update
    // engages it once the start sequence ends.
    gearbox_.Engage(motor_.IsRunning());
}

// Only stores the values; FixedUpdate merges them with the player's input at each step. A throttle
// of 1.7 is kept as 1, and a steer of -3 as -1.
void VehicleController::SetExternalInput(float throttle, float brake, float steer, bool handbrake) {
    external_.throttle = Finite01(throttle);
    external_.brake = Finite01(brake);
    external_.steer = FiniteSigned(steer);
    external_.handbrake = handbrake;
}

void VehicleController::ClearExternalInput() {
    external_ = VehicleInput{};
}

bool VehicleController::ToggleDirection() {
    return SetDirection(-gearbox_.Direction());
}

bool VehicleController::SetDirection(int direction) {
    if (direction != 1 && direction != -1) {
        Log::Warningf("VehicleController: {} is not a driving direction (1 or -1)", direction);
        return false;
    }
    // Asking for the direction already selected succeeds at any speed, because this test comes
    // before the speed limit.
    if (direction == gearbox_.Direction()) return true;
    // The absolute value makes rolling backwards count too. With the default limit of 2 m/s, a bus
    // at -3 m/s is refused and one at exactly 2 m/s is accepted.
    if (std::fabs(ForwardSpeed()) > maxDirectionChangeSpeed) {
        Log::Infof("VehicleController: the selector stays in {} at {:.1f} m/s",
                   gearbox_.Direction() > 0 ? "D" : "R", ForwardSpeed());
        return false;
    }
    // A manual change restarts the automatic-reverse timer, so a partly elapsed hold cannot flip
    // the selector straight back.
    directionHold_ = 0.0f;
    return gearbox_.SetDirection(direction);
}

// Taking control away needs no change to the shared reference, since Driven() checks canControl. A
// disabled bus only records the flag and claims the role later in OnEnable.
void VehicleController::SetCanControl(bool value) {
    canControl = value;
    if (value && IsActiveAndEnabled()) Shared().driven = this;
}

// ---- state ----------------------------------------------------------------------

float VehicleController::Speed() const {
    const Rigidbody* rb = Body();
    return rb ? glm::length(rb->Velocity()) : 0.0f;
}

float VehicleController::ForwardSpeed() const {
    const Rigidbody* rb = Body();
    // The dot product drops sideways and vertical motion: a bus sliding straight sideways at 3 m/s
    // has Speed() 3 and ForwardSpeed() 0.
    return rb ? glm::dot(rb->Velocity(), Object().Forward()) : 0.0f;
}

int VehicleController::GroundedWheels() const {
    return static_cast<int>(
        std::count_if(state_.begin(), state_.end(), [](const WheelState& w) { return w.grounded; }));
}

bool VehicleController::WheelGrounded(int index) const {
    // The state list is empty until the wheels are prepared, so a query before Start answers false
    // instead of reading out of range.
    return index >= 0 && index < static_cast<int>(state_.size()) &&
           state_[static_cast<size_t>(index)].grounded;
}

float VehicleController::WheelLoad(int index) const {
    if (index < 0 || index >= static_cast<int>(state_.size())) return 0.0f;
    return state_[static_cast<size_t>(index)].load;
}

// ---- lifecycle ------------------------------------------------------------------

Rigidbody* VehicleController::Body() const {
    // The lookup repeats as long as nothing was found, so a Rigidbody added after Start is still
    // picked up.
    if (!body_) body_ = GetComponent<Rigidbody>();
    return body_.Get();
}

void VehicleController::Start() {
    Body();
    if (wheels.empty()) LayOutDefaultWheels();
    PrepareWheels();
    motor_.startDuration = engineStartTime;
    // An engine set to run at the start skips the start sequence, unlike one started through
    // ToggleEngine.
    if (engineRunningAtStart && !motor_.IsRunning()) motor_.SetRunning();
    gearbox_.Engage(motor_.IsRunning());
}

void VehicleController::OnEnable() {
    // The compression remembered from before the bus was disabled is stale; without this flag the
    // first step could read the difference as a fast bump.
    resetSuspension_ = true;
    if (canControl) Shared().driven = this;
}

void VehicleController::OnDestroy() {
    // Only the bus that holds the role clears it, so destroying another bus leaves the driven one
    // and its flags alone.
    if (Shared().driven.Get() == this) ResetSharedState();
}

// Uses the first non-trigger box found, or the built-in size when there is none. For that built-in
// size of 2.5 x 3 x 12 centred at height 1.5, the wheels sit at x = ±1.0625, y = 0.4, with the
// axles at z = 3.36 and z = -2.64.
void VehicleController::LayOutDefaultWheels() {
    // Four wheels under the body's box: steered at the front, driven and
    // handbraked at the back, as on a city bus.
    Vec3 center{0.0f, 1.5f, 0.0f};
    Vec3 size{2.5f, 3.0f, 12.0f};
    const SceneObject& self = Object();
    for (const BoxCollider* box : self.GetComponentsInChildren<BoxCollider>(true)) {
        if (box->IsTrigger()) continue;
        // The box in the bus's own space (a box on a child object may be offset and scaled).
        const SceneObject& holder = box->Object();
        center = self.InverseTransformPoint(holder.TransformPoint(box->Center()));
        const Vec3 own = self.LossyScale(), theirs = holder.LossyScale();
        // The holder's world scale includes the bus's own scale, so dividing by that gives the
        // size in bus space: a box 6 long on a child scaled by 2 counts as 12. The absolute values
        // handle mirrored scales and the lower bound prevents division by zero.
        size = glm::abs(box->Size() * theirs) / glm::max(glm::abs(own), Vec3(1e-4f));
        break;
    }
    const float radius = 0.5f;
    const float halfTrack = size.x * 0.5f * 0.85f;
    const float y = center.y - size.y * 0.5f + radius * 0.8f;
    // Each axle is inset from its end of the box by a share of the length, but by no less than two
    // wheel radii, so a short body does not get wheels sticking out past its ends.
    const float front = center.z + size.z * 0.5f - std::max(radius * 2.0f, size.z * 0.22f);
    const float rear = center.z - size.z * 0.5f + std::max(radius * 2.0f, size.z * 0.28f);
    wheels.clear();
    for (float side : {-1.0f, 1.0f}) {
        VehicleWheel w;
        w.radius = radius;
        w.position = {side * halfTrack, y, front};
        w.steer = true;
        wheels.push_back(w);
    }
    for (float side : {-1.0f, 1.0f}) {
        VehicleWheel w;
        w.radius = radius;
        w.position = {side * halfTrack, y, rear};
        w.drive = true;
        w.handbrake = true;
        wheels.push_back(w);
    }
}

void VehicleController::PrepareWheels() {
    // state_[i] belongs to wheels[i]. Code that walks both lists relies on equal sizes, and
    // rebuilding also resets spin, load and contact.
    state_.assign(wheels.size(), WheelState{});
    // Anti-roll bars join the two wheels of an axle: the nearest wheel on the other side.
    for (size_t i = 0; i < wheels.size(); ++i) {
        float best = 0.5f;  // metres along the body at most between the two wheels of an axle
        for (size_t j = 0; j < wheels.size(); ++j) {
            // A product of zero or more means the same side or a wheel on the centre line, and
            // such wheels are not paired. With x = -1 and x = 1 the product is -1, so they
            // qualify.
            if (i == j || wheels[i].position.x * wheels[j].position.x >= 0.0f) continue;
            const float dz = std::fabs(wheels[i].position.z - wheels[j].position.z);
            // The strict comparison keeps the first of equally near wheels and leaves out any that
            // are 0.5 m or more away. Pairing need not be mutual: two left wheels may both choose
            // one right wheel, which itself points to only one of them.
            if (dz < best) {
                best = dz;
                state_[i].antiRollPartner = static_cast<int>(j);
            }
        }
    }
    resetSuspension_ = true;
}

// Combines held keys and held on-screen buttons into one input, starting from zero each time, so
// releasing a control takes effect at the next physics step. External input is merged later, in
// FixedUpdate.
VehicleInput VehicleController::GatherPlayerInput() {
    VehicleInput in;
    if (!canControl) return in;
    const bool driven = Driven() == this;
    if (keyboardInput && driven) {
        if (const InputSystem* keys = GetEngine().FindSystem<InputSystem>()) {
            if (keys->GetKey(Key::Up) || keys->GetKey(Key::W)) in.throttle = 1.0f;
            if (keys->GetKey(Key::Down) || keys->GetKey(Key::S)) in.brake = 1.0f;
            if (keys->GetKey(Key::Right) || keys->GetKey(Key::D)) in.steer += 1.0f;
            if (keys->GetKey(Key::Left) || keys->GetKey(Key::A)) in.steer -= 1.0f;
            if (keys->GetKey(Key::Space)) in.handbrake = true;
        }
    }
    // Left and right held together cancel to 0 and count as no steering key, which lets the analog
    // wheel act.
    const bool keySteers = in.steer != 0.0f;
    float steerButtons = 0.0f;
    float analogSteer = 0.0f;
    bool analogHeld = false;
    for (const VehicleInputButton* b : VehicleInputButton::All()) {
        if (!b->IsHeld()) continue;
        const VehicleController* target = b->vehicle.Get();
        // A button bound to a bus works for that bus even when another is being driven; an unbound
        // button goes to the driven bus only.
        if (target ? target != this : !driven) continue;
        const float amount = b->Amount();
        switch (b->input) {
            case VehicleButtonInput::Throttle:
                // The larger value wins rather than the sum, so a key and a half-pressed pedal
                // button together give 1, not 1.5.
                in.throttle = std::max(in.throttle, amount);
                break;
            case VehicleButtonInput::Brake:
                in.brake = std::max(in.brake, amount);
                break;
            case VehicleButtonInput::SteerLeft:
                steerButtons -= amount;
                break;
            case VehicleButtonInput::SteerRight:
                steerButtons += amount;
                break;
            case VehicleButtonInput::Handbrake:
                in.handbrake = true;
                break;
            case VehicleButtonInput::Steer:
                analogSteer += amount;
                analogHeld = true;
                break;
        }
    }
    // A key or a stick that steers wins over the wheel and the tilt.
    const bool stickSteers = external_.steer != 0.0f;
    // Example: with the wheel at -0.4 and the right key held, the result is 1; with no key and no
    // external steering it is -0.4. The left and right buttons are added in either case.
    if (analogHeld && !keySteers && !stickSteers) steerButtons += analogSteer;
    in.steer = std::clamp(in.steer + steerButtons, -1.0f, 1.0f);
    return in;
}

void VehicleController::Update() {
    const float dt = GetTime().DeltaTime();
    SharedState& shared = Shared();
    // Takes over a vacant role, for instance when the driven bus was hidden, disabled or lost its
    // driver. If several buses qualify, the first to update gets it.
    if (canControl && (!Driven() || !Driven()->IsActiveAndEnabled())) shared.driven = this;

    // One-shot keys; held keys and buttons are read by every physics step.
    if (keyboardInput && canControl && Driven() == this)
        if (const InputSystem* keys = GetEngine().FindSystem<InputSystem>()) {
            // A key press lasts one frame, while a frame may contain no physics step or several,
            // so reading it there could miss the press or toggle twice.
            if (keys->GetKeyDown(Key::E)) ToggleEngine();
            if (keys->GetKeyDown(Key::R)) ToggleDirection();
        }

    motor_.startDuration = engineStartTime;
    motor_.Update(dt);
    // The motor update above can finish the start sequence, and this is where the gearbox then
    // goes into gear.
    gearbox_.Engage(motor_.IsRunning());

    // Compares the stored reference, not Driven(), so a bus whose driver has left goes on
    // reporting its engine until another bus claims the role.
    if (shared.driven.Get() == this) {
        shared.engineRunning = motor_.IsRunning();
        shared.reverse = IsReverse();
    }
    PlaceWheelVisuals(dt);
}

void VehicleController::PlaceWheelVisuals(float dt) {
    // The wheel list may have changed since the last physics step; the visuals wait until
    // FixedUpdate has rebuilt the state.
    if (state_.size() != wheels.size()) return;
    const SceneObject& o = Object();
    const Quat rotation = o.Rotation();
    const Vec3 up = rotation * Math::Up;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelState& s = state_[i];
        // Wrapping to one turn keeps the angle small, so float precision does not fade on a long
        // drive. The angle advances even for wheels without a visual.
        s.spin = Math::Repeat(s.spin + s.spinSpeed * dt, 360.0f);
        SceneObject* visual = wheels[i].visual.Get();
        if (!visual) continue;
        const VehicleWheel& w = wheels[i];
        const Vec3 mount = o.TransformPoint(w.position);
        // The hit distance runs from the mount to the road, so taking off the radius gives the
        // wheel centre: a hit at 0.7 m with a 0.5 m radius puts it 0.2 m below the mount. A wheel
        // in the air hangs at full travel.
        const float drop = s.grounded ? std::max(0.0f, s.hitDistance - w.radius) : suspensionLength;
        visual->SetPosition(mount - up * drop);
        const float steer = w.steer ? steerAngle_ : 0.0f;
        // Read from the right: spin about the axle, then steer about the upright axis, then the
        // body's rotation. Swapping the first two would make a steered wheel wobble as it rolls.
        visual->SetRotation(rotation * Math::AngleAxis(steer, Math::Up) *
                            Math::AngleAxis(s.spin, Math::Right));
    }
}

void VehicleController::FixedUpdate() {
    Rigidbody* rb = Body();
    // A kinematic body does not respond to forces, so the whole step is skipped for it, including
    // input and gears.
    if (!rb || !rb->IsActiveAndEnabled() || rb->IsKinematic()) return;
    PhysicsWorld* world = rb->World();
    if (!world) return;
    if (state_.size() != wheels.size()) PrepareWheels();
    if (!centerOfMassSet_) {
        // A bus carries its weight low (engine, axles, floor): lower the centre
        // of mass from the middle of the body's volume, once.
        centerOfMassSet_ = true;
        if (centerOfMassDrop != 0.0f && std::isfinite(centerOfMassDrop)) {
            world->EnsureBuilt();
            const float scaleY = std::fabs(Object().LossyScale().y);
            const Vec3 com = rb->CenterOfMass();
            // The centre of mass is in the body's own space, so the drop in metres is divided by
            // the vertical scale: 0.8 m on a bus scaled by 2 becomes 0.4 units.
            rb->SetCenterOfMass(com - Vec3{0.0f, centerOfMassDrop / std::max(scaleY, 1e-3f), 0.0f});
            world->EnsureBuilt();
        }
    }
    const float dt = GetTime().FixedDeltaTime();
    // Written as a negation so that a NaN time step is rejected as well; dt divides the
    // compression change further down.
    if (!(dt > 0.0f) || wheels.empty()) return;

    const SceneObject& o = Object();
    // A bus placed from code since the last step (a teleport) reaches the
    // simulation only in the coming step; forces computed from the new place
    // would act on the body where it was. Hand the placement over first.
    if (Math::Distance(o.Position(), rb->Position()) > 1e-3f ||
        Math::Angle(o.Rotation(), rb->Rotation()) > 0.05f) {
        world->SyncTransforms();
        resetSuspension_ = true;
    }
    const Quat rotation = o.Rotation();
    const Vec3 up = rotation * Math::Up;
    const Vec3 forward = rotation * Math::Forward;
    const float mass = rb->Mass();
    const Vec3 velocity = rb->Velocity();
    const float forwardSpeed = glm::dot(velocity, forward);
    const float gravity = glm::length(world->Gravity());

    // --- Input ------------------------------------------------------------------
    player_ = GatherPlayerInput();
    VehicleInput in;
    if (canControl) {
        in.throttle = std::max(player_.throttle, external_.throttle);
        in.brake = std::max(player_.brake, external_.brake);
        in.steer = std::clamp(player_.steer + external_.steer, -1.0f, 1.0f);
        in.handbrake = player_.handbrake || external_.handbrake;
    } else {
        // External input is dropped here as well, so a drive command set earlier has no effect
        // until control returns.
        in.handbrake = true;  // parked while the driver is away
    }
    if (automaticReverse && motor_.IsRunning()) {
        const int dir = gearbox_.Direction();
        // Both conditions need one pedal pressed and the other released. After the change to
        // reverse the brake is still held, which fails wantsForward, so the selector does not flip
        // back and forth.
        const bool wantsBack = dir > 0 && forwardSpeed < 0.5f && in.brake > 0.1f && in.throttle < 0.1f;
        const bool wantsForward = dir < 0 && forwardSpeed > -0.5f && in.throttle > 0.1f && in.brake < 0.1f;
        directionHold_ = wantsBack || wantsForward ? directionHold_ + dt : 0.0f;
        // With a step of 0.02 s the hold takes about 15 steps, so a brief stop does not select
        // reverse. This calls the gearbox directly, so maxDirectionChangeSpeed plays no part.
        if (directionHold_ >= 0.3f) {
            gearbox_.SetDirection(-dir);
            directionHold_ = 0.0f;
        }
    }
    gearbox_.Engage(motor_.IsRunning());
    const int direction = gearbox_.Direction();
    VehicleInput pedals = in;
    // From here on, pedals holds what the drive line should do, and in holds what the driver
    // pressed; steering and the handbrake are the same in both.
    if (automaticReverse && direction < 0) std::swap(pedals.throttle, pedals.brake);
    motor_.SetFuelInput(pedals.throttle);
    applied_ = pedals;

    // --- Steering -------------------------------------------------------------------
    const float topSpeed = std::max(1.0f, maxSpeed / 3.6f);
    const float speedShare = std::clamp(std::fabs(forwardSpeed) / topSpeed, 0.0f, 1.0f);
    // With the defaults, top speed is 22.2 m/s; at 11.1 m/s the share is 0.5 and the limit is
    // halfway between 35 and 10, or 22.5 degrees.
    const float steerLimit = Math::LerpUnclamped(maxSteerAngle, highSpeedSteerAngle, speedShare);
    // At 90 degrees per second and a 0.02 s step the wheels turn by at most 1.8 degrees per step,
    // also when returning to centre.
    steerAngle_ = Math::MoveTowards(steerAngle_, in.steer * steerLimit, steerSpeed * dt);
    steerAngle_ = std::clamp(steerAngle_, -std::fabs(maxSteerAngle), std::fabs(maxSteerAngle));

    // --- Suspension -------------------------------------------------------------------
    const size_t n = wheels.size();
    const float travel = std::max(0.01f, suspensionLength);
    const float staticLoad = mass * gravity / static_cast<float>(n);
    // The rate is chosen so that the static load compresses the spring by exactly the sag. For
    // 12000 kg on four wheels at 9.81 m/s^2, each carries 29430 N; a sag of 0.4 x 0.35 = 0.14 m
    // gives about 210200 N/m.
    const float spring = staticLoad / std::max(0.01f, suspensionSag * travel);
    const float damper =
        2.0f * std::max(0.0f, suspensionDamping) * std::sqrt(spring * mass / static_cast<float>(n));
    int grounded = 0;
    float totalLoad = 0.0f;
    rays_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        rays_[i].origin = o.TransformPoint(wheels[i].position);
        // The ray ends where the tyre would touch with the suspension fully extended: 0.35 + 0.5 =
        // 0.85 m with default values.
        rays_[i].maxDistance = travel + std::max(0.01f, wheels[i].radius);
    }
    WheelRaycaster::CastAll(*world, rb, -up, rays_);
    for (size_t i = 0; i < n; ++i) {
        WheelState& s = state_[i];
        const WheelHit& hit = rays_[i].hit;
        const float reach = rays_[i].maxDistance;
        const bool touching = rays_[i].touching;
        float compression = 0.0f;
        if (touching) {
            // A hit at 0.71 m on a 0.85 m ray means 0.14 m of compression.
            compression = std::max(0.0f, reach - hit.distance);
            s.contact = hit.point;
            s.normal = hit.normal;
            s.hitDistance = hit.distance;
        }
        // A jump of more than half the travel in one step is a placement (a
        // teleport, a bus set down at its start point), not a bump: no damper kick.
        const bool placed = resetSuspension_ || std::fabs(compression - s.compression) > travel * 0.5f;
        const float compressionSpeed = placed ? 0.0f
                                              : std::clamp((compression - s.compression) / dt,
                                                           -kMaxCompressionSpeed, kMaxCompressionSpeed);
        // Stored only after the speed was taken from the old value, which becomes the reference
        // for the next step.
        s.compression = compression;
        s.grounded = touching;
        float load = 0.0f;
        if (touching) {
            // The speed is negative while the spring extends, so the damper then reduces the load.
            // The clamp below stops it at 0, because a wheel can push the body up but not pull it
            // down.
            load = spring * compression + damper * compressionSpeed;
            if (compression > travel) load += spring * 3.0f * (compression - travel);  // bump stop
            // Never more than a few times the wheel's share of the weight, so a
            // bus set down too low rises instead of being thrown.
            load = std::clamp(load, 0.0f, staticLoad * kMaxLoadFactor);
        }
        s.load = load;
    }
    // Cleared only after the loop, because every wheel has to see the flag in the same step.
    resetSuspension_ = false;
    // Anti-roll bars: the more compressed wheel of an axle carries more.
    if (antiRoll > 0.0f) {
        for (size_t i = 0; i < n; ++i) {
            const int j = state_[i].antiRollPartner;
            if (j < 0 || static_cast<size_t>(j) >= n || !state_[i].grounded) continue;
            const float diff = state_[i].compression - state_[static_cast<size_t>(j)].compression;
            // Uses half the bar's force per wheel: 0.04 m of difference at 210200 N/m adds about
            // 4200 N on one side and removes as much on the other. Compressions do not change in
            // this loop, so the order of the wheels does not matter.
            state_[i].load = std::max(0.0f, state_[i].load + antiRoll * spring * diff * 0.5f);
        }
    }
    // Runs after the anti-roll pass so that the forces and totalLoad use the final loads; the
    // brake split below depends on that total.
    for (size_t i = 0; i < n; ++i) {
        WheelState& s = state_[i];
        if (!s.grounded) continue;
        ++grounded;
        totalLoad += s.load;
        rb->AddForceAtPosition(up * s.load, o.TransformPoint(wheels[i].position));
    }

    // --- Drive and brakes -----------------------------------------------------------------
    int drivenOnGround = 0;
    for (size_t i = 0; i < n; ++i)
        if (state_[i].grounded && wheels[i].drive) ++drivenOnGround;
    float driveTotal = 0.0f;
    if (motor_.IsRunning() && !gearbox_.InNeutral()) {
        const float limit = direction > 0 ? topSpeed : std::max(0.5f, maxReverseSpeed / 3.6f);
        const float along = forwardSpeed * static_cast<float>(direction);  // speed in the driving direction
        // Drive fades out over the last 0.3 m/s before the limit: 0.15 m/s below it, half remains.
        // Above the limit the drive is 0, but nothing here brakes the bus.
        const float governor = std::clamp((limit - along) / 0.3f, 0.0f, 1.0f);  // the governor
        driveTotal = mass * maxAcceleration * motor_.FuelInput() * motor_.TorqueShare() *
                     gearbox_.RelativeRatio() * governor * static_cast<float>(direction);
    }
    const bool coasting = motor_.IsRunning() && !gearbox_.InNeutral() && pedals.throttle < 0.05f;
    const float brakeTotal = mass * std::max(0.0f, brakeDeceleration) * pedals.brake;
    const float engineBrakeTotal = coasting ? mass * std::max(0.0f, engineBraking) : 0.0f;

    const Vec3 centerOfMass = rb->WorldCenterOfMass();
    // The lower bound of 1 avoids dividing by zero when no wheel touches the ground.
    const float massShare = mass / static_cast<float>(std::max(1, grounded));
    // Written at every step, so a grip value set through Tyres() does not last; change the
    // controller's field instead.
    tyre_.grip = grip;
    float drivenRpm = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const VehicleWheel& w = wheels[i];
        WheelState& s = state_[i];
        const float radius = std::max(0.01f, w.radius);
        if (!s.grounded) {
            s.spinSpeed *= 0.98f;
            continue;
        }
        const float steer = w.steer ? steerAngle_ : 0.0f;
        Vec3 heading = Math::AngleAxis(steer, up) * forward;
        // Removes the part of the heading that points into or out of the road, so on a slope the
        // tyre force stays in the surface.
        heading = NormalizedOr(heading - s.normal * glm::dot(heading, s.normal), forward);
        // The order of the cross product makes side point to the right: (0,1,0) x (0,0,1) =
        // (1,0,0). Swapping the operands would reverse the sign of latVelocity.
        const Vec3 side = NormalizedOr(glm::cross(s.normal, heading), rotation * Math::Right);
        const Vec3 pointVelocity = rb->GetPointVelocity(s.contact);

        TyreInput t;
        t.load = s.load;
        t.longVelocity = glm::dot(pointVelocity, heading);
        t.latVelocity = glm::dot(pointVelocity, side);
        t.massShare = massShare;
        t.dt = dt;
        t.locked = in.handbrake && w.handbrake;
        const float loadShare = totalLoad > 0.0f ? s.load / totalLoad : 0.0f;
        // Braking follows the load, so a wheel carrying 30% of the total gets 30% of the brake
        // force. Rolling resistance is added whether or not a pedal is pressed.
        t.brakeForce = brakeTotal * loadShare + rollingResistance * s.load;
        if (w.drive && drivenOnGround > 0) {
            // Only driven wheels on the ground share the drive, so when one lifts off, the others
            // receive its part.
            t.driveForce = driveTotal / static_cast<float>(drivenOnGround);
            t.brakeForce += engineBrakeTotal / static_cast<float>(drivenOnGround);
        }
        const TyreForce f = tyre_.Compute(t);
        // Tyre forces act between the road and the height of the centre of
        // mass, which keeps the tall body from rolling over in a turn.
        const float comHeight = glm::dot(centerOfMass - s.contact, up);
        // With the centre of mass 1.2 m above the contact and rollInfluence 0.25, the force acts
        // 0.9 m above the road, leaving a quarter of the lever that would roll the body.
        const Vec3 at = s.contact + up * (comHeight * (1.0f - std::clamp(rollInfluence, 0.0f, 1.0f)));
        rb->AddForceAtPosition(heading * f.longitudinal + side * f.lateral, at);

        // Spin follows the road speed rather than a simulated wheel: 10 m/s on a 0.5 m radius is
        // 20 rad/s, or about 1146 degrees per second. A locked wheel stands still.
        s.spinSpeed = t.locked ? 0.0f : t.longVelocity / radius * Math::Rad2Deg;
        if (w.drive) drivenRpm += std::fabs(t.longVelocity) / radius * 60.0f / (2.0f * Math::Pi);
    }
    // Multiplying by mass makes airDrag a deceleration: at 20 m/s the default gives 0.00025 x 400
    // = 0.1 m/s^2 for a bus of any weight.
    if (airDrag > 0.0f) rb->AddForce(-velocity * glm::length(velocity) * airDrag * mass);

    // --- Engine speed and gears ---------------------------------------------------------------
    if (drivenOnGround > 0) drivenRpm /= static_cast<float>(drivenOnGround);
    // The motor takes its speed from the average driven wheel first, and the gearbox then decides
    // on that new speed. A gear change here affects the drive force from the next step on.
    motor_.UpdateRpm(dt, gearbox_.EngineRpmAt(drivenRpm));
    gearbox_.Update(dt, motor_.Rpm());

    // The handbrake is not included, so a parked bus can stay asleep in the physics engine until a
    // pedal or the steering is used.
    const bool asked = pedals.throttle > 0.0f || pedals.brake > 0.0f || std::fabs(in.steer) > 0.0f;
    if (asked && rb->IsSleeping()) rb->WakeUp();
}
