// TimedSequence: a multi-step routine written as a C++20 coroutine, so that a
// sequence reads like the steps it implements:
//
//     TimedSequence Horn::Blow() {
//         source->Play();
//         co_await Wait(0.5f);          // scaled game time
//         co_await WaitFrame();         // the next frame
//         co_await WaitUntil([this] { return !source->IsPlaying(); });
//     }
//
// A sequence is started on a component (Component::StartSequence); it runs at
// once up to its first wait and is then resumed by the engine once per frame,
// after the frame updates. Waits hold no allocation beyond the coroutine frame.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

class SequenceScheduler;

class TimedSequence {
  public:
    enum class WaitKind { None, Seconds, Frame, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitUntilTime = 0.0;  // Seconds: resume when game time reaches this
        int64_t suspendedFrame = 0;  // never resumed in the frame it suspended
        bool (*condition)(void*) = nullptr;
        void* conditionContext = nullptr;
        SequenceScheduler* scheduler = nullptr;
        std::exception_ptr error;

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : handle_(h) {}
    TimedSequence(TimedSequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    TimedSequence& operator=(TimedSequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over (to the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

  private:
    Handle handle_{};
};

// Identifies one started sequence; 0 is "no sequence".
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

namespace sequence_detail {
double CurrentGameTime(SequenceScheduler* s);
int64_t CurrentFrame(SequenceScheduler* s);
}  // namespace sequence_detail

// Waits `seconds` of scaled game time.
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = TimedSequence::WaitKind::Seconds;
        p.waitUntilTime = sequence_detail::CurrentGameTime(p.scheduler) + static_cast<double>(seconds);
        p.suspendedFrame = sequence_detail::CurrentFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

// Waits for the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = TimedSequence::WaitKind::Frame;
        p.suspendedFrame = sequence_detail::CurrentFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

// Waits until `condition()` holds; tested once per frame, first on the next frame.
template <class F>
struct WaitUntil {
    explicit WaitUntil(F f) : condition(std::move(f)) {}
    F condition;
    static bool Test(void* self) { return static_cast<WaitUntil*>(self)->condition(); }
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) noexcept {
        auto& p = h.promise();
        p.wait = TimedSequence::WaitKind::Until;
        p.condition = &WaitUntil::Test;
        p.conditionContext = this;
        p.suspendedFrame = sequence_detail::CurrentFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;
