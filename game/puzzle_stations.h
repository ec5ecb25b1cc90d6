// The seven puzzle stations, solved strictly in order: E takes the fixed code
// view, digits are typed into gameState.statusMessage, Enter confirms; C
// carries the eye to a clue.  A solved station moves marked meshes of the
// level out of the way; the last one sets the banner.
//
// All of it is plain logic over the camera, gameState and the marked-mesh
// lists; the key callback hands every unused key press to handlePuzzleKey.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "physics/movable_meshes.h"

// A mesh a station displaces when solved: the k-th of a list, by offset.
struct StationEffect {
    MeshList list = MeshList::Marked;
    uint32_t position = 0;   // k in movableMeshes or doorMeshes
    glm::vec3 offset{0.0f};  // world units
};

// Where a clue view puts the eye and where it looks (used as given, not
// normalised).
struct ClueView {
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f};
};

struct PuzzleStation {
    glm::vec3 codeViewPoint{0.0f};      // eye position in the code view
    glm::vec3 codeViewDirection{0.0f};  // unit axis the code view looks along
    float panelDistance = 0.0f;         // how far along that axis the panel hangs (world units)
    std::vector<ClueView> clueViews;    // none, one or three, offered in turn
    size_t nextClue = 0;                // the clue view offered next; stays on the last
    std::string code;                   // the last typed digits must equal it
    std::vector<StationEffect> effects; // applied in order on success
    bool solved = false;                // set once, never cleared
};

struct PuzzleState {
    std::array<PuzzleStation, 7> stations;
    size_t hintStation = 7;               // the station the last hint was about (7: none yet)
    size_t hintsShown = 0;                // hints shown for it; the last shown is hint (hintsShown - 1) % 3
    bool hintShown = false;               // a hint is on the screen (until closed, or its station solved)
    bool codeViewActive = false;          // a code view is shown
    bool clueViewActive = false;          // a clue view is shown
    glm::vec3 savedEyePosition{0.0f};     // eye when the shown view was entered
};

// What a key did at the stations, for the sounds.
enum class PuzzleEvent {
    Digit,      // a digit was typed
    WrongCode,  // Enter in a code view on a wrong code
    RightCode,  // Enter in a code view on the right code
    Banner,     // the last station was solved: the end banner shows
};

// Told of each puzzle event and where it happens: one unit ahead of the eye
// (the panel) in a code view, else the eye.  Set at start-up; null: no one.
extern void (*puzzleEventHook)(PuzzleEvent event, glm::vec3 where);

// The stations.  Written only by handlePuzzleKey (and resetPuzzles).
extern PuzzleState puzzles;

constexpr const char* kBannerText = "YOU WON...but you will stay here";
constexpr size_t kCodeBufferLength = 10;    // statusMessage keeps the last 10 digits
constexpr float kCodeViewRange = 10.0f;     // horizontal distance to a code viewpoint, strictly less
constexpr float kLookTolerance = 0.95f;     // cosine: the eye must look within about 18.2 degrees
constexpr double kCodeSignSeconds = 1.0;    // how long Enter's answer shows
// After a hint on the screen (not on the console): how to get the next one
// and how to close it, with the keys bound now.
constexpr const char* kHintKeysTemplate = "   ({key_hint}: next hint, {key_close_hint}: close)";
constexpr const char* kHintCloseTemplate = "   ({key_close_hint}: close)";
constexpr const char* kAllSolvedHint = "Every station is solved.";
// Enter outside a code view with digits typed: where a code goes.
constexpr const char* kOpenPanelFirstText = "Open a panel with E first, then type its code and press Enter.";
// The same with the keys bound now (the above at the default keys).
constexpr const char* kOpenPanelFirstTemplate =
    "Open a panel with {key_open_panel} first, then type its code and press {key_confirm}.";
constexpr double kOpenPanelFirstSeconds = 3.0;
// How long the line about what a right code moved out of sight shows.
constexpr double kOpenedElsewhereSeconds = 8.0;

// The fresh station table: every station unsolved, codes from the level data.
PuzzleState makePuzzleState();
// Back to the start: fresh stations, both overlay messages empty.
void resetPuzzles();

// One key press (GLFW key code) that no hotkey used.  Space, Enter, C, E and
// the main-row digits act; every other key is ignored.
void handlePuzzleKey(int key);

// H: a hint for the first unsolved station, in turn where to go, what to
// look at and how to read it, then again from the first; a station newly
// due starts at its first.  H while a hint is on the screen gives the next,
// H after it was closed the same again.  It stays on the screen until
// closed (closeHint, the close-hint key) or its station is solved, with a
// word on how to get the next and close it, and is printed on the console
// as "Hint n/3: ...".  Changes nothing else.
void showHint();
// Whether a hint is on the screen now.
bool hintOnScreen();
// Takes the hint off the screen (nothing when none is on it).
void closeHint();
