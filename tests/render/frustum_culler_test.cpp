// View-frustum culling: the sphere tests in the camera's axes without GL, and
// the per-frame F8 step with back-face culling on the real driver.
#include <cmath>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "render/frustum_culler.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "tests/scene/scene_fixtures.h"

namespace {

// A mesh whose box gives a sphere of exactly this centre and radius.
Mesh sphereMesh(glm::vec3 centre, float radius) {
    Mesh mesh = scene_fixtures::makeSplitter("sphere", 0);
    // The box extends only along x, so half its diagonal is exactly the radius; a cube with this
    // half side would give a sphere sqrt(3) times larger.
    mesh.boundsMin = centre - glm::vec3(radius, 0, 0);
    mesh.boundsMax = centre + glm::vec3(radius, 0, 0);
    return mesh;
}

}  // namespace

TEST(FrustumCuller, ShapeFollowsTheOpeningAngleAndAspect) {
    FrustumCuller culler;
    // Half of 45 degrees is 0.3927 rad. The radius scales are 1 / cos of each half angle, written
    // as sqrt(1 + tan^2): a slanted side plane lets a sphere's centre lie farther out than the
    // radius alone before it is fully outside.
    culler.setShape(45, 1000.0f / 800.0f, 0.1f, 10);
    EXPECT_FLOAT_EQ(culler.halfAngle, 0.39269908f);
    EXPECT_NEAR(culler.tanHalf, 0.41421356, 1e-7);
    EXPECT_FLOAT_EQ(culler.radiusScaleY, 1.0823922f);
    EXPECT_NEAR(culler.radiusScaleX, std::sqrt(1 + std::pow(0.41421356 * 1.25, 2)), 1e-6);
    // The second argument is a point to look at, not a direction: from z 3 towards z 2 the view
    // runs along -z, so back is +z.
    culler.setPose(glm::vec3(1, 2, 3), glm::vec3(1, 2, 2), glm::vec3(0, 1, 0));
    EXPECT_EQ(culler.back, glm::vec3(0, 0, 1));
    EXPECT_EQ(culler.right, glm::vec3(1, 0, 0));
    EXPECT_EQ(culler.upAxis, glm::vec3(0, 1, 0));
}

TEST(FrustumCuller, SpheresAgainstDepthAndSides) {
    // Each case sits close to one limit. With far at 10, a centre 10.5 ahead reaches back to 10.1
    // with radius 0.4 and is culled, but to 9.9 with radius 0.6 and is kept.
    struct Case {
        const char* what;
        // Here forward is a direction, added to the eye below to make the target; centre is in
        // world space.
        glm::vec3 eye, forward, centre;
        float radius;
        bool culled;
    } cases[] = {
        {"10.5 ahead, radius 0.4", {0, 0, 0}, {0, 0, -1}, {0, 0, -10.5f}, 0.4f, true},
        {"10.5 ahead, radius 0.6", {0, 0, 0}, {0, 0, -1}, {0, 0, -10.5f}, 0.6f, false},
        {"behind the eye", {0, 0, 0}, {0, 0, -1}, {0, 0, 3}, 1, true},
        {"large, centre 1 behind", {0, 0, 0}, {0, 0, -1}, {0, 0, 1}, 2, false},
        {"just before near", {0, 0, 0}, {0, 0, -1}, {0, 0, -0.05f}, 0.01f, true},
        // 5 ahead: half width 5 tan(22.5) 1.25 = 2.5888, widened by 1.126 r.
        {"right edge inside", {0, 0, 0}, {0, 0, -1}, {2.59f, 0, -5}, 0.01f, false},
        {"right edge outside", {0, 0, 0}, {0, 0, -1}, {2.61f, 0, -5}, 0.01f, true},
        {"left edge inside", {0, 0, 0}, {0, 0, -1}, {-2.59f, 0, -5}, 0.01f, false},
        {"left edge outside", {0, 0, 0}, {0, 0, -1}, {-2.61f, 0, -5}, 0.01f, true},
        // Half height 5 tan(22.5) = 2.0711, widened by 1.082 r.
        {"top inside", {0, 0, 0}, {0, 0, -1}, {0, 2.07f, -5}, 0.01f, false},
        {"top outside", {0, 0, 0}, {0, 0, -1}, {0, 2.09f, -5}, 0.01f, true},
        {"bottom outside", {0, 0, 0}, {0, 0, -1}, {0, -2.09f, -5}, 0.01f, true},
        // Looking east from the level's start: right is +z.
        {"east, ahead", {-23, 12, 3}, {1, 0, 0}, {-18, 12, 3}, 0.5f, false},
        {"east, behind", {-23, 12, 3}, {1, 0, 0}, {-28, 12, 3}, 0.5f, true},
        {"east, off to the right", {-23, 12, 3}, {1, 0, 0}, {-18, 12, 5.61f}, 0.01f, true},
        {"east, off to the left", {-23, 12, 3}, {1, 0, 0}, {-18, 12, 0.41f}, 0.01f, false},
    };
    for (const Case& c : cases) {
        FrustumCuller culler;
        culler.setShape(45, 1.25f, 0.1f, 10);
        culler.setPose(c.eye, c.eye + c.forward, glm::vec3(0, 1, 0));
        EXPECT_EQ(culler.sphereOutside(c.centre, c.radius), c.culled) << c.what;

        Model model;
        model.meshes.push_back(sphereMesh(c.centre, c.radius));
        // Starts from the opposite of the expected mark, so the check passes only if cullMeshes
        // writes the flag, both when setting and when clearing it.
        model.meshes[0].culled = !c.culled;
        culler.cullMeshes(model);
        EXPECT_EQ(model.meshes[0].culled, c.culled) << c.what;
    }
}

TEST(FrustumCuller, AMovedMeshIsTestedWhereItWasImported) {
    FrustumCuller culler;
    culler.setShape(45, 1.25f, 0.1f, 10);
    culler.setPose(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    Model model;
    model.meshes.push_back(sphereMesh({0, 0, -5}, 0.5f));
    model.meshes[0].moved = true;
    // Adding this offset would put the centre at z 95, behind the eye, and the mesh would be
    // culled; staying visible shows that the imported bounds are used.
    model.meshes[0].offset = glm::vec3(0, 0, 100);
    culler.cullMeshes(model);
    EXPECT_FALSE(model.meshes[0].culled);
}

TEST(FrustumCuller, F8StepTogglesBackFaceCullingAndTheMarks) {
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    Model model;
    model.meshes.push_back(sphereMesh({-23, 12, -2}, 0.5f));  // 5 ahead of the start
    model.meshes.push_back(sphereMesh({-23, 12, 8}, 0.5f));   // 5 behind
    // Unlike setPose, prepareCulling takes forward as a direction.
    const glm::vec3 position(-23, 12, 3), forward(0, 0, -1), up(0, 1, 0);

    // gameState is shared by the whole program, so it is copied here and put back at the end; the
    // checks in between are EXPECTs, which do not leave the test early.
    GameState saved = gameState;
    // The expected aspect of 1.25 comes from these sizes, not from the 64 x 64 context.
    gameState.windowWidth = 1000;
    gameState.windowHeight = 800;
    gameState.frustumCulling = true;
    prepareCulling(model, position, forward, up, 0.1f, 10);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0, front = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(mode, GL_BACK);
    EXPECT_EQ(front, GL_CCW);
    EXPECT_FALSE(model.meshes[0].culled);
    EXPECT_TRUE(model.meshes[1].culled);
    EXPECT_FLOAT_EQ(frustumCuller.aspect, 1.25f);
    EXPECT_FLOAT_EQ(frustumCuller.farDist, 10);

    gameState.frustumCulling = false;
    // The same model is used again with its second mesh still marked; switching off must clear
    // that mark, or the mesh would stay hidden.
    prepareCulling(model, position, forward, up, 0.1f, 10);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(model.meshes[0].culled);
    EXPECT_FALSE(model.meshes[1].culled);
    gameState = saved;
}
