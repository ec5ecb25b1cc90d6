// The scene pass: every mesh with its material uniforms, opaque first.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/lighting_programs.h"
#include "render/shader.h"
#include "scene/hidden_faces.h"
#include "scene/model.h"
#include "scene/visibility_pass.h"

namespace {

// What of the lighting program a material needs: its maps, and highlights
// unless its specular colour is 0.
struct MaterialNeeds {
    bool diffuseMap, specularMap, normalMap, highlights;
};

MaterialNeeds needsOf(const MaterialColors& material) {
    return {material.diffuseTexture != -1, material.specularTexture != -1, material.normalTexture != -1,
            material.specular != glm::vec3(0.0f)};
}

// The program a mesh is drawn with: the copy fitted to its material when the
// pass has copies, else the general program (current already).
const Shader& programFor(const Shader& general, LightingPrograms* programs, const Mesh& mesh) {
    if (programs == nullptr) return general;
    const MaterialNeeds needs = needsOf(mesh.material);
    return programs->use(general, needs.diffuseMap, needs.specularMap, needs.normalMap, needs.highlights);
}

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
                      glm::mat4 model, int firstUnit, const ScenePassHelp& help) const {
    LightingPrograms* programs = help.programs;
    glUseProgram(shader.program);
    shader.setMat4("viewProjection", viewProjection);
    shader.setMat4("model", model);
    shader.setVec3("viewPos", viewPos);
    shader.setFloat("alpha", 1.0f);
    if (programs != nullptr) {
        // The first frame of an effect (or of a set of lights) builds its
        // copies for the whole level at once: the rooms met later add none.
        if (!programs->preparedFor(help.frame.lighting)) prepareLightingPrograms(*programs, shader, help.frame.lighting);
        programs->beginPass(LightingPass{help.frame.lighting, viewProjection, model, viewPos});
    }

    const VisibleRegions* regions = help.regions;
    const bool clipped = regions != nullptr && regions->measured && regions->rects.size() == meshes.size();
    if (clipped) glEnable(GL_SCISSOR_TEST);
    {
        HiddenFaces hiddenFaces(help.hiddenFaceReach, model, viewPos, help.frame.raster);  // put back before the transparent meshes
        for (size_t i = 0; i < meshes.size(); ++i) {
            const Mesh& mesh = meshes[i];
            if (mesh.material.opacity < 1 || !mesh.visible || mesh.culled) continue;
            if (clipped) {
                const PixelRect& rect = regions->rects[i];
                if (rect.empty()) continue;  // hidden behind other meshes everywhere
                glScissor(rect.x0 - kVisibleMargin, rect.y0 - kVisibleMargin,
                          rect.x1 - rect.x0 + 1 + 2 * kVisibleMargin, rect.y1 - rect.y0 + 1 + 2 * kVisibleMargin);
            }
            hiddenFaces.before(mesh);
            drawPlaced(programFor(shader, programs, mesh), mesh, textures, model, firstUnit);
        }
    }
    if (clipped) glDisable(GL_SCISSOR_TEST);

    // Blending itself stays enabled from start-up; depth state is untouched.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    visitTransparent(viewPos.x, viewPos.z, [&](unsigned int index) {
        const Mesh& mesh = meshes[index];
        if (!mesh.visible || mesh.culled) return;
        const Shader& program = programFor(shader, programs, mesh);
        program.setFloat("alpha", mesh.material.opacity);
        drawPlaced(program, mesh, textures, model, firstUnit);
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

void Model::prepareLightingPrograms(LightingPrograms& programs, const Shader& general,
                                    const LightingSetup& lights) const {
    for (const Mesh& mesh : meshes) {
        const MaterialNeeds needs = needsOf(mesh.material);
        programs.prepare(general, lights, needs.diffuseMap, needs.specularMap, needs.normalMap, needs.highlights);
    }
    programs.markPrepared(lights);
}
