/*
 * Reduces each opaque mesh to non-degenerate triangles, then appends two kinds of line to one
 * shared point list. The first pass handles one mesh at a time, so its edge lines form a single
 * contiguous range. The second pass needs the triangles and boxes of every mesh from the first,
 * and narrows from mesh boxes to triangle boxes before intersecting any pair. Points and faces
 * grow in step, two points to one faces entry, and the stored ranges count points.
 */
#include "scene/outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "scene/model.h"

namespace {

// Positions closer than this are one corner; distances from a plane below it
// count as lying in the plane.
constexpr float kTolerance = 1e-4f;

// Starts inside out, so the first add sets both corners, and a box that received no point overlaps
// nothing.
struct Box {
    glm::vec3 min = glm::vec3(INFINITY), max = glm::vec3(-INFINITY);
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The tolerance makes boxes that merely touch count as overlapping, so flat triangles with a
    // box of no thickness are still tested.
    bool overlaps(const Box& other) const {
        return glm::all(glm::lessThanEqual(min, other.max + kTolerance)) &&
               glm::all(glm::lessThanEqual(other.min, max + kTolerance));
    }
};

struct Triangle {
    glm::vec3 corner[3];
    glm::vec3 normal;  // unit length
    Box box;
};

// The mesh's triangles, without those of no area.
std::vector<Triangle> trianglesOf(const Mesh& mesh) {
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = mesh.indices[i + k];
            // An index past the vertices ends the whole mesh here, keeping the triangles gathered
            // so far.
            if (index >= mesh.vertices.size()) return triangles;
            t.corner[k] = mesh.vertices[index].position;
            t.box.add(t.corner[k]);
        }
        const glm::vec3 n = glm::cross(t.corner[1] - t.corner[0], t.corner[2] - t.corner[0]);
        const float length = glm::length(n);
        // The cross product's length is twice the area, so the limit is 1e-8. Written as a negated
        // comparison, it also drops a NaN length, and it keeps the division below away from zero.
        if (!(length > kTolerance * kTolerance)) continue;
        t.normal = n / length;
        triangles.push_back(t);
    }
    return triangles;
}

using CornerKey = std::array<long, 3>;

// Rounds to whole multiples of the tolerance, so 0.99997 and 1.00004 both give 10000 and vertices
// duplicated for their normals or texture coordinates still meet in one key.
CornerKey keyOf(const glm::vec3& p) {
    return {std::lround(p.x / kTolerance), std::lround(p.y / kTolerance), std::lround(p.z / kTolerance)};
}

struct EdgeUse {
    glm::vec3 a, b;
    glm::vec3 normal;  // of the first face
    glm::vec3 other = glm::vec3(0.0f);  // of the second
    int faces = 0;
    bool flat = true;  // every face has the first one's plane
};

void addEdges(const std::vector<Triangle>& triangles, MeshOutlines& outlines) {
    std::map<std::pair<CornerKey, CornerKey>, EdgeUse> edges;
    std::vector<std::pair<CornerKey, CornerKey>> order;  // first-met order, for a stable list
    for (const Triangle& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 &a = t.corner[k], &b = t.corner[(k + 1) % 3];
            CornerKey ka = keyOf(a), kb = keyOf(b);
            if (ka == kb) continue;
            // Neighbouring triangles usually run along a shared edge in opposite directions;
            // ordering the keys gives both the same map entry.
            if (kb < ka) std::swap(ka, kb);
            auto [use, added] = edges.try_emplace({ka, kb});
            if (added) {
                use->second = EdgeUse{a, b, t.normal, glm::vec3(0.0f), 0, true};
                order.push_back(use->first);
            } else {
                // The signed dot product means two faces lying back to back in one plane are not
                // flat, so their shared edge is kept.
                if (glm::dot(use->second.normal, t.normal) < 1 - kTolerance) use->second.flat = false;
                use->second.other = t.normal;
            }
            ++use->second.faces;
        }
    for (const auto& key : order) {
        const EdgeUse& use = edges[key];
        if (use.faces == 2 && use.flat) continue;  // a diagonal inside a flat face
        outlines.points.push_back(use.a);
        outlines.points.push_back(use.b);
        LineFaces faces;
        // With one face, or three and more, the normals stay zero, which marks the line as always
        // an outline.
        if (use.faces == 2) faces = LineFaces{use.normal, use.other};
        outlines.faces.push_back(faces);
    }
}

// Where triangle t crosses the plane of the other, as a segment: false
// unless one corner lies strictly on each side.
bool crossingOf(const Triangle& t, const Triangle& other, glm::vec3& from, glm::vec3& to) {
    float d[3];
    bool below = false, above = false;
    for (int k = 0; k < 3; ++k) {
        d[k] = glm::dot(other.normal, t.corner[k] - other.corner[0]);
        // Snapping near-zero distances to exactly 0 lets the tests below compare with 0 and treat
        // such a corner as on the plane.
        if (std::fabs(d[k]) <= kTolerance) d[k] = 0;
        below = below || d[k] < 0;
        above = above || d[k] > 0;
    }
    if (!below || !above) return false;
    int found = 0;
    glm::vec3 ends[2];
    for (int k = 0; k < 3 && found < 2; ++k) {
        const int next = (k + 1) % 3;
        if (d[k] == 0) {
            ends[found++] = t.corner[k];
        } else if ((d[k] < 0) != (d[next] < 0) && d[next] != 0) {
            // Distances of -1 and 3 give -1 / (-1 - 3) = 0.25, a quarter of the way to the next
            // corner. An edge that ends on the plane is skipped, because that corner is added on
            // its own turn and would otherwise count twice.
            ends[found++] = t.corner[k] + (t.corner[next] - t.corner[k]) * (d[k] / (d[k] - d[next]));
        }
    }
    if (found < 2) return false;
    from = ends[0];
    to = ends[1];
    return true;
}

// The segment two triangles share where they cut through each other.
bool cutOf(const Triangle& a, const Triangle& b, glm::vec3& from, glm::vec3& to) {
    const glm::vec3 direction = glm::cross(a.normal, b.normal);
    if (glm::length(direction) < kTolerance) return false;  // in parallel planes
    glm::vec3 a0, a1, b0, b1;
    if (!crossingOf(a, b, a0, a1) || !crossingOf(b, a, b0, b1)) return false;
    // Both segments lie on the planes' common line: overlap them along it.
    float ta0 = glm::dot(a0, direction), ta1 = glm::dot(a1, direction);
    float tb0 = glm::dot(b0, direction), tb1 = glm::dot(b1, direction);
    if (ta1 < ta0) std::swap(a0, a1), std::swap(ta0, ta1);
    // Only b's positions along the line are needed, so its end points are left unswapped; the
    // result is interpolated on a's segment.
    if (tb1 < tb0) std::swap(tb0, tb1);
    const float first = std::max(ta0, tb0), last = std::min(ta1, tb1);
    if (!(last - first > kTolerance) || !(ta1 - ta0 > kTolerance)) return false;
    // If a spans 0 to 10 and b spans 4 to 12, the overlap is 4 to 10, giving fractions 0.4 and 1
    // of a's segment. Direction is not unit length, but its scale cancels in the division.
    from = a0 + (a1 - a0) * ((first - ta0) / (ta1 - ta0));
    to = a0 + (a1 - a0) * ((last - ta0) / (ta1 - ta0));
    return true;
}

}  // namespace

MeshOutlines buildOutlines(const std::vector<Mesh>& meshes) {
    MeshOutlines outlines;
    outlines.meshes.resize(meshes.size());
    std::vector<std::vector<Triangle>> triangles(meshes.size());
    std::vector<Box> boxes(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) {
        // Leaves the triangle list empty too, which keeps transparent meshes out of the crossings
        // below.
        if (meshes[i].material.opacity < 1) continue;
        triangles[i] = trianglesOf(meshes[i]);
        for (const Triangle& t : triangles[i]) {
            boxes[i].add(t.box.min);
            boxes[i].add(t.box.max);
        }
        OutlineRange& edges = outlines.meshes[i].edges;
        edges.first = static_cast<uint32_t>(outlines.points.size());
        addEdges(triangles[i], outlines);
        edges.count = static_cast<uint32_t>(outlines.points.size()) - edges.first;
    }

    // Each pair's cuts once, listed for both meshes.
    std::vector<glm::vec3> cuts;
    for (size_t i = 0; i < meshes.size(); ++i)
        for (size_t j = i + 1; j < meshes.size(); ++j) {
            if (triangles[i].empty() || triangles[j].empty() || !boxes[i].overlaps(boxes[j])) continue;
            cuts.clear();
            for (const Triangle& a : triangles[i]) {
                // Skips the inner loop for a triangle that cannot reach the other mesh at all.
                if (!a.box.overlaps(boxes[j])) continue;
                for (const Triangle& b : triangles[j]) {
                    glm::vec3 from, to;
                    if (a.box.overlaps(b.box) && cutOf(a, b, from, to)) {
                        cuts.push_back(from);
                        cuts.push_back(to);
                    }
                }
            }
            if (cuts.empty()) continue;
            const OutlineRange lines{static_cast<uint32_t>(outlines.points.size()), static_cast<uint32_t>(cuts.size())};
            outlines.points.insert(outlines.points.end(), cuts.begin(), cuts.end());
            // Adds zero normals for the new lines, keeping one faces entry per line; a cut is
            // therefore never dismissed by the way its faces turn.
            outlines.faces.resize(outlines.points.size() / 2);
            // Both meshes refer to the same stored points, each naming the other as partner.
            outlines.meshes[i].crossings.push_back({static_cast<uint32_t>(j), lines});
            outlines.meshes[j].crossings.push_back({static_cast<uint32_t>(i), lines});
        }
    return outlines;
}
