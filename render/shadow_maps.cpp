#include "render/shadow_maps.h"

#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/lights.h"
#include "render/math.h"
#include "render/shader.h"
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
void drawDepthMeshes(const Model& level, const Shader& program, const glm::mat4& model) {
    for (const Mesh& mesh : level.meshes) {
        if (mesh.material.opacity < 1.0f) continue;  // transparent meshes cast no shadow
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

}  // namespace

void createPointShadow(const glm::vec3& position) {
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, kShadowMapSize, kShadowMapSize,
                     0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    setDepthTextureParameters(GL_TEXTURE_CUBE_MAP);
    shadowMaps.pointDepthCubemaps.push_back(cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowMaps.pointFaceMatrices.push_back(pointFaceMatricesAt(position));
}

void createSpotShadow() {
    GLuint map = 0;
    glGenTextures(1, &map);
    glBindTexture(GL_TEXTURE_2D, map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    setDepthTextureParameters(GL_TEXTURE_2D);
    shadowMaps.spotDepthMaps.push_back(map);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void drawDepthForSpot(const Model& level, const Shader& program, const glm::mat4& lightSpaceMatrix,
                      const glm::mat4& model) {
    glUseProgram(program.program);
    program.setMat4("lightSpaceMatrix", lightSpaceMatrix);
    program.setMat4("model", model);
    drawDepthMeshes(level, program, model);
}

void drawDepthForPoint(const Model& level, const Shader& program, const glm::mat4& model) {
    glUseProgram(program.program);
    program.setMat4("model", model);
    drawDepthMeshes(level, program, model);
}

void renderShadowMaps(const Shader& spotDepthShader, const Shader& pointDepthShader, const Model& model,
                      unsigned int shadowFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);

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
    for (size_t i = 0; i < pointLights.size() && i < shadowMaps.pointDepthCubemaps.size(); ++i) {
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMaps.pointDepthCubemaps[i], 0);
        glClear(GL_DEPTH_BUFFER_BIT);
        pointDepthShader.setVec3("lightPos", pointLights[i].position);
        for (int face = 0; face < 6; ++face)
            pointDepthShader.setMat4("shadowMatrices[" + std::to_string(face) + "]",
                                     shadowMaps.pointFaceMatrices[i][face]);
        drawDepthForPoint(model, pointDepthShader, glm::mat4(1.0f));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int bindShadowMaps(const Shader& lightingShader) {
    glUseProgram(lightingShader.program);
    const std::vector<ShadowBinding> layout = shadowUnitLayout(spotLights.size(), pointLights.size());
    for (const ShadowBinding& binding : layout) {
        glActiveTexture(GL_TEXTURE0 + binding.unit);
        lightingShader.setInt(binding.sampler, binding.unit);
        if (binding.cube) {
            glBindTexture(GL_TEXTURE_CUBE_MAP, binding.light < shadowMaps.pointDepthCubemaps.size()
                                                   ? shadowMaps.pointDepthCubemaps[binding.light] : 0);
        } else {
            glBindTexture(GL_TEXTURE_2D,
                          binding.light < shadowMaps.spotDepthMaps.size() ? shadowMaps.spotDepthMaps[binding.light] : 0);
            lightingShader.setMat4("lightSpaceMatrix[" + std::to_string(binding.light) + "]",
                                   spotLights[binding.light].lightSpaceMatrix);
        }
    }
    return static_cast<int>(spotLights.size() + pointLights.size());
}
