/*
 * Builds a GLSL program from two source bodies by putting the header in front, compiling both
 * stages and linking them. The new program replaces the old one only after linking succeeds, so a
 * failed Build leaves the earlier one usable.
 */
#include "frontend/GlShader.h"

#include <vector>

namespace {

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A log length of 0 still gives one zero byte, so data() is a valid empty string.
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

// GLSL wants the version line first, so sources passed to Build must not carry their own. The
// choice needs a current GL context.
std::string GlShader::Header() {
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

bool GlShader::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const std::string header = Header();
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexSource, error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("program: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // Uniform locations belong to one program, so look them up again after a rebuild.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}
