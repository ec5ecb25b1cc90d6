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

        game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight);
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
