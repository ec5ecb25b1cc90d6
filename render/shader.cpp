/*
 * Turns GLSL text into a GL program and sets its uniforms. The two-stage paths read their files
 * and meet in fromSources, while the three-stage constructor compiles and attaches by itself, so
 * its link can be put off. Failures are printed, not thrown: a bad file or stage still goes on to
 * the link, and linked tells the outcome. A Shader is a plain value, and copies share one program
 * name.
 */
#include "render/shader.h"

#include <algorithm>

#include <fstream>
#include <iostream>
#include <sstream>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace {

// Reads every path into its string, printing the message once on the first
// failure (the stages not yet read keep empty text).
void readSources(const char* const* paths, std::string* sources, int count) {
    if (!Shader::readSourceFiles(paths, sources, count))
        std::cout << "SHADER FILE ERROR::COULD NOT READ FILE" << std::endl;
}

// Returns the object even when compilation failed; the caller attaches it and deletes it. The
// shader is passed in only to reach checkErrors, which leaves linked alone for a stage tag.
unsigned int compileStage(Shader& shader, GLenum type, const std::string& source,
                          const char* tag) {
    unsigned int object = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(object, 1, &text, nullptr);
    glCompileShader(object);
    shader.checkErrors(object, tag);
    return object;
}

}  // namespace

// count must not exceed 3, the size of the stream array.
bool Shader::readSourceFiles(const char* const* paths, std::string* sources, int count) {
    // Each stream throws on a failed open or close.
    std::ifstream files[3];
    for (int i = 0; i < count; ++i)
        files[i].exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        // All files are opened before any is read, so a missing second file leaves the first one's
        // text unread too.
        for (int i = 0; i < count; ++i) files[i].open(paths[i]);
        for (int i = 0; i < count; ++i) {
            std::stringstream text;
            // An empty file sets failbit on text, which has no exception mask, so it gives an
            // empty string and not a failure.
            text << files[i].rdbuf();
            sources[i] = text.str();
        }
        for (int i = 0; i < count; ++i) files[i].close();
    } catch (const std::ifstream::failure&) {
        return false;
    }
    return true;
}

// The temporary's program name is copied into this object; with no destructor in Shader, the
// program outlives the temporary.
Shader::Shader(const char* vertexPath, const char* fragmentPath) {
    const char* paths[2] = {vertexPath, fragmentPath};
    std::string sources[2];
    readSources(paths, sources, 2);
    *this = fromSources(sources[0], sources[1]);
}

Shader Shader::fromFiles(const char* vertexPath, const char* fragmentPath, const std::string& defines) {
    const char* paths[2] = {vertexPath, fragmentPath};
    std::string sources[2];
    readSources(paths, sources, 2);
    return fromSources(sources[0], withDefines(sources[1], defines));
}

std::string Shader::withDefines(const std::string& source, const std::string& defines) {
    const size_t version = source.find("#version");
    const size_t end = version == std::string::npos ? std::string::npos : source.find('\n', version);
    // Also taken when the #version line is the last and has no newline; the defines are then
    // dropped.
    if (end == std::string::npos) return source;
    // The line after #version: the number it had before the insertion.
    const size_t line = static_cast<size_t>(std::count(source.begin(), source.begin() + end, '\n')) + 2;
    return source.substr(0, end + 1) + defines + "#line " + std::to_string(line) + "\n" + source.substr(end + 1);
}

Shader Shader::fromSources(const std::string& vertexSource, const std::string& fragmentSource) {
    Shader shader;
    unsigned int vertex = compileStage(shader, GL_VERTEX_SHADER, vertexSource, "VERTEX");
    unsigned int fragment = compileStage(shader, GL_FRAGMENT_SHADER, fragmentSource, "FRAGMENT");
    shader.program = glCreateProgram();
    glAttachShader(shader.program, vertex);
    glAttachShader(shader.program, fragment);
    glLinkProgram(shader.program);
    // Needs shader.program already set, since the link message prints that member and not the
    // object passed.
    shader.checkErrors(shader.program, "PROGRAM");
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return shader;
}

Shader::Shader(const char* vertexPath, const char* fragmentPath, const char* geometryPath,
               bool deferLink) {
    // The geometry path comes last, so its text is sources[2] although it is compiled second.
    const char* paths[3] = {vertexPath, fragmentPath, geometryPath};
    std::string sources[3];
    readSources(paths, sources, 3);

    unsigned int vertex = compileStage(*this, GL_VERTEX_SHADER, sources[0], "VERTEX");
    unsigned int geometry = compileStage(*this, GL_GEOMETRY_SHADER, sources[2], "GEOMETRY");
    unsigned int fragment = compileStage(*this, GL_FRAGMENT_SHADER, sources[1], "FRAGMENT");
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glAttachShader(program, geometry);
    // When deferred, linked stays false, and state that GL reads only at link time, such as
    // attribute locations, can still be set on program.
    if (!deferLink) {
        glLinkProgram(program);
        checkErrors(program, "PROGRAM");
    }
    // Attached shader objects are only flagged; they go with the program.
    glDeleteShader(vertex);
    glDeleteShader(geometry);
    glDeleteShader(fragment);
}

void Shader::checkErrors(unsigned int object, const std::string& stage) {
    GLint success = 0;
    GLchar log[1024] = {0};
    // The tag alone picks the query, so a program must come with exactly "PROGRAM".
    if (stage == "PROGRAM") {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
        linked = success == GL_TRUE;
        if (!success) {
            // GL cuts a log longer than the buffer and ends it with a null, so at most 1023
            // characters are printed.
            glGetProgramInfoLog(object, sizeof(log), nullptr, log);
            std::cout << "LINKING_ERROR PROGRAM: " << program << "\n" << log << std::endl;
        }
    } else {
        glGetShaderiv(object, GL_COMPILE_STATUS, &success);
        if (!success) {
            glGetShaderInfoLog(object, sizeof(log), nullptr, log);
            std::cout << "SHADER_COMPILATION_ERROR: " << stage << "\n" << log << std::endl;
        }
    }
}

void Shader::setFloat(const std::string& name, float value) const { setFloat(name.c_str(), value); }

void Shader::setInt(const std::string& name, int value) const { setInt(name.c_str(), value); }

void Shader::setVec3(const std::string& name, const float* value) const { setVec3(name.c_str(), value); }

void Shader::setVec3(const std::string& name, const glm::vec3& value) const {
    setVec3(name.c_str(), glm::value_ptr(value));
}

void Shader::setMat4(const std::string& name, const glm::mat4& value) const { setMat4(name.c_str(), value); }

void Shader::setFloat(const char* name, float value) const {
    // An unknown or optimised-out name gives location -1, which glUniform calls ignore silently;
    // the other setters behave the same.
    glUniform1f(glGetUniformLocation(program, name), value);
}

void Shader::setInt(const char* name, int value) const { glUniform1i(glGetUniformLocation(program, name), value); }

void Shader::setVec3(const char* name, const float* value) const {
    // Reads three consecutive floats from value, which must not be null.
    glUniform3fv(glGetUniformLocation(program, name), 1, value);
}

void Shader::setVec3(const char* name, const glm::vec3& value) const { setVec3(name, glm::value_ptr(value)); }

void Shader::setMat4(const char* name, const glm::mat4& value) const {
    // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(value));
}
