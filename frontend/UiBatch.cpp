/*
 * Gathers tinted, textured quads in memory and draws them with one buffer upload and one draw call
 * per run of equal textures. Init must succeed once before drawing; then each round goes Begin,
 * any number of Quad or Rect calls, End. Quads are drawn in the order they were added, so later
 * ones cover earlier ones.
 */
#include "frontend/UiBatch.h"

namespace {

// Positions are in pixels: on a screen 1920 wide, x = 0, 960 and 1920 become -1, 0 and 1. GL's y
// points up, so y = 0 is the bottom edge.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

UiBatch::~UiBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiBatch::Init(std::string& error) {
    if (!shader_.Build(kUiVs, kUiFs, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The three attributes start at floats 0, 2 and 4 of a Vertex: position, texture coordinates,
    // colour. Its field order and the shader's locations must change together with these.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    shader_.Use();
    glUniform1i(shader_.Uniform("uTexture"), 0);
    return true;
}

void UiBatch::Begin(int width, int height) {
    // At least 1, because the shader divides by the size.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    vertices_.clear();
    runs_.clear();
}

void UiBatch::Quad(GLuint texture, const std::array<Vec2, 4>& c, const std::array<Vec2, 4>& uv, Color color) {
    // Dropped before a run is begun, so an invisible quad does not split a batch.
    if (color.a <= 0.0f) return;
    // Only neighbours are merged, which keeps the painting order: textures A, A, B, A make three
    // runs.
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back(Run{texture, vertices_.size(), 0});
    auto put = [&](int i) {
        vertices_.push_back(Vertex{c[i].x, c[i].y, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
    };
    // Two triangles share the diagonal from corner 0 to 2, so the corners must be given in order
    // around the quad.
    put(0), put(1), put(2), put(0), put(2), put(3);
    runs_.back().count += 6;
}

void UiBatch::Rect(GLuint texture, float x, float y, float w, float h, Color color) {
    Quad(texture, {Vec2{x, y}, Vec2{x, y + h}, Vec2{x + w, y + h}, Vec2{x + w, y}},
         {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}}, color);
}

void UiBatch::End() {
    drawCalls_ = 0;
    if (vertices_.empty()) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.Use();
    glUniform2f(shader_.Uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Grows at least twofold, so that a slowly growing screen rarely reallocates: 6006 vertices in
    // a buffer for 6000 make it 12000. It does not shrink.
    if (vertices_.size() > capacity_) {
        capacity_ = std::max(vertices_.size(), capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // Depth testing and culling stay off; whatever draws next with them must enable them again.
    glDisable(GL_BLEND);
}
