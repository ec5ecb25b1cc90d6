// Shadow maps of the lights: a depth cube map per point light (six faces in
// one geometry-shader pass), a 2-D depth map per spot light, rendered every
// frame into one shared depth-only framebuffer and bound for the scene pass.
//
// Depth encoding, shared with the depth programs and the lighting program:
// every map stores plain window depth of its light's perspective projection
// (no gl_FragDepth write, so the rasteriser keeps its early depth test).  A
// cube face is perspective(90 deg, 1, kPointShadowNear, kShadowFarPlane), so
// the lighting program turns a stored value back into the distance along the
// face's axis, max(|dx|, |dy|, |dz|) from the light, and compares that.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class Model;
class Shader;
struct SpotLight;

constexpr int kShadowMapSize = 2048;        // texels, each cube face and each spot map
constexpr float kPointShadowNear = 1.0f;    // world units
constexpr float kSpotShadowNear = 0.5f;     // world units

using FaceMatrices = std::array<glm::mat4, 6>;  // +X, -X, +Y, -Y, +Z, -Z

struct ShadowMaps {
    std::vector<unsigned int> pointDepthCubemaps;  // i-th belongs to pointLights[i]
    std::vector<FaceMatrices> pointFaceMatrices;   // i-th group belongs to pointLights[i]
    std::vector<unsigned int> spotDepthMaps;       // i-th belongs to spotLights[i]
};

// The one instance; filled by the light set-up at start-up, read every frame.
extern ShadowMaps shadowMaps;

// One sampler of the lighting program that bindShadowMaps sets.
struct ShadowBinding {
    std::string sampler;  // uniform name, e.g. "pointLightsDepthMaps[2]"
    int unit = 0;         // texture unit
    bool cube = false;    // cube map (point light) or 2-D map (spot light)
    size_t light = 0;     // index into its light list
};

// Units in the order bindShadowMaps binds them: spot maps take units
// 0..S-1 and cube maps S..S+P-1; the first free unit is S + P.
std::vector<ShadowBinding> shadowUnitLayout(size_t spotCount, size_t pointCount);

// The six view-projection matrices of a point light's cube faces.
FaceMatrices pointFaceMatricesAt(const glm::vec3& position);

// The spot's perspective(shadowFov, 1, 0.5, 100) * look-at(position, position + direction, y up);
// a spot pointing straight up or down looks with -z as its up instead.
glm::mat4 spotLightSpaceMatrix(const SpotLight& light);

// Creates a point light's cube map and face matrices and appends both.
void createPointShadow(const glm::vec3& position);
// Creates a spot light's 2048 x 2048 depth texture and appends it.
void createSpotShadow();

// Renders every shadow map of the current lights from the model's opaque,
// visible meshes (moved ones at their offset).  Leaves framebuffer 0 bound
// and the viewport at the map size: the caller resets it.
void renderShadowMaps(const Shader& spotDepthShader, const Shader& pointDepthShader, const Model& model,
                      unsigned int shadowFramebuffer);

// The depth passes: every opaque visible mesh, culled or not.
void drawDepthForSpot(const Model& level, const Shader& program, const glm::mat4& lightSpaceMatrix,
                      const glm::mat4& model);
void drawDepthForPoint(const Model& level, const Shader& program, const glm::mat4& model);

// Binds the maps to their units, sets the lighting program's samplers and
// spot matrices; returns the first texture unit free for material textures.
int bindShadowMaps(const Shader& lightingShader);
