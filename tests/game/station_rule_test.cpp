// The station rule that E, C and the prompts beside the crosshair share: at
// the edges of reach and of the look, the prompt shows exactly when the key
// acts; a later station's panel shows the lock sign and a solved one the
// done sign, and there the key does nothing.
#include <cmath>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "game/level_codes.h"
#include "game/puzzle_stations.h"
#include "game/station_rule.h"
#include "render/camera.h"
#include "support/game_records.h"

namespace {

class StationRule : public testing::Test {
protected:
    void SetUp() override { resetGameRecords(); }
    void TearDown() override { resetGameRecords(); }
};

// A direction whose dot product with +z (or -z) is exactly `cosine` (in
// float), the rest of it along +x: the look tolerance's edge without rounding.
glm::vec3 lookingOff(float cosine, float alongZ) {
    return {std::sqrt(1.0f - cosine * cosine), 0.0f, alongZ * cosine};
}

}  // namespace

// Station 0 moved to whole coordinates, so that the edges of the rule are
// exact: its viewpoint at (0, 15, 0) looking +z, its clue view point at
// (0, 15, -100); the eye stands on the z axis at the target's height, so
// the way to the code view's target is exactly +z, to the clue's -z.
TEST_F(StationRule, PromptShowsExactlyWhenTheKeyActs) {
    struct Case {
        const char* what;
        float distance;  // horizontal, from the code viewpoint
        float cosine;    // of the look against the way to the target
        bool codeActs;   // E opens the code view
        bool clueActs;   // C opens the clue view, from 50 times as far
    } cases[] = {
        {"9.99 away, looking straight", 9.99f, 1.0f, true, true},
        {"10 away, looking straight", 10.0f, 1.0f, false, true},
        {"5 away, dot product 0.951", 5.0f, 0.951f, true, true},
        {"5 away, dot product 0.95", 5.0f, 0.95f, false, false},
        {"9.99 away, dot product 0.951", 9.99f, 0.951f, true, true},
        {"10 away, dot product 0.951", 10.0f, 0.951f, false, true},
        {"9.99 away, dot product 0.95", 9.99f, 0.95f, false, false},
    };
    for (bool clue : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(clue ? "C: " : "E: ") + c.what);
            const bool acts = clue ? c.clueActs : c.codeActs;
            resetGameRecords();
            PuzzleStation& station = puzzles.stations[0];
            station.codeViewPoint = {0, 15, 0};
            station.codeViewDirection = {0, 0, 1};
            station.clueViews = {{{0, 15, -100}, {0, 0, -1}}};
            // C has no distance limit: its eye stands 50 times as far from
            // the clue point, far outside the code view's reach.
            camera.position = {0, 15, clue ? -100.0f + 50.0f * c.distance : -c.distance};
            camera.forward = lookingOff(c.cosine, clue ? -1.0f : 1.0f);

            const StationSign sign = stationSign(puzzles, camera.position, camera.forward);
            const bool prompted = sign.kind == StationSignKind::Keys &&
                                  (clue ? sign.keys.clue == ClueKeyAction::OpenClueView
                                        : sign.keys.code == CodeKeyAction::OpenCodeView);
            EXPECT_EQ(prompted, acts);
            if (!clue) {
                EXPECT_EQ(sign.keys.clue, ClueKeyAction::None);  // the clue point is behind the eye
            }

            handlePuzzleKey(clue ? GLFW_KEY_C : GLFW_KEY_E);
            EXPECT_EQ(clue ? puzzles.clueViewActive : puzzles.codeViewActive, acts);
            EXPECT_EQ(camera.locked, acts);
            // Inside the view, the sign says how to go on, and the key
            // leaves as the rule says.
            if (acts) {
                const StationSign inView = stationSign(puzzles, camera.position, camera.forward);
                EXPECT_EQ(inView.kind, clue ? StationSignKind::ClueView : StationSignKind::CodeView);
                EXPECT_EQ(clue ? inView.keys.clue == ClueKeyAction::LeaveClueView
                               : inView.keys.code == CodeKeyAction::LeaveCodeView,
                          true);
            }
        }
    }
}

// In the real table: the views and the keys that do nothing in them.
TEST_F(StationRule, ViewsSayWhatTheKeysDo) {
    const PuzzleStation& s0 = puzzles.stations[0];
    camera.position = s0.codeViewPoint - s0.codeViewDirection * 5.0f;
    camera.forward = s0.codeViewDirection;
    handlePuzzleKey(GLFW_KEY_E);
    ASSERT_TRUE(puzzles.codeViewActive);
    StationKeys keys = stationKeys(puzzles, camera.position, camera.forward);
    EXPECT_EQ(keys.code, CodeKeyAction::LeaveCodeView);
    EXPECT_EQ(keys.clue, ClueKeyAction::None);  // C does nothing in a code view
    handlePuzzleKey(GLFW_KEY_E);

    // In the vault's clue view E opens nothing, though the panel is near.
    camera.position = {-14, 12, 9};
    camera.forward = glm::normalize(s0.clueViews[0].point - camera.position);
    handlePuzzleKey(GLFW_KEY_C);
    ASSERT_TRUE(puzzles.clueViewActive);
    keys = stationKeys(puzzles, camera.position, camera.forward);
    EXPECT_EQ(keys.code, CodeKeyAction::None);
    EXPECT_EQ(keys.clue, ClueKeyAction::LeaveClueView);
    EXPECT_EQ(stationSign(puzzles, camera.position, camera.forward).kind, StationSignKind::ClueView);

    // A station without clues: C means nothing anywhere.
    for (size_t k = 0; k < 4; ++k) puzzles.stations[k].solved = true;
    puzzles.clueViewActive = false;
    camera.locked = false;
    EXPECT_EQ(stationKeys(puzzles, camera.position, camera.forward).clue, ClueKeyAction::None);
}

// Panels that are not the current station's: the lock sign at a later one,
// the done sign at a solved one, from within reach by the same rule; the
// key does nothing at either.  All solved: no key acts anywhere.
TEST_F(StationRule, LaterAndSolvedPanelsShowWhyNothingHappens) {
    struct Case {
        const char* what;
        size_t solved;   // stations 0 .. solved-1 are solved
        size_t panel;    // the panel looked at from 5 units before it
        StationSignKind kind;
        int station;
    } cases[] = {
        {"station 6 before station 5 is solved", 5, 6, StationSignKind::Locked, 6},
        {"station 3 at the start", 0, 3, StationSignKind::Locked, 3},
        {"station 0 once solved", 1, 0, StationSignKind::Done, 0},
        {"station 4 once solved, station 5 current", 5, 4, StationSignKind::Done, 4},
        {"the current station", 3, 3, StationSignKind::Keys, 3},
        {"station 6 with all solved", 7, 6, StationSignKind::Done, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameRecords();
        for (size_t k = 0; k < c.solved; ++k) puzzles.stations[k].solved = true;
        const PuzzleStation& s = puzzles.stations[c.panel];
        camera.position = s.codeViewPoint - s.codeViewDirection * 5.0f;
        camera.forward = s.codeViewDirection;
        const StationSign sign = stationSign(puzzles, camera.position, camera.forward);
        EXPECT_EQ(sign.kind, c.kind);
        EXPECT_EQ(sign.station, c.station);
        handlePuzzleKey(GLFW_KEY_E);
        EXPECT_EQ(puzzles.codeViewActive, c.kind == StationSignKind::Keys);
        EXPECT_EQ(stationKeys(puzzles, camera.position, camera.forward).station,
                  c.solved < 7 ? static_cast<int>(c.solved) : -1);
    }
    // Turned away from the later panel: nothing to say.
    resetGameRecords();
    const PuzzleStation& s6 = puzzles.stations[6];
    camera.position = s6.codeViewPoint - s6.codeViewDirection * 5.0f;
    camera.forward = -s6.codeViewDirection;
    EXPECT_EQ(stationSign(puzzles, camera.position, camera.forward).kind, StationSignKind::None);
}

// Looking near the current station's panel where E would not act, the sign
// asks to aim at the panel's middle (and aiming there then opens it), or,
// too near for that, to step back; E still does nothing there.  Looking
// elsewhere, from the room behind the panel's wall, or from too far,
// nothing is said.
TEST_F(StationRule, LookingAtTheCurrentPanelOffAimSaysHowToAim) {
    const PuzzleStation& s1 = puzzles.stations[1];
    const glm::vec3 axis = s1.codeViewDirection, side(-axis.z, 0, axis.x);
    const glm::vec3 middle = s1.codeViewPoint + axis * s1.panelDistance, target = s1.codeViewPoint + axis;
    struct Case {
        const char* what;
        float along, across;  // eye: units along the view from the viewpoint and beside it, at walking height
        glm::vec3 lookAt;     // the point looked at
        StationSignKind kind;
    } cases[] = {
        {"within reach, aimed at the point E wants", -6, 0, target, StationSignKind::Keys},
        {"within reach, the dot low on the panel", -6, 0, middle - glm::vec3(0, 2, 0), StationSignKind::Aim},
        {"three steps before the point, at the panel's middle", -3, 0, middle, StationSignKind::StepBack},
        {"close beside the panel, looking at it aslant", 1, 4, middle, StationSignKind::StepBack},
        {"against the panel, looking at it", 5.5f, 0, middle, StationSignKind::StepBack},
        {"within reach, looking at a lamp along the wall", -6, 0, middle - side * 9.0f, StationSignKind::None},
        {"behind the panel's wall", 7.5f, 0, middle, StationSignKind::None},
        {"beyond reach", -9, 5, middle, StationSignKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameRecords();
        puzzles.stations[0].solved = true;
        camera.position = s1.codeViewPoint + axis * c.along + side * c.across;
        camera.position.y = 12.0f;
        camera.forward = glm::normalize(c.lookAt - camera.position);
        EXPECT_EQ(stationSign(puzzles, camera.position, camera.forward).kind, c.kind);
        handlePuzzleKey(GLFW_KEY_E);
        EXPECT_EQ(puzzles.codeViewActive, c.kind == StationSignKind::Keys);
        if (c.kind == StationSignKind::Aim) {  // as the sign says: the dot on the panel's middle
            camera.forward = glm::normalize(middle - camera.position);
            EXPECT_EQ(stationSign(puzzles, camera.position, camera.forward).kind, StationSignKind::Keys);
        }
    }
}

// The last station's eye-pieces open in turn.  Looking at one whose turn
// has not come, the sign names the one that comes first and C does
// nothing; at its turn C opens it; one already seen, or none, says nothing.
TEST_F(StationRule, AnEyePieceOutOfTurnNamesTheOneThatComesFirst) {
    struct Case {
        const char* what;
        size_t next;     // the clue view offered next
        glm::vec3 look;  // the point looked at
        StationSignKind kind;
        int clue;        // the sign's eye-piece (-1: none)
    } cases[] = {
        {"the first at its turn", 0, {0, 12, -50}, StationSignKind::Keys, -1},
        {"the second before the first", 0, {50, 12, 0}, StationSignKind::ClueNotYet, 0},
        {"the third before the first", 0, {-50, 12, 0}, StationSignKind::ClueNotYet, 0},
        {"the third before the second", 1, {-50, 12, 0}, StationSignKind::ClueNotYet, 1},
        {"the first once seen", 1, {0, 12, -50}, StationSignKind::None, -1},
        {"the third at its turn", 2, {-50, 12, 0}, StationSignKind::Keys, -1},
        {"between the second and the third", 0, {0, 12, 50}, StationSignKind::None, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameRecords();
        for (size_t k = 0; k < 6; ++k) puzzles.stations[k].solved = true;
        PuzzleStation& s6 = puzzles.stations[6];
        s6.codeViewPoint = {0, 12, 500};  // its panel far away: E never acts here
        s6.clueViews = {{{0, 12, -50}, {0, 0, -1}}, {{50, 12, 0}, {1, 0, 0}}, {{-50, 12, 0}, {-1, 0, 0}}};
        s6.nextClue = c.next;
        camera.position = {0, 12, 0};
        camera.forward = glm::normalize(c.look - camera.position);

        const StationSign sign = stationSign(puzzles, camera.position, camera.forward);
        EXPECT_EQ(sign.kind, c.kind);
        EXPECT_EQ(sign.clue, c.clue);
        EXPECT_EQ(sign.station, 6);
        handlePuzzleKey(GLFW_KEY_C);
        EXPECT_EQ(puzzles.clueViewActive, c.kind == StationSignKind::Keys);
        if (puzzles.clueViewActive) {
            EXPECT_EQ(camera.position, s6.clueViews[c.next].point);
        }
    }
}
