// The physics world on real Bullet: start-up messages, cooking rules, the
// capsule's walking (steps, slopes, walls, corners, edges), detaching shapes
// and the step handshake.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "physics/physics_engine.h"
#include "physics_fixtures.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const glm::vec3 alongX(1.0f, 0.0f, 0.0f);

// ---------------------------------------------------------------------------
// Start-up and shutdown

TEST(PhysicsWorldSetup, InitPrintsSetupLineAndStartsCapsuleAtCameraStart) {
    PhysicsWorld world;
    CaptureStdout();
    world.initPhysics();
    EXPECT_EQ(GetCapturedStdout(), "PhysX setup complete.\n");
    EXPECT_EQ(world.characterPosition(), glm::vec3(-23.0f, 12.0f, 3.0f));
    CaptureStdout();
    world.releasePhysics();
    world.releasePhysics();  // a second release is harmless
    EXPECT_EQ(GetCapturedStdout(), "");
}

// The same wall stands across the capsule's way from the start (x = -23)
// in both worlds: cooked, it stops the capsule; without cooking, the capsule
// walks straight through it.
TEST(PhysicsWorldSetup, WithoutCookingNoMeshCollides) {
    struct Case {
        const char* what;
        float scaleLength;  // 0: cooking cannot be made for this scale
        bool cooked;
        double endX;
    } cases[] = {
        {"cooking", 1.0f, true, -20.0 - capsuleReach},
        {"no cooking", 0.0f, false, -17.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        world.toleranceScale.length = c.scaleLength;
        CaptureStdout();
        world.initPhysics();
        std::string out = GetCapturedStdout();
        if (c.cooked) {
            EXPECT_EQ(out, "PhysX setup complete.\n");
        } else {
            EXPECT_NE(out.find("Cooking creation failed!PhysX setup complete.\n"), std::string::npos) << out;
        }
        EXPECT_EQ(world.cooking != nullptr, c.cooked);

        LevelActor* actor = world.createLevelActor();
        MeshData wall = boxMesh({-20, 0, -10}, {-19, 30, 10});
        EXPECT_EQ(world.addLevelMeshShape(actor, wall.vertices, wall.indices) != nullptr, c.cooked);
        ASSERT_EQ(world.characterPosition(), glm::vec3(-23.0f, 12.0f, 3.0f));
        world.moveCharacter(glm::vec3(6, 0, 0), 0.1f);  // 6 units in +X, through x = -20 .. -19
        EXPECT_NEAR(world.characterPosition().x, c.endX, 0.01);
        world.releasePhysics();
    }
}

TEST(PhysicsWorldSetup, CallsBeforeInitAndAfterReleaseDoNothing) {
    PhysicsWorld world;
    MeshData box = boxMesh({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(world.createLevelActor(), nullptr);
    EXPECT_EQ(world.addLevelMeshShape(nullptr, box.vertices, box.indices), nullptr);
    world.beginStep();
    world.endStep();
    world.moveCharacter(glm::vec3(1, 0, 0), 0.1f);
    world.detachShape(nullptr, nullptr);
    EXPECT_EQ(world.characterPosition(), glm::vec3(-23.0f, 12.0f, 3.0f));
}

// ---------------------------------------------------------------------------
// Cooking: the 100-vertex rule and invalid data give null, never a crash.

MeshData paddedWall(size_t vertexCount) {
    MeshData m = wallQuad({5, -10}, {5, 10});
    while (m.vertices.size() < vertexCount) m.vertices.push_back(vertexAt({5, 0, 0}));
    return m;
}

struct CookingCase {
    const char* name;
    MeshData mesh;
    bool collides;
    const char* report;  // console report expected for invalid data, or ""
};

TEST(PhysicsWorldCooking, ValidatesMeshesAndAppliesTheVertexLimit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MeshData badIndex = paddedWall(4);
    badIndex.indices[4] = 4;
    MeshData notTriples = paddedWall(4);
    notTriples.indices.pop_back();
    MeshData noIndices = paddedWall(4);
    noIndices.indices.clear();
    MeshData allDegenerate = paddedWall(4);
    allDegenerate.indices = {0, 0, 1, 2, 2, 3, 0, 1, 0};
    MeshData collinear;  // three points on one line: no area
    for (glm::vec3 p : {glm::vec3(5, 0, -10), glm::vec3(5, 5, 0), glm::vec3(5, 10, 10)})
        collinear.vertices.push_back(vertexAt(p));
    collinear.indices = {0, 1, 2};
    MeshData someDegenerate = paddedWall(4);
    someDegenerate.indices.insert(someDegenerate.indices.end(), {1, 1, 2});
    MeshData withNan = paddedWall(4);
    withNan.vertices[2].position.y = nan;

    const CookingCase cases[] = {
        {"99 vertices", paddedWall(99), true, ""},
        {"100 vertices", paddedWall(100), false, ""},
        {"150 vertices", paddedWall(150), false, ""},
        {"index out of range", badIndex, false, "PHYSICS ERROR::COOKING::index 4 out of range"},
        {"index count not a multiple of 3", notTriples, false, "PHYSICS ERROR::COOKING::index count 5"},
        {"no indices", noIndices, false, "PHYSICS ERROR::COOKING::index count 0"},
        {"all triangles degenerate", allDegenerate, false, "every triangle is degenerate"},
        {"collinear triangle", collinear, false, "every triangle is degenerate"},
        {"degenerate triangles dropped", someDegenerate, true, ""},
        {"NaN position", withNan, false, "PHYSICS ERROR::COOKING::vertex 2 is not finite"},
    };
    for (const CookingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        t.addFloor();
        CaptureStdout();
        LevelShape* shape = t.add(c.mesh);
        std::string out = GetCapturedStdout();
        EXPECT_EQ(shape != nullptr, c.collides);
        if (*c.report)
            EXPECT_NE(out.find(c.report), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");

        t.stand(0, 0, 0);
        t.world.moveCharacter(glm::vec3(8, 0, 0), 0.5f);
        EXPECT_NEAR(t.at().x, c.collides ? 5.0 - capsuleReach : 8.0, 0.01);
    }
}

// ---------------------------------------------------------------------------
// Steps: up to the step offset (1.0) is climbed, higher is a wall.  Each as
// 60 moves of 0.2 and as one move of 12.

TEST(PhysicsWorldWalking, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    const Case cases[] = {{0.5f, true}, {0.9f, true}, {1.0f, true}, {1.1f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        for (float each : {0.05f, 0.2f, 12.0f}) {
            SCOPED_TRACE("step " + std::to_string(c.height) + ", moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            t.add(boxMesh({3, 0, -10}, {30, c.height, 10}));
            t.stand(0, 0, 0);
            t.walk(alongX, 12.0f, each);
            if (c.climbs) {
                EXPECT_NEAR(t.at().x, 12.0, 0.01);
                EXPECT_NEAR(t.at().y, standingCentre(c.height), 0.01);
            } else {
                EXPECT_NEAR(t.at().x, 3.0 - capsuleReach, 0.01);
                EXPECT_NEAR(t.at().y, standingCentre(0), 0.01);
            }
            EXPECT_NEAR(t.at().z, 0.0, 1e-4);
        }
    }
}

// Slopes: walkable up to 60 degrees (slope limit 0.5).
TEST(PhysicsWorldWalking, ClimbsSlopesUpToTheSlopeLimit) {
    struct Case {
        float degrees;
        bool climbs;
    };
    const Case cases[] = {{45.0f, true}, {59.0f, true}, {61.0f, false}, {70.0f, false}};
    for (const Case& c : cases) {
        for (float each : {0.05f, 0.2f, 6.0f}) {
            SCOPED_TRACE(std::to_string(c.degrees) + " degrees, moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            const float rise = 12.0f;
            const float run = rise / std::tan(glm::radians(c.degrees));
            t.add(quadMesh({3, 0, -10}, {3, 0, 10}, {3 + run, rise, 10}, {3 + run, rise, -10}));
            t.stand(0, 0, 0);
            t.walk(alongX, 6.0f, each);
            if (c.climbs) {
                // The capsule rests on the slope with its rounded bottom:
                // the ground under its axis is below its contact point.
                const float groundUnderAxis = (t.at().x - 3.0f) * std::tan(glm::radians(c.degrees));
                EXPECT_NEAR(t.at().x, 6.0, 0.05);
                EXPECT_GT(t.at().y, standingCentre(0) + 2.0);
                EXPECT_GT(t.at().y - 8.1f, groundUnderAxis - 0.01f);
            } else {
                EXPECT_LT(t.at().x, 3.0f);
                EXPECT_NEAR(t.at().y, standingCentre(0), 0.05);
            }
        }
    }
}

// Met at an angle, a slope too steep to walk is a wall to slide along.
TEST(PhysicsWorldWalking, SlidesAlongSteepSlopesWithoutClimbing) {
    for (float degrees : {61.0f, 70.0f}) {
        for (float each : {0.2f, 8.0f}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            const float run = 12.0f / std::tan(glm::radians(degrees));
            t.add(quadMesh({3, 0, -30}, {3, 0, 30}, {3 + run, 12, 30}, {3 + run, 12, -30}));
            t.stand(0, 0, 0);
            t.walk(glm::vec3(1, 0, 1), 8.0f, each);
            EXPECT_NEAR(t.at().y, standingCentre(0), 0.05);
            EXPECT_LT(t.at().x, 3.0f);
            EXPECT_GT(t.at().z, 4.5f);  // kept the motion along the slope's foot
        }
    }
}

TEST(PhysicsWorldWalking, FollowsADescendingSlope) {
    TestWorld t;
    t.addFloor();
    t.add(boxMesh({-20, 0, -10}, {0, 6, 10}));                            // plateau at 6
    t.add(quadMesh({0, 6, -10}, {0, 6, 10}, {6, 0, 10}, {6, 0, -10}));  // 45 degrees down
    t.stand(-3, 6, 0);
    double previous = t.at().y;
    for (int i = 0; i < 60; ++i) {
        t.world.moveCharacter(glm::vec3(0.2f, 0, 0), 1.0f / 60.0f);
        const float x = t.at().x;
        const float ground = x < 0 ? 6.0f : std::max(0.0f, 6.0f - x);
        // Never hovering: the feet stay within the step offset of the slope.
        EXPECT_LT(t.at().y - 8.1f - ground, 1.0f) << "at x " << x;
        EXPECT_LE(t.at().y, previous + 1e-4);
        previous = t.at().y;
    }
    EXPECT_NEAR(t.at().x, 9.0, 0.01);
    EXPECT_NEAR(t.at().y, standingCentre(0), 0.01);  // down on the floor
}

// Edges: a ledge within the step offset is stepped down; over a deeper drop
// the capsule stays level (the game adds no gravity).
TEST(PhysicsWorldWalking, StepsDownLowLedgesAndStaysLevelOverDrops) {
    struct Case {
        float ledge;
        double endGround;
    };
    const Case cases[] = {{0.5f, 0.0}, {0.9f, 0.0}, {5.0f, 5.0}};
    for (const Case& c : cases) {
        for (float each : {0.05f, 0.2f, 6.0f}) {
            SCOPED_TRACE("ledge " + std::to_string(c.ledge) + ", moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            t.add(boxMesh({-20, 0, -10}, {2, c.ledge, 10}));
            t.stand(0, c.ledge, 0);
            t.walk(alongX, 6.0f, each);
            EXPECT_NEAR(t.at().x, 6.0, 0.01);
            EXPECT_NEAR(t.at().y, standingCentre(c.endGround), 0.01);
        }
    }
}

TEST(PhysicsWorldWalking, ZeroOrNonFiniteMoveChangesNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 moves[] = {glm::vec3(0.0f), glm::vec3(-0.0f, 0.0f, -0.0f), glm::vec3(nan, 0, 0),
                               glm::vec3(0, 0, inf), glm::vec3(-inf, nan, 1)};
    TestWorld t;
    t.addFloor();
    t.add(boxMesh({-0.5f, 0, -0.5f}, {0.5f, 0.3f, 0.5f}));  // the capsule perches on it
    t.world.placeCharacter(glm::dvec3(1.234567, 8.5, -2.5));
    const glm::vec3 before = t.at();
    for (const glm::vec3& move : moves) {
        t.world.moveCharacter(move, 0.016f);
        const glm::vec3 after = t.at();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "move " << move.x;
    }
}

// ---------------------------------------------------------------------------
// Walls and corners

TEST(PhysicsWorldWalking, StopsAtWallsWithoutTunnellingOrJitter) {
    struct Case {
        const char* wall;
        MeshData mesh;
    };
    const Case walls[] = {{"box", boxMesh({5, 0, -10}, {5.3f, 20, 10})},
                          {"zero-thickness quad", wallQuad({5, -10}, {5, 10})}};
    for (const Case& w : walls) {
        for (float each : {0.2f, 6.0f, 24.0f}) {
            SCOPED_TRACE(std::string(w.wall) + ", moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            t.add(w.mesh);
            t.stand(0, 0, 0);
            t.walk(alongX, 24.0f, each);
            const glm::vec3 stopped = t.at();
            EXPECT_NEAR(stopped.x, 5.0 - capsuleReach, 0.01);
            EXPECT_NEAR(stopped.y, standingCentre(0), 0.01);
            EXPECT_NEAR(stopped.z, 0.0, 1e-4);
            t.walk(alongX, 2.0f, 0.2f);  // pushing on: no creep, no jitter
            EXPECT_NEAR(t.at().x, stopped.x, 1e-4);
            EXPECT_NEAR(t.at().y, stopped.y, 1e-4);
        }
    }
}

TEST(PhysicsWorldWalking, SlidesAlongAWallMetAtThirtyDegrees) {
    // The wall runs at 30 degrees to the walking direction (+X).
    const glm::vec2 along(std::cos(glm::radians(30.0f)), std::sin(glm::radians(30.0f)));
    const glm::vec2 origin(6, -4);
    TestWorld t;
    t.addFloor();
    t.add(wallQuad(origin - along * 30.0f, origin + along * 30.0f));
    t.stand(0, 0, 0);
    for (float each : {0.2f, 6.0f}) {
        SCOPED_TRACE("moves of " + std::to_string(each));
        t.stand(0, 0, 0);
        t.walk(alongX, 12.0f, each);
        const glm::vec2 p(t.at().x, t.at().z);
        const glm::vec2 normal(-along.y, along.x);
        EXPECT_NEAR(std::abs(glm::dot(p - origin, normal)), capsuleReach, 0.01);
        // Met near x = 10.7, z = 0; sliding keeps the part of the motion
        // along the wall, so the capsule goes on in +X and drifts into +Z.
        EXPECT_GT(p.x, 11.0f);
        EXPECT_GT(p.y, 0.3f);
        EXPECT_NEAR(t.at().y, standingCentre(0), 0.01);
    }
}

TEST(PhysicsWorldWalking, StopsInCorners) {
    struct Case {
        const char* name;
        std::vector<MeshData> walls;
        glm::vec3 direction;
        glm::vec2 rest;  // x, z of the centre at rest
    };
    const float half = glm::radians(30.0f);  // V corner opening 60 degrees, apex at x = 8
    const glm::vec2 apex(8, 0);
    const glm::vec2 armA = apex + glm::vec2(-std::cos(half), std::sin(half)) * 20.0f;
    const glm::vec2 armB = apex + glm::vec2(-std::cos(half), -std::sin(half)) * 20.0f;
    const Case cases[] = {
        {"90 degree corner", {wallQuad({5, -20}, {5, 20}), wallQuad({-20, -5}, {20, -5})},
         glm::vec3(1, 0, -1), glm::vec2(5 - 1.1f, -5 + 1.1f)},
        {"90 degree corner, walked along one wall", {wallQuad({5, -20}, {5, 20}), wallQuad({-20, -5}, {20, -5})},
         glm::vec3(1, 0, -0.2f), glm::vec2(5 - 1.1f, -5 + 1.1f)},
        {"V corner", {wallQuad(apex, armA), wallQuad(apex, armB)}, glm::vec3(1, 0, 0.1f),
         glm::vec2(apex.x - 1.1f / std::sin(half), 0)},
    };
    for (const Case& c : cases) {
        for (float each : {0.2f, 24.0f}) {
            SCOPED_TRACE(std::string(c.name) + ", moves of " + std::to_string(each));
            TestWorld t;
            t.addFloor();
            for (const MeshData& wall : c.walls) t.add(wall);
            t.stand(0, 0, 0);
            t.walk(c.direction, 24.0f, each);
            EXPECT_NEAR(t.at().x, c.rest.x, 0.02);
            EXPECT_NEAR(t.at().z, c.rest.y, 0.02);
            EXPECT_NEAR(t.at().y, standingCentre(0), 0.01);
            const glm::vec3 rest = t.at();
            t.walk(c.direction, 2.0f, 0.2f);
            EXPECT_LT(glm::length(t.at() - rest), 1e-3f);
        }
    }
}

// The same course walked at 60 frames of 0.2 and as one slow frame of 12
// ends at the same place.
TEST(PhysicsWorldWalking, LongMoveEndsWhereManySmallMovesEnd) {
    auto buildCourse = [](TestWorld& t) {
        t.addFloor();
        t.add(boxMesh({2, 0, -20}, {5, 0.5f, 20}));                       // a step up and down
        t.add(quadMesh({7, 0, -20}, {7, 0, 20}, {9, 2, 20}, {9, 2, -20}));  // 45 degree ramp
        t.add(boxMesh({9, 0, -20}, {30, 2, 20}));                         // plateau at 2
        t.add(wallQuad({-20, 2.5f}, {30, 2.5f}));                         // slid along
    };
    const glm::vec3 direction(1, 0, 0.3f);
    TestWorld small, large;
    buildCourse(small);
    buildCourse(large);
    small.stand(0, 0, 0);
    large.stand(0, 0, 0);
    small.walk(direction, 12.0f, 0.2f);
    large.walk(direction, 12.0f, 12.0f);
    EXPECT_LT(glm::length(small.at() - large.at()), 0.05f)
        << small.at().x << "," << small.at().y << "," << small.at().z << " vs " << large.at().x << ","
        << large.at().y << "," << large.at().z;
    EXPECT_NEAR(small.at().y, standingCentre(2), 0.01);
    EXPECT_NEAR(small.at().z, 2.5 - capsuleReach, 0.01);
}

// ---------------------------------------------------------------------------
// Detaching shapes and the step handshake

TEST(PhysicsWorldDetach, DetachedShapeLetsTheCapsuleThroughAtOnce) {
    enum When { BetweenSteps, DuringStep };
    for (When when : {BetweenSteps, DuringStep}) {
        SCOPED_TRACE(when == DuringStep ? "detached between beginStep and endStep" : "between steps");
        TestWorld t;
        t.addFloor();
        LevelShape* wall = t.add(boxMesh({5, 0, -10}, {6, 20, 10}));
        t.stand(0, 0, 0);
        PhysicsScene& scene = *t.world.scene;
        const int steppedBefore = scene.stepped->getNumCollisionObjects();
        const int queriedBefore = scene.query->getNumCollisionObjects();

        t.world.beginStep();
        if (when == BetweenSteps) t.world.endStep();
        t.world.detachShape(t.actor, wall);
        EXPECT_EQ(scene.query->getNumCollisionObjects(), queriedBefore - 1);
        t.walk(alongX, 8.0f, 0.2f);  // during the step when detached during it
        EXPECT_NEAR(t.at().x, 8.0, 1e-3);
        t.world.detachShape(t.actor, wall);  // twice: harmless
        t.world.endStep();
        EXPECT_EQ(scene.stepped->getNumCollisionObjects(), steppedBefore - 1);
        EXPECT_EQ(scene.query->getNumCollisionObjects(), queriedBefore - 1);

        t.world.detachShape(t.actor, wall);  // and once more after the step
        t.world.beginStep();
        t.world.endStep();
        EXPECT_EQ(scene.stepped->getNumCollisionObjects(), steppedBefore - 1);
        t.walk(-alongX, 8.0f, 0.2f);  // back through where the wall stood
        EXPECT_NEAR(t.at().x, 0.0, 1e-3);
    }
}

TEST(PhysicsWorldDetach, IgnoresNullAndForeignShapes) {
    TestWorld t;
    t.addFloor();
    LevelShape* wall = t.add(boxMesh({5, 0, -10}, {6, 20, 10}));
    LevelActor* other = t.world.createLevelActor();
    t.world.detachShape(t.actor, nullptr);  // a mesh that got no shape
    t.world.detachShape(other, wall);       // not that actor's shape
    t.stand(0, 0, 0);
    t.walk(alongX, 8.0f, 0.2f);
    EXPECT_NEAR(t.at().x, 5.0 - capsuleReach, 0.01);
}

TEST(PhysicsWorldStep, EachBeginStepRunsExactlyOneStep) {
    TestWorld t;
    t.addFloor();
    PhysicsScene& scene = *t.world.scene;
    for (int i = 0; i < 100; ++i) {
        t.world.beginStep();
        t.world.endStep();
    }
    EXPECT_EQ(scene.stepsRun, 100u);
    // 1/60 s per step whatever the frame rate: the step length is fixed.
    EXPECT_EQ(scene.stepped->getSolverInfo().m_timeStep, 0.016666668f);

    t.world.endStep();  // no step running: returns at once
    CaptureStdout();
    t.world.beginStep();
    t.world.beginStep();  // already running: reported, not doubled
    t.world.endStep();
    EXPECT_NE(GetCapturedStdout().find("PHYSICS ERROR::SIMULATE::a step is already running"),
              std::string::npos);
    EXPECT_EQ(scene.stepsRun, 101u);

    // Released with a step still running: waits for it, no hang or crash.
    t.world.beginStep();
    t.world.releasePhysics();
    EXPECT_EQ(t.world.scene, nullptr);
}

TEST(PhysicsWorldStep, ShapeAddedDuringAStepJoinsTheSceneWhenItEnds) {
    TestWorld t;
    PhysicsScene& scene = *t.world.scene;
    t.world.beginStep();
    LevelShape* floor = t.addFloor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(scene.query->getNumCollisionObjects(), 1);
    t.world.endStep();
    EXPECT_EQ(scene.stepped->getNumCollisionObjects(), 1);

    // Added and detached within one step: never reaches the stepped world.
    t.world.beginStep();
    LevelShape* box = t.add(boxMesh({0, 0, 0}, {1, 1, 1}));
    t.world.detachShape(t.actor, box);
    t.world.endStep();
    EXPECT_EQ(scene.stepped->getNumCollisionObjects(), 1);
    EXPECT_EQ(scene.query->getNumCollisionObjects(), 1);
}

}  // namespace
