#include "scene/closed_surface.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

bool enclosesSolid(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    if (indices.empty() || indices.size() % 3 != 0) return false;
    for (uint32_t index : indices)
        if (index >= vertices.size()) return false;

    // One number per distinct position.
    std::vector<std::pair<std::tuple<float, float, float>, uint32_t>> byPosition;
    byPosition.reserve(vertices.size());
    for (uint32_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& p = vertices[i].position;
        byPosition.push_back({{p.x, p.y, p.z}, i});
    }
    std::sort(byPosition.begin(), byPosition.end());
    std::vector<uint32_t> point(vertices.size());
    uint32_t next = 0;
    for (size_t i = 0; i < byPosition.size(); ++i) {
        if (i > 0 && byPosition[i].first != byPosition[i - 1].first) ++next;
        point[byPosition[i].second] = next;
    }

    // Pieces of the mesh that share no point, each of which must face out.
    std::vector<uint32_t> piece(next + 1);
    for (uint32_t i = 0; i <= next; ++i) piece[i] = i;
    auto pieceOf = [&](uint32_t p) {
        while (piece[p] != p) p = piece[p] = piece[piece[p]];
        return p;
    };

    std::vector<std::pair<uint32_t, uint32_t>> edges;
    edges.reserve(indices.size());
    for (size_t t = 0; t < indices.size(); t += 3) {
        const uint32_t a = point[indices[t]], b = point[indices[t + 1]], c = point[indices[t + 2]];
        if (a == b || b == c || c == a) return false;
        edges.push_back({a, b});
        edges.push_back({b, c});
        edges.push_back({c, a});
        piece[pieceOf(b)] = pieceOf(a);
        piece[pieceOf(c)] = pieceOf(a);
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); ++i) {
        if (i > 0 && edges[i] == edges[i - 1]) return false;  // an edge used twice the same way
        const std::pair<uint32_t, uint32_t> back{edges[i].second, edges[i].first};
        if (!std::binary_search(edges.begin(), edges.end(), back)) return false;  // an open edge
    }

    // The volume each piece bounds, positive when its front faces are outside.
    // A surface drawn on both sides bounds none (its sum is 0 but for
    // rounding), so a piece must bound a share of its box's size.
    std::vector<double> volume(next + 1, 0.0);
    std::vector<glm::dvec3> low(next + 1, glm::dvec3(INFINITY)), high(next + 1, glm::dvec3(-INFINITY));
    for (size_t t = 0; t < indices.size(); t += 3) {
        const glm::dvec3 p0(vertices[indices[t]].position), p1(vertices[indices[t + 1]].position),
            p2(vertices[indices[t + 2]].position);
        const uint32_t p = pieceOf(point[indices[t]]);
        volume[p] += glm::dot(p0, glm::cross(p1, p2)) / 6.0;
        low[p] = glm::min(low[p], glm::min(p0, glm::min(p1, p2)));
        high[p] = glm::max(high[p], glm::max(p0, glm::max(p1, p2)));
    }
    for (uint32_t p = 0; p <= next; ++p) {
        if (pieceOf(p) != p || high[p].x < low[p].x) continue;  // a point no triangle uses
        const double size = glm::length(high[p] - low[p]);
        if (!(volume[p] > 1e-6 * size * size * size)) return false;
    }
    return true;
}

bool eyeClearOfBox(const glm::vec3& eye, const glm::vec3& boxMin, const glm::vec3& boxMax, float reach) {
    const glm::vec3 nearest = glm::clamp(eye, boxMin, boxMax);
    return glm::length(eye - nearest) > reach;
}
