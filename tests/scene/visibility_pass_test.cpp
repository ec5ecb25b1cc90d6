// Where each opaque mesh can be seen: the rectangles found from a buffer of
// mesh numbers, and on the real level the lit picture drawn inside them
// against the picture drawn whole.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "game/puzzle_stations.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/math.h"
#include "render/shadow_maps.h"
#include "scene/visibility_pass.h"
#include "support/gl_context.h"

TEST(VisibleRects, EachMeshGetsTheBoundsOfItsPixels) {
    // 5 x 3 pixels, bottom row first; mesh 3 nowhere, number 9 beyond the list.
    const std::vector<uint32_t> numbers = {
        1, 1, 0, 2, 9,  //
        0, 1, 0, 2, 0,  //
        4, 0, 0, 0, 2,  //
    };
    std::vector<PixelRect> rects(4);
    findVisibleRects(numbers, 5, 3, rects);
    struct Expected {
        int x0, y0, x1, y1;
    } expected[] = {{0, 0, 1, 1}, {3, 0, 4, 2}, {5, 3, -1, -1}, {0, 2, 0, 2}};
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x0, expected[i].x0);
        EXPECT_EQ(rects[i].y0, expected[i].y0);
        EXPECT_EQ(rects[i].x1, expected[i].x1);
        EXPECT_EQ(rects[i].y1, expected[i].y1);
    }
    EXPECT_TRUE(rects[2].empty());
    EXPECT_FALSE(rects[3].empty());
}

namespace {

constexpr int kWidth = 1000, kHeight = 800;

class VisibilityPassOnTheLevel : public testing::Test {
protected:
    void SetUp() override {
        if (!context.ok()) GTEST_SKIP() << "no GL context";
        gameState = GameState();
        gameState.window = context.window;
        gameState.windowWidth = kWidth;
        gameState.windowHeight = kHeight;
        physicsWorld.releasePhysics();
        physicsWorld.initPhysics();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        testing::internal::CaptureStdout();
        buildGameResources(game);
        testing::internal::GetCapturedStdout();
        resetPuzzles();
    }
    void TearDown() override {
        if (!context.ok()) return;
        releaseGameResources(game);
        gameState = GameState();
        camera = Camera();
        resetPuzzles();
        physicsWorld.releasePhysics();
    }

    // The shadow and scene steps of a frame, the scene clipped to the
    // measured regions or drawn whole.
    std::vector<unsigned char> drawPicture(bool clipped) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        renderShadowMaps(game.spotDepthShader, game.pointDepthShader, game.level, game.shadowFramebuffer);
        int firstUnit = bindShadowMaps(game.lightingShader);
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glm::mat4 viewProjection =
            cameraProjection(gameState.fieldOfView, kWidth, kHeight) * camera.buildViewMatrix();
        game.visibility.measure(game.level, viewProjection, glm::mat4(1.0f), kWidth, kHeight);
        game.level.drawScene(game.lightingShader, viewProjection, camera.position, glm::mat4(1.0f), firstUnit,
                             ScenePassHelp{&game.lightingPrograms, clipped ? &game.visibility.regions() : nullptr});
        glFinish();
        return readPixels(0, 0, kWidth, kHeight);
    }

    GlContext context{kWidth, kHeight};
    InAssetsDir assets;  // the level, the shader files and the font
    GameResources game;
};

}  // namespace

TEST_F(VisibilityPassOnTheLevel, ClippedSceneGivesThePictureOfTheWholeScene) {
    struct View {
        const char* name;
        glm::vec3 position, direction;
        bool doorsMoved;
    } views[] = {
        {"start view", Camera().position, {0, 0, -1}, false},
        {"long hall", {46, 12, -1.5f}, {1, 0, 0}, false},
        {"north hall", {96, 12, -14}, {0, 0, -1}, false},
        {"through the glass of the start hall", {-23, 12, 3}, {0.3f, -0.2f, -1}, false},
        {"long hall, great doors moved away", {46, 12, -1.5f}, {1, 0, 0}, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        if (view.doorsMoved) {
            ASSERT_TRUE(displaceListedMesh(MeshList::Door, 0, glm::vec3(0, 0, 90)));
            ASSERT_TRUE(displaceListedMesh(MeshList::Door, 1, glm::vec3(0, 0, 90)));
        }
        camera = Camera();
        camera.position = view.position;
        camera.forward = glm::normalize(view.direction);
        camera.locked = true;

        const std::vector<unsigned char> whole = drawPicture(false);
        const std::vector<unsigned char> clipped = drawPicture(true);
        ASSERT_TRUE(game.visibility.regions().measured);
        size_t hidden = 0;
        for (size_t i = 0; i < game.level.meshes.size(); ++i)
            hidden += game.level.meshes[i].material.opacity >= 1 && game.visibility.regions().rects[i].empty();
        EXPECT_GT(hidden, 0u) << "some opaque meshes are hidden";

        size_t differing = 0;
        int largest = 0;
        for (size_t i = 0; i < whole.size(); i += 4)
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(whole[i + c] - clipped[i + c]);
                largest = std::max(largest, d);
                differing += d > 0 && c == 0 ? 1 : 0;
            }
        std::printf("%s: %zu of %zu meshes opaque and hidden, %zu pixels differ, by at most %d\n", view.name, hidden,
                    game.visibility.regions().rects.size(), differing, largest);
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Lines and points are drawn whole: the pass measures filled triangles.
TEST_F(VisibilityPassOnTheLevel, WireframeLeavesTheRegionsUnmeasured) {
    glm::mat4 viewProjection = cameraProjection(gameState.fieldOfView, kWidth, kHeight) * camera.buildViewMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    game.visibility.measure(game.level, viewProjection, glm::mat4(1.0f), kWidth, kHeight);
    EXPECT_FALSE(game.visibility.regions().measured);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    game.visibility.measure(game.level, viewProjection, glm::mat4(1.0f), kWidth, kHeight);
    EXPECT_TRUE(game.visibility.regions().measured);
}
