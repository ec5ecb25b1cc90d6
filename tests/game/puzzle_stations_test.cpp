// The puzzle stations on their own: a hand-made level with the marked and
// door meshes, the real camera and gameState, keys as the callback passes them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "game/level_codes.h"
#include "game/puzzle_stations.h"
#include "game/station_rule.h"
#include "physics/movable_meshes.h"
#include "render/camera.h"
#include "scene/model.h"
#include "support/game_records.h"

namespace {

Mesh namedMesh(const std::string& name) {
    Mesh mesh;
    mesh.name = name;
    return mesh;
}

class PuzzleStations : public testing::Test {
protected:
    void SetUp() override {
        resetGameRecords();
        // Meshes in the level's order: scenery, the nine marked meshes, the doors.
        for (const char* name : {"Floor_StartHall", "Panel_Station0"}) level.meshes.push_back(namedMesh(name));
        for (int k = 0; k < 9; ++k) level.meshes.push_back(namedMesh("PHYSX_MOVE_" + std::to_string(k) + "_Obstacle"));
        level.meshes.push_back(namedMesh("Cube.007"));
        level.meshes.push_back(namedMesh("Cube.018"));
        classifyLevelMeshes(level);
    }
    void TearDown() override { resetGameRecords(); }

    static void press(int key) { handlePuzzleKey(key); }
    static void type(const std::string& digits) {
        for (char c : digits) press(GLFW_KEY_0 + (c - '0'));
    }
    // Eye at (x, z) of the code viewpoint's height, looking at its target.
    static void standAt(glm::vec3 eye, glm::vec3 target) {
        camera.position = eye;
        camera.forward = glm::normalize(target - eye);
    }
    static void standBefore(size_t k) {
        const PuzzleStation& s = puzzles.stations[k];
        standAt(s.codeViewPoint - s.codeViewDirection * 5.0f, s.codeViewPoint + s.codeViewDirection);
    }
    static void solve(size_t k) {
        standBefore(k);
        press(GLFW_KEY_E);
        type(kStationCodes[k]);
        press(GLFW_KEY_ENTER);
        ASSERT_TRUE(puzzles.stations[k].solved) << "station " << k;
    }
    const Mesh& marked(int k) const { return level.meshes[movableMeshes[k]]; }
    const Mesh& door(int k) const { return level.meshes[doorMeshes[k]]; }

    Model level;
};

TEST_F(PuzzleStations, BufferKeepsTheLastTenDigitsAndOtherKeysEmptyIt) {
    struct Case {
        std::vector<int> keys;
        std::string buffer;
    } cases[] = {
        {{GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_3}, "123"},
        {{GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_3, GLFW_KEY_4, GLFW_KEY_5, GLFW_KEY_6, GLFW_KEY_7, GLFW_KEY_8, GLFW_KEY_9,
          GLFW_KEY_0, GLFW_KEY_1, GLFW_KEY_2},
         "3456789012"},
        {{GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_SPACE}, ""},
        {{GLFW_KEY_1, GLFW_KEY_ENTER, GLFW_KEY_3}, "3"},
        {{GLFW_KEY_1, GLFW_KEY_C}, ""},
        {{GLFW_KEY_1, GLFW_KEY_E, GLFW_KEY_7}, "7"},
        // Keypad digits and other keys are not puzzle keys: nothing changes.
        {{GLFW_KEY_1, GLFW_KEY_KP_2, GLFW_KEY_A, GLFW_KEY_F9, GLFW_KEY_KP_ENTER}, "1"},
    };
    for (const Case& c : cases) {
        resetPuzzles();
        for (int key : c.keys) press(key);
        EXPECT_EQ(gameState.statusMessage, c.buffer);
    }
}

TEST_F(PuzzleStations, EnterSolvesOnlyWhenTheLastDigitsAreTheCode) {
    struct Case {
        std::string typed;
        bool solves;
    } cases[] = {
        {"4728", true},
        {"14728", true},      // extra leading digits do not matter
        {"9990004728", true},
        {"728", false},       // too short
        {"", false},
        {"4729", false},
        {"47281", false},
    };
    const PuzzleStation& s0 = puzzles.stations[0];
    for (const Case& c : cases) {
        resetPuzzles();
        camera = Camera();
        standBefore(0);
        glm::vec3 standing = camera.position;
        press(GLFW_KEY_E);
        ASSERT_TRUE(puzzles.codeViewActive);
        type(c.typed);
        press(GLFW_KEY_ENTER);
        EXPECT_EQ(puzzles.stations[0].solved, c.solves) << c.typed;
        EXPECT_EQ(gameState.statusMessage, "") << c.typed;
        if (c.solves) {
            EXPECT_FALSE(puzzles.codeViewActive);
            EXPECT_FALSE(camera.locked);
            EXPECT_EQ(camera.position, standing);
        } else {
            EXPECT_TRUE(puzzles.codeViewActive) << c.typed;
            EXPECT_TRUE(camera.locked);
            EXPECT_EQ(camera.position, s0.codeViewPoint);
            EXPECT_EQ(camera.forward, s0.codeViewDirection);
        }
    }
}

TEST_F(PuzzleStations, CodeViewOpensWithinTenUnitsHorizontallyWhileLookingAtIt) {
    const PuzzleStation& s0 = puzzles.stations[0];
    const glm::vec3 target = s0.codeViewPoint + s0.codeViewDirection;
    struct Case {
        float distance;  // horizontal, straight back from the viewpoint
        float height;    // eye height above the viewpoint
        bool opens;
    } cases[] = {{9.99f, 0, true}, {10.0f, 0, false}, {9.99f, -3.0f, true}, {9.99f, 40.0f, true}, {12.0f, 0, false}};
    for (const Case& c : cases) {
        resetPuzzles();
        standAt(s0.codeViewPoint + glm::vec3(0, c.height, -c.distance), target);
        press(GLFW_KEY_E);
        EXPECT_EQ(puzzles.codeViewActive, c.opens) << c.distance << " " << c.height;
        if (puzzles.codeViewActive) press(GLFW_KEY_E);
    }
}

TEST_F(PuzzleStations, LookingAwayByCosineOfPoint95OrMoreOpensNothing) {
    const PuzzleStation& s0 = puzzles.stations[0];
    const glm::vec3 target = s0.codeViewPoint + s0.codeViewDirection;
    const glm::vec3 clue = s0.clueViews[0].point;
    const glm::vec3 eye(-14.0f, 12.0f, 9.0f);
    struct Case {
        float cosine;
        bool opens;
    } cases[] = {{0.96f, true}, {0.9501f, true}, {0.9499f, false}, {0.5f, false}, {-1.0f, false}};
    for (bool clueKey : {false, true}) {
        glm::vec3 look = glm::normalize((clueKey ? clue : target) - eye);
        glm::vec3 side = glm::normalize(glm::cross(look, glm::vec3(0, 1, 0)));
        for (const Case& c : cases) {
            resetPuzzles();
            camera.position = eye;
            float sine = std::sqrt(std::max(0.0f, 1.0f - c.cosine * c.cosine));
            camera.forward = look * c.cosine + side * sine;
            type("47");
            press(clueKey ? GLFW_KEY_C : GLFW_KEY_E);
            bool opened = clueKey ? puzzles.clueViewActive : puzzles.codeViewActive;
            EXPECT_EQ(opened, c.opens) << (clueKey ? "clue " : "code ") << c.cosine;
            EXPECT_EQ(gameState.statusMessage, "");  // the buffer is emptied either way
        }
    }
}

TEST_F(PuzzleStations, LaterStationIgnoresKeysUntilTheEarlierOnesAreSolved) {
    standBefore(3);
    press(GLFW_KEY_E);
    EXPECT_FALSE(puzzles.codeViewActive);
    type(kStationCodes[3]);
    press(GLFW_KEY_ENTER);
    EXPECT_FALSE(puzzles.stations[3].solved);

    solve(0);
    solve(1);
    solve(2);
    standBefore(3);
    press(GLFW_KEY_E);
    EXPECT_TRUE(puzzles.codeViewActive);
    type(kStationCodes[3]);
    press(GLFW_KEY_ENTER);
    EXPECT_TRUE(puzzles.stations[3].solved);
}

TEST_F(PuzzleStations, ClueKeyDuringCodeViewDoesNothingAndELeavesFromAnywhere) {
    standBefore(0);
    glm::vec3 standing = camera.position;
    press(GLFW_KEY_E);
    ASSERT_TRUE(puzzles.codeViewActive);
    camera.forward = glm::normalize(puzzles.stations[0].clueViews[0].point - camera.position);
    press(GLFW_KEY_C);
    EXPECT_FALSE(puzzles.clueViewActive);
    EXPECT_TRUE(puzzles.codeViewActive);
    EXPECT_EQ(camera.position, puzzles.stations[0].codeViewPoint);

    camera.position = glm::vec3(500, 0, 500);  // wherever the eye went meanwhile
    press(GLFW_KEY_E);
    EXPECT_FALSE(puzzles.codeViewActive);
    EXPECT_FALSE(camera.locked);
    EXPECT_EQ(camera.position, standing);
}

TEST_F(PuzzleStations, EDuringAClueViewOpensNoCodeView) {
    PuzzleStation& s0 = puzzles.stations[0];
    // Even a clue point close to the code viewpoint must not chain views:
    // leaving would strand the eye at the clue point.
    s0.clueViews[0].point = s0.codeViewPoint - glm::vec3(0, 0, 2);
    glm::vec3 eye = s0.codeViewPoint - glm::vec3(0, 0, 6);
    standAt(eye, s0.clueViews[0].point);
    press(GLFW_KEY_C);
    ASSERT_TRUE(puzzles.clueViewActive);
    camera.forward = s0.codeViewDirection;
    press(GLFW_KEY_E);
    EXPECT_FALSE(puzzles.codeViewActive);
    press(GLFW_KEY_C);
    EXPECT_FALSE(puzzles.clueViewActive);
    EXPECT_EQ(camera.position, eye);
}

TEST_F(PuzzleStations, StationSixShowsItsCluesInTurnAndTheThirdStays) {
    for (size_t k = 0; k < 6; ++k) solve(k);
    const std::vector<ClueView> clues = puzzles.stations[6].clueViews;
    ASSERT_EQ(clues.size(), 3u);
    const glm::vec3 eye(90.0f, 12.0f, -35.0f);
    // Asking for the second clue first opens nothing.
    standAt(eye, clues[1].point);
    press(GLFW_KEY_C);
    EXPECT_FALSE(puzzles.clueViewActive);

    for (size_t shown : {0, 1, 2, 2, 2}) {
        standAt(eye, clues[shown].point);
        press(GLFW_KEY_C);
        ASSERT_TRUE(puzzles.clueViewActive) << shown;
        EXPECT_EQ(camera.position, clues[shown].point);
        EXPECT_EQ(camera.forward, clues[shown].direction);
        EXPECT_TRUE(camera.locked);
        press(GLFW_KEY_C);
        EXPECT_FALSE(puzzles.clueViewActive);
        EXPECT_FALSE(camera.locked);
        EXPECT_EQ(camera.position, eye);
    }
}

// While the station due is one without clues, C changes nothing, whatever
// the eye looks at: not another station's clue, nor its own panel.
TEST_F(PuzzleStations, StationsWithoutCluesIgnoreTheClueKey) {
    std::vector<glm::vec3> targets;
    for (const PuzzleStation& s : puzzles.stations)
        for (const ClueView& clue : s.clueViews) targets.push_back(clue.point);
    ASSERT_EQ(targets.size(), 5u);
    for (size_t k : {1, 3, 4, 5}) {
        resetPuzzles();
        for (size_t earlier = 0; earlier < k; ++earlier) solve(earlier);
        ASSERT_TRUE(puzzles.stations[k].clueViews.empty()) << "station " << k;
        std::vector<glm::vec3> looks = targets;
        looks.push_back(puzzles.stations[k].codeViewPoint + puzzles.stations[k].codeViewDirection);
        for (glm::vec3 target : looks) {
            SCOPED_TRACE("station " + std::to_string(k) + ", looking at (" + std::to_string(target.x) + ", " +
                         std::to_string(target.z) + ")");
            const glm::vec3 eye = target + glm::vec3(3.0f, 0.0f, 4.0f);
            standAt(eye, target);
            const glm::vec3 forward = camera.forward;
            const PuzzleState before = puzzles;
            press(GLFW_KEY_C);
            EXPECT_FALSE(puzzles.clueViewActive);
            EXPECT_FALSE(puzzles.codeViewActive);
            EXPECT_FALSE(camera.locked);
            EXPECT_EQ(camera.position, eye);
            EXPECT_EQ(camera.forward, forward);
            EXPECT_EQ(puzzles.savedEyePosition, before.savedEyePosition);
            for (size_t j = 0; j < puzzles.stations.size(); ++j) {
                EXPECT_EQ(puzzles.stations[j].nextClue, before.stations[j].nextClue) << "station " << j;
                EXPECT_EQ(puzzles.stations[j].solved, before.stations[j].solved) << "station " << j;
            }
        }
    }
}

TEST_F(PuzzleStations, EachSolvedStationDisplacesItsMeshesAndTheLastSetsTheBanner) {
    const glm::vec3 away(0, 0, 90), up(0, 20, 0), down(0, -1, 0);
    struct Moved {
        MeshList list;
        int k;
        glm::vec3 offset;
    };
    const std::vector<std::vector<Moved>> expected = {
        {{MeshList::Marked, 2, up}, {MeshList::Marked, 7, away}, {MeshList::Marked, 8, away}},
        {{MeshList::Marked, 1, away}},
        {{MeshList::Marked, 0, away}, {MeshList::Marked, 4, away}},
        {{MeshList::Marked, 3, away}, {MeshList::Door, 0, away}, {MeshList::Door, 1, away}},
        {{MeshList::Marked, 5, down}, {MeshList::Marked, 6, down}},
        {{MeshList::Marked, 5, down}, {MeshList::Marked, 6, down}},
        {{MeshList::Marked, 5, down}, {MeshList::Marked, 6, down}},
    };
    size_t movedSoFar = 0;
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(gameState.bannerMessage, "");
        gameState.noticeMessage.clear();
        testing::internal::CaptureStdout();
        solve(k);
        const std::string console = testing::internal::GetCapturedStdout();
        // The barriers station 4 lowers are out of sight: a line says where.
        const std::string said = k == 4 ? kStationOpenedElsewhere[4] : "";
        EXPECT_EQ(gameState.noticeMessage, said) << "station " << k;
        EXPECT_EQ(console, said.empty() ? "" : said + "\n") << "station " << k;
        for (const Moved& m : expected[k]) {
            const Mesh& mesh = m.list == MeshList::Marked ? marked(m.k) : door(m.k);
            EXPECT_TRUE(mesh.moved) << "station " << k << " mesh " << mesh.name;
            EXPECT_EQ(mesh.offset, m.offset) << "station " << k << " mesh " << mesh.name;
        }
        size_t moved = 0;
        for (const Mesh& mesh : level.meshes) moved += mesh.moved;
        EXPECT_GE(moved, movedSoFar);
        movedSoFar = moved;
    }
    EXPECT_EQ(movedSoFar, 11u);  // every marked and door mesh, no scenery
    EXPECT_EQ(gameState.bannerMessage, kBannerText);

    // After the last station keys only edit the buffer; the banner stays.
    standBefore(6);
    press(GLFW_KEY_E);
    EXPECT_FALSE(puzzles.codeViewActive);
    type("123");
    EXPECT_EQ(gameState.statusMessage, "123");
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(gameState.bannerMessage, kBannerText);
}

namespace {

struct HeardEvent {
    PuzzleEvent event;
    glm::vec3 where;
};
std::vector<HeardEvent> heardEvents;
std::vector<std::string> movedMeshes;
void hearPuzzle(PuzzleEvent event, glm::vec3 where) { heardEvents.push_back({event, where}); }
void hearMesh(const Mesh& mesh) { movedMeshes.push_back(mesh.name); }

}  // namespace

TEST_F(PuzzleStations, TheSoundsAreToldOfEveryEventWhereItHappensAndOfEachObstacleOnce) {
    heardEvents.clear();
    movedMeshes.clear();
    puzzleEventHook = hearPuzzle;
    meshDisplacedHook = hearMesh;
    const PuzzleStation& first = puzzles.stations[0];
    const glm::vec3 panel = first.codeViewPoint + first.codeViewDirection;

    standBefore(0);
    const glm::vec3 eye = camera.position;
    type("9");  // outside a code view: at the eye
    press(GLFW_KEY_E);
    type("12");
    press(GLFW_KEY_ENTER);
    type(kStationCodes[0]);
    press(GLFW_KEY_ENTER);
    using E = PuzzleEvent;
    const std::vector<E> kinds = {E::Digit, E::Digit, E::Digit, E::WrongCode, E::Digit, E::Digit,
                                  E::Digit, E::Digit, E::RightCode};
    ASSERT_EQ(heardEvents.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(heardEvents[i].event, kinds[i]) << i;
        EXPECT_EQ(heardEvents[i].where, i == 0 ? eye : panel) << i;
    }
    EXPECT_EQ(movedMeshes, (std::vector<std::string>{"PHYSX_MOVE_2_Obstacle", "PHYSX_MOVE_7_Obstacle",
                                                     "PHYSX_MOVE_8_Obstacle"}));

    for (size_t k = 1; k < 7; ++k) solve(k);
    // Every obstacle once: the barriers that stations 5 and 6 lower again
    // are down already.
    EXPECT_EQ(movedMeshes.size(), 11u);
    EXPECT_EQ(std::count(movedMeshes.begin(), movedMeshes.end(), "PHYSX_MOVE_5_Obstacle"), 1);
    // The last station: its chord, then the fanfare at the eye it gave back.
    ASSERT_GE(heardEvents.size(), 2u);
    EXPECT_EQ(heardEvents[heardEvents.size() - 2].event, PuzzleEvent::RightCode);
    EXPECT_EQ(heardEvents.back().event, PuzzleEvent::Banner);
    EXPECT_EQ(heardEvents.back().where, camera.position);
    EXPECT_EQ(std::count_if(heardEvents.begin(), heardEvents.end(),
                            [](const HeardEvent& e) { return e.event == PuzzleEvent::Banner; }),
              1);
}

// The level's walking route stops at these points and turns to these
// angles; from each, the current station's views must open.
TEST_F(PuzzleStations, RouteStandingPointsOpenEveryViewInTurn) {
    struct Look {
        size_t station;
        bool clue;  // C for a clue view, else E for the code view
        float x, z, yaw, pitch;
    } looks[] = {
        {0, true, -14, 9, 8.75f, 17.02f},       {0, false, -14, 9, 90.0f, 20.99f},
        {1, false, 2, -3, -17.24f, 29.96f},      {2, true, 20, 11, 1.82f, 2.06f},
        {2, false, 20, 11, 51.34f, 15.70f},      {3, false, 60, 11, 46.17f, 26.79f},
        {4, false, 104, 6, 26.70f, 4.88f},       {5, false, 86, 11, 127.22f, 4.06f},
        {6, true, 88, -16, -160.17f, 25.81f},    {6, true, 73.5f, -44, -64.89f, 20.95f},
        {6, true, 119, -41.8f, 180.0f, 25.53f},  {6, false, 82, -40, -159.96f, -0.96f},
    };
    size_t solvedUpTo = 0;
    for (const Look& look : looks) {
        while (solvedUpTo < look.station) solve(solvedUpTo++);
        camera.locked = false;
        camera.position = glm::vec3(look.x, 12.0f, look.z);
        camera.yaw = look.yaw;
        camera.pitch = look.pitch;
        camera.buildViewMatrix();
        press(look.clue ? GLFW_KEY_C : GLFW_KEY_E);
        EXPECT_TRUE(look.clue ? puzzles.clueViewActive : puzzles.codeViewActive)
            << "station " << look.station << " at " << look.x << ", " << look.z;
        press(look.clue ? GLFW_KEY_C : GLFW_KEY_E);
        EXPECT_EQ(camera.position, glm::vec3(look.x, 12.0f, look.z));
    }
}

// A clue viewpoint is never close enough to its station's code viewpoint
// for E to open the code view from there.
TEST_F(PuzzleStations, CodeViewStaysShutFromEveryClueViewpoint) {
    for (size_t k = 0; k < 7; ++k) {
        PuzzleStation& station = puzzles.stations[k];
        for (const ClueView& clue : station.clueViews) {
            standAt(clue.point, station.codeViewPoint + station.codeViewDirection);
            press(GLFW_KEY_E);
            EXPECT_FALSE(puzzles.codeViewActive) << "station " << k;
        }
        station.solved = true;
    }
}

TEST_F(PuzzleStations, ALevelMissingMarkedOrDoorMeshesIsNamedOnceAndStationsStillWork) {
    Model sparse;
    for (int k = 0; k < 7; ++k) sparse.meshes.push_back(namedMesh("PHYSX_MOVE_" + std::to_string(k)));
    sparse.meshes.push_back(namedMesh("Cube.007"));
    testing::internal::CaptureStdout();
    classifyLevelMeshes(sparse);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "LEVEL ERROR::MISSING marked meshes #7, #8 and door meshes #1 (found 7 marked, 1 door meshes); "
              "the puzzles skip what they would move\n");

    testing::internal::CaptureStdout();
    for (size_t k = 0; k < 7; ++k) solve(k);
    // Nothing more about the level at play time: only station 4's word on its barriers.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kStationOpenedElsewhere[4]) + "\n");
    EXPECT_EQ(sparse.meshes[2].offset, glm::vec3(0, 20, 0));
    EXPECT_TRUE(sparse.meshes[7].moved);  // door #0 still moves
    EXPECT_EQ(gameState.bannerMessage, kBannerText);

    Model empty;
    testing::internal::CaptureStdout();
    classifyLevelMeshes(empty);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("marked meshes #0, #1"), std::string::npos);
    resetPuzzles();
    solve(0);  // no level meshes at all: nothing to move, no crash
}

}  // namespace

// Every Enter in a code view is answered: a wrong or short code with the
// wrong sign for a second (the station stays as it was), the right one with
// the right sign as the view closes.  Enter outside a code view shows none.
TEST_F(PuzzleStations, EnterInACodeViewAnswersWithASign) {
    // Outside a code view Enter checks nothing; with digits typed it says
    // where a code goes, with none it says nothing.
    struct Case {
        std::string typed;
        bool inView;
        CodeSign sign;
        const char* line;
    } cases[] = {
        {"1234", true, CodeSign::Wrong, ""},
        {"72", true, CodeSign::Wrong, ""},  // short
        {"", true, CodeSign::Wrong, ""},
        {kStationCodes[0], true, CodeSign::Right, ""},
        {kStationCodes[0], false, CodeSign::None, kOpenPanelFirstText},
        {"", false, CodeSign::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.inView ? " in the view" : " outside"));
        resetPuzzles();
        camera = Camera();
        gameState.lastFrameTime = 42.5;
        standBefore(0);
        if (c.inView) press(GLFW_KEY_E);
        type(c.typed);
        press(GLFW_KEY_ENTER);
        EXPECT_EQ(gameState.codeSign, c.sign);
        if (c.sign != CodeSign::None) {
            EXPECT_DOUBLE_EQ(gameState.codeSignUntil, 42.5 + kCodeSignSeconds);
        }
        EXPECT_EQ(gameState.hintMessage, c.line);
        if (*c.line) {
            EXPECT_DOUBLE_EQ(gameState.hintUntil, 42.5 + kOpenPanelFirstSeconds);
        }
        EXPECT_EQ(puzzles.stations[0].solved, c.sign == CodeSign::Right);
        EXPECT_EQ(puzzles.codeViewActive, c.sign == CodeSign::Wrong);
        EXPECT_EQ(gameState.statusMessage, "");
    }
}

// H: the station due's hints at the player's pace.  A hint stays on the
// screen, with the keys for the next and for closing it; H while it is
// there gives the next (after the third, the first again), H after it was
// closed the same again; solving its station takes it away, and a station
// newly due starts at its first.  Each goes to the console.
TEST_F(PuzzleStations, HintsComeInTurnAtThePlayersPace) {
    gameState.lastFrameTime = 7.0;
    type("12");
    std::vector<std::string> printed;
    const auto hint = [&printed](std::string line) {
        printed.push_back(line);
        return line + "   (H: next hint, X: close)";
    };
    testing::internal::CaptureStdout();
    struct Step {
        const char* what;
        void (*act)();
        std::string shown;  // empty: nothing on the screen
    } steps[] = {
        {"H", showHint, hint("Hint 1/3: Go to the panel on the south wall of the start hall.")},
        {"H while it shows: the next", showHint, hint("Hint 2/3: Look at the brass eye-piece on the east wall and press C.")},
        {"closed", closeHint, ""},
        {"H after closing: the same", showHint, hint("Hint 2/3: Look at the brass eye-piece on the east wall and press C.")},
        {"H", showHint, hint("Hint 3/3: Type the four digits seen in the vault, then Enter.")},
        {"H after the third: the first", showHint, hint("Hint 1/3: Go to the panel on the south wall of the start hall.")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        gameState.lastFrameTime += 60.0;  // a minute later it is still there
        EXPECT_EQ(hintOnScreen() ? gameState.hintMessage : std::string(), step.shown);
    }
    solve(0);
    EXPECT_FALSE(hintOnScreen()) << "solving its station takes the hint away";
    solve(1);
    showHint();
    EXPECT_EQ(gameState.hintMessage, hint(std::string("Hint 1/3: ") + kStationHints[2][0]));
    const std::string console = testing::internal::GetCapturedStdout();
    std::string lines;
    for (const std::string& line : printed) lines += line + "\n";
    EXPECT_EQ(console, lines);

    // Rebound keys are named in the line.
    gameState.controls.key(Action::CloseHint) = GLFW_KEY_Z;
    testing::internal::CaptureStdout();
    showHint();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(gameState.hintMessage.find("(H: next hint, Z: close)"), std::string::npos) << gameState.hintMessage;

    // Nothing else: the buffer, the views and the stations stay.
    resetPuzzles();
    type("12");
    const PuzzleState before = puzzles;
    testing::internal::CaptureStdout();
    showHint();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gameState.statusMessage, "12");
    EXPECT_EQ(puzzles.codeViewActive, before.codeViewActive);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(puzzles.stations[k].solved, before.stations[k].solved);

    for (size_t k = 0; k < 7; ++k) solve(k);
    testing::internal::CaptureStdout();
    showHint();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gameState.hintMessage, std::string(kAllSolvedHint) + "   (Z: close)");
}
