/*
 * Collects input between frames and turns it into a stable state for each frame. Pointer events,
 * key changes and text are queued, and OnInput moves them into the frame's state; screen size and
 * accelerometer readings take effect at once. Key queries compare stored frame numbers with the
 * engine's current one, so a press or release is reported only in the frame where OnInput applied
 * it.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cmath>

InputSystem::InputSystem(Engine& engine) : EngineSystem(engine) {
    // With -1 no key counts as already changed in frame 0; a zero fill would hold back changes
    // applied in that frame.
    changedFrame_.fill(-1);
}

int64_t InputSystem::Frame() const {
    return GetEngine().GetTime().FrameCount();
}

bool InputSystem::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Errorf("SetScreenSize: {} x {} is not a screen size; it stays {} x {}", width, height,
                    screenWidth_, screenHeight_);
        return false;
    }
    screenWidth_ = width;
    screenHeight_ = height;
    return true;
}

void InputSystem::QueuePointer(PointerPhase phase, int pointerId, Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        Log::Errorf("Pointer {}: the position ({}, {}) is not a screen point; the event is dropped",
                    pointerId, p.x, p.y);
        return;
    }
    pendingPointers_.push_back(PointerInput{phase, pointerId, p});
}

bool InputSystem::SetAccelerometer(Vec3 a) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) {
        Log::Errorf("Accelerometer: ({}, {}, {}) is not a reading; it is dropped", a.x, a.y, a.z);
        return false;
    }
    accelerometer_ = a;
    hasAccelerometer_ = true;
    return true;
}

void InputSystem::SetKey(Key key, bool down) {
    if (!IsValidKey(key)) {
        Log::Errorf("SetKey: {} is not a key", static_cast<int>(key));
        return;
    }
    // Only queued: GetKey does not see the change until OnInput has run.
    pendingKeys_.push_back(KeyChange{key, down});
}

// Both changes are queued together, but OnInput applies one per key and frame. A key that was up
// goes down in one frame and up in the next, so GetKeyDown and GetKeyUp each see it.
void InputSystem::PressKey(Key key) {
    SetKey(key, true);
    SetKey(key, false);
}

void InputSystem::ReleaseAllKeys() {
    // Keys that are already up cost nothing, since OnInput drops their release as a repeat. A
    // press still waiting in the queue is applied first and then released.
    for (size_t i = 1; i < kKeyCount; ++i) SetKey(static_cast<Key>(i), false);
}

bool InputSystem::GetKey(Key key) const {
    return IsValidKey(key) && keys_[static_cast<size_t>(key)].held;
}

bool InputSystem::GetKeyDown(Key key) const {
    if (!IsValidKey(key)) return false;
    const KeyState& k = keys_[static_cast<size_t>(key)];
    return k.held && k.downFrame == Frame();
}

bool InputSystem::GetKeyUp(Key key) const {
    if (!IsValidKey(key)) return false;
    const KeyState& k = keys_[static_cast<size_t>(key)];
    return !k.held && k.upFrame == Frame();
}

void InputSystem::TypeText(std::string_view utf8) {
    pendingText_.append(utf8);
}

void InputSystem::OnInput() {
    const int64_t frame = Frame();

    // Pointer events: everything queued belongs to this frame.
    frameEvents_.clear();
    // Swapping with the cleared list leaves the queue empty and reuses its memory.
    frameEvents_.swap(pendingPointers_);

    // Keys: apply changes in order, one change per key and frame; the rest of
    // that key's changes wait for the next frame (in their order).
    carriedKeys_.clear();
    for (const KeyChange& change : pendingKeys_) {
        const size_t i = static_cast<size_t>(change.key);
        KeyState& k = keys_[i];
        // Must come before the repeat test. For press, release, press in one frame, the release is
        // carried over, and the second press must be carried too; compared with the held state
        // now, it would be dropped as a repeat and the key would end up released.
        if (changedFrame_[i] == frame) {
            carriedKeys_.push_back(change);
            continue;
        }
        // A repeat does not mark the key as changed, so a real change later in the queue can still
        // apply in this frame.
        if (k.held == change.down) continue;  // no change (a repeat)
        k.held = change.down;
        (change.down ? k.downFrame : k.upFrame) = frame;
        changedFrame_[i] = frame;
    }
    // The carried changes become the head of the queue, ahead of those queued later; the clear
    // then discards the changes already handled.
    pendingKeys_.swap(carriedKeys_);
    carriedKeys_.clear();

    frameText_.clear();
    frameText_.swap(pendingText_);
}
