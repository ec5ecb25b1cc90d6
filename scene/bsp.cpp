// Transparent quads ordered back to front by a tree of planes of constant x.
// Only x and z of vertex positions are ever looked at.
#include <cmath>
#include <iostream>
#include <utility>

#include "scene/model.h"

namespace {

// Coordinates closer than this count as equal when sorting quads.
constexpr float kSameCoordinate = 0.0001f;

}  // namespace

int classifyMesh(float c, const Mesh& mesh) {
    bool above = false, below = false;
    for (const Vertex& vertex : mesh.vertices) {
        if (vertex.position.x > c) above = true;
        if (vertex.position.x < c) below = true;
    }
    if (above && !below) return 1;
    if (above && below) return 0;
    if (below) return -1;
    return -2;
}

void Model::registerTransparentQuad(Mesh& mesh, unsigned int index) {
    if (mesh.vertices.size() != 4) return;
    const glm::vec3 first = mesh.vertices[0].position;
    mesh.segX0 = first.x;
    mesh.segZ0 = first.z;
    bool endFound = false;
    for (int i = 1; i < 4; ++i) {
        const glm::vec3 p = mesh.vertices[i].position;
        if (std::fabs(mesh.segZ0 - p.z) > kSameCoordinate) {
            mesh.segX1 = p.x;
            mesh.segZ1 = p.z;
            endFound = true;
        }
        if (std::fabs(first.x - p.x) > kSameCoordinate) {
            // A quad in a plane of constant z has no corner that differs in
            // z; its footprint then runs along x to this corner.
            if (!endFound) {
                mesh.segX1 = p.x;
                mesh.segZ1 = p.z;
            }
            otherQuads.push_back(index);
            break;
        }
        if (i == 3) splitterQuads.push_back(index);
    }
    if (mesh.segZ0 > mesh.segZ1) {
        std::swap(mesh.segX0, mesh.segX1);
        std::swap(mesh.segZ0, mesh.segZ1);
    }
}

void Model::cutOtherQuads() {
    for (unsigned int splitter : splitterQuads) {
        float c = meshes[splitter].vertices[0].position.x;
        // Pieces appended during the walk are visited too.
        for (size_t position = 0; position < otherQuads.size(); ++position) {
            unsigned int quad = otherQuads[position];
            if (classifyMesh(c, meshes[quad]) == 0) otherQuads.push_back(splitQuad(c, quad));
        }
    }
}

unsigned int Model::splitQuad(float c, unsigned int index) {
    Mesh piece = meshes[index].clone();
    Mesh& quad = meshes[index];
    const Vertex* lo = nullptr;
    const Vertex* hi = nullptr;
    for (const Vertex& vertex : quad.vertices) {
        if (vertex.position.x < c) lo = &vertex;
        if (vertex.position.x > c) hi = &vertex;
    }
    if (!lo || !hi) return index;  // not straddling: callers only cut straddling quads
    const glm::vec3 l = lo->position, h = hi->position;
    const float zc = l.z + (h.z - l.z) * (c - l.x) / (h.x - l.x);

    piece.segX0 = quad.segX0;
    piece.segZ0 = quad.segZ0;
    piece.segX1 = quad.segX1;
    piece.segZ1 = quad.segZ1;

    // No clipping: corners beyond the plane move onto the cut line, so both
    // parts keep four vertices and their texture is squeezed, not cut.
    for (Vertex& vertex : quad.vertices)
        if (vertex.position.x > c) vertex.position.x = c, vertex.position.z = zc;
    if (quad.segX0 > c) quad.segX0 = c, quad.segZ0 = zc;
    if (quad.segX1 > c) quad.segX1 = c, quad.segZ1 = zc;

    for (Vertex& vertex : piece.vertices)
        if (vertex.position.x < c) vertex.position.x = c, vertex.position.z = zc;
    if (piece.segX0 < c) piece.segX0 = c, piece.segZ0 = zc;
    if (piece.segX1 < c) piece.segX1 = c, piece.segZ1 = zc;

    meshes.push_back(std::move(piece));
    return static_cast<unsigned int>(meshes.size() - 1);
}

std::unique_ptr<BspNode> Model::buildBsp(unsigned int mesh, const std::vector<unsigned int>& list) const {
    auto node = std::make_unique<BspNode>();
    node->mesh = mesh;
    const float c = meshes[mesh].vertices[0].position.x;
    std::vector<unsigned int> frontList, backList;
    for (unsigned int index : list) {
        int side = classifyMesh(c, meshes[index]);
        if (side == 1) {
            frontList.push_back(index);
        } else if (side == -1) {
            backList.push_back(index);
        } else {
            // Straddles or lies in this plane: it stays out of the tree and is
            // drawn only while the tree is switched off.
            std::cout << "SHOULD NOT HAPPEN!!" << std::endl;
        }
    }
    if (!frontList.empty()) {
        unsigned int child = frontList.back();
        frontList.pop_back();
        node->front = buildBsp(child, frontList);
    }
    if (!backList.empty()) {
        unsigned int child = backList.back();
        backList.pop_back();
        node->back = buildBsp(child, backList);
    }
    return node;
}

void Model::buildTree() {
    if (splitterQuads.empty()) {
        bool anyTransparent = false;
        for (const Mesh& mesh : meshes) anyTransparent = anyTransparent || mesh.material.opacity < 1;
        if (anyTransparent)
            std::cout << "BSP: no splitter quad among the transparent meshes; "
                         "drawing them in import order" << std::endl;
        return;
    }
    unsigned int root = splitterQuads.back();
    splitterQuads.pop_back();
    std::vector<unsigned int> list = splitterQuads;
    list.insert(list.end(), otherQuads.begin(), otherQuads.end());
    bspRoot = buildBsp(root, list);
}
