// Geometry checks on the imported level: boxes, rays, the player's capsule
// and what the camera sees.  Plain functions over the meshes, so the level
// tests can ask "can the capsule get from A to B at this stage" or "is the
// panel the first thing this eye sees".
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/math.h"
#include "scene/model.h"

namespace level_checks {

struct Aabb {
    glm::vec3 min{0.0f}, max{0.0f};
};

inline Aabb boundsOf(const Mesh& mesh) {
    Aabb box{glm::vec3(1e9f), glm::vec3(-1e9f)};
    for (const Vertex& v : mesh.vertices) {
        box.min = glm::min(box.min, v.position);
        box.max = glm::max(box.max, v.position);
    }
    if (mesh.moved) {
        box.min += mesh.offset;
        box.max += mesh.offset;
    }
    return box;
}

// The capsule of the player: centre at eye height 12, radius 1, end-sphere
// centres 7 below and above the centre.  While it walks the controller lifts
// it by the step offset (1) before moving sideways, so its upper sphere
// sweeps as high as 20.  Level meshes under 100 vertices collide.
constexpr float kAxisLow = 5.0f;    // lower end-sphere centre
constexpr float kAxisHigh = 20.0f;  // upper end-sphere centre, lifted by the step offset

struct Blocker {
    Aabb box;
    uint32_t mesh;
};

// Meshes that can stop the capsule: under 100 vertices, not displaced with
// their shape detached, reaching above y 5 (lower ones are floors and steps).
inline std::vector<Blocker> blockers(const std::vector<Mesh>& meshes) {
    std::vector<Blocker> out;
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        const Mesh& m = meshes[i];
        if (m.vertices.size() >= 100 || m.moved || m.vertices.empty()) continue;
        Aabb b = boundsOf(m);
        if (b.max.y > 5.0f) out.push_back({b, i});
    }
    return out;
}

// Distance from the capsule axis at (x, z) to a box.
inline float capsuleDistance(const Aabb& b, float x, float z) {
    float dx = std::max({b.min.x - x, 0.0f, x - b.max.x});
    float dz = std::max({b.min.z - z, 0.0f, z - b.max.z});
    float dy = std::max({b.min.y - kAxisHigh, 0.0f, kAxisLow - b.max.y});
    return std::sqrt(dx * dx + dz * dz + dy * dy);
}

inline float clearance(const std::vector<Blocker>& blocking, float x, float z) {
    float best = 1e9f;
    for (const Blocker& b : blocking) best = std::min(best, capsuleDistance(b.box, x, z));
    return best;
}

// Where the capsule centre can go from a start, on a grid over the level.
class Reach {
public:
    static constexpr float kMinX = -76, kMaxX = 126, kMinZ = -72, kMaxZ = 25, kStep = 0.2f;

    Reach(const std::vector<Mesh>& meshes, float radius, glm::vec2 start) {
        nx = static_cast<int>((kMaxX - kMinX) / kStep) + 1;
        nz = static_cast<int>((kMaxZ - kMinZ) / kStep) + 1;
        free = freeCells(meshes, radius);
        reached.assign(free.size(), 0);
        int sx = cellX(start.x), sz = cellZ(start.y);
        if (!inside(sx, sz) || !free[idx(sx, sz)]) return;
        std::deque<std::pair<int, int>> queue{{sx, sz}};
        reached[idx(sx, sz)] = 1;
        while (!queue.empty()) {
            auto [x, z] = queue.front();
            queue.pop_front();
            const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : dirs) {
                int ax = x + d[0], az = z + d[1];
                if (!inside(ax, az) || reached[idx(ax, az)] || !free[idx(ax, az)]) continue;
                reached[idx(ax, az)] = 1;
                queue.emplace_back(ax, az);
            }
        }
    }

    bool reaches(glm::vec2 p) const {
        int x = cellX(p.x), z = cellZ(p.y);
        return inside(x, z) && reached[idx(x, z)];
    }

    // Which cells of the grid are free of the level's blockers for a capsule
    // of radius, row by row.
    static std::vector<uint8_t> freeCells(const std::vector<Mesh>& meshes, float radius) {
        const int nx = static_cast<int>((kMaxX - kMinX) / kStep) + 1;
        const int nz = static_cast<int>((kMaxZ - kMinZ) / kStep) + 1;
        std::vector<Blocker> blocking = blockers(meshes);
        std::vector<uint8_t> free(static_cast<size_t>(nx) * nz, 0);
        for (int iz = 0; iz < nz; ++iz)
            for (int ix = 0; ix < nx; ++ix) {
                float x = kMinX + ix * kStep, z = kMinZ + iz * kStep;
                bool ok = true;
                for (const Blocker& b : blocking)
                    if (x > b.box.min.x - radius - 0.01f && x < b.box.max.x + radius + 0.01f &&
                        z > b.box.min.z - radius - 0.01f && z < b.box.max.z + radius + 0.01f &&
                        capsuleDistance(b.box, x, z) < radius) {
                        ok = false;
                        break;
                    }
                free[static_cast<size_t>(iz) * nx + ix] = ok;
            }
        return free;
    }

private:
    int cellX(float x) const { return static_cast<int>(std::lround((x - kMinX) / kStep)); }
    int cellZ(float z) const { return static_cast<int>(std::lround((z - kMinZ) / kStep)); }
    bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < nx && z < nz; }
    size_t idx(int x, int z) const { return static_cast<size_t>(z) * nx + x; }

    int nx = 0, nz = 0;
    std::vector<uint8_t> free, reached;
};

// Where the capsule centre may stand, on the grid of Reach, and the length
// of the shortest walk (8 neighbours a cell) from one point to every other.
class PathLength {
public:
    static constexpr float kMinX = Reach::kMinX, kMaxX = Reach::kMaxX, kMinZ = Reach::kMinZ, kMaxZ = Reach::kMaxZ,
                           kStep = Reach::kStep;
    static constexpr float kNowhere = 1e9f;

    // Which cells are free of the level's blockers for a capsule of radius.
    static std::vector<uint8_t> freeCells(const std::vector<Mesh>& meshes, float radius) {
        return Reach::freeCells(meshes, radius);
    }

    PathLength(const std::vector<uint8_t>& free, glm::vec2 from) : length(free.size(), kNowhere) {
        const int nx = columns(), nz = rows();
        auto cell = [&](glm::vec2 p) {
            return std::make_pair(static_cast<int>(std::lround((p.x - kMinX) / kStep)),
                                  static_cast<int>(std::lround((p.y - kMinZ) / kStep)));
        };
        auto [sx, sz] = cell(from);
        if (sx < 0 || sz < 0 || sx >= nx || sz >= nz || !free[static_cast<size_t>(sz) * nx + sx]) return;
        using Entry = std::pair<float, size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        length[static_cast<size_t>(sz) * nx + sx] = 0;
        queue.push({0.0f, static_cast<size_t>(sz) * nx + sx});
        const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        while (!queue.empty()) {
            auto [d, at] = queue.top();
            queue.pop();
            if (d > length[at]) continue;
            const int x = static_cast<int>(at % nx), z = static_cast<int>(at / nx);
            for (const auto& dir : dirs) {
                const int ax = x + dir[0], az = z + dir[1];
                if (ax < 0 || az < 0 || ax >= nx || az >= nz) continue;
                const size_t next = static_cast<size_t>(az) * nx + ax;
                if (!free[next]) continue;
                const float step = (dir[0] != 0 && dir[1] != 0 ? 1.41421356f : 1.0f) * kStep;
                if (d + step < length[next]) {
                    length[next] = d + step;
                    queue.push({d + step, next});
                }
            }
        }
        cellOf = cell;
    }

    // The walk's length to p, kNowhere where it cannot go.
    float to(glm::vec2 p) const {
        if (!cellOf) return kNowhere;
        auto [x, z] = cellOf(p);
        if (x < 0 || z < 0 || x >= columns() || z >= rows()) return kNowhere;
        return length[static_cast<size_t>(z) * columns() + x];
    }

private:
    static int columns() { return static_cast<int>((kMaxX - kMinX) / kStep) + 1; }
    static int rows() { return static_cast<int>((kMaxZ - kMinZ) / kStep) + 1; }

    std::vector<float> length;
    std::function<std::pair<int, int>(glm::vec2)> cellOf;
};

// Distance from a point to a box (0 inside).
inline float pointDistance(const Aabb& b, glm::vec3 p) {
    glm::vec3 d = glm::max(glm::max(b.min - p, glm::vec3(0.0f)), p - b.max);
    return glm::length(d);
}

// The nearest mesh hit by the segment from `from` towards `to` (parameter in
// 0..1 along it), opaque meshes only unless told otherwise.
struct Hit {
    uint32_t mesh = 0;
    float t = 2.0f;
};

inline std::optional<Hit> firstHit(const std::vector<Mesh>& meshes, glm::vec3 from, glm::vec3 to,
                                   bool includeTransparent = false) {
    glm::vec3 dir = to - from;
    std::optional<Hit> best;
    for (uint32_t m = 0; m < meshes.size(); ++m) {
        const Mesh& mesh = meshes[m];
        if (!includeTransparent && mesh.material.opacity < 1.0f) continue;
        glm::vec3 shift = mesh.moved ? mesh.offset : glm::vec3(0.0f);
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            glm::vec3 a = mesh.vertices[mesh.indices[i]].position + shift;
            glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position + shift;
            glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position + shift;
            glm::vec3 e1 = b - a, e2 = c - a, p = glm::cross(dir, e2);
            float det = glm::dot(e1, p);
            if (std::fabs(det) < 1e-9f) continue;
            glm::vec3 s = from - a;
            float u = glm::dot(s, p) / det;
            if (u < 0 || u > 1) continue;
            glm::vec3 q = glm::cross(s, e1);
            float v = glm::dot(dir, q) / det;
            if (v < 0 || u + v > 1) continue;
            float t = glm::dot(e2, q) / det;
            if (t >= 0 && t <= 1 && (!best || t < best->t)) best = Hit{m, t};
        }
    }
    return best;
}

// Screen rectangle (pixels from the top-left of a 1000 x 800 window, 55
// degrees vertical) of a mesh seen from an eye looking along a direction.
struct ScreenRect {
    float x0, x1, y0, y1;
};

inline glm::vec2 toScreen(glm::vec3 eye, glm::vec3 direction, glm::vec3 point) {
    glm::mat4 projection = cameraProjection(55.0f, 1000.0f, 800.0f);
    glm::mat4 view = glm::lookAt(eye, eye + direction, glm::vec3(0, 1, 0));
    glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec2((ndc.x + 1.0f) * 0.5f * 1000.0f, (1.0f - ndc.y) * 0.5f * 800.0f);
}

inline ScreenRect screenRect(const Mesh& mesh, glm::vec3 eye, glm::vec3 direction) {
    ScreenRect r{1e9f, -1e9f, 1e9f, -1e9f};
    for (const Vertex& v : mesh.vertices) {
        glm::vec2 s = toScreen(eye, direction, v.position);
        r.x0 = std::min(r.x0, s.x);
        r.x1 = std::max(r.x1, s.x);
        r.y0 = std::min(r.y0, s.y);
        r.y1 = std::max(r.y1, s.y);
    }
    return r;
}

inline int meshIndex(const std::vector<Mesh>& meshes, const std::string& name) {
    for (size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace level_checks
