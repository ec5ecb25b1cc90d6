#include "physics/physics_engine.h"

#include <algorithm>
#include <cmath>
#include <iostream>

void reportPhysicsError(const std::string& text) {
    std::cout << "PHYSICS ERROR::" << text << std::endl;
}

// ---------------------------------------------------------------------------
// Cooking

std::unique_ptr<MeshCooker> createCooking(const ToleranceScale& scale) {
    auto usable = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!usable(scale.length) || !usable(scale.mass) || !usable(scale.speed)) {
        reportPhysicsError("COOKING::tolerance scale must be positive and finite");
        return nullptr;
    }
    auto cooker = std::make_unique<MeshCooker>();
    cooker->scale = scale;
    return cooker;
}

std::unique_ptr<CookedMesh> MeshCooker::cookTriangleMesh(const float* points, size_t pointCount,
                                                         const uint32_t* indices,
                                                         size_t indexCount) const {
    if (indexCount == 0 || indexCount % 3 != 0) {
        reportPhysicsError("COOKING::index count " + std::to_string(indexCount) +
                           " is not a positive multiple of 3");
        return nullptr;
    }
    for (size_t i = 0; i < pointCount * 3; ++i) {
        if (!std::isfinite(points[i])) {
            reportPhysicsError("COOKING::vertex " + std::to_string(i / 3) + " is not finite");
            return nullptr;
        }
    }
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= pointCount) {
            reportPhysicsError("COOKING::index " + std::to_string(indices[i]) + " out of range (" +
                               std::to_string(pointCount) + " vertices)");
            return nullptr;
        }
    }

    auto mesh = std::make_unique<CookedMesh>();
    mesh->points.assign(points, points + pointCount * 3);
    // Degenerate triangles (repeated corners, no area) carry no surface and
    // give the sweeps undefined normals: drop them.  The area threshold is
    // relative to the tolerance length, so it scales with the level.
    const float minDoubleArea = 1e-10f * scale.length * scale.length;
    for (size_t t = 0; t < indexCount; t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        btVector3 pa(points[a * 3], points[a * 3 + 1], points[a * 3 + 2]);
        btVector3 pb(points[b * 3], points[b * 3 + 1], points[b * 3 + 2]);
        btVector3 pc(points[c * 3], points[c * 3 + 1], points[c * 3 + 2]);
        if (a == b || b == c || a == c || (pb - pa).cross(pc - pa).length() <= minDoubleArea)
            continue;
        mesh->indices.push_back(static_cast<int>(a));
        mesh->indices.push_back(static_cast<int>(b));
        mesh->indices.push_back(static_cast<int>(c));
    }
    if (mesh->indices.empty()) {
        reportPhysicsError("COOKING::every triangle is degenerate");
        return nullptr;
    }

    mesh->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * sizeof(int),
        static_cast<int>(pointCount), mesh->points.data(), 3 * sizeof(float));
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true, true);
    return mesh;
}

// ---------------------------------------------------------------------------
// Scene

namespace {

// Both worlds hold static bodies only and the capsule sweeps without
// contacts, so hardly a pair ever needs a contact manifold or a collision
// algorithm.  Bullet's default pools hold 4096 of each, every one touched as
// the pool is laid out (4 MB a world, resident for the whole game); these
// keep a few, and Bullet takes any more from the heap as it needs them.
std::unique_ptr<btDefaultCollisionConfiguration> smallPoolConfiguration() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return std::make_unique<btDefaultCollisionConfiguration>(info);
}

}  // namespace

PhysicsScene::PhysicsScene(const btVector3& gravity) {
    steppedConfig = smallPoolConfiguration();
    steppedDispatcher = std::make_unique<btCollisionDispatcher>(steppedConfig.get());
    steppedBroadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    stepped = std::make_unique<btDiscreteDynamicsWorld>(steppedDispatcher.get(), steppedBroadphase.get(),
                                                        solver.get(), steppedConfig.get());
    stepped->setGravity(gravity);
    // Static bodies never move: the step need not refresh their bounds.
    stepped->setForceUpdateAllAabbs(false);

    queryConfig = smallPoolConfiguration();
    queryDispatcher = std::make_unique<btCollisionDispatcher>(queryConfig.get());
    queryBroadphase = std::make_unique<btDbvtBroadphase>();
    query = std::make_unique<btCollisionWorld>(queryDispatcher.get(), queryBroadphase.get(),
                                               queryConfig.get());

    // Bullet's profiler hands each thread an index from a plain counter on the
    // thread's first profiled call.  Make that first call here, before the
    // worker exists, so the two threads never take an index at the same time.
    btCollisionWorld::ClosestRayResultCallback warmUp(btVector3(0, 0, 0), btVector3(0, 1, 0));
    query->rayTest(btVector3(0, 0, 0), btVector3(0, 1, 0), warmUp);

    worker = std::thread(&PhysicsScene::runWorker, this);
}

PhysicsScene::~PhysicsScene() {
    fetchResults();
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_one();
    if (worker.joinable()) worker.join();

    for (auto& actor : actors) {
        for (auto& shape : actor->shapes) {
            if (!shape->attached) continue;
            query->removeCollisionObject(shape->queryObject.get());
            stepped->removeRigidBody(shape->sceneBody.get());
        }
    }
    actors.clear();
}

void PhysicsScene::runWorker() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stepRequested || quit; });
        if (quit) return;
        stepRequested = false;
        float seconds = stepSeconds;
        lock.unlock();
        // maxSubSteps 0: exactly one step of `seconds`, never 0 or 2 through
        // the fixed-step accumulator's rounding.
        stepped->stepSimulation(seconds, 0);
        lock.lock();
        ++stepsRun;
        stepDone = true;
        finished.notify_one();
    }
}

void PhysicsScene::simulate(float seconds) {
    if (stepInFlight) {
        reportPhysicsError("SIMULATE::a step is already running");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stepSeconds = seconds;
        stepDone = false;
        stepRequested = true;
    }
    stepInFlight = true;
    wake.notify_one();
}

void PhysicsScene::fetchResults() {
    if (stepInFlight) {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return stepDone; });
        stepInFlight = false;
    }
    for (btRigidBody* body : pendingAdds) stepped->addRigidBody(body);
    pendingAdds.clear();
    for (btRigidBody* body : pendingRemovals) stepped->removeRigidBody(body);
    pendingRemovals.clear();
}

LevelActor* PhysicsScene::createStaticActor() {
    actors.push_back(std::make_unique<LevelActor>());
    return actors.back().get();
}

LevelShape* PhysicsScene::attachMeshShape(LevelActor* actor, std::unique_ptr<CookedMesh> mesh,
                                          const PhysicsMaterial& material) {
    auto shape = std::make_unique<LevelShape>();
    shape->actor = actor;
    btCollisionShape* collision = mesh->shape.get();
    shape->mesh = std::move(mesh);

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, collision);
    info.m_friction = material.dynamicFriction;
    info.m_restitution = material.restitution;
    shape->sceneBody = std::make_unique<btRigidBody>(info);
    shape->sceneBody->setUserPointer(shape.get());

    shape->queryObject = std::make_unique<btCollisionObject>();
    shape->queryObject->setCollisionShape(collision);
    shape->queryObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    shape->queryObject->setUserPointer(shape.get());

    query->addCollisionObject(shape->queryObject.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    if (stepInFlight)
        pendingAdds.push_back(shape->sceneBody.get());
    else
        stepped->addRigidBody(shape->sceneBody.get());

    actor->shapes.push_back(std::move(shape));
    return actor->shapes.back().get();
}

void PhysicsScene::detachShape(LevelShape* shape) {
    if (!shape->attached) return;
    shape->attached = false;
    query->removeCollisionObject(shape->queryObject.get());

    btRigidBody* body = shape->sceneBody.get();
    auto queued = std::find(pendingAdds.begin(), pendingAdds.end(), body);
    if (queued != pendingAdds.end())
        pendingAdds.erase(queued);  // never reached the stepped world
    else if (stepInFlight)
        pendingRemovals.push_back(body);
    else
        stepped->removeRigidBody(body);
}
