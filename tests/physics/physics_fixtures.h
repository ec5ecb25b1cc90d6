// Small triangle-mesh fixtures for the physics tests, built in code.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "physics/physics_world.h"
#include "scene/vertex.h"

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

inline Vertex vertexAt(glm::vec3 p) {
    Vertex v{};
    v.position = p;
    return v;
}

// Closed axis-aligned box, 8 vertices, 12 triangles.
inline MeshData boxMesh(glm::vec3 lo, glm::vec3 hi) {
    MeshData m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(vertexAt(glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y,
                                                i & 4 ? hi.z : lo.z)));
    const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces)
        m.indices.insert(m.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return m;
}

// One zero-thickness quad a-b-c-d (two triangles).
inline MeshData quadMesh(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    MeshData m;
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back(vertexAt(p));
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// A vertical zero-thickness wall from `from` to `to` on the ground plane,
// `height` tall, standing on y = 0.
inline MeshData wallQuad(glm::vec2 from, glm::vec2 to, float height = 20.0f) {
    return quadMesh(glm::vec3(from.x, -1.0f, from.y), glm::vec3(to.x, -1.0f, to.y),
                    glm::vec3(to.x, height, to.y), glm::vec3(from.x, height, from.y));
}

// Capsule centre height when standing on ground at `groundY`: half the
// 14-unit body, the radius 1, the contact offset 0.1, and the kept-back skin.
inline double standingCentre(double groundY) { return groundY + 7.0 + 1.0 + 0.1 + 0.002; }
constexpr double capsuleReach = 1.1;  // wall to centre when stopped: radius + contact offset

// A fresh world with one level actor; each test builds its own course.
struct TestWorld {
    PhysicsWorld world;
    LevelActor* actor = nullptr;

    TestWorld() {
        world.initPhysics();
        actor = world.createLevelActor();
    }
    ~TestWorld() { world.releasePhysics(); }

    LevelShape* add(const MeshData& mesh) {
        return world.addLevelMeshShape(actor, mesh.vertices, mesh.indices);
    }
    // A 200 x 200 floor whose top is y = 0.
    LevelShape* addFloor() { return add(boxMesh({-100, -1, -100}, {100, 0, 100})); }

    void stand(double x, double groundY, double z) {
        world.placeCharacter(glm::dvec3(x, standingCentre(groundY), z));
    }
    // `total` world units along `direction`, in moves of at most `each`.
    void walk(glm::vec3 direction, float total, float each) {
        glm::vec3 unit = glm::normalize(direction);
        int moves = static_cast<int>(total / each + 0.5f);
        for (int i = 0; i < moves; ++i) world.moveCharacter(unit * each, 1.0f / 60.0f);
    }
    glm::vec3 at() const { return world.characterPosition(); }
};
