// The physics world: the level's static collision shapes and the player's
// capsule controller, on our own engine layer over Bullet.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "scene/vertex.h"

struct LevelActor;  // static actor at the identity pose carrying level shapes
struct LevelShape;  // one triangle-mesh shape on a LevelActor

class PhysicsWorld {
public:
    // Builds the engine objects and the capsule at (-23, 12, 3); prints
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
    glm::vec3 characterPosition() const;
    void releasePhysics();

    // Engine internals follow (physics/ only).
};

// The game's one world.  Start-up and shutdown own it; the camera moves the
// capsule, the level import adds shapes, the puzzles detach them.
extern PhysicsWorld physicsWorld;
