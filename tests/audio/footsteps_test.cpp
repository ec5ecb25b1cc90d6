// Footsteps: paced by how far the capsule carries the eye, so a full-speed
// walk steps faster than a slow one; none standing, flying or while a
// station moves the eye.
#include <gtest/gtest.h>

#include "audio/footsteps.h"

namespace {

// Steps heard over `seconds` of frames `dt` apart, the eye moving `speed`
// units a second along x (and `rise` up, which does not count).
int stepsOver(float seconds, float dt, float speed, bool walking, float rise = 0) {
    FootstepPacer pacer;
    glm::vec3 eye(10, 12, 3);
    int steps = 0;
    for (float t = 0; t < seconds; t += dt) {
        steps += footstepDue(pacer, eye, dt, walking) ? 1 : 0;
        eye += glm::vec3(speed * dt, rise * dt, 0);
    }
    return steps;
}

}  // namespace

TEST(Footsteps, PacedBySpeedNoneStandingOrFlying) {
    struct Case {
        const char* what;
        float dt, speed;
        bool walking;
        int steps;  // over 10 seconds
    } cases[] = {
        {"full speed at 60 frames a second", 1 / 60.0f, 12, true, 24},  // 120 units: one per 5, the first at 2.5
        {"full speed at 13 frames a second", 1 / 13.0f, 12, true, 24},
        {"half speed", 1 / 60.0f, 6, true, 12},
        {"standing", 1 / 60.0f, 0, true, 0},
        {"settling capsule", 1 / 60.0f, 0.5f, true, 0},
        {"no-clip flight", 1 / 60.0f, 12, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stepsOver(10, c.dt, c.speed, c.walking), c.steps);
    }
    EXPECT_EQ(stepsOver(10, 1 / 60.0f, 0, true, 12), 0) << "going straight up is no walk";
}

TEST(Footsteps, AJumpOfTheEyeIsNoStepAndWalkingStartsAfresh) {
    FootstepPacer pacer;
    EXPECT_FALSE(footstepDue(pacer, glm::vec3(0, 12, 0), 0.1f, true));
    // A station's view moves the eye 8 units in one frame.
    EXPECT_FALSE(footstepDue(pacer, glm::vec3(8, 12, 0), 0.1f, true));
    // Walking on: the first step half a stride in (2.5 units at 1.2 a frame).
    EXPECT_FALSE(footstepDue(pacer, glm::vec3(9.2f, 12, 0), 0.1f, true));
    EXPECT_FALSE(footstepDue(pacer, glm::vec3(10.4f, 12, 0), 0.1f, true));
    EXPECT_TRUE(footstepDue(pacer, glm::vec3(11.6f, 12, 0), 0.1f, true));
    // A frame of no time says nothing about speed.
    EXPECT_FALSE(footstepDue(pacer, glm::vec3(11.6f, 12, 0), 0.0f, true));
}
