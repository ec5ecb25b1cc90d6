#include "render/shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/lights.h"
#include "render/math.h"
#include "render/shader.h"
#include "scene/hidden_faces.h"
#include "scene/model.h"

ShadowMaps shadowMaps;

std::vector<ShadowBinding> shadowUnitLayout(size_t spotCount, size_t pointCount) {
    std::vector<ShadowBinding> layout;
    for (size_t i = 0; i < pointCount; ++i)
        layout.push_back({"pointLightsDepthMaps[" + std::to_string(i) + "]", static_cast<int>(spotCount + i),
                          true, i});
    for (size_t j = 0; j < spotCount; ++j)
        layout.push_back({"spotLightsDepthMaps[" + std::to_string(j) + "]", static_cast<int>(j), false, j});
    return layout;
}

FaceMatrices pointFaceMatricesAt(const glm::vec3& position) {
    const glm::mat4 projection =
        glm::perspective(90.0f * kDegToRad, 1.0f, kPointShadowNear, kShadowFarPlane);
    // The cube-map face orientation GL samples with: each face looks down its
    // axis with the up vector the cube-map convention prescribes.
    const glm::vec3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const glm::vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    FaceMatrices faces;
    for (int face = 0; face < 6; ++face)
        faces[face] = projection * glm::lookAt(position, position + directions[face], ups[face]);
    return faces;
}

glm::mat4 spotLightSpaceMatrix(const SpotLight& light) {
    const glm::mat4 projection =
        glm::perspective(light.shadowFov * kDegToRad, 1.0f, kSpotShadowNear, kShadowFarPlane);
    // A spot pointing straight up or down has no y-up view: look-at would
    // divide by zero and every shadow of that light would be lost.
    glm::vec3 up(0, 1, 0);
    const float length = glm::length(light.direction);
    if (length > 0 && std::abs(light.direction.y) > 0.999f * length) up = glm::vec3(0, 0, -1);
    return projection * glm::lookAt(light.position, light.position + light.direction, up);
}

namespace {

void setDepthTextureParameters(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// One depth pass over the level: opaque visible meshes, moved ones at their
// offset.  Culling for the view does not apply: unseen meshes still cast.
void drawDepthMeshes(const Model& level, const Shader& program, const glm::mat4& model, HiddenFaces* hidden) {
    for (const Mesh& mesh : level.meshes) {
        if (mesh.material.opacity < 1.0f) continue;  // transparent meshes cast no shadow
        if (hidden != nullptr && mesh.visible) hidden->before(mesh);
        if (mesh.moved) {
            program.setMat4("model", glm::translate(model, mesh.offset));
            if (mesh.visible) {
                glBindVertexArray(mesh.vao);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
                glBindVertexArray(0);
            }
            program.setMat4("model", model);
        } else if (mesh.visible) {
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
            glBindVertexArray(0);
        }
    }
}

void pushWord(std::vector<uint32_t>& words, uint32_t value) { words.push_back(value); }

void pushFloat(std::vector<uint32_t>& words, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    words.push_back(bits);
}

void pushVec3(std::vector<uint32_t>& words, const glm::vec3& v) {
    pushFloat(words, v.x);
    pushFloat(words, v.y);
    pushFloat(words, v.z);
}

// Everything that decides the texels of the shadow maps, as a list of words.
void shadowInputs(const Shader& spotDepthShader, const Shader& pointDepthShader, const Model& model,
                  unsigned int shadowFramebuffer, const RasterState& raster, std::vector<uint32_t>& words) {
    words.clear();
    pushWord(words, spotDepthShader.program);
    pushWord(words, pointDepthShader.program);
    pushWord(words, shadowFramebuffer);
    // The frame's rasteriser state applies to the depth passes too.
    pushWord(words, raster.lines);
    pushWord(words, raster.faceCulling);
    pushWord(words, raster.cullFront);
    pushWord(words, raster.clockwiseFront);

    pushWord(words, static_cast<uint32_t>(pointLights.size()));
    for (size_t i = 0; i < pointLights.size(); ++i) {
        pushVec3(words, pointLights[i].position);
        pushWord(words, i < shadowMaps.pointDepthCubemaps.size() ? shadowMaps.pointDepthCubemaps[i] : 0);
    }
    pushWord(words, static_cast<uint32_t>(spotLights.size()));
    for (size_t i = 0; i < spotLights.size(); ++i) {
        pushVec3(words, spotLights[i].position);
        pushVec3(words, spotLights[i].direction);
        pushFloat(words, spotLights[i].shadowFov);
        pushWord(words, i < shadowMaps.spotDepthMaps.size() ? shadowMaps.spotDepthMaps[i] : 0);
    }

    pushWord(words, static_cast<uint32_t>(model.meshes.size()));
}

void casterRecords(const Model& model, std::vector<CasterRecord>& records) {
    records.resize(model.meshes.size());
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        const Mesh& mesh = model.meshes[i];
        CasterRecord& r = records[i];
        r.casts = !(mesh.material.opacity < 1.0f) && mesh.visible;
        r.moved = mesh.moved;
        r.vao = mesh.vao;
        r.indexCount = static_cast<uint32_t>(mesh.indices.size());
        r.offset = mesh.offset;
        r.boundsMin = mesh.boundsMin;
        r.boundsMax = mesh.boundsMax;
    }
}

// The texels of one point light's map that the changed casters can touch.
TexelRect changedRect(const FaceMatrices& faces, const std::vector<CasterRecord>& before,
                      const std::vector<CasterRecord>& now) {
    const int size = shadowMaps.mapSize;
    TexelRect rect{size, size, 0, 0};
    for (size_t i = 0; i < now.size(); ++i) {
        if (before[i] == now[i]) continue;
        for (const CasterRecord* r : {&before[i], &now[i]}) {
            if (!r->casts) continue;
            const glm::vec3 shift = r->moved ? r->offset : glm::vec3(0.0f);
            addBoxToFaceRect(faces, r->boundsMin + shift, r->boundsMax + shift, size, rect);
        }
    }
    return rect;
}

const char* const kLightSpaceNames[2] = {"lightSpaceMatrix[0]", "lightSpaceMatrix[1]"};

// The uniform names of the six face matrices.
const char* const kShadowMatrixNames[6] = {"shadowMatrices[0]", "shadowMatrices[1]", "shadowMatrices[2]",
                                           "shadowMatrices[3]", "shadowMatrices[4]", "shadowMatrices[5]"};

}  // namespace

void invalidateShadowMaps() {
    shadowMaps.renderedFrom.clear();
    shadowMaps.castersFrom.clear();
}

void addBoxToFaceRect(const FaceMatrices& faces, const glm::vec3& boxMin, const glm::vec3& boxMax, int mapSize,
                      TexelRect& rect) {
    const TexelRect whole{0, 0, mapSize, mapSize};
    for (const glm::mat4& face : faces) {
        glm::vec4 corners[8];
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 p((c & 1) ? boxMax.x : boxMin.x, (c & 2) ? boxMax.y : boxMin.y,
                              (c & 4) ? boxMax.z : boxMin.z);
            corners[c] = face * glm::vec4(p, 1.0f);
        }
        // Wholly beyond one plane of the face's frustum: nothing lands here.
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; ++axis) {
            bool above = true, below = true;
            for (const glm::vec4& c : corners) {
                above = above && c[axis] > c.w;
                below = below && c[axis] < -c.w;
            }
            outside = above || below;
        }
        if (outside) continue;
        float minX = 1, minY = 1, maxX = -1, maxY = -1;
        bool behind = false;
        for (const glm::vec4& c : corners) {
            if (!(c.w > 1e-4f)) {
                behind = true;
                break;
            }
            minX = std::min(minX, c.x / c.w);
            maxX = std::max(maxX, c.x / c.w);
            minY = std::min(minY, c.y / c.w);
            maxY = std::max(maxY, c.y / c.w);
        }
        TexelRect faceRect = whole;
        if (!behind) {
            // The projected corners bound the projected box; two texels of
            // margin cover the rasteriser's rounding and wide lines.
            auto texel = [mapSize](float ndc) { return (glm::clamp(ndc, -1.0f, 1.0f) + 1.0f) * 0.5f * mapSize; };
            faceRect.x0 = std::max(0, static_cast<int>(std::floor(texel(minX))) - 2);
            faceRect.y0 = std::max(0, static_cast<int>(std::floor(texel(minY))) - 2);
            faceRect.x1 = std::min(mapSize, static_cast<int>(std::ceil(texel(maxX))) + 2);
            faceRect.y1 = std::min(mapSize, static_cast<int>(std::ceil(texel(maxY))) + 2);
        }
        if (rect.empty()) {
            rect = faceRect;
        } else {
            rect.x0 = std::min(rect.x0, faceRect.x0);
            rect.y0 = std::min(rect.y0, faceRect.y0);
            rect.x1 = std::max(rect.x1, faceRect.x1);
            rect.y1 = std::max(rect.y1, faceRect.y1);
        }
    }
}

namespace {

unsigned int makePointMap(int size) {
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
    setDepthTextureParameters(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return cube;
}

unsigned int makeSpotMap(int size) {
    GLuint map = 0;
    glGenTextures(1, &map);
    glBindTexture(GL_TEXTURE_2D, map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    setDepthTextureParameters(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return map;
}

}  // namespace

void createPointShadow(const glm::vec3& position) {
    shadowMaps.pointDepthCubemaps.push_back(makePointMap(shadowMaps.mapSize));
    shadowMaps.pointFaceMatrices.push_back(pointFaceMatricesAt(position));
}

void createSpotShadow() { shadowMaps.spotDepthMaps.push_back(makeSpotMap(shadowMaps.mapSize)); }

void resizeShadowMaps(int size) {
    if (size == shadowMaps.mapSize) return;
    shadowMaps.mapSize = size;
    for (unsigned int& cube : shadowMaps.pointDepthCubemaps) {
        glDeleteTextures(1, &cube);
        cube = makePointMap(size);
    }
    for (unsigned int& map : shadowMaps.spotDepthMaps) {
        glDeleteTextures(1, &map);
        map = makeSpotMap(size);
    }
    invalidateShadowMaps();
}

void drawDepthForSpot(const Model& level, const Shader& program, const glm::mat4& lightSpaceMatrix,
                      const glm::mat4& model) {
    glUseProgram(program.program);
    program.setMat4("lightSpaceMatrix", lightSpaceMatrix);
    program.setMat4("model", model);
    drawDepthMeshes(level, program, model, nullptr);
}

void drawDepthForPoint(const Model& level, const Shader& program, const glm::mat4& model, HiddenFaces* hidden) {
    glUseProgram(program.program);
    program.setMat4("model", model);
    drawDepthMeshes(level, program, model, hidden);
}

// One point light's cube map, all six faces in one draw; with the scissor
// test on, only inside the scissor.  A closed mesh the light is outside of
// is drawn without the faces it turns away from the light: the nearest
// surface along every ray from the light is one that faces it, so the maps
// come out the same for about half the rasterising (the six near planes lie
// within the light's kPointShadowNear * sqrt(3), which the light must be
// clear of, so that none of them can cut a mesh open).
static void renderPointShadow(size_t i, const Shader& pointDepthShader, const Model& model,
                              const RasterState& raster) {
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMaps.pointDepthCubemaps[i], 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    pointDepthShader.setVec3("lightPos", pointLights[i].position);
    for (int face = 0; face < 6; ++face)
        pointDepthShader.setMat4(kShadowMatrixNames[face], shadowMaps.pointFaceMatrices[i][face]);
    HiddenFaces hidden(kPointShadowNear * std::sqrt(3.0f), glm::mat4(1.0f), pointLights[i].position, raster);
    drawDepthForPoint(model, pointDepthShader, glm::mat4(1.0f), &hidden);
}

void renderShadowMaps(const Shader& spotDepthShader, const Shader& pointDepthShader, const Model& model,
                      unsigned int shadowFramebuffer, const RasterState& raster) {
    // Rendering the level into three 2048 x 2048 cube maps is most of a frame
    // without a GPU; the maps only change when a caster or the rasteriser
    // state does.
    shadowInputs(spotDepthShader, pointDepthShader, model, shadowFramebuffer, raster, shadowMaps.scratch);
    casterRecords(model, shadowMaps.casterScratch);
    const bool sameSetUp = !shadowMaps.renderedFrom.empty() && shadowMaps.scratch == shadowMaps.renderedFrom &&
                           shadowMaps.castersFrom.size() == shadowMaps.casterScratch.size();
    if (sameSetUp && shadowMaps.casterScratch == shadowMaps.castersFrom) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, shadowMaps.mapSize, shadowMaps.mapSize);
        return;
    }
    ++shadowMaps.renderCount;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, shadowMaps.mapSize, shadowMaps.mapSize);

    // Only casters moved, appeared or went: a door opening touches a small
    // part of each cube map, and redrawing everything there (and nowhere
    // else) gives exactly the texels of a full pass.
    if (sameSetUp && spotLights.empty()) {
        ++shadowMaps.partialCount;
        glUseProgram(pointDepthShader.program);
        pointDepthShader.setFloat("far_plane", kShadowFarPlane);
        glEnable(GL_SCISSOR_TEST);
        for (size_t i = 0; i < pointLights.size() && i < shadowMaps.pointDepthCubemaps.size(); ++i) {
            const TexelRect rect =
                changedRect(shadowMaps.pointFaceMatrices[i], shadowMaps.castersFrom, shadowMaps.casterScratch);
            if (rect.empty()) continue;
            glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
            renderPointShadow(i, pointDepthShader, model, raster);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowMaps.castersFrom.swap(shadowMaps.casterScratch);
        return;
    }
    shadowMaps.renderedFrom.swap(shadowMaps.scratch);
    shadowMaps.castersFrom.swap(shadowMaps.casterScratch);

    for (size_t i = 0; i < spotLights.size() && i < shadowMaps.spotDepthMaps.size(); ++i) {
        SpotLight& light = spotLights[i];
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMaps.spotDepthMaps[i], 0);
        light.lightSpaceMatrix = spotLightSpaceMatrix(light);
        glUseProgram(spotDepthShader.program);
        spotDepthShader.setMat4("lightSpaceMatrix", light.lightSpaceMatrix);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawDepthForSpot(model, spotDepthShader, light.lightSpaceMatrix, glm::mat4(1.0f));
    }

    glUseProgram(pointDepthShader.program);
    pointDepthShader.setFloat("far_plane", kShadowFarPlane);
    for (size_t i = 0; i < pointLights.size() && i < shadowMaps.pointDepthCubemaps.size(); ++i)
        renderPointShadow(i, pointDepthShader, model, raster);
    // Waited for before the frame goes on (only in the rare frames that draw
    // the whole maps).  Without a GPU the maps' geometry outruns the
    // renderer, which takes a new batch for binned work each time it cannot
    // start one; a batch keeps whatever pictures it last drew into until it
    // is used again, and the lighter frames after this one never use the
    // extra batches again.  Without the wait the scene picture drawn in them
    // stays held: the 4-sample picture's 24 MB after auto or the player has
    // gone down to one sample.  The frame reads its visible regions back
    // after the maps anyway.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int bindShadowMaps(const Shader& lightingShader) {
    glUseProgram(lightingShader.program);
    std::vector<ShadowBinding>& bindings = shadowMaps.bindings;
    if (bindings.size() != spotLights.size() + pointLights.size() || shadowMaps.bindingSpots != spotLights.size() ||
        shadowMaps.bindingPoints != pointLights.size()) {
        bindings = shadowUnitLayout(spotLights.size(), pointLights.size());
        shadowMaps.bindingSpots = spotLights.size();
        shadowMaps.bindingPoints = pointLights.size();
    }
    for (const ShadowBinding& binding : bindings) {
        glActiveTexture(GL_TEXTURE0 + binding.unit);
        if (binding.cube)
            glBindTexture(GL_TEXTURE_CUBE_MAP, binding.light < shadowMaps.pointDepthCubemaps.size()
                                                   ? shadowMaps.pointDepthCubemaps[binding.light] : 0);
        else
            glBindTexture(GL_TEXTURE_2D,
                          binding.light < shadowMaps.spotDepthMaps.size() ? shadowMaps.spotDepthMaps[binding.light] : 0);
    }
    setShadowSamplers(lightingShader);
    return static_cast<int>(spotLights.size() + pointLights.size());
}

void setShadowSamplers(const Shader& lightingShader) {
    lightingShader.setFloat("shadowMapSize", static_cast<float>(shadowMaps.mapSize));
    for (const ShadowBinding& binding : shadowMaps.bindings) {
        lightingShader.setInt(binding.sampler, binding.unit);
        if (binding.cube || binding.light >= spotLights.size()) continue;
        if (binding.light < 2)
            lightingShader.setMat4(kLightSpaceNames[binding.light], spotLights[binding.light].lightSpaceMatrix);
        else
            lightingShader.setMat4("lightSpaceMatrix[" + std::to_string(binding.light) + "]",
                                   spotLights[binding.light].lightSpaceMatrix);
    }
}
