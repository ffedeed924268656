/*
 * Hands the engine's delta time to the attached front end's RenderFrame.
 */
#include "frontend/FrontendRenderSystem.h"

#include "engine/core/Engine.h"
#include "frontend/Frontend.h"

void FrontendRenderSystem::OnRender() {
    if (frontend_) frontend_->RenderFrame(GetEngine().GetTime().DeltaTime());
}
