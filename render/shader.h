// One linked GL program built from GLSL text files read at run time.
#pragma once

#include <string>

#include <glm/glm.hpp>

class Shader {
public:
    unsigned int program = 0;  // GL program name; set before linking
    bool linked = false;       // the link succeeded (with deferLink: once checkErrors said so)

    Shader() = default;
    // Reads, compiles, links and checks a vertex and a fragment stage.
    Shader(const char* vertexPath, const char* fragmentPath);
    // Compiles three stages and attaches them; with deferLink the caller
    // links and then calls checkErrors(program, "PROGRAM").
    Shader(const char* vertexPath, const char* fragmentPath, const char* geometryPath,
           bool deferLink);

    // Reads up to three source files, in order, into sources; false (and the
    // files not yet read left empty) when one cannot be opened or read.
    // Prints nothing: the constructors say why.
    static bool readSourceFiles(const char* const* paths, std::string* sources, int count);

    // Compiles and links a vertex and a fragment stage given as text, with
    // the messages of the file constructor.
    static Shader fromSources(const std::string& vertexSource, const std::string& fragmentSource);

    // The file constructor with `defines` (#define lines) placed in the
    // fragment stage right after its #version line; the stage's own lines
    // keep their numbers in compile logs.
    static Shader fromFiles(const char* vertexPath, const char* fragmentPath, const std::string& defines);

    // `source` with `defines` placed right after its #version line, the only
    // place the language allows them; a source without one is returned as
    // it is (it fails to compile on its own).
    static std::string withDefines(const std::string& source, const std::string& defines);

    // Prints the compile log of a shader object, or with "PROGRAM" the link
    // log of a program, when that step failed; "PROGRAM" also sets linked.
    void checkErrors(unsigned int object, const std::string& stage);

    // Uniform setters: the caller makes the program current first; every
    // location is looked up by name at each call.
    void setFloat(const std::string& name, float value) const;
    void setInt(const std::string& name, int value) const;
    void setVec3(const std::string& name, const float* value) const;
    void setVec3(const std::string& name, const glm::vec3& value) const;
    void setMat4(const std::string& name, const glm::mat4& value) const;
    // The same for names given as C strings: no string is built per call,
    // so a frame's hundreds of uniform sets allocate nothing.
    void setFloat(const char* name, float value) const;
    void setInt(const char* name, int value) const;
    void setVec3(const char* name, const float* value) const;
    void setVec3(const char* name, const glm::vec3& value) const;
    void setMat4(const char* name, const glm::mat4& value) const;
};
