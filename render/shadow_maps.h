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
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/frame_state.h"

class HiddenFaces;
class Model;
class Shader;
struct SpotLight;

constexpr int kShadowMapSize = 2048;        // texels, each cube face and each spot map, in the full picture
constexpr float kPointShadowNear = 1.0f;    // world units
constexpr float kSpotShadowNear = 0.5f;     // world units

using FaceMatrices = std::array<glm::mat4, 6>;  // +X, -X, +Y, -Y, +Z, -Z

// What a mesh contributes to the shadow maps.
struct CasterRecord {
    bool casts = false;                    // opaque and visible
    bool moved = false;
    unsigned int vao = 0;
    uint32_t indexCount = 0;
    glm::vec3 offset = glm::vec3(0.0f);    // where it is drawn, when moved
    glm::vec3 boundsMin = glm::vec3(0.0f); // its box as imported
    glm::vec3 boundsMax = glm::vec3(0.0f);

    bool operator==(const CasterRecord& o) const {
        if (casts != o.casts) return false;
        if (!casts) return true;
        return moved == o.moved && vao == o.vao && indexCount == o.indexCount && boundsMin == o.boundsMin &&
               boundsMax == o.boundsMax && (!moved || offset == o.offset);
    }
    bool operator!=(const CasterRecord& o) const { return !(*this == o); }
};

// A rectangle of shadow-map texels, [x0, x1) x [y0, y1); empty when x0 >= x1.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Grows rect (in every cube face: the faces share one scissor) by the texels
// that a world box can cover in any of the six faces, with a margin of two
// texels; a face the box cannot reach adds nothing, a box reaching behind a
// face's eye adds the whole map.
// mapSize: the maps' side in texels.
void addBoxToFaceRect(const FaceMatrices& faces, const glm::vec3& boxMin, const glm::vec3& boxMax, int mapSize,
                      TexelRect& rect);

// One sampler of the lighting program that bindShadowMaps sets.
struct ShadowBinding {
    std::string sampler;  // uniform name, e.g. "pointLightsDepthMaps[2]"
    int unit = 0;         // texture unit
    bool cube = false;    // cube map (point light) or 2-D map (spot light)
    size_t light = 0;     // index into its light list
};

struct ShadowMaps {
    int mapSize = kShadowMapSize;                  // texels, the side of every map made from now on
    std::vector<unsigned int> pointDepthCubemaps;  // i-th belongs to pointLights[i]
    std::vector<FaceMatrices> pointFaceMatrices;   // i-th group belongs to pointLights[i]
    std::vector<unsigned int> spotDepthMaps;       // i-th belongs to spotLights[i]

    // Everything the maps depend on, as of their last rendering: per mesh its
    // buffers, whether it casts (opaque and visible) and where it is drawn;
    // the lights and their textures; the programs; the polygon mode and face
    // culling.  While the current state equals it the maps are kept.
    std::vector<uint32_t> renderedFrom;  // lights, programs, rasteriser state
    std::vector<uint32_t> scratch;       // the current state, built every frame (keeps its capacity)
    std::vector<CasterRecord> castersFrom;  // per mesh, as last rendered
    std::vector<CasterRecord> casterScratch;
    unsigned long renderCount = 0;       // how often the maps were brought up to date
    unsigned long partialCount = 0;      // of those, how often only a region around moved meshes

    // The samplers bindShadowMaps sets, built for the light counts below;
    // they change only with the counts, not from frame to frame.
    std::vector<ShadowBinding> bindings;
    size_t bindingSpots = 0, bindingPoints = 0;
};

// The one instance; filled by the light set-up at start-up, read every frame.
extern ShadowMaps shadowMaps;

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
// Creates a spot light's depth texture (mapSize square) and appends it.
void createSpotShadow();

// Makes every light's maps `size` texels square (the quality presets): the
// old textures are deleted, so only the maps in use take memory, and the
// next renderShadowMaps draws them all.
void resizeShadowMaps(int size);

// Renders every shadow map of the current lights from the model's opaque,
// visible meshes (moved ones at their offset).  The maps are kept from the
// last rendering while nothing they depend on changed (no mesh displaced,
// hidden or shown, the same polygon mode and face culling, the same lights):
// re-rendering them would give the same texels.  When only meshes changed,
// each cube map is cleared and redrawn, with every caster, just inside the
// scissor rectangle the changed meshes' old and new boxes cover: texels
// outside it cannot have changed.  Leaves framebuffer 0 bound
// and the viewport at the map size: the caller resets it.
// raster: the frame's rasteriser state, which the depth passes draw with.
void renderShadowMaps(const Shader& spotDepthShader, const Shader& pointDepthShader, const Model& model,
                      unsigned int shadowFramebuffer, const RasterState& raster);

// The next renderShadowMaps renders every map whatever changed.
void invalidateShadowMaps();

// The depth passes: every opaque visible mesh, culled or not; with
// `hidden`, each mesh is drawn with or without the faces it turns away as
// `hidden` decides.
void drawDepthForSpot(const Model& level, const Shader& program, const glm::mat4& lightSpaceMatrix,
                      const glm::mat4& model);
void drawDepthForPoint(const Model& level, const Shader& program, const glm::mat4& model,
                       HiddenFaces* hidden = nullptr);

// Binds the maps to their units, sets the lighting program's samplers and
// spot matrices; returns the first texture unit free for material textures.
int bindShadowMaps(const Shader& lightingShader);

// Sets the samplers and spot matrices alone, on a lighting program made
// current, as bindShadowMaps last laid them out (its copies).
void setShadowSamplers(const Shader& lightingShader);
