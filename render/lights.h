// The level's fixed lights: the point- and spot-light lists, the start-up
// set-up and the one-time upload of their uniforms to the lighting program.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/shader.h"

struct PointLight {
    glm::vec3 position = glm::vec3(0.0f);  // world units
    glm::vec3 ambient = glm::vec3(0.0f);   // RGB 0..1
    glm::vec3 diffuse = glm::vec3(0.0f);   // RGB 0..1
    glm::vec3 specular = glm::vec3(1.0f);  // RGB 0..1; the fourth colour given to addPointLight
    float constant = 1.0f;                 // attenuation 1 / (constant + linear d + quadratic d^2)
    float linear = 0.045f;
    float quadratic = 0.0075f;
};

struct SpotLight {
    glm::vec3 direction = glm::vec3(0, -1, 0);  // where the cone points; need not be unit length
    float cutOff = 1.0f;                        // cosine of the inner half-angle (full light inside)
    float outerCutOff = 1.0f;                   // cosine of the outer half-angle (no light outside)
    float shadowFov = 90.0f;                    // degrees, full opening of the shadow projection
    glm::vec3 position = glm::vec3(0.0f);
    glm::vec3 ambient = glm::vec3(0.0f);
    glm::vec3 diffuse = glm::vec3(0.0f);
    glm::vec3 specular = glm::vec3(0.0f);
    float constant = 1.0f;
    float linear = 0.045f;
    float quadratic = 0.0075f;
    glm::mat4 lightSpaceMatrix = glm::mat4(1.0f);  // projection * view; the shadow pass rewrites it
};

// The lists, index-aligned with the shader arrays and the shadow resources.
// Written only by the add functions (start-up); read by the shadow passes.
extern std::vector<PointLight> pointLights;
extern std::vector<SpotLight> spotLights;

// The sizes of the lighting program's light arrays; the program is handed
// them (MAX_POINT_LIGHTS, MAX_SPOT_LIGHTS) when it is built.
constexpr int kMaxPointLights = 4;
constexpr int kMaxSpotLights = 2;

// The #define lines that give the lighting program its array sizes.
std::string lightArrayDefines();

// Builds the lighting program from its two files with its array sizes.
Shader makeLightingShader(const char* vertexPath, const char* fragmentPath);

// Far distance of every shadow projection, sent to the programs as "far_plane".
constexpr float kShadowFarPlane = 100.0f;

// Appends a point light with attenuation 1 / 0.045 / 0.0075 and creates its
// shadow cube map.  The fourth colour becomes the light's specular colour.
// Needs a current GL context.
void addPointLight(const glm::vec3& position, const glm::vec3& ambient, const glm::vec3& diffuse,
                   const glm::vec3& specular);

// Appends a spot light whose cone is full inside innerDegrees and fades to
// nothing at outerDegrees (half-angles from the axis), with the same
// attenuation as the point lights, and creates its 2048 x 2048 shadow map.
// The shadow projection opens 2 * outerDegrees.  Needs a current GL context.
void addSpotLight(const glm::vec3& position, const glm::vec3& direction, const glm::vec3& ambient,
                  const glm::vec3& diffuse, const glm::vec3& specular, float innerDegrees,
                  float outerDegrees);

// The game's three point lights (no spot light).  Call after the level import
// and before the lighting program is built.
void setupLights();

// Sets every light uniform, "far_plane" and "shadowMapSize" of the lighting
// program (made current).  Also points the program's sampler slots that no light or
// material will use at units where their texture type cannot clash with the
// shadow maps.  Call once, right after the program is built.
void uploadLightUniforms(const Shader& lightingShader);

// How often uploadLightUniforms has run: copies of the lighting program take
// the light uniforms anew when it changed.
extern unsigned long lightUniformUploads;

// "pointLights[10].ambient" from ("pointLights", 10, "ambient").
std::string lightUniformName(const char* array, size_t index, const char* field);

// Deletes the shadow textures and empties the light lists and the shadow
// resources (tests and tools that build several scenes in one run).
void releaseLights();
