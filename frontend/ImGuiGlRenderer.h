// ImGuiGlRenderer: draws Dear ImGui's lists with the front end's own GL
// setup (libepoxy, GL 3.3 core or ES 3.0), so the inspector runs wherever
// the game does.
#pragma once

#include "frontend/GlShader.h"

#include <epoxy/gl.h>

#include <string>

struct ImDrawData;

class ImGuiGlRenderer {
  public:
    ImGuiGlRenderer() = default;
    ~ImGuiGlRenderer();
    ImGuiGlRenderer(const ImGuiGlRenderer&) = delete;
    ImGuiGlRenderer& operator=(const ImGuiGlRenderer&) = delete;

    // Builds the program and uploads the current context's font atlas.
    bool Init(std::string& error);
    void Render(const ImDrawData* data);

  private:
    GlShader shader_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
};
