// The lines that bound what each mesh shows of itself: a box's twelve edges
// without the diagonals of its sides, and the lines where two meshes cut
// through each other.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "scene/model.h"
#include "scene/outlines.h"

namespace {

// A box as the level's files hold one: four vertices per side, two
// counter-clockwise triangles per side seen from outside.
Mesh boxMesh(glm::vec3 lo, glm::vec3 hi, float opacity = 1) {
    const glm::vec3 corner[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                 {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int sides[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (const auto& side : sides) {
        const uint32_t first = static_cast<uint32_t>(vertices.size());
        for (int c : side) vertices.push_back(Vertex{corner[c], {}, {}, {}, {}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + i);
    }
    MaterialColors material;
    material.opacity = opacity;
    return Mesh(vertices, indices, material, "box", nullptr);
}

float lengthOf(const MeshOutlines& outlines, const OutlineRange& range) {
    float total = 0;
    for (uint32_t k = range.first; k + 1 < range.first + range.count; k += 2)
        total += glm::length(outlines.points[k + 1] - outlines.points[k]);
    return total;
}

}  // namespace

TEST(Outlines, ABoxHasItsTwelveEdgesOnceAndNoDiagonals) {
    std::vector<Mesh> meshes;
    meshes.push_back(boxMesh({0, 0, 0}, {1, 2, 3}));
    meshes.push_back(boxMesh({5, 0, 0}, {6, 1, 1}, 0.5f));  // glass: no outline
    const MeshOutlines outlines = buildOutlines(meshes);
    ASSERT_EQ(outlines.meshes.size(), 2u);
    const OutlineRange edges = outlines.meshes[0].edges;
    EXPECT_EQ(edges.count, 24u);
    EXPECT_FLOAT_EQ(lengthOf(outlines, edges), 4 * (1 + 2 + 3));  // a diagonal would make it longer
    ASSERT_EQ(outlines.faces.size(), outlines.points.size() / 2);
    for (uint32_t line = edges.first / 2; line < (edges.first + edges.count) / 2; ++line)
        EXPECT_FLOAT_EQ(glm::dot(outlines.faces[line].first, outlines.faces[line].second), 0.0f)
            << "two sides at a right angle";
    EXPECT_TRUE(outlines.meshes[0].crossings.empty());
    EXPECT_EQ(outlines.meshes[1].edges.count, 0u);
    EXPECT_TRUE(outlines.meshes[1].crossings.empty());
}

TEST(Outlines, CrossingsOnlyWhereMeshesCutThroughEachOther) {
    struct Case {
        const char* name;
        glm::vec3 lo, hi;   // the second box; the first is (0, 0, 0) to (2, 2, 2)
        float length;       // of the lines where they cut through each other
    } cases[] = {
        // A bar through the side x = 2: a 1 x 1 square where it goes in.
        {"a bar through one side", {1, 0.5f, 0.5f}, {3, 1.5f, 1.5f}, 4},
        // Right through: a square on each side.
        {"a bar right through", {-1, 0.5f, 0.5f}, {3, 1.5f, 1.5f}, 8},
        {"a wall that meets it face to face", {2, 0, 0}, {4, 2, 2}, 0},
        {"a wall along its side, sharing an edge", {2, 0, -3}, {4, 2, 0}, 0},
        {"a box apart", {3, 3, 3}, {4, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Mesh> meshes;
        meshes.push_back(boxMesh({0, 0, 0}, {2, 2, 2}));
        meshes.push_back(boxMesh(c.lo, c.hi));
        const MeshOutlines outlines = buildOutlines(meshes);
        if (c.length == 0) {
            EXPECT_TRUE(outlines.meshes[0].crossings.empty());
            EXPECT_TRUE(outlines.meshes[1].crossings.empty());
            continue;
        }
        ASSERT_EQ(outlines.meshes[0].crossings.size(), 1u);
        ASSERT_EQ(outlines.meshes[1].crossings.size(), 1u);
        const Crossing& first = outlines.meshes[0].crossings[0];
        const Crossing& second = outlines.meshes[1].crossings[0];
        EXPECT_EQ(first.partner, 1u);
        EXPECT_EQ(second.partner, 0u);
        EXPECT_EQ(first.lines.first, second.lines.first);  // one list for both
        EXPECT_NEAR(lengthOf(outlines, first.lines), c.length, 1e-4f);
        for (uint32_t k = first.lines.first; k < first.lines.first + first.lines.count; ++k) {
            const glm::vec3 p = outlines.points[k];
            EXPECT_TRUE(std::fabs(p.x) < 1e-4f || std::fabs(p.x - 2) < 1e-4f) << p.x;  // on the first box's sides
            EXPECT_NEAR(std::max(std::fabs(p.y - 1), std::fabs(p.z - 1)), 0.5f, 1e-4f);  // round the bar
        }
    }
}
