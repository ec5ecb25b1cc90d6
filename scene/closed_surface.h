// Meshes whose triangles enclose solid space.
//
// Seen from outside such a mesh, every line of sight meets a face turned
// towards the eye before any face turned away, so the faces turned away are
// always hidden behind the mesh's own front.  The scene pass leaves them out
// where it can (see ScenePassHelp): drawing them costs a renderer without a
// GPU as much as drawing what shows.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "scene/vertex.h"

// True when the triangles close up around solid space with their front
// faces (counter-clockwise) outside: every edge, matched by the positions at
// its ends, is used exactly once in each direction, no triangle repeats a
// position, and each piece (triangles sharing points) bounds a volume above
// a millionth of its box's diagonal cubed; a surface drawn on both sides
// bounds none, its sum only a rounding error.  Vertices split only by their
// normals or texture coordinates count as one point; vertices no triangle
// uses are ignored.
bool enclosesSolid(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);

// True when the eye is far enough outside the box that no part of it lies
// nearer than `reach`: then no near plane within that distance of the eye
// can cut into a solid inside the box and show it from within.
bool eyeClearOfBox(const glm::vec3& eye, const glm::vec3& boxMin, const glm::vec3& boxMax, float reach);
