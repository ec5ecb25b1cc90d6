// Matrix conventions and the camera: projections, look-at, mouse look limits,
// the scroll zoom, and the two movement modes.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "render/camera.h"
#include "render/math.h"
#include "support/game_records.h"

namespace {

// GoogleTest builds a new fixture object for each test, so cam starts fresh every time. The game
// state is global and outlives the tests, which is why SetUp resets it.
class CameraTest : public testing::Test {
protected:
    void SetUp() override { resetGameRecords(); }
    Camera cam;
};

}  // namespace

// The depth terms are m22 = -(f + n) / (f - n) and m32 = -2fn / (f - n). For near 1 and far 100
// these are -101 / 99 and -200 / 99. Indices are column first, so m[2][3] = -1 is the term that
// puts the view distance into w.
TEST(MathConventions, PerspectiveMatricesHaveTheirValues) {
    struct Case {
        float fovDegrees, near, far, m22, m32;
    } cases[] = {
        {90.0f, 1.0f, 100.0f, -1.0202020f, -2.0202020f},  // point-light cube faces
        {30.0f, 0.5f, 100.0f, -1.0100503f, -1.0050251f},  // spot-light shadow
        {55.0f, 0.1f, 200.0f, -1.0010005f, -0.2001000f},  // the camera
    };
    for (const Case& c : cases) {
        glm::mat4 m = glm::perspective(c.fovDegrees * kDegToRad, 1.0f, c.near, c.far);
        EXPECT_NEAR(m[2][2], c.m22, 1e-6);
        EXPECT_NEAR(m[3][2], c.m32, 1e-6);
        EXPECT_EQ(m[2][3], -1.0f);
        EXPECT_EQ(m[3][3], 0.0f);
    }
    // A 90 degree view scales by 1 / tan(45 degrees) = 1, so each cube face covers exactly its
    // quarter turn and neighbours meet without gap or overlap.
    glm::mat4 cube = glm::perspective(90.0f * kDegToRad, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(cube[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(cube[1][1], 1.0f, 1e-6);
    // The aspect is a float ratio, 1000 / 800 = 1.25. Integer division would give 1.
    EXPECT_EQ(cameraProjection(55, 1000, 800),
              glm::perspective(55 * kDegToRad, 1.25f, 0.1f, 200.0f));
}

// Looking down -Z with y up needs no rotation, which leaves only the shift by -eye, here (-3, 2,
// -7).
TEST(MathConventions, LookAtAlongMinusZIsATranslation) {
    glm::vec3 eye(3, -2, 7);
    glm::mat4 view = glm::lookAt(eye, eye + glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), -eye);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(view[c][r], expected[c][r], 1e-6) << c << r;
}

// Pixels map to clip space with the origin at the bottom left: x = 0 gives -1 and x = 1000 gives
// 1000 * 2 / 1000 - 1 = 1.
TEST(MathConventions, ScreenProjectionAndIdentity) {
    glm::mat4 m = screenProjection(1000, 800);
    EXPECT_FLOAT_EQ(m[0][0], 2.0f / 1000);
    EXPECT_FLOAT_EQ(m[1][1], 2.0f / 800);
    EXPECT_FLOAT_EQ(m[2][2], -1.0f);
    EXPECT_FLOAT_EQ(m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(m[3][1], -1.0f);
    // A default matrix is the identity (the build forces initialising constructors).
    EXPECT_EQ(glm::mat4(), glm::mat4(1.0f));
    glm::vec4 p = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::vec4(1, 1, 1, 1);
    EXPECT_EQ(p, glm::vec4(2, 3, 4, 1));
    EXPECT_FLOAT_EQ(floatTan(0.25f), static_cast<float>(std::tan(0.25)));
}

TEST_F(CameraTest, StartsLookingDownMinusZ) {
    cam.buildViewMatrix();
    EXPECT_NEAR(cam.forward.x, 0.0f, 1e-6);
    EXPECT_NEAR(cam.forward.y, 0.0f, 1e-6);
    EXPECT_NEAR(cam.forward.z, -1.0f, 1e-6);
    // Compared exactly, so the view must be built from the same position, target and up vector as
    // in this expression.
    EXPECT_EQ(cam.view, glm::lookAt(cam.position, cam.position + cam.forward, cam.up));
}

TEST_F(CameraTest, MouseLookFirstEventAndPitchLimits) {
    cam.applyMouseLook(400, 300);  // first event only records the cursor
    EXPECT_EQ(cam.yaw, -90.0f);
    EXPECT_EQ(cam.pitch, 0.0f);

    cam.applyMouseLook(420, 300);  // 20 px right = 1 degree of yaw
    EXPECT_FLOAT_EQ(cam.yaw, -89.0f);
    // From y = 300 this is 100300 px, or 5015 degrees at 0.05 a pixel, so the result is purely the
    // upper limit. The lower limit differs: -69, not -85.
    cam.applyMouseLook(420, -100000);  // far up
    EXPECT_EQ(cam.pitch, 85.0f);
    cam.applyMouseLook(420, 100000);  // far down
    EXPECT_EQ(cam.pitch, -69.0f);
    // Only x changes, by 2000000 px, which is 100000 degrees.
    cam.applyMouseLook(2000420, 100000);  // yaw keeps growing, no wrap
    EXPECT_FLOAT_EQ(cam.yaw, -89.0f + 100000.0f);
}

TEST_F(CameraTest, LockedCameraIgnoresLookAndFlightButFollowsTheCursor) {
    cam.applyMouseLook(0, 0);
    cam.locked = true;
    // This direction disagrees with the yaw of -90, so a rebuild would overwrite it with -Z.
    // Finding it unchanged below shows that a locked camera keeps its forward vector.
    cam.forward = glm::vec3(1, 0, 0);
    glm::vec3 start = cam.position;
    cam.applyMouseLook(300, -200);
    cam.moveNoClip(Camera::Keys{true, false, false, false}, 1.0f);
    cam.buildViewMatrix();
    EXPECT_EQ(cam.yaw, -90.0f);
    EXPECT_EQ(cam.pitch, 0.0f);
    EXPECT_EQ(cam.position, start);
    EXPECT_EQ(cam.forward, glm::vec3(1, 0, 0));
    EXPECT_EQ(cam.lastCursorX, 300.0);
    EXPECT_EQ(cam.lastCursorY, -200.0);
    // Unlocking does not jump: the next small move turns by its own amount.
    cam.locked = false;
    // The step is measured from the cursor stored while locked: 320 - 300 = 20 px, or 1 degree.
    // Measured from the position before the lock it would be 320 px, or 16 degrees.
    cam.applyMouseLook(320, -200);
    EXPECT_FLOAT_EQ(cam.yaw, -89.0f);
}

// The speed is 12 units a second, so half a second moves 6. Two keys add their moves without
// normalising: the diagonal covers about 8.49.
TEST_F(CameraTest, NoClipMovesAddUpAndKeepTheHeight) {
    struct Case {
        Camera::Keys keys;
        glm::vec3 move;  // from the start, with deltaTime 0.5 looking along -Z
    } cases[] = {
        {{true, false, false, false}, {0, 0, -6}},
        {{false, true, false, false}, {0, 0, 6}},
        {{false, false, true, false}, {-6, 0, 0}},
        {{false, false, false, true}, {6, 0, 0}},
        {{true, false, false, true}, {6, 0, -6}},  // diagonal, faster than one key
        {{true, true, false, false}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case gets its own camera so that the moves don't accumulate.
        Camera fresh;
        fresh.buildViewMatrix();
        glm::vec3 start = fresh.position;
        fresh.moveNoClip(c.keys, 0.5f);
        glm::vec3 moved = fresh.position - start;
        EXPECT_NEAR(moved.x, c.move.x, 1e-4);
        EXPECT_EQ(moved.y, 0.0f);
        EXPECT_NEAR(moved.z, c.move.z, 1e-4);
    }
    // Looking up slows forward flight by cos(pitch).
    cam.pitch = 60;
    cam.buildViewMatrix();
    glm::vec3 start = cam.position;
    cam.moveNoClip(Camera::Keys{true, false, false, false}, 0.5f);
    // At 60 degrees the horizontal part of the forward vector is 0.5, and it isn't stretched back
    // to full length: 6 * 0.5 = 3.
    EXPECT_NEAR(glm::length(cam.position - start), 3.0f, 1e-4);
}

// Forward wins over right, and left wins over right, so walking never goes diagonally. As in
// flight, pitch shortens the forward step: 6 * cos(40 degrees) is about 4.6. The sideways step
// keeps its full 6.
TEST_F(CameraTest, WalkingHonoursOnlyTheFirstKeyAndIsHorizontal) {
    cam.pitch = 40;
    cam.buildViewMatrix();
    glm::vec3 forwardOnly = cam.walkingDisplacement({true, false, false, false}, 0.5f);
    EXPECT_EQ(cam.walkingDisplacement({true, false, false, true}, 0.5f), forwardOnly);
    EXPECT_EQ(forwardOnly.y, 0.0f);
    EXPECT_NEAR(forwardOnly.z, -6.0f * std::cos(40 * kDegToRad), 1e-4);
    EXPECT_EQ(cam.walkingDisplacement({}, 0.5f), glm::vec3(0.0f));
    glm::vec3 left = cam.walkingDisplacement({false, false, true, true}, 0.5f);
    EXPECT_NEAR(left.x, -6.0f, 1e-4);
}

TEST_F(CameraTest, ScrollZoomsBetweenTwentyAndTheNormalView) {
    // The steps build on each other at 2 degrees per wheel notch: 55 - 2 = 53, then 53 - 10 = 43.
    // After the stop at 20, three notches back give 26.
    struct Step {
        double wheel;
        float fieldOfView;
    } steps[] = {{1, 53}, {5, 43}, {100, 20}, {1, 20}, {-3, 26}, {-100, 55}, {-1, 55}};
    for (const Step& s : steps) {
        cam.applyScroll(s.wheel);
        EXPECT_FLOAT_EQ(gameState.fieldOfView, s.fieldOfView) << "after wheel " << s.wheel;
    }
    // A NaN must not reach the stored field of view, where it would carry over into every later
    // zoom step.
    cam.applyScroll(std::nan(""));
    EXPECT_FLOAT_EQ(gameState.fieldOfView, 55);
}

// The mouse settings: sensitivity in percent of 0.05 degrees per pixel, and
// the inverted vertical axis (dy < 0 is the mouse pushed forward).
TEST(MouseLook, TurnForSensitivityAndInversion) {
    // The turn is pixels * 0.05 * percent / 100. In the 500 % case, 10 px give 2.5 degrees on both
    // axes, and the inversion flips only the pitch.
    struct Case {
        double dx, dy;
        int percent;
        bool invert;
        float yaw, pitch;
    } cases[] = {
        {20, 0, 100, false, 1.0f, 0.0f},
        {20, 0, 200, false, 2.0f, 0.0f},   // twice as far
        {20, 0, 50, false, 0.5f, 0.0f},
        {-40, 0, 100, true, -2.0f, 0.0f},  // inversion leaves the sideways turn
        {0, -20, 100, false, 0.0f, 1.0f},  // forward looks up
        {0, -20, 100, true, 0.0f, -1.0f},  // ...or down
        {0, 20, 100, true, 0.0f, 1.0f},
        {10, -10, 500, true, 2.5f, -2.5f},
        {10, 10, 10, false, 0.05f, -0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " at " << c.percent << " %"
                                        << (c.invert ? " inverted" : ""));
        LookTurn turn = mouseLookTurn(c.dx, c.dy, 0.05f, c.percent, c.invert);
        EXPECT_FLOAT_EQ(turn.yaw, c.yaw);
        EXPECT_FLOAT_EQ(turn.pitch, c.pitch);
    }
    // The default is exactly the old turn: 0.05 degrees a pixel.
    EXPECT_EQ(mouseLookTurn(37, -11, 0.05f, 100, false).yaw, 37 * 0.05f);
    EXPECT_EQ(mouseLookTurn(37, -11, 0.05f, 100, false).pitch, 11 * 0.05f);
}

TEST(MouseLook, ZoomNarrowsFromTheNormalViewAndReturnsToIt) {
    // The result is current - 2 * steps, held between 20 and the normal view. From 90, 40 steps
    // would reach 10 and stop at 20; from 60, ten steps back would reach 80 and stop at 70.
    // Infinite steps give the normal view, not the narrowest one.
    struct Case {
        float current;
        double steps;
        float normal;
        float zoomed;
    } cases[] = {
        {55, 1, 55, 53},   {55, -1, 55, 55},  {70, 5, 70, 60},   {60, -10, 70, 70},
        {90, 40, 90, 20},  {40, -1, 40, 40},  {21, 3, 55, 20},   {70, std::nan(""), 70, 70},
        {70, INFINITY, 70, 70},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(zoomedFieldOfView(c.current, c.steps, c.normal), c.zoomed)
            << c.current << " by " << c.steps << " steps, normal " << c.normal;
}

// The camera takes the settings from the game state.
TEST_F(CameraTest, MouseLookAndScrollFollowTheSettings) {
    gameState.mouseSensitivity = 200;
    gameState.invertMouse = true;
    // The first event only stores the cursor. The second turns by 20 px at 200 %, which is 2
    // degrees: yaw goes from -90 to -88, and the inverted pitch goes down.
    cam.applyMouseLook(0, 0);
    cam.applyMouseLook(20, -20);
    EXPECT_FLOAT_EQ(cam.yaw, -88.0f);
    EXPECT_FLOAT_EQ(cam.pitch, -2.0f);
    // Both values are set because one is the current view and the other the widest the wheel may
    // return to. Three notches give 70 - 6 = 64, and ten back would give 84 but stop at 70, not at
    // the default 55.
    gameState.normalFieldOfView = gameState.fieldOfView = 70;
    cam.applyScroll(3);
    EXPECT_FLOAT_EQ(gameState.fieldOfView, 64);
    cam.applyScroll(-10);
    EXPECT_FLOAT_EQ(gameState.fieldOfView, 70);
}
