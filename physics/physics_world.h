// The physics world: the level's static collision shapes and the player's
// capsule controller, on our own engine layer over Bullet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "scene/vertex.h"

struct LevelActor;  // static actor at the identity pose carrying level shapes
struct LevelShape;  // one triangle-mesh shape on a LevelActor

struct MeshCooker;
struct PhysicsScene;
struct CapsuleController;
struct PhysicsMaterial;

// Where the player starts, world units: the capsule's centre and the eye.
inline const glm::vec3 kPlayerStart(-23.0f, 12.0f, 3.0f);

class PhysicsWorld {
public:
    // Builds the engine objects and the capsule at kPlayerStart; prints
    // "PhysX setup complete.\n".
    void initPhysics();
    LevelActor* createLevelActor();
    // Null for meshes of 100 vertices or more and for invalid mesh data.
    LevelShape* addLevelMeshShape(LevelActor* actor, const std::vector<Vertex>& vertices,
                                  const std::vector<uint32_t>& indices);
    // The shape stops colliding at once; a second detach is harmless.
    void detachShape(LevelActor* actor, LevelShape* shape);
    void beginStep();  // starts one 1/60 s step on the worker thread
    void endStep();    // blocks until that step has finished
    void moveCharacter(glm::vec3 displacement, float seconds);
    glm::vec3 characterPosition() const;  // capsule centre; the start point before initPhysics
    void releasePhysics();

    // Tests only: puts the capsule centre somewhere else.  The game moves the
    // capsule through moveCharacter alone.
    void placeCharacter(glm::dvec3 centre);

    PhysicsWorld();
    ~PhysicsWorld();  // releases what releasePhysics has not (joins the worker)

    // Engine internals follow (physics/ only).
    struct {
        float length = 1.0f;  // world units of a typical object
        float mass = 1000.0f;
        float speed = 10.0f;  // world units per second
    } toleranceScale;  // cooking is created for this scale; it fails unless all are positive
    std::unique_ptr<MeshCooker> cooking;  // null when its creation failed: no mesh collides
    std::unique_ptr<PhysicsScene> scene;  // gravity (0, -9.8, 0), one worker thread
    std::unique_ptr<CapsuleController> controller;
    std::unique_ptr<PhysicsMaterial> controllerMaterial;  // friction 0.5 / 0.5, restitution 0.5
    std::unique_ptr<PhysicsMaterial> levelMaterial;       // friction 0.5 / 0.5, restitution 0.5
};

// The game's one world.  Start-up and shutdown own it; the camera moves the
// capsule, the level import adds shapes, the puzzles detach them.
extern PhysicsWorld physicsWorld;
