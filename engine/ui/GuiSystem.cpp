/*
 * Stamps each command with the current frame number, replacing the caller's value.
 */
#include "engine/ui/GuiSystem.h"

#include "engine/core/Engine.h"

void GuiSystem::Add(GuiDrawCommand command) {
    command.frame = GetEngine().GetTime().FrameCount();
    commands_.push_back(std::move(command));
}
