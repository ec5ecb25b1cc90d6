// Our physics engine layer over Bullet: mesh cooking, the stepped scene with
// its one worker thread, the query world the capsule controller sweeps, and
// static actors carrying triangle-mesh shapes.
//
// Threading contract: the worker thread touches only `PhysicsScene::stepped`
// and only between `simulate` and `fetchResults`.  The main thread owns
// everything else, `PhysicsScene::query` included, at all times.  Both
// worlds share the same immutable collision shapes; each level shape has one
// collision object per world.  Changes to the stepped world that the main
// thread asks for during a step are queued and applied by `fetchResults`.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

// Prints one engine report on the console: "PHYSICS ERROR::<text>".
void reportPhysicsError(const std::string& text);

// Sizes the engine is tuned for; every field must be positive and finite.
struct ToleranceScale {
    float length = 1.0f;    // world units of a typical object
    float mass = 1000.0f;   // mass of a typical object
    float speed = 10.0f;    // world units per second of a typical motion
};

struct PhysicsMaterial {
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
    float restitution = 0.5f;
};

// A validated triangle mesh with its bounding-volume tree.  Bullet reads the
// arrays in place, so they live exactly as long as the shape.
struct CookedMesh {
    std::vector<float> points;  // x, y, z per vertex
    std::vector<int> indices;   // three per triangle, degenerate ones dropped
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct MeshCooker {
    ToleranceScale scale;
    bool favourCookingSpeed = false;  // hint only: our meshes are small (< 100 vertices)

    // Null (with a report) when the index count is not a positive multiple of
    // 3, an index is out of range, a position is not finite, or every
    // triangle is degenerate.
    std::unique_ptr<CookedMesh> cookTriangleMesh(const float* points, size_t pointCount,
                                                 const uint32_t* indices, size_t indexCount) const;
};

// Null when the scale is not usable (non-positive or non-finite).
std::unique_ptr<MeshCooker> createCooking(const ToleranceScale& scale);

struct LevelActor;

// One triangle-mesh shape on a static actor.  Shapes are freed only when the
// scene goes, so a pointer handed to the game stays valid until release.
struct LevelShape {
    LevelActor* actor = nullptr;
    std::unique_ptr<CookedMesh> mesh;
    std::unique_ptr<btRigidBody> sceneBody;          // in the stepped world
    std::unique_ptr<btCollisionObject> queryObject;  // in the query world
    bool attached = true;                            // false once detached (never returns)
};

// A static actor at the identity pose.  Its shapes sit at the identity too:
// Bullet reports triangle-mesh sweep normals in the mesh's own space.
struct LevelActor {
    std::vector<std::unique_ptr<LevelShape>> shapes;
};

struct PhysicsScene {
    // Stepped world: gravity, a dynamic-world broadphase, the static bodies.
    std::unique_ptr<btDefaultCollisionConfiguration> steppedConfig;
    std::unique_ptr<btCollisionDispatcher> steppedDispatcher;
    std::unique_ptr<btDbvtBroadphase> steppedBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> stepped;

    // Query world: the same shapes, swept only by the main thread.
    std::unique_ptr<btDefaultCollisionConfiguration> queryConfig;
    std::unique_ptr<btCollisionDispatcher> queryDispatcher;
    std::unique_ptr<btDbvtBroadphase> queryBroadphase;
    std::unique_ptr<btCollisionWorld> query;

    std::vector<std::unique_ptr<LevelActor>> actors;

    // Main thread only: whether a step runs between simulate and fetchResults,
    // and the stepped-world changes waiting for it to end.
    bool stepInFlight = false;
    std::vector<btRigidBody*> pendingAdds;
    std::vector<btRigidBody*> pendingRemovals;

    // The worker ("dispatcher with one thread") and its handshake.
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;      // main -> worker: step requested or quit
    std::condition_variable finished;  // worker -> main: step done
    bool stepRequested = false;
    bool stepDone = false;
    bool quit = false;
    float stepSeconds = 1.0f / 60.0f;
    unsigned long stepsRun = 0;  // steps the worker has completed (read after fetchResults)

    PhysicsScene(const btVector3& gravity);
    ~PhysicsScene();  // waits for a running step, stops the worker, frees every shape
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // Starts exactly one step of `seconds` on the worker; ignored while one runs.
    void simulate(float seconds);
    // Blocks until the step has finished, then applies the queued changes.
    // Returns at once when no step runs.
    void fetchResults();

    LevelActor* createStaticActor();
    // Puts a cooked mesh on the actor in both worlds; the stepped-world side
    // waits for the end of a running step.
    LevelShape* attachMeshShape(LevelActor* actor, std::unique_ptr<CookedMesh> mesh,
                                const PhysicsMaterial& material);
    // The shape stops colliding for queries at once; the stepped world loses
    // it now or, during a step, when the step ends.  A second call does nothing.
    void detachShape(LevelShape* shape);

private:
    void runWorker();
};
