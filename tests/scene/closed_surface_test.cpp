// Which meshes enclose solid space, and when the eye is clear of a box.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "scene/closed_surface.h"

namespace {

struct Triangles {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// A box as the level's files hold one: four vertices per side (each side
// with its own normal), two counter-clockwise triangles per side seen from
// outside.
void addBox(Triangles& mesh, glm::vec3 lo, glm::vec3 hi) {
    const glm::vec3 corner[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                 {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Corners of each side, counter-clockwise seen from outside.
    const int sides[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    for (const auto& side : sides) {
        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (int c : side) mesh.vertices.push_back(Vertex{corner[c], {}, {}, {}, {}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
    }
}

Triangles box() {
    Triangles mesh;
    addBox(mesh, {1, 2, 3}, {2, 4, 7});
    return mesh;
}

void turnInsideOut(Triangles& mesh, size_t firstIndex = 0) {
    for (size_t t = firstIndex; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
}

}  // namespace

TEST(ClosedSurface, OnlyMeshesClosedAroundSolidSpaceFacingOutCount) {
    struct Case {
        const char* name;
        Triangles mesh;
        bool closed;
    };
    std::vector<Case> cases;
    cases.push_back({"box", box(), true});
    {
        Triangles spare = box();
        spare.vertices.push_back(Vertex{{9, 9, 9}, {}, {}, {}, {}});
        cases.push_back({"box with a vertex no triangle uses", spare, true});
    }
    {
        Triangles two = box();
        addBox(two, {5, 0, 0}, {6, 1, 1});
        cases.push_back({"two separate boxes", two, true});
        turnInsideOut(two, 36);
        cases.push_back({"a box facing out beside one facing in", two, false});
    }
    {
        Triangles inward = box();
        turnInsideOut(inward);
        cases.push_back({"box facing in", inward, false});
    }
    {
        Triangles open = box();
        open.indices.resize(30);
        cases.push_back({"box without its last side", open, false});
    }
    {
        Triangles repeated = box();
        repeated.indices.insert(repeated.indices.end(), repeated.indices.begin(), repeated.indices.begin() + 3);
        cases.push_back({"a triangle drawn twice", repeated, false});
    }
    {
        Triangles degenerate = box();
        degenerate.indices.insert(degenerate.indices.end(), {0, 0, 1});
        cases.push_back({"a triangle with a repeated corner", degenerate, false});
    }
    {
        Triangles outOfRange = box();
        outOfRange.indices[5] = 99;
        cases.push_back({"an index past the vertices", outOfRange, false});
    }
    cases.push_back({"no triangles", Triangles{box().vertices, {}}, false});
    {
        Triangles quad = box();
        quad.indices.resize(6);
        cases.push_back({"a lone quad", quad, false});
    }
    {
        // Its back drawn from other corners, far from the origin, so that
        // the volume sums to a rounding error rather than to exactly 0.
        Triangles sign;
        addBox(sign, {-124.382957f, 89.4450836f, -141.686478f}, {-119.622948f, 94.3577118f, -139.192917f});
        sign.indices.resize(6);  // the other 20 vertices stay, unused
        for (uint32_t i : {1u, 0u, 3u, 1u, 3u, 2u}) sign.indices.push_back(i);
        cases.push_back({"a quad drawn on both sides", sign, false});
    }
    for (const Case& c : cases) EXPECT_EQ(enclosesSolid(c.mesh.vertices, c.mesh.indices), c.closed) << c.name;
}

TEST(ClosedSurface, EyeClearOfABoxByMoreThanTheReach) {
    const glm::vec3 lo(0, 0, 0), hi(2, 2, 2);
    struct Case {
        glm::vec3 eye;
        float reach;
        bool clear;
    } cases[] = {
        {{1, 1, 1}, 0.0f, false},      // inside
        {{1, 1, 2.05f}, 0.1f, false},  // in front of a side, nearer than the reach
        {{1, 1, 2.5f}, 0.1f, true},
        {{2.08f, 2.08f, 1}, 0.1f, true},  // off an edge: 0.113 away
        {{2.06f, 2.06f, 1}, 0.1f, false},  // 0.085 away
        {{-3, 1, 1}, 2.9f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eyeClearOfBox(c.eye, lo, hi, c.reach), c.clear) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
}
