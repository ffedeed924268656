// GpuMesh: a MeshData uploaded once, drawn many times with per-copy data
// (placement, colour, texture transform) from an instance buffer.
#pragma once

#include "frontend/MeshBuilder.h"

#include <epoxy/gl.h>

// What each drawn copy carries (attributes 3 to 9 of the world program).
struct MeshInstance {
    float model[16];
    float color[4];
    float uvTransform[4];  // scale x, y, offset x, y
    float flags[4];        // unlit, textured, -, -
};

class GpuMesh {
  public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const MeshData& mesh);
    // Draws `count` copies whose data start at copy `first` of `instanceBuffer`.
    void DrawInstanced(GLuint instanceBuffer, size_t first, size_t count) const;
    GLsizei VertexCount() const { return vertexCount_; }

  private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLsizei vertexCount_ = 0;
};
