// UiBatch: textured, tinted quads in screen pixels (origin bottom-left, as
// every screen point of the game), gathered for a frame and drawn in order
// with as few draw calls as the texture changes allow.
#pragma once

#include "engine/core/Math.h"
#include "frontend/GlShader.h"

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

class UiBatch {
  public:
    UiBatch() = default;
    ~UiBatch();
    bool Init(std::string& error);

    void Begin(int width, int height);
    // Corners bottom-left, top-left, top-right, bottom-right; uv the same order.
    void Quad(GLuint texture, const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv, Color color);
    // An axis-aligned rectangle (x, y bottom-left) with the whole texture, v up.
    void Rect(GLuint texture, float x, float y, float w, float h, Color color);
    void End();

    size_t QuadCount() const { return vertices_.size() / 6; }
    size_t LastDrawCalls() const { return drawCalls_; }

  private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Run {
        GLuint texture;
        size_t first, count;
    };
    GlShader shader_;
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    int width_ = 1, height_ = 1;
    size_t drawCalls_ = 0;
};
