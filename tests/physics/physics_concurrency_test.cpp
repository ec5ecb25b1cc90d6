// The step runs on the worker while the main thread moves the capsule,
// detaches shapes and reads the position, frame after frame.  Run as part of
// the test suite, and under ThreadSanitizer with an instrumented Bullet by
// tools/tsan-physics.sh, which also runs the disabled negative control below.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "physics/physics_engine.h"
#include "physics_fixtures.h"

namespace {

constexpr int frames = 600;

// A floor, a low step, and a ring of 48 pillars around the start point.
std::vector<LevelShape*> buildArena(TestWorld& t) {
    t.addFloor();
    t.add(boxMesh({-4, 0, -4}, {4, 0.5f, 4}));
    std::vector<LevelShape*> pillars;
    for (int i = 0; i < 48; ++i) {
        const float angle = glm::radians(7.5f * i);
        const glm::vec2 c = glm::vec2(std::cos(angle), std::sin(angle)) * (6.0f + (i % 3));
        pillars.push_back(t.add(boxMesh({c.x - 0.4f, 0, c.y - 0.4f}, {c.x + 0.4f, 20, c.y + 0.4f})));
    }
    return pillars;
}

glm::vec3 frameMove(int frame) {
    // Wander: a slowly turning direction, 0.2 units a frame (12 units/s at 60 Hz).
    const float heading = 0.05f * frame + 0.6f * std::sin(0.013f * frame);
    return glm::vec3(std::cos(heading), 0.0f, std::sin(heading)) * 0.2f;
}

TEST(PhysicsConcurrency, WorkerStepsWhileMainThreadMovesDetachesAndReads) {
    TestWorld t;
    std::vector<LevelShape*> pillars = buildArena(t);
    t.stand(0, 0.5, 0);
    PhysicsScene& scene = *t.world.scene;

    size_t detached = 0;
    glm::vec3 eye(0.0f);
    for (int frame = 0; frame < frames; ++frame) {
        t.world.beginStep();
        t.world.moveCharacter(frameMove(frame), 1.0f / 60.0f);
        eye = t.world.characterPosition();
        if (frame % 25 == 0 && detached < pillars.size()) {
            t.world.detachShape(t.actor, pillars[detached]);  // during the step
            t.world.detachShape(t.actor, pillars[detached]);  // and again: harmless
            ++detached;
        }
        t.world.endStep();
        if (frame % 25 == 12 && detached < pillars.size())
            t.world.detachShape(t.actor, pillars[detached++]);  // between steps
        ASSERT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
    }

    EXPECT_EQ(scene.stepsRun, static_cast<unsigned long>(frames));
    const int attached = static_cast<int>(2 + pillars.size() - detached);
    EXPECT_EQ(scene.query->getNumCollisionObjects(), attached);
    EXPECT_EQ(scene.stepped->getNumCollisionObjects(), attached);
    // Never fell through or climbed a pillar: on the floor or on the step.
    const double ground = std::abs(eye.x) < 4.9f && std::abs(eye.z) < 4.9f ? 0.5 : 0.0;
    EXPECT_LT(std::abs(eye.y - standingCentre(ground)), 0.6);
}

// Negative control for the sanitizer run only: sweeps the world the worker is
// stepping, from the main thread, with nothing keeping them apart.  Bullet's
// broadphase restructures its trees in every step, so ThreadSanitizer must
// report data races here; if it does not, it cannot see inside Bullet and a
// clean run of the test above would prove nothing.
TEST(PhysicsConcurrency, DISABLED_UnprotectedSweepOfSteppedWorldRaces) {
    TestWorld t;
    buildArena(t);
    PhysicsScene& scene = *t.world.scene;
    btCapsuleShape capsule(1.1f, 14.0f);
    for (int frame = 0; frame < 200; ++frame) {
        t.world.beginStep();
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 d = frameMove(frame * 4 + i) * 30.0f;
            btTransform from, to;
            from.setIdentity();
            from.setOrigin(btVector3(0, 8.2f, 0));
            to.setIdentity();
            to.setOrigin(btVector3(d.x, 8.2f, d.z));
            btCollisionWorld::ClosestConvexResultCallback hit(from.getOrigin(), to.getOrigin());
            scene.stepped->convexSweepTest(&capsule, from, to, hit);
        }
        t.world.endStep();
    }
}

}  // namespace
