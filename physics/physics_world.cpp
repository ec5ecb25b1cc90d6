/*
 * Owns the game's physics setup and passes the game's calls on to it. initPhysics builds the
 * cooker, the scene and the capsule controller; level meshes can then become static shapes, and
 * beginStep and endStep bracket a scene step on the worker thread. The character moves apart from
 * that step, by sweeping the scene's query world. Without a scene or controller the calls do
 * nothing or return a fallback.
 */
#include "physics/physics_world.h"

#include <iostream>

#include "physics/character_controller.h"
#include "physics/physics_engine.h"

PhysicsWorld physicsWorld;

namespace {
// One scene step, whatever the real frame time: 1/60 s.
constexpr float stepSeconds = 1.0f / 60.0f;
// Meshes of this many vertices or more get no collision shape.
constexpr size_t maxCollisionVertices = 100;
}  // namespace

PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() { releasePhysics(); }

void PhysicsWorld::initPhysics() {
    // The scene alone marks the setup as built. A failed cooker does not stop the rest: the
    // capsule is still created, and addLevelMeshShape then returns null.
    if (scene) return;  // already built

    ToleranceScale scale;
    scale.length = toleranceScale.length;
    scale.mass = toleranceScale.mass;
    scale.speed = toleranceScale.speed;
    cooking = createCooking(scale);
    if (!cooking) {
        std::cout << "Cooking creation failed!" << std::flush;
    } else {
        cooking->favourCookingSpeed = true;
    }

    scene = std::make_unique<PhysicsScene>(btVector3(0.0f, -9.8f, 0.0f));

    controllerMaterial = std::make_unique<PhysicsMaterial>();
    CapsuleControllerDesc desc;
    desc.position = glm::dvec3(kPlayerStart);
    desc.upDirection = glm::vec3(0.0f, 1.0f, 0.0f);
    desc.slopeLimit = 0.5f;  // 60 degrees
    desc.contactOffset = 0.1f;
    desc.stepOffset = 1.0f;
    desc.radius = 1.0f;
    // The height runs between the end-sphere centres, so the radius adds 1 at each end: 14 + 1 + 1
    // = 16, with the bottom 8 below the centre.
    desc.height = 14.0f;  // 16 units from bottom to top
    desc.material = controllerMaterial.get();
    controller = std::make_unique<CapsuleController>(desc, scene->query.get());

    levelMaterial = std::make_unique<PhysicsMaterial>();

    std::cout << "PhysX setup complete.\n";
}

LevelActor* PhysicsWorld::createLevelActor() {
    if (!scene) return nullptr;
    return scene->createStaticActor();
}

LevelShape* PhysicsWorld::addLevelMeshShape(LevelActor* actor, const std::vector<Vertex>& vertices,
                                            const std::vector<uint32_t>& indices) {
    if (!scene || !actor || !cooking || vertices.size() >= maxCollisionVertices) return nullptr;

    // Packed x, y, z for the cooker, which copies them into the cooked mesh, so this buffer may go
    // at return.
    std::vector<float> points;
    points.reserve(vertices.size() * 3);
    for (const Vertex& v : vertices) {
        points.push_back(v.position.x);
        points.push_back(v.position.y);
        points.push_back(v.position.z);
    }
    std::unique_ptr<CookedMesh> mesh =
        cooking->cookTriangleMesh(points.data(), vertices.size(), indices.data(), indices.size());
    if (!mesh) return nullptr;
    return scene->attachMeshShape(actor, std::move(mesh), *levelMaterial);
}

void PhysicsWorld::detachShape(LevelActor* actor, LevelShape* shape) {
    // Meshes without collision have a null shape; puzzles may still ask.
    if (!scene || !shape || shape->actor != actor) return;
    scene->detachShape(shape);
}

void PhysicsWorld::beginStep() {
    if (scene) scene->simulate(stepSeconds);
}

void PhysicsWorld::endStep() {
    if (scene) scene->fetchResults();
}

void PhysicsWorld::moveCharacter(glm::vec3 displacement, float seconds) {
    if (controller) controller->move(displacement, 0.0f, seconds);
}

glm::vec3 PhysicsWorld::characterPosition() const {
    if (!controller) return kPlayerStart;
    return glm::vec3(controller->position);
}

void PhysicsWorld::placeCharacter(glm::dvec3 centre) {
    if (!controller) return;
    controller->position = centre;
    // The remembered ground belongs to the old place; if kept, a landing more than the step offset
    // above it would count as a ledge.
    controller->hasGround = false;
}

void PhysicsWorld::releasePhysics() {
    // The controller sweeps the scene's query world: it goes first.
    controller.reset();
    // Every actor and shape pointer handed out earlier dies with the scene.
    scene.reset();  // waits for a running step and stops the worker
    levelMaterial.reset();
    controllerMaterial.reset();
    cooking.reset();
}
