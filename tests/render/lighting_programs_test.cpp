// The copies of the lighting program fitted to each mesh must draw exactly
// what the general program draws: every effect, every kind of light, meshes
// with and without diffuse, specular and normal maps, and the glass.
#include <algorithm>
#include <memory>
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
    std::unique_ptr<FixtureGame> fixture;
    Shader* lighting = nullptr;
    LightingPrograms* programs = nullptr;
    Model* model = nullptr;

    FittedScene() {
        {
            InAssetsDir assets;
            fixture = std::make_unique<FixtureGame>(folder.path);
        }
        lighting = &fixture->game.lightingShader;
        programs = &fixture->game.lightingPrograms;
        model = &fixture->game.level;
        // The box gets every kind of map and shiny highlights.
        MaterialColors& box = model->meshes[kBox].material;
        box.diffuseTexture = box.specularTexture = box.normalTexture = model->meshes[kFloor].material.diffuseTexture;
        box.specular = glm::vec3(1.0f);
        box.shininess = 16;
    }

    // The game's frame steps for the fixture, with the copies or with the
    // general program alone (every mesh drawn whole in both).
    std::vector<unsigned char> render(bool fitted) {
        FrameContext frame = fixture->frame(kSize, kSize);
        frame.parts.fittedCopies = fitted;
        frame.parts.regions = false;
        fixture->draw(frame);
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
        scene.fixture->uploadLights();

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
        EXPECT_EQ(scene.programs->builtCount(), 15u) << lights.name;
    }
}

// Without sources, or with copies that do not build, every mesh is drawn by
// the general program: the same picture, and the scene is in it.
TEST(LightingPrograms, WithoutUsableCopiesTheGeneralProgramDrawsEverything) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    TempDir broken;
    {
        InAssetsDir assets;
        const char* paths[2] = {"basicShader_vs.txt", "basicShader_fs.txt"};
        std::string sources[2];
        ASSERT_TRUE(Shader::readSourceFiles(paths, sources, 2));
        // The general program compiles; any copy (which defines the map
        // switches) stops at the #error.
        const size_t versionEnd = sources[1].find('\n') + 1;
        sources[1].insert(versionEnd, "#ifdef DIFFUSE_MAPPED\n#error no copies here\n#endif\n");
        broken.write("vs.txt", sources[0]);
        broken.write("fs.txt", sources[1]);
    }
    struct Case {
        const char* name;
        std::string vertex, fragment;
    } cases[] = {{"no source files", "no_such_vs.txt", "no_such_fs.txt"},
                 {"copies that do not compile", broken.file("vs.txt"), broken.file("fs.txt")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FittedScene scene;
        addPointLight(kLightPosition, glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
        scene.fixture->uploadLights();
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<unsigned char> background = readPixels(0, 0, kSize, kSize);
        const std::vector<unsigned char> general = scene.render(false);
        ASSERT_GT(differingPixels(general, background), static_cast<size_t>(kSize * kSize / 2)) << "the scene shows";

        testing::internal::CaptureStdout();
        scene.programs->load(c.vertex.c_str(), c.fragment.c_str());
        const std::vector<unsigned char> fitted = scene.render(true);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(differingPixels(general, fitted), 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A copy takes every uniform of the general program by its own type and
// size: vectors, unsigned and boolean values, arrays and matrices of a
// shader file as a player may write it.
TEST(LightingPrograms, CopiesTakeUniformsOfEveryType) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    TempDir folder;
    folder.write("vs.txt", "#version 440 core\nlayout (location = 0) in vec3 aPos;\n"
                           "void main() { gl_Position = vec4(aPos, 1.0); }\n");
    folder.write("fs.txt", R"(#version 440 core
uniform ivec3 cells;
uniform uvec2 marks;
uniform bool lit;
uniform int counts[3];
uniform mat2x3 skew;
uniform dvec2 fine;
out vec4 colour;
void main() {
    float sum = float(cells.x + cells.y + cells.z + counts[0] + counts[1] + counts[2]);
    colour = vec4(sum, float(marks.x + marks.y), lit ? 1.0 : 0.0, skew[1][2] + float(fine.y));
}
)");
    const std::string vertex = folder.file("vs.txt"), fragment = folder.file("fs.txt");
    Shader general(vertex.c_str(), fragment.c_str());
    LightingPrograms programs;
    programs.load(vertex.c_str(), fragment.c_str());

    glUseProgram(general.program);
    auto at = [](unsigned int program, const char* name) { return glGetUniformLocation(program, name); };
    glUniform3i(at(general.program, "cells"), -7, 8, 123456);
    glUniform2ui(at(general.program, "marks"), 4000000000u, 9u);
    glUniform1i(at(general.program, "lit"), 1);
    const GLint counts[3] = {5, -6, 7};
    glUniform1iv(at(general.program, "counts"), 3, counts);
    const GLfloat skew[6] = {1, 2, 3, 4, 5, 6};
    glUniformMatrix2x3fv(at(general.program, "skew"), 1, GL_FALSE, skew);
    glUniform2d(at(general.program, "fine"), 0.25, 1e-9);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    programs.beginPass(LightingPass());
    const unsigned int copy = programs.use(general, false, false, false, false).program;
    ASSERT_NE(copy, general.program) << "a copy was built";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLint ints[4] = {};
    glGetUniformiv(copy, at(copy, "cells"), ints);
    EXPECT_EQ(ints[0], -7);
    EXPECT_EQ(ints[1], 8);
    EXPECT_EQ(ints[2], 123456);
    GLuint uints[2] = {};
    glGetUniformuiv(copy, at(copy, "marks"), uints);
    EXPECT_EQ(uints[0], 4000000000u);
    EXPECT_EQ(uints[1], 9u);
    glGetUniformiv(copy, at(copy, "lit"), ints);
    EXPECT_EQ(ints[0], 1);
    for (int i = 0; i < 3; ++i) {
        const std::string element = "counts[" + std::to_string(i) + "]";
        glGetUniformiv(copy, at(copy, element.c_str()), ints);
        EXPECT_EQ(ints[0], counts[i]) << element;
    }
    GLfloat floats[6] = {};
    glGetUniformfv(copy, at(copy, "skew"), floats);
    EXPECT_EQ(std::vector<GLfloat>(floats, floats + 6), std::vector<GLfloat>(skew, skew + 6));
    GLdouble doubles[2] = {};
    glGetUniformdv(copy, at(copy, "fine"), doubles);
    EXPECT_EQ(doubles[0], 0.25);
    EXPECT_EQ(doubles[1], 1e-9);
    programs.release();
}

// Built ahead for the level's meshes, the copies cover the effect in use:
// its frames build none.  Another effect's copies come with its first frame.
TEST(LightingPrograms, PreparedCopiesCoverTheEffectInUse) {
    GlContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    FittedScene scene;
    addPointLight(kLightPosition, glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
    scene.fixture->uploadLights();
    setEffect(2);
    scene.model->prepareLightingPrograms(*scene.programs, *scene.lighting, frameStateOf(gameState).lighting);
    EXPECT_EQ(scene.programs->builtCount(), 3u) << "three kinds of mesh";
    scene.render(true);
    EXPECT_EQ(scene.programs->builtCount(), 3u) << "the effect in use";
    for (int effect = 0; effect < 5; ++effect) {
        setEffect(effect);
        scene.render(true);
    }
    EXPECT_EQ(scene.programs->builtCount(), 15u) << "each effect's at its first frame";
}
