// The player's kinematic capsule: collide-and-slide over the level's static
// shapes, climbing steps and walkable slopes, never falling on its own.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include <btBulletCollisionCommon.h>

struct PhysicsMaterial;

struct CapsuleControllerDesc {
    glm::dvec3 position{0.0, 0.0, 0.0};  // capsule centre
    glm::vec3 upDirection{0.0f, 1.0f, 0.0f};  // the capsule stands along world +Y
    float slopeLimit = 0.707f;   // cosine of the steepest walkable slope
    float contactOffset = 0.1f;  // skin kept between the capsule and the level
    float stepOffset = 0.5f;     // highest step climbed, world units
    float radius = 0.5f;
    float height = 1.0f;         // between the centres of the two end spheres
    const PhysicsMaterial* material = nullptr;
};

struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;  // of the swept distance
    btVector3 normal{0, 0, 0};  // unit, facing the capsule
    btVector3 point{0, 0, 0};
};

struct CapsuleController {
    CapsuleControllerDesc desc;
    glm::dvec3 position{0.0, 0.0, 0.0};  // capsule centre, world units
    btCollisionWorld* world = nullptr;   // the query world; main thread only
    std::unique_ptr<btCapsuleShape> sweepShape;  // radius + contact offset

    // Height of the point the capsule last landed on, when it stands on something.
    // A landing more than the step offset above it is a ledge, not a step; it
    // is not the feet, because on a steep walkable slope the rounded bottom
    // touches well above its lowest point.
    bool hasGround = false;
    float groundHeight = 0.0f;

    unsigned long sweeps = 0;  // casts made so far (sweeps and rays), for the benchmark

    CapsuleController(const CapsuleControllerDesc& description, btCollisionWorld* queryWorld);

    // Moves by `displacement` (world units), sliding along what it meets and
    // following ground up to the step offset below its feet.  A zero or
    // non-finite displacement changes nothing.  Long moves go in pieces of at
    // most `maxPiece` units, so no move passes through a wall.  The minimum
    // distance and the elapsed time are taken for the caller's sake only: no
    // gravity and no time-based term act on the capsule.
    void move(const glm::vec3& displacement, float minDistance, float elapsedSeconds);

    static constexpr float maxPiece = 0.4f;
    static constexpr float skin = 0.002f;  // kept back from every hit

private:
    struct PieceResult {
        btVector3 position;
        bool landed = false;
        float contactHeight = 0.0f;
        bool landedWalkable = true;
    };

    PieceResult tryPiece(const btVector3& start, const btVector3& piece, float lift);
    bool acceptable(const btVector3& start, const PieceResult& result) const;
    btVector3 slide(btVector3 position, const btVector3& motion);
    bool walkableBelow(const btVector3& centre, const btVector3& contact);
    SweepHit sweep(const btVector3& from, const btVector3& to);
    float feetHeight(const btVector3& centre) const;
};
