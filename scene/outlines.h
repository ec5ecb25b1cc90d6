// The lines that bound what each opaque mesh can show of itself: its edges
// (where its surface ends or folds, not the diagonals inside a flat face)
// and the lines where it passes through another mesh.  The visibility pass
// draws them to find the pixels a mesh covers at some sample but not at the
// centre (see visibility_pass.h).  Pure geometry, no GL.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class Mesh;

struct OutlineRange {
    uint32_t first = 0, count = 0;  // vertices in MeshOutlines::points, two a line
};

// Where a mesh passes through another one: both must stay where they lie for
// the lines to hold.
struct Crossing {
    uint32_t partner = 0;  // index of the other mesh
    OutlineRange lines;
};

struct MeshOutline {
    OutlineRange edges;
    std::vector<Crossing> crossings;
};

// The faces that meet at an edge: on a mesh closed round solid space, an
// edge whose two faces both turn away from the eye lies behind the mesh.
struct LineFaces {
    glm::vec3 first = glm::vec3(0.0f), second = glm::vec3(0.0f);  // unit normals; zero: always an outline
};

struct MeshOutlines {
    std::vector<glm::vec3> points;     // the meshes' own coordinates, two a line
    std::vector<LineFaces> faces;      // one a line
    std::vector<MeshOutline> meshes;   // index-aligned with the meshes given
};

// Outlines of the opaque meshes (material opacity 1); transparent ones get
// empty ranges.  Edges shared by two faces in one plane are left out, every
// other edge is listed once, with its two faces' normals when it has two.
// Crossings are where two triangles of different meshes cut through each
// other; faces that only touch or lie in one plane make none.
MeshOutlines buildOutlines(const std::vector<Mesh>& meshes);
