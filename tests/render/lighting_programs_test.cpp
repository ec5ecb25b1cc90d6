// The copies of the lighting program fitted to each mesh must draw exactly
// what the general program draws: every effect, every kind of light, meshes
// with and without diffuse, specular and normal maps, and the glass.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "render/lighting_programs.h"
#include "render/lights.h"
#include "render/post_process.h"
#include "render/shader.h"
#include "render/shadow_maps.h"
#include "support/gl_context.h"
#include "support/level_scene.h"
#include "tests/render/lighting_fixture.h"

using namespace lighting_fixture;

namespace {

constexpr int kSize = 192;

struct FittedScene {
    TempDir folder;
    Shader lighting, spotDepth, pointDepth;
    LightingPrograms programs;
    Model model;
    unsigned int framebuffer = 0;

    FittedScene() {
        releaseLights();
        {
            InAssetsDir assets;
            lighting = Shader("basicShader_vs.txt", "basicShader_fs.txt");
            spotDepth = Shader("depth_vs.txt", "depth_fs.txt");
            pointDepth = Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false);
            programs.load("basicShader_vs.txt", "basicShader_fs.txt");
        }
        build(model, folder.path);
        // The box gets every kind of map and shiny highlights.
        MaterialColors& box = model.meshes[kBox].material;
        box.diffuseTexture = box.specularTexture = box.normalTexture = model.meshes[kFloor].material.diffuseTexture;
        box.specular = glm::vec3(1.0f);
        box.shininess = 16;
        glGenFramebuffers(1, &framebuffer);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~FittedScene() {
        programs.release();
        releaseLights();
        gameState = GameState();
    }

    std::vector<unsigned char> render(bool fitted) {
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderShadowMaps(spotDepth, pointDepth, model, framebuffer);
        int firstUnit = bindShadowMaps(lighting);
        glViewport(0, 0, kSize, kSize);
        uploadEffectSwitches(lighting);
        model.drawScene(lighting, viewProjection(1.0f), kEye, glm::mat4(1.0f), firstUnit,
                        ScenePassHelp{fitted ? &programs : nullptr, nullptr});
        glFinish();
        return readPixels(0, 0, kSize, kSize);
    }
};

void setEffect(int rotations) {
    gameState = GameState();
    testing::internal::CaptureStdout();
    for (int i = 0; i < rotations; ++i) rotateEffect();
    testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(LightingPrograms, FittedCopiesDrawTheGeneralProgramsPicture) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    struct Lights {
        const char* name;
        int points, spots;
    };
    for (Lights lights : {Lights{"one point light", 1, 0}, Lights{"one spot light", 0, 1},
                          Lights{"two point lights and a spot", 2, 1}}) {
        FittedScene scene;
        for (int i = 0; i < lights.points; ++i)
            addPointLight(kLightPosition + glm::vec3(i * 4, 0, 0), glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
        for (int i = 0; i < lights.spots; ++i)
            addSpotLight(kLightPosition, {0.2f, -1, 0}, glm::vec3(0.1f), glm::vec3(1.0f), glm::vec3(1.0f), 40, 55);
        uploadLightUniforms(scene.lighting);

        // Plain, toon, silhouette, Sobel, blur.
        for (int effect = 0; effect < 5; ++effect) {
            SCOPED_TRACE(std::string(lights.name) + ", effect " + std::to_string(effect));
            setEffect(effect);
            const std::vector<unsigned char> general = scene.render(false);
            const std::vector<unsigned char> fitted = scene.render(true);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_LE(largestDifference(general, fitted), 1);
        }
        // Floor (checker), box (all maps) and glass are three kinds of mesh,
        // each fitted once per effect.
        EXPECT_EQ(scene.programs.builtCount(), 15u) << lights.name;
    }
}

TEST(LightingPrograms, WithoutTheSourcesTheGeneralProgramDrawsEverything) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    FittedScene scene;
    addPointLight(kLightPosition, glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
    uploadLightUniforms(scene.lighting);
    scene.programs.load("no_such_vs.txt", "no_such_fs.txt");

    const std::vector<unsigned char> general = scene.render(false);
    EXPECT_EQ(scene.render(true), general);
    EXPECT_EQ(scene.programs.builtCount(), 0u);
}

// Built ahead for the level's meshes, the copies cover every effect: the
// frames that follow build none.
TEST(LightingPrograms, PreparedCopiesCoverEveryEffect) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    FittedScene scene;
    addPointLight(kLightPosition, glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
    uploadLightUniforms(scene.lighting);
    scene.model.prepareLightingPrograms(scene.programs, scene.lighting);
    EXPECT_EQ(scene.programs.builtCount(), 15u) << "three kinds of mesh, five effects";
    for (int effect = 0; effect < 5; ++effect) {
        setEffect(effect);
        scene.render(true);
    }
    EXPECT_EQ(scene.programs.builtCount(), 15u);
}
