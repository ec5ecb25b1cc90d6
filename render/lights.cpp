/*
 * Holds the level's lights in two global lists and turns them into uniforms of the lighting
 * program. Adding a light appends it to its list and creates its shadow map, which keeps list
 * index, shader array slot and shadow resource aligned. The upload then walks the lists by index
 * and gives the samplers left over a harmless texture unit. Those units follow from the light
 * counts, so the lights have to be added before the upload. Releasing empties the lists and the
 * shadow resources together, so the indices start again at 0.
 */
#include "render/lights.h"

#include <cmath>

#include <epoxy/gl.h>

#include "render/math.h"
#include "render/shader.h"
#include "render/shadow_maps.h"

std::vector<PointLight> pointLights;
std::vector<SpotLight> spotLights;
unsigned long lightUniformUploads = 0;

// With the limits 4 and 2 this gives "#define MAX_POINT_LIGHTS 4" and "#define MAX_SPOT_LIGHTS 2",
// each ended by a newline so that further source can follow.
std::string lightArrayDefines() {
    return "#define MAX_POINT_LIGHTS " + std::to_string(kMaxPointLights) + "\n#define MAX_SPOT_LIGHTS " +
           std::to_string(kMaxSpotLights) + "\n";
}

Shader makeLightingShader(const char* vertexPath, const char* fragmentPath) {
    return Shader::fromFiles(vertexPath, fragmentPath, lightArrayDefines());
}

std::string lightUniformName(const char* array, size_t index, const char* field) {
    return std::string(array) + "[" + std::to_string(index) + "]." + field;
}

void addPointLight(const glm::vec3& position, const glm::vec3& ambient, const glm::vec3& diffuse,
                   const glm::vec3& specular) {
    PointLight light;
    light.position = position;
    light.ambient = ambient;
    light.diffuse = diffuse;
    // The fourth colour is the light's highlight colour: a dim light (light 2
    // of the level) would otherwise throw highlights as bright as the main ones.
    light.specular = specular;
    pointLights.push_back(light);
    createPointShadow(position);
}

void addSpotLight(const glm::vec3& position, const glm::vec3& direction, const glm::vec3& ambient,
                  const glm::vec3& diffuse, const glm::vec3& specular, float innerDegrees,
                  float outerDegrees) {
    SpotLight light;
    light.position = position;
    light.direction = direction;
    light.ambient = ambient;
    light.diffuse = diffuse;
    light.specular = specular;
    // Cosines fall as angles grow, so the inner cone has the larger value: half-angles of 30 and
    // 60 degrees give about 0.87 and 0.5.
    light.cutOff = std::cos(innerDegrees * kDegToRad);
    light.outerCutOff = std::cos(outerDegrees * kDegToRad);
    // The outer half-angle counts from the axis, so the full opening is twice it: 60 degrees give
    // 120.
    light.shadowFov = 2.0f * outerDegrees;
    // Takes the light itself, so it comes after the fields above are filled in.
    light.lightSpaceMatrix = spotLightSpaceMatrix(light);
    spotLights.push_back(light);
    createSpotShadow();
}

void setupLights() {
    // The order of these calls fixes the lights' indices, 0 to 2, in the list and the shader
    // array.
    addPointLight({92.4f, 12.0f, 5.54f}, glm::vec3(0.5f), glm::vec3(1.0f), glm::vec3(1.0f));
    addPointLight({-20.0f, 12.0f, 3.0f}, glm::vec3(0.3f), glm::vec3(1.0f), glm::vec3(1.0f));
    addPointLight({90.01f, 12.67f, -50.09f}, glm::vec3(0.3f), glm::vec3(0.3f), glm::vec3(0.3f));
}

namespace {

// Samplers left at their default unit 0 would share that unit with the first
// shadow map while having another texture type, which GL refuses at the draw
// ("different sampler types on one unit").  Point every sampler that nothing
// else sets, and every material sampler until a mesh sets it, at a unit of
// its own type.
void assignIdleSamplers(const Shader& shader) {
    const int spots = static_cast<int>(spotLights.size());
    const int points = static_cast<int>(pointLights.size());
    const int flatUnit = spots + points;  // where material textures start
    GLint units = 16;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // The first point light's cube map follows the spot maps. With three point lights and no spot
    // light, cubeUnit is 0 and flatUnit 3; without point lights the last unit serves, away from
    // the flat textures.
    const int cubeUnit = points > 0 ? spots : units - 1;

    for (const char* name : {"material.diffuse", "material.specular", "material.normal", "material.height",
                             "renderedTexture"})
        shader.setInt(name, flatUnit);
    // Unused array slots up to the size the program declares.
    for (int j = spots;; ++j) {
        // The location is -1 past the end of the declared array, or when the program doesn't use
        // it, and that ends the loop without knowing the array's size.
        GLint location = glGetUniformLocation(shader.program, ("spotLightsDepthMaps[" + std::to_string(j) + "]").c_str());
        if (location == -1) break;
        glUniform1i(location, flatUnit);
    }
    for (int i = points;; ++i) {
        // With three point lights and an array of four, only slot 3 is set here.
        GLint location = glGetUniformLocation(shader.program, ("pointLightsDepthMaps[" + std::to_string(i) + "]").c_str());
        if (location == -1) break;
        glUniform1i(location, cubeUnit);
    }
}

}  // namespace

void uploadLightUniforms(const Shader& lightingShader) {
    ++lightUniformUploads;
    const Shader& s = lightingShader;
    // Uniform calls write to the current program, and assignIdleSamplers calls glUniform1i
    // directly, so this must come before both.
    glUseProgram(s.program);
    for (size_t i = 0; i < pointLights.size(); ++i) {
        const PointLight& light = pointLights[i];
        s.setVec3(lightUniformName("pointLights", i, "ambient"), light.ambient);
        s.setVec3(lightUniformName("pointLights", i, "diffuse"), light.diffuse);
        s.setVec3(lightUniformName("pointLights", i, "specular"), light.specular);
        s.setVec3(lightUniformName("pointLights", i, "position"), light.position);
        s.setFloat(lightUniformName("pointLights", i, "constant"), light.constant);
        s.setFloat(lightUniformName("pointLights", i, "linear"), light.linear);
        s.setFloat(lightUniformName("pointLights", i, "quadratic"), light.quadratic);
    }
    for (size_t i = 0; i < spotLights.size(); ++i) {
        // lightSpaceMatrix is not sent here, because the shadow pass rewrites it and the spot
        // matrices go out with each pass's uniforms.
        const SpotLight& light = spotLights[i];
        s.setVec3(lightUniformName("spotLights", i, "direction"), light.direction);
        s.setFloat(lightUniformName("spotLights", i, "cutOff"), light.cutOff);
        s.setFloat(lightUniformName("spotLights", i, "outerCutOff"), light.outerCutOff);
        s.setVec3(lightUniformName("spotLights", i, "ambient"), light.ambient);
        s.setVec3(lightUniformName("spotLights", i, "diffuse"), light.diffuse);
        s.setVec3(lightUniformName("spotLights", i, "specular"), light.specular);
        s.setVec3(lightUniformName("spotLights", i, "position"), light.position);
        s.setFloat(lightUniformName("spotLights", i, "constant"), light.constant);
        s.setFloat(lightUniformName("spotLights", i, "linear"), light.linear);
        s.setFloat(lightUniformName("spotLights", i, "quadratic"), light.quadratic);
    }
    s.setFloat("far_plane", kShadowFarPlane);
    s.setFloat("shadowMapSize", static_cast<float>(shadowMaps.mapSize));
    assignIdleSamplers(s);
}

// The textures are deleted before the struct is reset, since the reset drops their names.
// lightUniformUploads keeps counting, so an old count is not mistaken for a new upload.
void releaseLights() {
    if (!shadowMaps.pointDepthCubemaps.empty())
        glDeleteTextures(static_cast<GLsizei>(shadowMaps.pointDepthCubemaps.size()),
                         shadowMaps.pointDepthCubemaps.data());
    if (!shadowMaps.spotDepthMaps.empty())
        glDeleteTextures(static_cast<GLsizei>(shadowMaps.spotDepthMaps.size()), shadowMaps.spotDepthMaps.data());
    shadowMaps = ShadowMaps();
    pointLights.clear();
    spotLights.clear();
}
