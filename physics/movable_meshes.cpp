/*
 * Picks out by name the level meshes that puzzles can move, then shifts them and takes away their
 * collision on request. classifyLevelMeshes stores the level and fills two index lists, so it must
 * run before displaceListedMesh, which turns a list position into a mesh and hands it to
 * displaceMesh. The lists hold indices, so they go stale if the level's meshes are reordered.
 */
#include "physics/movable_meshes.h"

#include <cstdio>
#include <string>

#include "app/game_state.h"
#include "physics/physics_world.h"
#include "scene/model.h"

std::vector<uint32_t> movableMeshes;
std::vector<uint32_t> doorMeshes;
void (*meshDisplacedHook)(const Mesh& mesh) = nullptr;

namespace {

// "#5, #6" for the positions from..to-1.
std::string positions(size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to; ++k) s += (s.empty() ? "#" : ", #") + std::to_string(k);
    return s;
}

}  // namespace

void classifyLevelMeshes(Model& model) {
    gameState.level = &model;
    movableMeshes.clear();
    doorMeshes.clear();
    for (uint32_t i = 0; i < model.meshes.size(); ++i) {
        const std::string& name = model.meshes[i].name;
        if (name.find("PHYSX_MOVE_") != std::string::npos)
            movableMeshes.push_back(i);
        else if (name.find("Cube.007") != std::string::npos || name.find("Cube.018") != std::string::npos)
            doorMeshes.push_back(i);
    }

    if (movableMeshes.size() >= kStationMarkedMeshes && doorMeshes.size() >= kStationDoorMeshes) return;
    // The lists fill from position 0, so what is missing is the tail: 7 marked meshes and 1 door
    // mesh give "marked meshes #7, #8 and door meshes #1".
    std::string missing;
    if (movableMeshes.size() < kStationMarkedMeshes)
        missing += "marked meshes " + positions(movableMeshes.size(), kStationMarkedMeshes);
    if (doorMeshes.size() < kStationDoorMeshes)
        missing += (missing.empty() ? "" : " and ") + std::string("door meshes ") +
                   positions(doorMeshes.size(), kStationDoorMeshes);
    std::printf("LEVEL ERROR::MISSING %s (found %zu marked, %zu door meshes); the puzzles skip what they would move\n",
                missing.c_str(), movableMeshes.size(), doorMeshes.size());
}

void displaceMesh(Mesh& mesh, glm::vec3 offset) {
    // Several stations lower the same barriers: only the first moves them.
    if (meshDisplacedHook && !(mesh.moved && mesh.offset == offset)) meshDisplacedHook(mesh);
    // Written only after the hook has run: the hook must see the mesh in its old place, and the
    // test above compares with the old offset.
    mesh.offset = offset;
    mesh.moved = true;
    // The shape pointer stays set, so a repeated call gets here again; detaching a second time
    // does nothing.
    if (mesh.collisionShape) physicsWorld.detachShape(mesh.levelActor, mesh.collisionShape);
}

bool displaceListedMesh(MeshList list, uint32_t k, glm::vec3 offset) {
    const std::vector<uint32_t>& indices = list == MeshList::Marked ? movableMeshes : doorMeshes;
    Model* level = gameState.level;
    if (!level || k >= indices.size() || indices[k] >= level->meshes.size()) return false;
    displaceMesh(level->meshes[indices[k]], offset);
    return true;
}
