// FrontendRenderSystem: the front end's place in the engine's frame. It
// draws the frame at the render step (step 8, after every component's GUI
// pass) while a front end is attached, and does nothing otherwise.
#pragma once

#include "engine/core/EngineSystem.h"

class Frontend;

class FrontendRenderSystem final : public EngineSystem {
  public:
    static constexpr int kOrder = 1000;  // after every other system's render step
    explicit FrontendRenderSystem(Engine& engine) : EngineSystem(engine) {}

    int Order() const override { return kOrder; }
    void OnRender() override;
    void Attach(Frontend* frontend) { frontend_ = frontend; }
    Frontend* Attached() const { return frontend_; }

  private:
    Frontend* frontend_ = nullptr;
};
