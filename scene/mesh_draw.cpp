// The scene pass: every mesh with its material uniforms, opaque first.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/shader.h"
#include "scene/model.h"

namespace {

// Draws a mesh at its puzzle offset when it has been moved, and puts the
// scene's matrix back for the next mesh.
void drawPlaced(const Shader& shader, const Mesh& mesh, const std::vector<TextureRef>& textures,
                const glm::mat4& model, int firstUnit) {
    if (!mesh.moved) {
        mesh.drawMesh(shader, textures, firstUnit);
        return;
    }
    shader.setMat4("model", glm::translate(model, mesh.offset));
    mesh.drawMesh(shader, textures, firstUnit);
    shader.setMat4("model", model);
}

// The opaque meshes' depth alone, with the scene's matrices, and every
// sample they reach marked 0 in the stencil buffer.
void drawOpaqueDepth(unsigned int program, const std::vector<Mesh>& meshes, const glm::mat4& viewProjection,
                     const glm::mat4& model) {
    glUseProgram(program);
    const GLint viewProjectionAt = glGetUniformLocation(program, "viewProjection");
    const GLint modelAt = glGetUniformLocation(program, "model");
    glUniformMatrix4fv(viewProjectionAt, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(model));
    for (const Mesh& mesh : meshes) {
        if (mesh.material.opacity < 1 || !mesh.visible || mesh.culled) continue;
        if (mesh.moved) glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(glm::translate(model, mesh.offset)));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        if (mesh.moved) glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(model));
    }
    glBindVertexArray(0);
}

}  // namespace

void Mesh::drawMesh(const Shader& shader, const std::vector<TextureRef>& textures, int firstUnit) const {
    if (!visible || culled) return;
    int unit = firstUnit;
    shader.setInt("renderedTexture", firstUnit);

    // Binds the next free unit to a texture and points the sampler at it.
    auto bindNext = [&](const char* sampler, int texture) {
        glActiveTexture(GL_TEXTURE0 + unit);
        shader.setInt(sampler, unit);
        glBindTexture(GL_TEXTURE_2D, textures[texture].id);
        ++unit;
    };
    float diffuseMapped = 0, specularMapped = 0;
    if (material.diffuseTexture == -1) {
        shader.setVec3("material.diffuseColor", material.diffuse);
    } else {
        bindNext("material.diffuse", material.diffuseTexture);
        diffuseMapped = 1;
    }
    if (material.specularTexture == -1) {
        shader.setVec3("material.specularColor", material.specular);
    } else {
        bindNext("material.specular", material.specularTexture);
        specularMapped = 1;
    }
    // The lighting program cannot tell a bound map from a stale sampler, so
    // controls says which of the four kinds this mesh has.
    float normalMapped = 0, heightMapped = 0;
    if (material.normalTexture != -1) {
        bindNext("material.normal", material.normalTexture);
        normalMapped = 1;
    }
    if (material.heightTexture != -1) {
        bindNext("material.height", material.heightTexture);
        heightMapped = 1;
    }
    shader.setVec3("material.emissiveColor", material.emissive);
    shader.setFloat("material.shininess", material.shininess);
    glUniform4f(glGetUniformLocation(shader.program, "controls"), diffuseMapped, specularMapped, normalMapped,
                heightMapped);

    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0 + firstUnit);
}

void Model::drawScene(const Shader& shader, const glm::mat4& viewProjection, const glm::vec3& viewPos,
                      glm::mat4 model, int firstUnit) const {
    // Without a GPU the lighting program is most of the scene's cost, and
    // the level seen from inside overlaps itself many times over.  The depth
    // pre-pass finds the nearest opaque surface of every sample first; the
    // lit pass then shades only fragments at exactly that depth.  Where
    // surfaces tie, the plain pass keeps the first drawn (the depth test is
    // GL_LESS); the stencil count keeps the first one here as well.
    const bool prepass = depthPrepassProgram != 0;
    GLint depthFunc = GL_LESS;
    if (prepass) {
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawOpaqueDepth(depthPrepassProgram, meshes, viewProjection, model);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }

    glUseProgram(shader.program);
    shader.setMat4("viewProjection", viewProjection);
    shader.setMat4("model", model);
    shader.setVec3("viewPos", viewPos);
    shader.setFloat("alpha", 1.0f);

    for (const Mesh& mesh : meshes)
        if (!(mesh.material.opacity < 1)) drawPlaced(shader, mesh, textures, model, firstUnit);

    if (prepass) {
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glDepthMask(GL_TRUE);
        glDisable(GL_STENCIL_TEST);
    }

    // Blending itself stays enabled from start-up; depth state is untouched.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    visitTransparent(viewPos.x, viewPos.z, [&](unsigned int index) {
        const Mesh& mesh = meshes[index];
        shader.setFloat("alpha", mesh.material.opacity);
        drawPlaced(shader, mesh, textures, model, firstUnit);
    });
}

void Model::drawBsp(const Shader& shader, const BspNode* node, const glm::mat4& model, int firstUnit,
                    float camX, float camZ) const {
    walkBsp(node, meshes, camX, camZ, [&](unsigned int index) {
        const Mesh& mesh = meshes[index];
        shader.setFloat("alpha", mesh.material.opacity);
        drawPlaced(shader, mesh, textures, model, firstUnit);
    });
}
