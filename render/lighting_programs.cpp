/*
 * Keeps specialised copies of the general lighting program, one for each combination of maps,
 * effects and light counts asked for, compiled from the same sources with different defines. load
 * reads the sources, beginPass stores a pass's values and marks the copies stale, and use finds or
 * builds the copy for a mesh, binds it and brings its uniforms up to date. A copy takes its
 * uniform values from the general program by reading them back, so that program must be linked and
 * hold its values first. Where no copy can be had, use binds the general program instead.
 */
#include "render/lighting_programs.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <epoxy/gl.h>

#include "render/lights.h"
#include "render/post_process.h"
#include "render/shadow_maps.h"

namespace {

// How a uniform's value is read and set: its base type and its shape
// (columns x rows; a vector has one column, a plain value is 1 x 1).
enum class UniformBase { Float, Double, Int, Uint, Unit, None };

// Columns times rows is the number of values: a vec3 is 1 x 3, a mat2x3 is 2 x 3 and holds 6.
struct UniformShape {
    UniformBase base;
    int columns, rows;
};

// A numeric type without its own case would fall to the default and be copied as a single int, so
// a new one needs a case here.
UniformShape shapeOf(GLenum type) {
    switch (type) {
    case GL_FLOAT: return {UniformBase::Float, 1, 1};
    case GL_FLOAT_VEC2: return {UniformBase::Float, 1, 2};
    case GL_FLOAT_VEC3: return {UniformBase::Float, 1, 3};
    case GL_FLOAT_VEC4: return {UniformBase::Float, 1, 4};
    case GL_FLOAT_MAT2: return {UniformBase::Float, 2, 2};
    case GL_FLOAT_MAT3: return {UniformBase::Float, 3, 3};
    case GL_FLOAT_MAT4: return {UniformBase::Float, 4, 4};
    case GL_FLOAT_MAT2x3: return {UniformBase::Float, 2, 3};
    case GL_FLOAT_MAT2x4: return {UniformBase::Float, 2, 4};
    case GL_FLOAT_MAT3x2: return {UniformBase::Float, 3, 2};
    case GL_FLOAT_MAT3x4: return {UniformBase::Float, 3, 4};
    case GL_FLOAT_MAT4x2: return {UniformBase::Float, 4, 2};
    case GL_FLOAT_MAT4x3: return {UniformBase::Float, 4, 3};
    case GL_DOUBLE: return {UniformBase::Double, 1, 1};
    case GL_DOUBLE_VEC2: return {UniformBase::Double, 1, 2};
    case GL_DOUBLE_VEC3: return {UniformBase::Double, 1, 3};
    case GL_DOUBLE_VEC4: return {UniformBase::Double, 1, 4};
    case GL_DOUBLE_MAT2: return {UniformBase::Double, 2, 2};
    case GL_DOUBLE_MAT3: return {UniformBase::Double, 3, 3};
    case GL_DOUBLE_MAT4: return {UniformBase::Double, 4, 4};
    case GL_DOUBLE_MAT2x3: return {UniformBase::Double, 2, 3};
    case GL_DOUBLE_MAT2x4: return {UniformBase::Double, 2, 4};
    case GL_DOUBLE_MAT3x2: return {UniformBase::Double, 3, 2};
    case GL_DOUBLE_MAT3x4: return {UniformBase::Double, 3, 4};
    case GL_DOUBLE_MAT4x2: return {UniformBase::Double, 4, 2};
    case GL_DOUBLE_MAT4x3: return {UniformBase::Double, 4, 3};
    // Booleans are read and set as ints.
    case GL_INT: case GL_BOOL: return {UniformBase::Int, 1, 1};
    case GL_INT_VEC2: case GL_BOOL_VEC2: return {UniformBase::Int, 1, 2};
    case GL_INT_VEC3: case GL_BOOL_VEC3: return {UniformBase::Int, 1, 3};
    case GL_INT_VEC4: case GL_BOOL_VEC4: return {UniformBase::Int, 1, 4};
    case GL_UNSIGNED_INT: return {UniformBase::Uint, 1, 1};
    case GL_UNSIGNED_INT_VEC2: return {UniformBase::Uint, 1, 2};
    case GL_UNSIGNED_INT_VEC3: return {UniformBase::Uint, 1, 3};
    case GL_UNSIGNED_INT_VEC4: return {UniformBase::Uint, 1, 4};
    // Atomic counters live in buffers and have no value to set.
    case GL_UNSIGNED_INT_ATOMIC_COUNTER: return {UniformBase::None, 0, 0};
    // The rest are samplers and images: a unit number.
    default: return {UniformBase::Unit, 1, 1};
    }
}

// Copies one uniform (one element of an array) from a program to another.
// Every read lands in a buffer of 16 values, the largest uniform there is.
void copyUniform(unsigned int from, int fromLocation, unsigned int to, int toLocation, GLenum type) {
    // The glProgramUniform setters name their program, so copying leaves the bound program as it
    // is. Getter and setter must both match the base type, hence one branch for each.
    const UniformShape shape = shapeOf(type);
    const int count = shape.columns * shape.rows;
    switch (shape.base) {
    case UniformBase::Float: {
        GLfloat v[16];
        glGetUniformfv(from, fromLocation, v);
        if (shape.columns == 1) {
            void (*const set[4])(GLuint, GLint, GLsizei, const GLfloat*) = {
                glProgramUniform1fv, glProgramUniform2fv, glProgramUniform3fv, glProgramUniform4fv};
            // Indexed by size: a vec3 has count 3 and takes set[2], glProgramUniform3fv. The 1
            // passed on is the number of array elements, not of components.
            set[count - 1](to, toLocation, 1, v);
            return;
        }
        // Matrices, by columns x rows.
        void (*const set[3][3])(GLuint, GLint, GLsizei, GLboolean, const GLfloat*) = {
            {glProgramUniformMatrix2fv, glProgramUniformMatrix2x3fv, glProgramUniformMatrix2x4fv},
            {glProgramUniformMatrix3x2fv, glProgramUniformMatrix3fv, glProgramUniformMatrix3x4fv},
            {glProgramUniformMatrix4x2fv, glProgramUniformMatrix4x3fv, glProgramUniformMatrix4fv}};
        // Matrix sides run from 2 to 4, hence the - 2: a mat4x3 takes set[2][1],
        // glProgramUniformMatrix4x3fv. GL_FALSE because the values were read back in column order.
        set[shape.columns - 2][shape.rows - 2](to, toLocation, 1, GL_FALSE, v);
        return;
    }
    case UniformBase::Double: {
        GLdouble v[16];
        glGetUniformdv(from, fromLocation, v);
        if (shape.columns == 1) {
            void (*const set[4])(GLuint, GLint, GLsizei, const GLdouble*) = {
                glProgramUniform1dv, glProgramUniform2dv, glProgramUniform3dv, glProgramUniform4dv};
            set[count - 1](to, toLocation, 1, v);
            return;
        }
        // Same layout as the float table: rows of the table are matrix columns, so a mat3x4 takes
        // set[1][2].
        void (*const set[3][3])(GLuint, GLint, GLsizei, GLboolean, const GLdouble*) = {
            {glProgramUniformMatrix2dv, glProgramUniformMatrix2x3dv, glProgramUniformMatrix2x4dv},
            {glProgramUniformMatrix3x2dv, glProgramUniformMatrix3dv, glProgramUniformMatrix3x4dv},
            {glProgramUniformMatrix4x2dv, glProgramUniformMatrix4x3dv, glProgramUniformMatrix4dv}};
        set[shape.columns - 2][shape.rows - 2](to, toLocation, 1, GL_FALSE, v);
        return;
    }
    case UniformBase::Int:
    case UniformBase::Unit: {
        // A sampler's value is its texture unit number, which GL accepts only through the int
        // setters; its count is 1, so it takes set[0].
        GLint v[16];
        glGetUniformiv(from, fromLocation, v);
        void (*const set[4])(GLuint, GLint, GLsizei, const GLint*) = {
            glProgramUniform1iv, glProgramUniform2iv, glProgramUniform3iv, glProgramUniform4iv};
        set[count - 1](to, toLocation, 1, v);
        return;
    }
    case UniformBase::Uint: {
        // Unsigned uniforms need the uiv setters; GL refuses the int ones for them.
        GLuint v[16];
        glGetUniformuiv(from, fromLocation, v);
        void (*const set[4])(GLuint, GLint, GLsizei, const GLuint*) = {
            glProgramUniform1uiv, glProgramUniform2uiv, glProgramUniform3uiv, glProgramUniform4uiv};
        set[count - 1](to, toLocation, 1, v);
        return;
    }
    case UniformBase::None: return;
    }
}

// The effect and the lights in use, read from the switches as the program
// itself reads them.
LightingVariant effectAndLightsOf(const LightingSetup& setup) {
    LightingVariant variant;
    // Toon and silhouette exclude each other: toonShade alone gives toon, both switches give
    // silhouette, and toonShadePuz alone gives neither.
    const bool silhouette = setup.toonShade && setup.toonShadePuz;
    variant.toon = setup.toonShade && !silhouette;
    variant.silhouette = silhouette;
    variant.sobel = setup.edge;
    variant.blur = setup.useBlur;
    variant.pointLights = setup.pointLights;
    variant.spotLights = setup.spotLights;
    return variant;
}

// `base` (its effect and lights) fitted to a mesh with these maps; a
// specular map always asks for highlights.
LightingVariant withMaps(LightingVariant base, bool diffuseMap, bool specularMap, bool normalMap, bool highlights) {
    base.diffuseMap = diffuseMap;
    base.specularMap = specularMap;
    base.normalMap = normalMap;
    // Folding the two together also lets a specular mesh share one copy whether or not its caller
    // asked for highlights.
    base.highlights = highlights || specularMap;
    return base;
}

}  // namespace

// Packs the variant into one number: flags in bits 0 to 7, point lights in bits 8 to 10, spot
// lights from bit 11. Diffuse and normal maps with 4 point lights and 1 spot light give 1 + 4 +
// 1024 + 2048 = 3077. The point light count must stay below 8, or it runs into the spot light
// bits.
unsigned int LightingVariant::key() const {
    return (diffuseMap ? 1u : 0u) | (specularMap ? 2u : 0u) | (normalMap ? 4u : 0u) | (toon ? 8u : 0u) |
           (silhouette ? 16u : 0u) | (sobel ? 32u : 0u) | (blur ? 64u : 0u) |
           (highlights ? 128u : 0u) | static_cast<unsigned int>(pointLights) << 8 |
           static_cast<unsigned int>(spotLights) << 11;
}

// Must depend on the same fields as key: a field written here but absent from the key would let
// two different programs share one copy.
std::string LightingVariant::defines() const {
    auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " true\n" : " false\n"); };
    return flag("DIFFUSE_MAPPED", diffuseMap) + flag("SPECULAR_MAPPED", specularMap) +
           flag("NORMAL_MAPPED", normalMap) + flag("HIGHLIGHTS", highlights) + flag("TOON", toon) + flag("SILHOUETTE", silhouette) +
           flag("SOBEL", sobel) + flag("BLUR", blur) + "#define POINT_LIGHT_COUNT " + std::to_string(pointLights) +
           "\n#define SPOT_LIGHT_COUNT " + std::to_string(spotLights) + "\n";
}

void LightingPrograms::load(const char* vertexPath, const char* fragmentPath) {
    // Copies built from the previous sources must go before new ones are read, since find would
    // still return them.
    release();
    const char* paths[2] = {vertexPath, fragmentPath};
    std::string sources[2];
    if (Shader::readSourceFiles(paths, sources, 2)) {
        vertexSource = std::move(sources[0]);
        fragmentSource = std::move(sources[1]);
    } else {
        // An empty vertex source is what use and prepare test for: nothing is built, and meshes
        // are drawn with the general program.
        vertexSource.clear();
        fragmentSource.clear();
    }
}

// Sets what belongs to the pass rather than to the lights. The scene matrix and an alpha of 1 are
// starting values for meshes that bring none of their own.
void setPassUniforms(const Shader& program, const LightingPass& pass) {
    uploadEffectSwitches(program, pass.setup);
    setShadowSamplers(program);
    program.setMat4("viewProjection", pass.viewProjection);
    program.setMat4("model", pass.sceneMatrix);
    program.setVec3("viewPos", pass.eye);
    program.setFloat("alpha", 1.0f);
}

void LightingPrograms::beginPass(const LightingPass& values) {
    pass = values;
    // Holds effect and lights only; use adds the maps mesh by mesh. Nothing is uploaded here: a
    // stale copy gets the pass's values at its first use, so copies this pass does not need cost
    // no GL calls.
    passVariant = effectAndLightsOf(values.setup);
    for (Copy& copy : copies) copy.current = false;
}

// Returns the program it has just bound; uniforms for the mesh must be set on that one, since it
// may be a copy or the general program.
const Shader& LightingPrograms::use(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap,
                                    bool highlights) {
    const LightingVariant variant = withMaps(passVariant, diffuseMap, specularMap, normalMap, highlights);
    const unsigned int key = variant.key();

    Copy* copy = find(key);
    if (copy == nullptr && !vertexSource.empty() && general.linked) copy = build(general, variant);
    // A copy that failed to link stays in the list with program 0, so it is found here and not
    // compiled again at each draw.
    if (copy == nullptr || copy->shader.program == 0) {
        glUseProgram(general.program);
        return general;
    }
    glUseProgram(copy->shader.program);
    // Runs once per copy and pass. Later uses upload nothing, so a model matrix or alpha changed
    // on the copy stays changed, and lights uploaded in mid-pass arrive only after the next
    // beginPass.
    if (!copy->current) {
        // The lights were uploaded anew (tests that change them): take
        // everything from the general program again.
        if (copy->lightUploads != lightUniformUploads) copyUniforms(general, *copy);
        // Has to follow copyUniforms, which may overwrite these same uniforms with the general
        // program's values.
        setPassUniforms(copy->shader, pass);
        copy->current = true;
    }
    return copy->shader;
}

// Builds ahead of drawing, so that use finds the copy ready. It works from the setup passed in
// rather than the running pass, and so can serve switches that are not on yet; it binds nothing.
void LightingPrograms::prepare(const Shader& general, const LightingSetup& lights, bool diffuseMap,
                               bool specularMap, bool normalMap, bool highlights) {
    if (vertexSource.empty() || !general.linked) return;
    const LightingVariant variant = withMaps(effectAndLightsOf(lights), diffuseMap, specularMap, normalMap, highlights);
    if (find(variant.key()) == nullptr) build(general, variant);
}

bool LightingPrograms::preparedFor(const LightingSetup& lights) const {
    // The map and highlight bits are 0 here, so the key stands for a whole setup and is compared
    // with preparedSetups, not with the copies.
    const unsigned int key = effectAndLightsOf(lights).key();
    return std::find(preparedSetups.begin(), preparedSetups.end(), key) != preparedSetups.end();
}

// Only records the setup; the copies themselves come from the prepare calls. The test keeps a
// setup from being listed twice.
void LightingPrograms::markPrepared(const LightingSetup& lights) {
    if (!preparedFor(lights)) preparedSetups.push_back(effectAndLightsOf(lights).key());
}

// Also returns copies that failed to link, so callers must check for program 0. The pointer leads
// into copies and is dead after release.
LightingPrograms::Copy* LightingPrograms::find(unsigned int key) {
    for (Copy& copy : copies)
        if (copy.key == key) return &copy;
    return nullptr;
}

LightingPrograms::Copy* LightingPrograms::build(const Shader& general, const LightingVariant& variant) {
    copies.emplace_back();
    Copy& copy = copies.back();
    // Set before compiling, so that a failed build can be found too.
    copy.key = variant.key();

    // Only the fragment source gets the defines; the vertex source is the same for all copies.
    copy.shader = Shader::fromSources(vertexSource, Shader::withDefines(fragmentSource, lightArrayDefines() + variant.defines()));
    Shader& shader = copy.shader;
    if (!shader.linked) {
        // Said once above; the general program draws these meshes instead.
        glDeleteProgram(shader.program);
        // Marks the failure for use, and keeps release from deleting the program again.
        shader.program = 0;
        return &copy;
    }

    // Every uniform the copy uses, array elements one by one, paired with
    // the general program's.
    GLint count = 0;
    // Counts only uniforms active in this copy; those its defines compile away are not listed and
    // need no link.
    glGetProgramiv(shader.program, GL_ACTIVE_UNIFORMS, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(shader.program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string base(name, static_cast<size_t>(length));
        // GL lists an array once, under its first element: "w[0]" with size 3 becomes "w" here,
        // and the loop below looks up w[0], w[1] and w[2].
        if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        for (GLint element = 0; element < size; ++element) {
            std::string elementName = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
            GLint location = glGetUniformLocation(shader.program, elementName.c_str());
            GLint generalLocation = glGetUniformLocation(general.program, elementName.c_str());
            // A location of -1 means that program has no such uniform to read or set, as with
            // members of uniform blocks.
            if (location >= 0 && generalLocation >= 0) copy.links.push_back({generalLocation, location, type});
        }
    }
    copyUniforms(general, copy);
    return &copy;
}

void LightingPrograms::copyUniforms(const Shader& general, Copy& copy) const {
    for (const UniformLink& link : copy.links)
        copyUniform(general.program, link.generalLocation, copy.shader.program, link.location, link.type);
    // Remembers which upload the values came from; use reads them back again only when the counter
    // has moved on.
    copy.lightUploads = lightUniformUploads;
}

// Needs the GL context still current. The sources stay, so copies can be built again.
void LightingPrograms::release() {
    for (Copy& copy : copies)
        if (copy.shader.program != 0) glDeleteProgram(copy.shader.program);
    copies.clear();
    // The setups' copies are gone, so preparedFor must not report them as ready.
    preparedSetups.clear();
}
