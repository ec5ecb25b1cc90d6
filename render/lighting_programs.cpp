#include "render/lighting_programs.h"

#include <cstdio>
#include <utility>

#include <epoxy/gl.h>

namespace {

constexpr int kMaxPointLights = 4;  // the sizes of the program's light arrays
constexpr int kMaxSpotLights = 2;

// The source with `lines` placed right after its #version line, where the
// language allows them.
std::string withDefines(const std::string& source, const std::string& lines) {
    size_t version = source.find("#version");
    size_t end = version == std::string::npos ? std::string::npos : source.find('\n', version);
    if (end == std::string::npos) return source;  // fails to compile like the general program
    return source.substr(0, end + 1) + lines + source.substr(end + 1);
}

bool linked(unsigned int program) {
    GLint ok = GL_FALSE;
    if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

int intUniform(const Shader& shader, const char* name) {
    GLint value = 0;
    GLint location = glGetUniformLocation(shader.program, name);
    if (location >= 0) glGetUniformiv(shader.program, location, &value);
    return value;
}

float floatUniform(const Shader& shader, const char* name) {
    GLfloat value = 0;
    GLint location = glGetUniformLocation(shader.program, name);
    if (location >= 0) glGetUniformfv(shader.program, location, &value);
    return value;
}

// Slots in use from 0, ended by the first whose attenuation terms are all 0:
// the rule the lighting program applies.
int lightsInUse(const Shader& shader, const char* array, int slots) {
    static const char* const kTerms[3] = {"constant", "linear", "quadratic"};
    char name[64];
    for (int i = 0; i < slots; ++i) {
        float sum = 0;
        for (const char* term : kTerms) {
            std::snprintf(name, sizeof(name), "%s[%d].%s", array, i, term);
            sum += floatUniform(shader, name);
        }
        if (!(sum > 0)) return i;
    }
    return slots;
}

// Components of a float uniform type, 0 for the integer ones.
int floatComponents(GLenum type) {
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
    }
}

// `base` (its effect and lights) fitted to a mesh with these maps; a
// specular map always asks for highlights.
LightingVariant withMaps(LightingVariant base, bool diffuseMap, bool specularMap, bool normalMap, bool highlights) {
    base.diffuseMap = diffuseMap;
    base.specularMap = specularMap;
    base.normalMap = normalMap;
    base.highlights = highlights || specularMap;
    return base;
}

}  // namespace

unsigned int LightingVariant::key() const {
    return (diffuseMap ? 1u : 0u) | (specularMap ? 2u : 0u) | (normalMap ? 4u : 0u) | (toon ? 8u : 0u) |
           (silhouette ? 16u : 0u) | (sobel ? 32u : 0u) | (blur ? 64u : 0u) |
           (highlights ? 128u : 0u) | static_cast<unsigned int>(pointLights) << 8 |
           static_cast<unsigned int>(spotLights) << 11;
}

std::string LightingVariant::defines() const {
    auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " true\n" : " false\n"); };
    return flag("DIFFUSE_MAPPED", diffuseMap) + flag("SPECULAR_MAPPED", specularMap) +
           flag("NORMAL_MAPPED", normalMap) + flag("HIGHLIGHTS", highlights) + flag("TOON", toon) + flag("SILHOUETTE", silhouette) +
           flag("SOBEL", sobel) + flag("BLUR", blur) + "#define POINT_LIGHT_COUNT " + std::to_string(pointLights) +
           "\n#define SPOT_LIGHT_COUNT " + std::to_string(spotLights) + "\n";
}

void LightingPrograms::load(const char* vertexPath, const char* fragmentPath) {
    release();
    const char* paths[2] = {vertexPath, fragmentPath};
    std::string sources[2];
    if (Shader::readSourceFiles(paths, sources, 2)) {
        vertexSource = std::move(sources[0]);
        fragmentSource = std::move(sources[1]);
    } else {
        vertexSource.clear();
        fragmentSource.clear();
    }
}

void LightingPrograms::beginPass(const Shader& general) {
    // The same reading of the switches as the program's own.
    const bool toonShade = intUniform(general, "toonShade") == 1;
    const bool silhouette = toonShade && intUniform(general, "toonShadePuz") == 1;
    pass.toon = toonShade && !silhouette;
    pass.silhouette = silhouette;
    pass.sobel = intUniform(general, "edge") == 1;
    pass.blur = intUniform(general, "useBlur") == 1;
    pass.pointLights = lightsInUse(general, "pointLights", kMaxPointLights);
    pass.spotLights = lightsInUse(general, "spotLights", kMaxSpotLights);
    for (Copy& copy : copies) copy.current = false;
}

const Shader& LightingPrograms::use(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap,
                                    bool highlights) {
    const LightingVariant variant = withMaps(pass, diffuseMap, specularMap, normalMap, highlights);
    const unsigned int key = variant.key();

    Copy* copy = find(key);
    if (copy == nullptr && !vertexSource.empty() && linked(general.program)) copy = build(general, variant);
    if (copy == nullptr || copy->shader.program == 0) {
        glUseProgram(general.program);
        return general;
    }
    glUseProgram(copy->shader.program);
    if (!copy->current) {
        copyUniforms(general, *copy);
        copy->current = true;
    }
    return copy->shader;
}

void LightingPrograms::prepare(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap,
                               bool highlights) {
    if (vertexSource.empty() || !linked(general.program)) return;
    LightingVariant variant = withMaps(LightingVariant(), diffuseMap, specularMap, normalMap, highlights);
    variant.pointLights = lightsInUse(general, "pointLights", kMaxPointLights);
    variant.spotLights = lightsInUse(general, "spotLights", kMaxSpotLights);
    // Plain, toon, silhouette, Sobel, blur: the states F5 goes through.
    for (int effect = 0; effect < 5; ++effect) {
        variant.toon = effect == 1;
        variant.silhouette = effect == 2;
        variant.sobel = effect == 3;
        variant.blur = effect == 4;
        if (find(variant.key()) == nullptr) build(general, variant);
    }
}

LightingPrograms::Copy* LightingPrograms::find(unsigned int key) {
    for (Copy& copy : copies)
        if (copy.key == key) return &copy;
    return nullptr;
}

LightingPrograms::Copy* LightingPrograms::build(const Shader& general, const LightingVariant& variant) {
    copies.emplace_back();
    Copy& copy = copies.back();
    copy.key = variant.key();

    copy.shader = Shader::fromSources(vertexSource, withDefines(fragmentSource, variant.defines()));
    Shader& shader = copy.shader;
    if (!linked(shader.program)) {
        // Said once above; the general program draws these meshes instead.
        glDeleteProgram(shader.program);
        shader.program = 0;
        return &copy;
    }

    // Every uniform the copy uses, array elements one by one, paired with
    // the general program's.
    GLint count = 0;
    glGetProgramiv(shader.program, GL_ACTIVE_UNIFORMS, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(shader.program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string base(name, static_cast<size_t>(length));
        if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        for (GLint element = 0; element < size; ++element) {
            std::string elementName = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
            GLint location = glGetUniformLocation(shader.program, elementName.c_str());
            GLint generalLocation = glGetUniformLocation(general.program, elementName.c_str());
            if (location >= 0 && generalLocation >= 0) copy.links.push_back({generalLocation, location, type});
        }
    }
    return &copy;
}

void LightingPrograms::copyUniforms(const Shader& general, const Copy& copy) const {
    const unsigned int program = copy.shader.program;
    GLfloat floats[16];
    for (const UniformLink& link : copy.links) {
        const int components = floatComponents(link.type);
        if (components == 0) {  // int, bool and sampler units
            GLint value = 0;
            glGetUniformiv(general.program, link.generalLocation, &value);
            glProgramUniform1i(program, link.location, value);
            continue;
        }
        glGetUniformfv(general.program, link.generalLocation, floats);
        switch (components) {
        case 1: glProgramUniform1fv(program, link.location, 1, floats); break;
        case 2: glProgramUniform2fv(program, link.location, 1, floats); break;
        case 3: glProgramUniform3fv(program, link.location, 1, floats); break;
        case 4: glProgramUniform4fv(program, link.location, 1, floats); break;
        case 9: glProgramUniformMatrix3fv(program, link.location, 1, GL_FALSE, floats); break;
        default: glProgramUniformMatrix4fv(program, link.location, 1, GL_FALSE, floats); break;
        }
    }
}

void LightingPrograms::release() {
    for (Copy& copy : copies)
        if (copy.shader.program != 0) glDeleteProgram(copy.shader.program);
    copies.clear();
}
