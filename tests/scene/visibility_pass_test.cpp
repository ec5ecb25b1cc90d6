// Where each opaque mesh can be seen: the rectangles found from a buffer of
// mesh numbers, and on the real level the lit picture drawn inside them
// against the picture drawn whole.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "physics/movable_meshes.h"
#include "scene/visibility_pass.h"
#include "support/level_scene.h"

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

using VisibilityPassOnTheLevel = GameOnTheLevel;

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

        // Measured as the game measures, closed meshes without their faces
        // turned away from the eye.
        game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight, camera.position,
                                nearPlaneReach(gameState.fieldOfView, kWidth, kHeight));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        const std::vector<unsigned char> whole = drawPicture(ScenePassHelp{&game.lightingPrograms, nullptr});
        const std::vector<unsigned char> clipped =
            drawPicture(ScenePassHelp{&game.lightingPrograms, &game.visibility.regions()});
        ASSERT_TRUE(game.visibility.regions().measured);
        size_t hidden = 0;
        for (size_t i = 0; i < game.level.meshes.size(); ++i)
            hidden += game.level.meshes[i].material.opacity >= 1 && game.visibility.regions().rects[i].empty();
        EXPECT_GT(hidden, 0u) << "some opaque meshes are hidden";

        const size_t differing = differingPixels(whole, clipped);
        std::printf("%s: %zu of %zu meshes opaque and hidden, %zu pixels differ, by at most %d\n", view.name, hidden,
                    game.level.meshes.size(), differing, largestDifference(whole, clipped));
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Lines and points are drawn whole: the pass measures filled triangles.
TEST_F(VisibilityPassOnTheLevel, WireframeLeavesTheRegionsUnmeasured) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight);
    EXPECT_FALSE(game.visibility.regions().measured);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight);
    EXPECT_TRUE(game.visibility.regions().measured);
}

// Closed meshes are drawn without the faces they turn away from the eye (in
// the game's frame: inside their measured regions).
// Seen from outside, the picture is the one with every mesh's faces turned
// away left out (the game's face culling): those faces lie behind the mesh's
// own front.  (Drawn, they still win a few depth ties along silhouettes: 13
// pixels of the long hall.)  With the eye inside a mesh, or just off its side
// where the near plane cuts it open, that mesh is drawn whole and the picture
// is the one with every face drawn.  Opaque meshes only.
TEST_F(VisibilityPassOnTheLevel, HiddenFacesLeftOutOnlyWhereTheyCannotShow) {
    size_t closed = 0;
    const Mesh* plinth = nullptr;
    for (Mesh& mesh : game.level.meshes) {
        if (mesh.material.opacity < 1) mesh.visible = false;
        closed += mesh.closedSolid;
        if (mesh.name == "Plinth_Screen") plinth = &mesh;
    }
    ASSERT_NE(plinth, nullptr);
    EXPECT_TRUE(plinth->closedSolid);
    EXPECT_GT(closed, game.level.meshes.size() / 2) << "most of the level's meshes are closed boxes";
    const glm::vec3 centre = (plinth->boundsMin + plinth->boundsMax) * 0.5f;
    const float reach = nearPlaneReach(gameState.fieldOfView, kWidth, kHeight);

    struct View {
        const char* name;
        glm::vec3 position, direction;
        bool everyFace;  // the picture to compare with
    } views[] = {
        {"start view", Camera().position, {0, 0, -1}, false},
        {"long hall", {46, 12, -1.5f}, {1, 0, 0}, false},
        {"north hall", {96, 12, -14}, {0, 0, -1}, false},
        {"inside the plinth", centre, {0.2f, 0.1f, -1}, true},
        {"just off the plinth's side", {plinth->boundsMax.x + 0.05f, centre.y, centre.z}, {-1, 0, 0.3f}, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        camera = Camera();
        camera.position = view.position;
        camera.forward = glm::normalize(view.direction);
        camera.locked = true;

        // Inside the plinth its bottom z-fights with the floor under it, a
        // speckle that regions measured at pixel centres cannot follow at the
        // samples; those views are drawn without regions.
        game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight, camera.position,
                                reach);
        const std::vector<unsigned char> hidden = drawPicture(
            ScenePassHelp{&game.lightingPrograms, view.everyFace ? nullptr : &game.visibility.regions(), reach});
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "face culling is put back";
        std::vector<unsigned char> expected;
        if (view.everyFace) {
            expected = drawPicture(ScenePassHelp{&game.lightingPrograms, nullptr});
        } else {
            // Culling from the scene pass on, as the shadow maps are drawn without.
            renderShadowMaps(game.spotDepthShader, game.pointDepthShader, game.level, game.shadowFramebuffer);
            const int firstUnit = bindShadowMaps(game.lightingShader);
            glViewport(0, 0, kWidth, kHeight);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_CULL_FACE);
            game.level.drawScene(game.lightingShader, viewProjection(), camera.position, glm::mat4(1.0f), firstUnit,
                                 ScenePassHelp{&game.lightingPrograms, nullptr});
            glDisable(GL_CULL_FACE);
            glFinish();
            expected = readPixels(0, 0, kWidth, kHeight);
        }
        const size_t differing = differingPixels(expected, hidden);
        std::printf("%s: %zu pixels differ, by at most %d\n", view.name, differing, largestDifference(expected, hidden));
        EXPECT_EQ(differing, 0u);
    }

    // With the game's face culling on (F8), its state is left as it was.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight, camera.position, reach);
    drawPicture(ScenePassHelp{&game.lightingPrograms, &game.visibility.regions(), reach});
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(mode, GL_FRONT);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
