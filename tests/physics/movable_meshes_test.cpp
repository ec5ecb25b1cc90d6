// Classification of the level's marked meshes by name, and displacement.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "physics/movable_meshes.h"
#include "scene/model.h"

namespace {

TEST(MovableMeshes, NamesSortIntoMarkedAndDoorListsInMeshOrder) {
    const std::vector<std::string> names = {
        "Floor",                       // 0: nothing
        "PHYSX_MOVE_0_Crate",          // 1: marked
        "Cube.007",                    // 2: door
        "PHYSX_MOVE_1 Cube.007",       // 3: marked only
        "leftCube.018right",           // 4: door, by substring
        "cube.007",                    // 5: case matters
        "PHYSX_MOVE",                  // 6: no trailing underscore
        "Cube.0071",                   // 7: still contains Cube.007
        "Glass-clone",                 // 8: nothing
        "PHYSX_MOVE_2_Pane-clone",     // 9: split pieces classify by their own name
    };
    Model model;
    for (const std::string& name : names) {
        Mesh mesh;
        mesh.name = name;
        model.meshes.push_back(mesh);
    }
    testing::internal::CaptureStdout();
    classifyLevelMeshes(model);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gameState.level, &model);
    EXPECT_EQ(movableMeshes, (std::vector<uint32_t>{1, 3, 9}));
    EXPECT_EQ(doorMeshes, (std::vector<uint32_t>{2, 4, 7}));

    // Classifying again rebuilds the lists rather than appending.
    testing::internal::CaptureStdout();
    classifyLevelMeshes(model);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(movableMeshes.size(), 3u);
    gameState.level = nullptr;
}

TEST(MovableMeshes, DisplacingReplacesTheOffsetWithoutAShape) {
    Mesh mesh;
    displaceMesh(mesh, glm::vec3(0, -1, 0));
    EXPECT_TRUE(mesh.moved);
    EXPECT_EQ(mesh.offset, glm::vec3(0, -1, 0));
    displaceMesh(mesh, glm::vec3(0, 0, 90));
    EXPECT_EQ(mesh.offset, glm::vec3(0, 0, 90));  // replaced, not added up
}

TEST(MovableMeshes, ListedMeshOutsideTheListsIsSkipped) {
    Model model;
    Mesh mesh;
    mesh.name = "PHYSX_MOVE_0";
    model.meshes.push_back(mesh);
    testing::internal::CaptureStdout();
    classifyLevelMeshes(model);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(displaceListedMesh(MeshList::Marked, 0, glm::vec3(1, 2, 3)));
    EXPECT_FALSE(displaceListedMesh(MeshList::Marked, 1, glm::vec3(1, 2, 3)));
    EXPECT_FALSE(displaceListedMesh(MeshList::Door, 0, glm::vec3(1, 2, 3)));
    EXPECT_EQ(model.meshes[0].offset, glm::vec3(1, 2, 3));
    gameState.level = nullptr;
    EXPECT_FALSE(displaceListedMesh(MeshList::Marked, 0, glm::vec3(1, 2, 3)));
}

}  // namespace
