// Where the crosshair dot can rest when E and C act, in the level as the
// generator writes it: every place the capsule can stand within reach of a
// station's panel with the whole panel in view, against points spread over
// the panel's face; and every place from which an eye-piece is seen whole,
// against points over the eye-piece as drawn, at its turn and before it.
// The station rule decides, the level's own boxes stop the capsule and the
// eye's lines.  No GL: the level is read from the generator's OBJ text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/puzzle_stations.h"
#include "game/station_rule.h"
#include "level_checks.h"
#include "tools/level_gen/level_gen.h"

using level_checks::Aabb;

namespace {

constexpr float kEyeHeight = 12.0f;  // the eye is at the capsule's centre
constexpr float kCapsuleRadius = 1.0f;
constexpr float kGrid = 0.5f;

// Where the player stands to use each station on the level's route.
const glm::vec2 kStandingPoints[7] = {{-14, 9}, {2, -3}, {20, 11}, {60, 11}, {104, 6}, {86, 11}, {82, -40}};

// One `o` object of the level's text: its name and its points.
struct LevelObject {
    std::string name;
    std::vector<glm::vec3> points;
    Aabb box{glm::vec3(1e9f), glm::vec3(-1e9f)};
};

std::vector<LevelObject> readLevelObjects() {
    std::vector<LevelObject> objects;
    std::istringstream in(levelObjText());
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("o ", 0) == 0) {
            objects.emplace_back();
            objects.back().name = line.substr(2);
        } else if (line.rfind("v ", 0) == 0 && !objects.empty()) {
            glm::vec3 p(0.0f);
            std::sscanf(line.c_str() + 2, "%f %f %f", &p.x, &p.y, &p.z);
            LevelObject& o = objects.back();
            o.points.push_back(p);
            o.box.min = glm::min(o.box.min, p);
            o.box.max = glm::max(o.box.max, p);
        }
    }
    return objects;
}

const std::vector<LevelObject>& levelObjects() {
    static const std::vector<LevelObject> objects = readLevelObjects();
    return objects;
}

const LevelObject* object(const std::string& name) {
    for (const LevelObject& o : levelObjects())
        if (o.name == name) return &o;
    return nullptr;
}

// The level's solid boxes (one box an object, 24 points) while station
// `current` is the one to solve: the obstacles the earlier stations moved
// away are gone.
std::vector<const LevelObject*> solidsAt(size_t current) {
    const PuzzleState fresh = makePuzzleState();
    std::vector<const LevelObject*> marked, doors, solids;
    for (const LevelObject& o : levelObjects()) {
        if (o.name.find("PHYSX_MOVE_") != std::string::npos) marked.push_back(&o);
        if (o.name == "Cube.007" || o.name == "Cube.018") doors.push_back(&o);
    }
    std::vector<const LevelObject*> moved;
    for (size_t k = 0; k < current; ++k)
        for (const StationEffect& e : fresh.stations[k].effects)
            moved.push_back((e.list == MeshList::Marked ? marked : doors).at(e.position));
    for (const LevelObject& o : levelObjects()) {
        if (o.points.size() != 24) continue;
        if (std::find(moved.begin(), moved.end(), &o) == moved.end()) solids.push_back(&o);
    }
    return solids;
}

// Whether the segment from a to b passes through a box.
bool segmentMeetsBox(glm::vec3 a, glm::vec3 b, const Aabb& box) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = b[i] - a[i];
        if (std::fabs(d) < 1e-9f) {
            if (a[i] <= box.min[i] || a[i] >= box.max[i]) return false;
            continue;
        }
        float near = (box.min[i] - a[i]) / d, far = (box.max[i] - a[i]) / d;
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 >= t1) return false;
    }
    return true;
}

// Whether the eye sees the point: no solid (but `own`) between them.
bool seen(const std::vector<const LevelObject*>& solids, glm::vec3 eye, glm::vec3 point, const LevelObject* own) {
    for (const LevelObject* s : solids)
        if (s != own && segmentMeetsBox(eye, point, s->box)) return false;
    return true;
}

// The places the capsule can stand, on a grid over a region, reached by
// walking from a start.
std::vector<glm::vec2> standingPlaces(const std::vector<const LevelObject*>& solids, glm::vec2 start, glm::vec2 lo,
                                      glm::vec2 hi) {
    const int nx = static_cast<int>((hi.x - lo.x) / kGrid) + 1, nz = static_cast<int>((hi.y - lo.y) / kGrid) + 1;
    auto at = [&](int x, int z) { return glm::vec2(lo.x + x * kGrid, lo.y + z * kGrid); };
    std::vector<int> state(static_cast<size_t>(nx) * nz, 0);  // 0 unknown, 1 free and reached, 2 blocked
    auto free = [&](glm::vec2 p) {
        for (const LevelObject* s : solids)
            if (s->box.max.y > 5.0f && level_checks::capsuleDistance(s->box, p.x, p.y) < kCapsuleRadius) return false;
        return true;
    };
    std::vector<glm::vec2> places;
    const int sx = static_cast<int>(std::lround((start.x - lo.x) / kGrid)),
              sz = static_cast<int>(std::lround((start.y - lo.y) / kGrid));
    if (sx < 0 || sz < 0 || sx >= nx || sz >= nz || !free(at(sx, sz))) return places;
    std::deque<std::pair<int, int>> queue{{sx, sz}};
    state[static_cast<size_t>(sz) * nx + sx] = 1;
    while (!queue.empty()) {
        auto [x, z] = queue.front();
        queue.pop_front();
        places.push_back(at(x, z));
        const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : dirs) {
            const int ax = x + d[0], az = z + d[1];
            if (ax < 0 || az < 0 || ax >= nx || az >= nz) continue;
            int& s = state[static_cast<size_t>(az) * nx + ax];
            if (s != 0) continue;
            s = free(at(ax, az)) ? 1 : 2;
            if (s == 1) queue.emplace_back(ax, az);
        }
    }
    return places;
}

// Points spread over a panel's quad: a 5 x 5 grid, edges and corners included.
std::vector<glm::vec3> panelPoints(const LevelObject& panel) {
    const glm::vec3 o = panel.points[0], across = panel.points[1] - o, up = panel.points[3] - o;
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) points.push_back(o + across * (i / 4.0f) + up * (j / 4.0f));
    return points;
}

// Points over the faces of an eye-piece's box that face the eye: 3 x 3 on each.
std::vector<glm::vec3> eyePiecePoints(const Aabb& b, glm::vec3 eye) {
    std::vector<glm::vec3> points;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const float plane = side == 0 ? b.min[axis] : b.max[axis];
            if (side == 0 ? eye[axis] >= plane : eye[axis] <= plane) continue;  // the face looks away
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 2; ++j) {
                    glm::vec3 p(0.0f);
                    p[axis] = plane;
                    p[u] = b.min[u] + (b.max[u] - b.min[u]) * (i / 2.0f);
                    p[v] = b.min[v] + (b.max[v] - b.min[v]) * (j / 2.0f);
                    points.push_back(p);
                }
        }
    return points;
}

std::string place(glm::vec2 p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
    return text;
}

}  // namespace

// Every place within reach of the current panel from which it is seen
// whole, against 25 points over its face: the places where E acts on all
// of them, on none, and on only part.  Panels 0.4 times as large, hung
// where the players' lines of look through the point E wants meet the
// wall, gave 480, 140, 134, 125, 218, 134 and 224 places acting on all and
// 147, 193, 232, 184, 136, 191 and 95 on part, but they are not in the
// level yet (see docs/architecture.md).
TEST(StationAim, EveryPointOfThePanelOpensItFromWhereAnyDoes) {
    // What the level leaves: the rule's look is a cone of 18 degrees round
    // the point one unit before the code viewpoint, 3.4 to 6.2 before the
    // wall.  From a place nearer the wall than that point, or far aside,
    // the cone meets the wall away from the panel (E acts on none of it);
    // between those places and the ones where it takes the panel in whole,
    // the cone's edge crosses the panel as the player moves.  The counts
    // as the level now stands, which a change may only better.
    const struct {
        int wholeAtLeast, partAtMost;
        bool fromRoute;  // from the route's standing point, all of it acts
    } kLevel[7] = {{175, 471, false},  {0, 417, false},   {0, 450, false},  {0, 346, false},
                   {26, 380, false},   {10, 414, false},  {101, 245, false}};
    const PuzzleState fresh = makePuzzleState();
    for (size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE("station " + std::to_string(k));
        const PuzzleStation& station = fresh.stations[k];
        const LevelObject* panel = object("Panel_Station" + std::to_string(k));
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->points.size(), 4u);
        const std::vector<glm::vec3> aims = panelPoints(*panel);
        const std::vector<const LevelObject*> solids = solidsAt(k);
        const glm::vec2 v(station.codeViewPoint.x, station.codeViewPoint.z);
        const std::vector<glm::vec2> places =
            standingPlaces(solids, kStandingPoints[k], v - glm::vec2(kCodeViewRange + 2), v + glm::vec2(kCodeViewRange + 2));
        int inView = 0, whole = 0, none = 0, partial = 0;
        std::string examples;
        for (glm::vec2 p : places) {
            if (!(glm::length(p - v) < kCodeViewRange)) continue;
            const glm::vec3 eye(p.x, kEyeHeight, p.y);
            if (glm::dot(panel->points[0] - eye, station.codeViewDirection) <= 0.0f) continue;  // behind its plane
            bool wholeInView = true;
            for (glm::vec3 a : aims) wholeInView = wholeInView && seen(solids, eye, a, panel);
            if (!wholeInView) continue;
            ++inView;
            int acting = 0;
            for (glm::vec3 a : aims) acting += codeViewInReach(station, eye, glm::normalize(a - eye));
            if (acting == static_cast<int>(aims.size())) {
                ++whole;
            } else if (acting == 0) {
                ++none;
            } else {
                ++partial;
                if (partial <= 3) examples += " " + place(p);
            }
            if (glm::length(p - kStandingPoints[k]) < kGrid / 2 && kLevel[k].fromRoute) {
                EXPECT_EQ(acting, static_cast<int>(aims.size())) << "from the route's standing point";
            }
        }
        std::cout << "station " << k << ": " << inView << " places see the panel whole within reach; E acts on all of it from "
                  << whole << ", on none from " << none << ", on part from " << partial << examples << std::endl;
        EXPECT_GE(whole, kLevel[k].wholeAtLeast);
        EXPECT_LE(partial, kLevel[k].partAtMost) << "places where only part of the panel acts, e.g." << examples;
    }
}

// The eye-pieces of the stations' clue views, each against every place in
// its room from which it is seen whole, with points over its faces that
// face the eye: at its turn C acts on all of them; before it, the sign
// names the eye-piece that comes first (unless a key acts there: C on that
// one, in the look too, or E on the panel of the last station, which
// stands between the first two booths).
TEST(StationAim, EveryPointOfAnEyePieceOpensItsViewAtItsTurn) {
    const PuzzleState fresh = makePuzzleState();
    const struct {
        const char* name;
        size_t station, clue;
        glm::vec2 lo, hi;  // the room it is seen from
        int leftAtMost;    // places where C does not act on all of it at its turn
    } pieces[] = {
        // What is left: places close to the wall, a few units aside of the
        // eye-piece, looking along the wall at it, and the parts of the
        // larger eye-pieces away from their clue points.  The clue point is
        // behind the wall (3.1 for the vault, 1.5 for the booths), and from
        // there the line to it crosses the wall nearer the player than the
        // eye-piece.  Eye-pieces made small plates just below their clue
        // points left 173, 0, 20 and 19 such places (not in the level yet).
        {"Peephole_Vault", 0, 0, {-34, -12}, {-6, 20}, 351},
        {"Peephole_A", 6, 0, {71, -58}, {121, -11}, 51},
        {"Peephole_B", 6, 1, {71, -58}, {121, -11}, 140},
        {"Peephole_C", 6, 2, {71, -58}, {121, -11}, 207},
    };
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const LevelObject* box = object(piece.name);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->points.size(), 24u);
        const std::vector<const LevelObject*> solids = solidsAt(piece.station);
        const std::vector<glm::vec2> places = standingPlaces(solids, kStandingPoints[piece.station], piece.lo, piece.hi);
        PuzzleState state = makePuzzleState();
        for (size_t k = 0; k < piece.station; ++k) state.stations[k].solved = true;
        PuzzleStation& station = state.stations[piece.station];
        ASSERT_LT(piece.clue, station.clueViews.size());
        int inView = 0, whole = 0, none = 0, partial = 0, notYetMissing = 0;
        std::string examples;
        for (glm::vec2 p : places) {
            const glm::vec3 eye(p.x, kEyeHeight, p.y);
            const std::vector<glm::vec3> aims = eyePiecePoints(box->box, eye);
            bool wholeInView = !aims.empty();
            for (glm::vec3 a : aims) wholeInView = wholeInView && seen(solids, eye, a, box);
            if (!wholeInView) continue;
            ++inView;
            station.nextClue = piece.clue;
            int acting = 0;
            for (glm::vec3 a : aims) acting += clueViewInSight(station, eye, glm::normalize(a - eye));
            if (acting == static_cast<int>(aims.size())) {
                ++whole;
            } else if (acting == 0) {
                ++none;
            } else {
                ++partial;
                if (partial <= 3) examples += " " + place(p);
            }
            // Before its turn: where C would act at its turn, the sign says
            // which comes first.
            for (size_t first = 0; first < piece.clue; ++first) {
                station.nextClue = first;
                for (glm::vec3 a : aims) {
                    station.nextClue = piece.clue;
                    const bool atItsTurn = clueViewInSight(station, eye, glm::normalize(a - eye));
                    station.nextClue = first;
                    if (!atItsTurn) continue;
                    const StationSign sign = stationSign(state, eye, glm::normalize(a - eye));
                    const bool named = sign.kind == StationSignKind::ClueNotYet && sign.clue == static_cast<int>(first) &&
                                       sign.station == static_cast<int>(piece.station);
                    if (!named && sign.kind != StationSignKind::Keys) ++notYetMissing;
                }
            }
        }
        std::cout << piece.name << ": seen whole from " << inView << " places; at its turn C acts on all of it from "
                  << whole << ", on none from " << none << ", on part from " << partial << examples << std::endl;
        EXPECT_GT(whole, 0);
        EXPECT_LE(partial + none, piece.leftAtMost) << "places where C does not act on all of it, e.g." << examples;
        EXPECT_EQ(notYetMissing, 0);
    }
}
