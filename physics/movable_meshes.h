// Meshes of the level that solved puzzles move out of the way.  The level
// marks them by name; the lists hold their indices in the model's meshes.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class Mesh;
class Model;

// Indices of every mesh whose name contains "PHYSX_MOVE_", ascending.
// Marked mesh #k is level.meshes[movableMeshes[k]].
extern std::vector<uint32_t> movableMeshes;
// Indices of every other mesh whose name contains "Cube.007" or "Cube.018",
// ascending.  Door mesh #k is level.meshes[doorMeshes[k]].
extern std::vector<uint32_t> doorMeshes;

// What the puzzle stations use: marked meshes #0..#8, door meshes #0..#1.
constexpr uint32_t kStationMarkedMeshes = 9;
constexpr uint32_t kStationDoorMeshes = 2;

// Once, right after the level import: sets gameState.level to the model and
// rebuilds both lists.  When the level has fewer marked or door meshes than
// the stations use, prints one line naming the missing ones; the stations
// then skip the effects on them.
void classifyLevelMeshes(Model& model);

// Told of each obstacle as it starts to move away (a new offset), where it
// still stands: the sounds listen here.  Set at start-up; null: no one.
extern void (*meshDisplacedHook)(const Mesh& mesh);

// From now on the mesh is drawn shifted by offset (it replaces an earlier
// offset, offsets never add up), and its collision shape leaves the level
// actor.  A mesh without a shape only moves in the picture.
void displaceMesh(Mesh& mesh, glm::vec3 offset);

// Which list a station names a mesh in.
enum class MeshList { Marked, Door };

// Displaces the k-th mesh of a list in gameState.level.  Returns false (and
// does nothing) when there is no level or the list is shorter than k + 1.
bool displaceListedMesh(MeshList list, uint32_t k, glm::vec3 offset);
