// The vertex record of the level's meshes, exactly as uploaded to the GPU.
#pragma once

#include <glm/glm.hpp>

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;     // (0, 0, 0) when the mesh has no normals
    glm::vec2 uv;         // texture channel 0, or (0, 0)
    glm::vec3 tangent;    // (0, 0, 0) unless the mesh has tangents and bitangents
    glm::vec3 bitangent;
};

static_assert(sizeof(Vertex) == 56, "Vertex must be 14 tightly packed floats");
