/*
 * Ticks an engine for a stretch of unscaled time and reports what happened, mostly as differences
 * between readings taken before and after the loop, so that earlier frames, time and log lines are
 * not counted. Run fills a DemoSummary, and Line turns it into one sentence.
 */
#include "app/HeadlessDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

std::string DemoSummary::Line() const {
    return fmt::format(
        "Headless demo: scene '{}' ran {} frames ({:.2f} s, {:.2f} s of game time); {} objects, {} "
        "components; "
        "{} error{} in the engine log.",
        scene, frames, seconds, gameSeconds, objects, components, errors, errors == 1 ? "" : "s");
}

DemoSummary HeadlessDemo::Run(Engine& engine, float frameTime, double seconds) {
    const int64_t firstLine = Log::NextIndex();
    const double startTime = engine.GetTime().GameTime();
    const double startUnscaled = engine.GetTime().UnscaledTime();
    const int64_t startFrame = engine.GetTime().FrameCount();
    const double dt = std::min(frameTime, engine.GetTime().MaximumDeltaTime());
    // Rounded up to whole frames: 5 s at 0.3 s is 16.67 and runs 17. The tolerance keeps rounding
    // error in the division from adding a frame.
    const auto frames = static_cast<int64_t>(std::ceil(seconds / dt - 1e-6));
    for (int64_t i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Tick(frameTime);

    DemoSummary s;
    Scene* scene = engine.ActiveScene();
    s.scene = scene ? scene->Name() : std::string();
    s.frames = engine.GetTime().FrameCount() - startFrame;
    s.seconds = engine.GetTime().UnscaledTime() - startUnscaled;
    s.gameSeconds = engine.GetTime().GameTime() - startTime;
    if (scene)
        scene->ForEachObject([&](SceneObject& o) {
            ++s.objects;
            s.components += o.Components().size();
        });
    for (const LogLine& l : Log::Since(firstLine))
        if (l.level == LogLevel::Error) ++s.errors;
    return s;
}
