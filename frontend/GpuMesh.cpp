/*
 * Keeps one mesh in a vertex buffer and draws copies of it with per-copy data from a buffer the
 * caller owns. Upload records the vertex layout in a vertex array object, and DrawInstanced
 * completes it by pointing the copy attributes at a range of the caller's buffer. A GL context
 * must be current for both, and for destroying a mesh that was uploaded.
 */
#include "frontend/GpuMesh.h"

#include <cstdint>

GpuMesh::~GpuMesh() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Upload(const MeshData& mesh) {
    if (!vao_) glGenVertexArrays(1, &vao_);
    if (!vbo_) glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ must be
    // bound before attributes 0 to 2 are described.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, r)));
    // A divisor of 1 moves these attributes on once per copy, not per vertex. Their pointers are
    // set in DrawInstanced.
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    vertexCount_ = static_cast<GLsizei>(mesh.vertices.size());
}

void GpuMesh::DrawInstanced(GLuint instanceBuffer, size_t first, size_t count) const {
    if (!vao_ || count == 0 || vertexCount_ == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // OpenGL ES 3.0 has no base instance: the copy attributes point at `first` instead.
    const uintptr_t base = first * sizeof(MeshInstance);
    // A MeshInstance is 28 floats, 112 bytes. With `first` = 2, base is 224, the second matrix
    // column starts at 240 and the colour at 288.
    const GLsizei stride = sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            3 + c, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, uvTransform)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, flags)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount_, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}
