// What E and C would do at the stations for an eye, and what the overlay
// shows about it.  One rule for both: the keys act through stationKeys, the
// prompts beside the crosshair are drawn from stationSign, which reads the
// same answer.  Plain logic over the station records, no GL, no globals.
#pragma once

#include <glm/glm.hpp>

#include "game/puzzle_stations.h"

// What the code key (E) would do now.
enum class CodeKeyAction {
    None,           // nothing: too far, looking elsewhere, in a clue view, all solved
    OpenCodeView,   // takes the current station's code view
    LeaveCodeView,  // gives the eye back
};

// What the clue key (C) would do now.
enum class ClueKeyAction {
    None,           // nothing: no clues, in a code view, looking elsewhere, all solved
    OpenClueView,   // takes the current station's next clue view
    LeaveClueView,  // gives the eye back
};

struct StationKeys {
    int station = -1;  // the current station (first unsolved), -1 when all are solved
    CodeKeyAction code = CodeKeyAction::None;
    ClueKeyAction clue = ClueKeyAction::None;
};

// Whether an eye at `eye` looking along `forward` is within reach of the
// station's code view: horizontally (x and z) nearer than kCodeViewRange to
// its viewpoint, and looking within kLookTolerance of the point one unit
// along the view from there.
bool codeViewInReach(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward);
// Whether the eye looks at the station's next clue view point (no distance
// limit).  A station without clues has none to look at.
bool clueViewInSight(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward);

// What E and C would do for this eye, in this state of the stations.
StationKeys stationKeys(const PuzzleState& state, glm::vec3 eye, glm::vec3 forward);

// What the overlay says beside the crosshair.
enum class StationSignKind {
    None,        // nothing to say
    Keys,        // E and/or C would act (see keys)
    CodeView,    // in a code view: how to type, confirm and leave
    ClueView,    // in a clue view: how to come back
    Locked,      // a later station's panel within reach: solve the earlier ones first
    Aim,         // looking near the current station's panel, E not acting: aiming at its middle would do
    StepBack,    // the same, but from so near that its middle would not do: step back first
    Done,        // an already solved station's panel within reach
    ClueNotYet,  // looking at an eye-piece of the current station whose turn has not come (see clue)
};

struct StationSign {
    StationSignKind kind = StationSignKind::None;
    StationKeys keys;  // what E and C would do (all of it, whatever the kind)
    int station = -1;  // the station the sign is about: the current one, or the locked / solved panel's
    int clue = -1;     // ClueNotYet: the eye-piece that comes first (the station's next clue view, from 0)
};

// Whether an eye near the current station's panel looks at it: horizontally
// within reach of the code viewpoint, no farther along the view than the
// panel itself (so never from the room behind its wall), and looking within
// about 26 degrees of the panel's middle.  Looking there while E does not
// act is when the player wants to know why.
bool looksAtPanel(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward);
// The cosine of that angle.
constexpr float kPanelGlance = 0.9f;

// Which of the current station's later clue views the eye looks at by the
// clue rule (the look C allows), -1 for none: an eye-piece whose turn has
// not come.
int laterClueInSight(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward);

// The sign for this eye.  Keys and the views come first; when neither key
// would do anything, a panel within reach by the same rule that is not the
// current station's shows as locked (later) or done (solved), an eye-piece
// whose turn has not come names the one that comes first, and looking at
// the current station's panel asks to aim at its middle, or, where even
// its middle is not close enough to the point E wants, to step back.
StationSign stationSign(const PuzzleState& state, glm::vec3 eye, glm::vec3 forward);
