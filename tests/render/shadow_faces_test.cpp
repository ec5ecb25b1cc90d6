// The point lights' cube maps drawn without the faces closed meshes turn
// away from the light, on the real level: the same maps as with every face,
// wherever the light stands, for much less rasterising.
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/lights.h"
#include "render/shadow_maps.h"
#include "support/level_scene.h"

namespace {

constexpr int kMapSize = 1024;  // texels; the property holds at any size

struct CubeMap {
    std::vector<float> texels;        // every face's, face after face
    unsigned long fragmentRuns = 0;   // of the draw that made it
};

class ShadowFaces : public GameOnTheLevel {
protected:
    void SetUp() override {
        GameOnTheLevel::SetUp();
        if (IsSkipped()) return;
        resizeShadowMaps(kMapSize);
        glGenQueries(1, &fragmentRuns);
    }
    void TearDown() override { glDeleteQueries(1, &fragmentRuns); }

    // The maps as the frame draws them; light 0's.
    CubeMap drawnMap() {
        invalidateShadowMaps();
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentRuns);
        renderShadowMaps(game.spotDepthShader, game.pointDepthShader, game.level, game.shadowFramebuffer,
                         frame().state.raster);
        return read();
    }

    // The maps with every face of every caster; light 0's.
    CubeMap everyFaceMap() {
        glBindFramebuffer(GL_FRAMEBUFFER, game.shadowFramebuffer);
        glViewport(0, 0, kMapSize, kMapSize);
        glUseProgram(game.pointDepthShader.program);
        game.pointDepthShader.setFloat("far_plane", kShadowFarPlane);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentRuns);
        for (size_t light = 0; light < pointLights.size(); ++light) {
            glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMaps.pointDepthCubemaps[light], 0);
            glClear(GL_DEPTH_BUFFER_BIT);
            game.pointDepthShader.setVec3("lightPos", pointLights[light].position);
            for (int face = 0; face < 6; ++face)
                game.pointDepthShader.setMat4(("shadowMatrices[" + std::to_string(face) + "]").c_str(),
                                              shadowMaps.pointFaceMatrices[light][face]);
            drawDepthForPoint(game.level, game.pointDepthShader, glm::mat4(1.0f));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return read();
    }

    // Ends the query begun by the caller; light 0's texels.
    CubeMap read() {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        CubeMap map;
        GLuint64 runs = 0;
        glGetQueryObjectui64v(fragmentRuns, GL_QUERY_RESULT, &runs);
        map.fragmentRuns = static_cast<unsigned long>(runs);
        map.texels.resize(static_cast<size_t>(6) * kMapSize * kMapSize);
        glBindTexture(GL_TEXTURE_CUBE_MAP, shadowMaps.pointDepthCubemaps[0]);
        for (int face = 0; face < 6; ++face)
            glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                          map.texels.data() + static_cast<size_t>(face) * kMapSize * kMapSize);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return map;
    }

    void placeLight(const glm::vec3& position) {
        pointLights[0].position = position;
        shadowMaps.pointFaceMatrices[0] = pointFaceMatricesAt(position);
    }

    GLuint fragmentRuns = 0;
};

// A face turned away from the light lies behind the mesh's own front, so
// leaving it out can only give a texel the depth behind it where the two
// meet edge-on at a silhouette and the rasteriser gave the texel to the
// turned-away one: a handful of texels in millions, never a nearer one.
// Inside a closed mesh every face turns away, and just off its side the
// near planes cut it open: the mesh is drawn whole there, or the light
// would shine through it (every texel beyond it).
TEST_F(ShadowFaces, FacesTurnedAwayFromTheLightLeaveItsMapAsItWas) {
    const Mesh* plinth = nullptr;
    for (const Mesh& mesh : game.level.meshes)
        if (mesh.name == "Plinth_Screen") plinth = &mesh;
    ASSERT_NE(plinth, nullptr);
    ASSERT_TRUE(plinth->closedSolid);
    const glm::vec3 centre = (plinth->boundsMin + plinth->boundsMax) * 0.5f;

    const struct {
        const char* name;
        glm::vec3 position;
    } places[] = {
        {"the level's first light", pointLights[0].position},
        {"inside the plinth", centre},
        {"just off the plinth's side", {plinth->boundsMax.x + 0.5f, centre.y, centre.z}},
        {"a step from the plinth", {plinth->boundsMax.x + 3.0f, centre.y, centre.z}},
    };
    const size_t allowed = static_cast<size_t>(6) * kMapSize * kMapSize / 100000;
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        placeLight(place.position);
        const CubeMap drawn = drawnMap();
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "face culling is put back";
        const CubeMap every = everyFaceMap();
        size_t differing = 0, nearer = 0;
        for (size_t i = 0; i < drawn.texels.size(); ++i) {
            differing += drawn.texels[i] != every.texels[i];
            nearer += drawn.texels[i] < every.texels[i];
        }
        EXPECT_LE(differing, allowed);
        EXPECT_EQ(nearer, 0u);
        // Closed boxes make most of the level: about half their faces go
        // (the fragment runs of all three lights' maps).
        EXPECT_LT(drawn.fragmentRuns, every.fragmentRuns * 3 / 4);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
