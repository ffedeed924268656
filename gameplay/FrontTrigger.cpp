#include "gameplay/FrontTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineMover.h"
#include "gameplay/GateTrafficLine.h"
#include "gameplay/TrafficSignal.h"
#include "gameplay/WheelRotation.h"

#include <algorithm>
#include <cmath>

bool FrontTrigger::IsBlocker(const Collider& other) {
    // The bus or another vehicle's body. The physics reports a pair to both
    // sides, so this vehicle also hears about other vehicles' front volumes
    // that it stands in: those are trigger volumes, not blockers in its own
    // front volume.
    const SceneObject& o = other.Object();
    if (!other.IsTrigger() && (o.CompareTag("Player") || o.CompareTag("Traffic"))) return true;
    // A closed stop line at a junction or hold line at a gate (their colliders are on only while closed).
    return o.GetComponent<TrafficSignal>() || o.GetComponent<GateTrafficLine>();
}

void FrontTrigger::Start() {
    initRotation = Object().EulerAngles();
}

void FrontTrigger::FindParts() {
    partsOf_ = &Object();
    mover_ = GetComponent<SplineMover>();
    body_ = GetComponent<Rigidbody>();
    wheels_.clear();
    colliders_.clear();
    Object().ForEachInTree([this](SceneObject& part) {
        for (const auto& c : part.Components()) {
            if (c->IsDestroying()) continue;
            if (c->HasKind(kKindCollider))
                colliders_.emplace_back(static_cast<Collider*>(c.get()));
            else if (auto* wheel = dynamic_cast<WheelRotation*>(c.get()))
                wheels_.emplace_back(wheel);
        }
    });
}

void FrontTrigger::SetDistant(bool distant) {
    if (distant == distant_) return;
    if (partsOf_ != &Object()) FindParts();
    distant_ = distant;
    Rigidbody* body = body_.Get();
    const SplineMover* mover = mover_.Get();
    const bool waiting = mover && mover->IsPaused();
    if (distant) {
        // Only what is on goes off, and only that comes back on.
        switchedOff_.clear();
        for (const Ref<Collider>& r : colliders_)
            if (Collider* c = r.Get(); c && c->Enabled()) {
                c->SetEnabled(false);
                switchedOff_.push_back(r);
            }
        bodySwitchedOff_ = body && body->Enabled();
        if (bodySwitchedOff_) body->SetEnabled(false);
    } else {
        // The body first, so the colliders come back as its parts.
        if (body && bodySwitchedOff_) body->SetEnabled(true);
        bodySwitchedOff_ = false;
        for (const Ref<Collider>& r : switchedOff_)
            if (Collider* c = r.Get()) c->SetEnabled(true);
        switchedOff_.clear();
        // A vehicle that waits on nothing the volume can see waits only the usual delay.
        if (waiting && !unseen_ && delay == kNoRestart) delay = kRestartDelay;
    }
    ShowWheelsTurning(!distant && !waiting);
}

void FrontTrigger::SetUnseenBlocker(bool blocked) {
    if (blocked) {
        // Held already (on every step while it waits).
        if (unseen_ && partsOf_ == &Object() && mover_ && mover_->IsPaused()) return;
        unseen_ = true;
        Hold(true);
    } else if (unseen_) {
        unseen_ = false;
        delay = kRestartDelay;
    }
}

void FrontTrigger::ShowWheelsTurning(bool turning) {
    // The wheels among the vehicle's parts (shown ones, as the vehicle sees them).
    for (const Ref<WheelRotation>& r : wheels_)
        if (WheelRotation* wheel = r.Get();
            wheel && !wheel->IsDestroying() && wheel->Object().ActiveInHierarchy())
            wheel->SetEnabled(turning);
}

void FrontTrigger::Hold(bool held) {
    if (partsOf_ != &Object()) FindParts();
    if (SplineMover* mover = mover_.Get()) {
        if (held)
            mover->Pause();
        else
            mover->Resume();
    }
    if (Rigidbody* body = body_.Get()) body->SetIsKinematic(held);
    // A distant vehicle's wheels stand still either way.
    if (!distant_) ShowWheelsTurning(!held);
}

bool FrontTrigger::Oncoming(const Collider& other) const {
    // Another traffic vehicle heading the other way is never in this one's way: the two meet like that only
    // when one turns round at its path's end and its front volume swings across the lane it came up, where
    // the vehicle behind it would wait for it while it waits for that one.
    const SceneObject& o = other.Object();
    if (!o.CompareTag("Traffic")) return false;
    return glm::dot(Object().Forward(), o.Forward()) < kOncoming;
}

void FrontTrigger::OnTriggerStay(Collider& other) {
    if (!IsBlocker(other) || Oncoming(other)) return;
    Log::Debug("Insid");
    Hold(true);
}

void FrontTrigger::OnTriggerExit(Collider& other) {
    if (!IsBlocker(other)) return;
    delay = kRestartDelay;
}

void FrontTrigger::Update() {
    if (delay <= 0.0f && delay > kNoRestart) {
        // The countdown has run out: move on.
        Hold(false);
        delay = kNoRestart;
    } else if (delay > 0.0f) {
        Log::Debug("Decrease time");
        // Never past -1 in one long frame, or the countdown would read as "no restart".
        delay = std::max(delay - GetTime().DeltaTime(), -kRestartDelay);
    }
}

void FrontTrigger::LateUpdate() {
    // Upright: the heading the path gave, the pitch and roll of the start.
    SceneObject& o = Object();
    if (!o.Parent() && o.PoseVersion() == uprightPose_) return;
    if (!o.Parent() && initRotation.x == 0.0f && initRotation.z == 0.0f) {
        // A turn about the vertical alone (a level path's heading) is upright already.
        const Quat q = o.LocalRotation();
        if (std::fabs(q.x) < 1e-6f && std::fabs(q.z) < 1e-6f) {
            // The same heading as last time (along a straight stretch): nothing to work out.
            if (q != uprightRotation_) {
                initRotation.y = Math::NormalizeAngle(2.0f * std::atan2(q.y, q.w) * Math::Rad2Deg);
                uprightRotation_ = q;
            }
            uprightPose_ = o.PoseVersion();
            return;
        }
    }
    const Vec3 euler = o.EulerAngles();
    o.SetEulerAngles({initRotation.x, euler.y, initRotation.z});
    initRotation.y = euler.y;
    uprightPose_ = o.PoseVersion();
}
