// GlShader: one GLSL program, written once for both OpenGL 3.3 core and
// OpenGL ES 3.0 (the version line and precision are put in front).
#pragma once

#include <epoxy/gl.h>

#include <string>

class GlShader {
  public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False and the compiler's message when it does not build.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(program_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint Id() const { return program_; }

    // "#version 330 core" or "#version 300 es" with precision, for the context in use.
    static std::string Header();

  private:
    GLuint program_ = 0;
};
