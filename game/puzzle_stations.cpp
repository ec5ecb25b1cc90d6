/*
 * Turns key presses into puzzle play: typing codes, looking through panel and clue views, solving
 * stations and asking for hints. A key is first sorted into a kind, then the station rule says for
 * the present eye position which station it concerns and what it may do there. A right code
 * displaces the station's meshes, marks it solved and closes its hint. The state lives in the
 * globals puzzles, gameState and camera, with the typed digits in gameState.statusMessage. The
 * order within a key press matters, because a solved station leaves its view and the buffer is
 * cleared last.
 */
#include "game/puzzle_stations.h"

#include <cmath>
#include <limits>
#include <iostream>

#include <GLFW/glfw3.h>

#include "app/game_state.h"
#include "game/level_codes.h"
#include "game/station_rule.h"
#include "render/camera.h"

// Filled during static initialisation, before main. The codes it reads are constexpr, so they are
// ready by then.
PuzzleState puzzles = makePuzzleState();
void (*puzzleEventHook)(PuzzleEvent event, glm::vec3 where) = nullptr;

namespace {

// Enter's answer, shown for about a second from the last frame's time.
void showCodeSign(CodeSign sign) {
    gameState.codeSign = sign;
    gameState.codeSignUntil = gameState.lastFrameTime + kCodeSignSeconds;
}

// In a code view the event is placed one forward vector ahead of the eye, towards the panel,
// otherwise at the eye itself. Hence confirmCode announces the right code before it leaves the
// view and the banner after. Without a hook nothing happens.
void announce(PuzzleEvent event) {
    if (!puzzleEventHook) return;
    puzzleEventHook(event, puzzles.codeViewActive ? camera.position + camera.forward : camera.position);
}

enum class PuzzleKey { None, Digit, Space, Enter, Clue, Code };

// The digit a key types: the main row's, and the keypad's when the player
// asked for it; -1 for any other key.
int typedDigit(int key) {
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return key - GLFW_KEY_0;
    if (gameState.controls.keypadDigits && key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return key - GLFW_KEY_KP_0;
    return -1;
}

// Digits are tested before the bindings, so a digit key types even if an action is bound to it.
// Keys with other actions, such as walking, give None and so leave the typed digits alone.
PuzzleKey classify(int key) {
    if (typedDigit(key) >= 0) return PuzzleKey::Digit;
    if (gameState.controls.keypadDigits && key == GLFW_KEY_KP_ENTER) return PuzzleKey::Enter;
    Action action = Action::WalkForward;
    if (!actionOfKey(gameState.controls, key, action)) return PuzzleKey::None;
    switch (action) {
    case Action::ClearCode: return PuzzleKey::Space;
    case Action::ConfirmCode: return PuzzleKey::Enter;
    case Action::ClueView: return PuzzleKey::Clue;
    case Action::OpenPanel: return PuzzleKey::Code;
    default: return PuzzleKey::None;
    }
}

// Call it only from outside a view: a second call would overwrite the saved eye with the first
// view's point. The direction is not saved, only the position.
void enterView(glm::vec3 point, glm::vec3 direction) {
    puzzles.savedEyePosition = camera.position;
    camera.position = point;
    camera.forward = direction;
    camera.locked = true;
}

void leaveView() {
    camera.position = puzzles.savedEyePosition;
    camera.locked = false;
    puzzles.codeViewActive = false;
    puzzles.clueViewActive = false;
}

// E and C do what the station rule says for the eye as it is now, the same
// answer the prompts beside the crosshair show.
void toggleCodeView(const PuzzleStation& station, CodeKeyAction action) {
    if (action == CodeKeyAction::LeaveCodeView) {
        leaveView();
    } else if (action == CodeKeyAction::OpenCodeView) {
        enterView(station.codeViewPoint, station.codeViewDirection);
        puzzles.codeViewActive = true;
    }
}

void toggleClueView(PuzzleStation& station, ClueKeyAction action) {
    if (action == ClueKeyAction::LeaveClueView) {
        leaveView();
    } else if (action == ClueKeyAction::OpenClueView) {
        // Needs a station with at least one clue view; stations 1, 3, 4 and 5 have none.
        const ClueView& clue = station.clueViews[station.nextClue];
        enterView(clue.point, clue.direction);
        puzzles.clueViewActive = true;
        // Stops at the last view instead of wrapping: station 6 with three views shows 0, 1, 2 and
        // then 2 again each time.
        if (station.nextClue + 1 < station.clueViews.size()) ++station.nextClue;
    }
}

bool confirmCode(const PuzzleStation& station, bool lastStation) {
    if (!puzzles.codeViewActive) return false;
    const std::string& typed = gameState.statusMessage;
    // Only the end of the typed digits has to match, so 994728 is accepted for 4728. The length
    // test comes first because the subtraction below it would wrap around for a shorter entry.
    if (typed.size() < station.code.size() ||
        typed.compare(typed.size() - station.code.size(), std::string::npos, station.code) != 0) {
        announce(PuzzleEvent::WrongCode);
        showCodeSign(CodeSign::Wrong);
        return false;
    }
    announce(PuzzleEvent::RightCode);
    showCodeSign(CodeSign::Right);
    for (const StationEffect& effect : station.effects)
        displaceListedMesh(effect.list, effect.position, effect.offset);  // missing meshes were named at start-up
    leaveView();
    if (lastStation) {
        gameState.bannerMessage = kBannerText;
        announce(PuzzleEvent::Banner);
    }
    return true;
}

// The station's reaction to one key; true when the station is solved by it.
bool react(PuzzleStation& station, PuzzleKey key, bool lastStation, const StationKeys& keys) {
    // Only Enter can solve a station. Digits and the clearing key have their effect on the buffer
    // in handlePuzzleKey.
    switch (key) {
    case PuzzleKey::Code: toggleCodeView(station, keys.code); return false;
    case PuzzleKey::Clue: toggleClueView(station, keys.clue); return false;
    case PuzzleKey::Enter: return confirmCode(station, lastStation);
    default: return false;
    }
}

}  // namespace

PuzzleState makePuzzleState() {
    const glm::vec3 up20(0, 20, 0), away(0, 0, 90), down1(0, -1, 0);
    auto marked = [](uint32_t k, glm::vec3 offset) { return StationEffect{MeshList::Marked, k, offset}; };
    auto door = [](uint32_t k, glm::vec3 offset) { return StationEffect{MeshList::Door, k, offset}; };
    // Shared by stations 4, 5 and 6: each of them applies the same offset to marked meshes 5 and
    // 6.
    const std::vector<StationEffect> lowerBarriers = {marked(5, down1), marked(6, down1)};

    PuzzleState state;
    auto& s = state.stations;
    s[0].codeViewPoint = {-14.0f, 15.3f, 16.6f};
    s[0].panelDistance = 3.37f;
    s[0].codeViewDirection = {0, 0, 1};
    s[0].clueViews = {{{-3.09f, 15.38f, 10.68f}, {0, 0, -1}}};
    s[0].effects = {marked(2, up20), marked(7, away), marked(8, away)};

    s[1].codeViewPoint = {6.8f, 15.5f, -4.8f};
    s[1].panelDistance = 6.17f;
    s[1].codeViewDirection = {1, 0, 0};
    s[1].effects = {marked(1, away)};

    s[2].codeViewPoint = {24.0f, 13.8f, 15.0f};
    s[2].panelDistance = 4.97f;
    s[2].codeViewDirection = {0, 0, 1};
    s[2].clueViews = {{{111.72f, 15.3f, 13.92f}, {-1, 0, 0}}};
    s[2].effects = {marked(0, away), marked(4, away)};

    s[3].codeViewPoint = {64.8f, 15.5f, 15.0f};
    s[3].panelDistance = 4.97f;
    s[3].codeViewDirection = {0, 0, 1};
    s[3].effects = {marked(3, away), door(0, away), door(1, away)};

    s[4].codeViewPoint = {108.23f, 12.5f, 8.63f};
    s[4].panelDistance = 5.74f;
    s[4].codeViewDirection = {1, 0, 0};
    s[4].effects = lowerBarriers;

    s[5].codeViewPoint = {82.59f, 12.4f, 14.49f};
    s[5].panelDistance = 5.48f;
    s[5].codeViewDirection = {0, 0, 1};
    s[5].effects = lowerBarriers;

    s[6].codeViewPoint = {75.9478f, 11.873806f, -42.572964f};
    s[6].panelDistance = 4.92f;
    s[6].codeViewDirection = {-1, 0, 0};
    // The order counts: nextClue steps through these views from first to last.
    s[6].clueViews = {{{74.97f, 18.7f, -20.7f}, {0.32f, 0.09f, -0.93f}},
                      {{77.6f, 15.7f, -52.75f}, {0.73f, -0.02f, 0.68f}},
                      {{111.19f, 15.73f, -41.8f}, {-0.99f, -0.03f, 0.01f}}};
    s[6].effects = lowerBarriers;

    // The index ties a station's geometry to its code, its hints and its notice, so reordering
    // stations means reordering those lists too.
    for (size_t k = 0; k < s.size(); ++k) s[k].code = kStationCodes[k];
    return state;
}

// Resets the puzzle state and its messages. The camera and meshes already displaced are not
// touched here.
void resetPuzzles() {
    puzzles = makePuzzleState();
    gameState.statusMessage.clear();
    gameState.bannerMessage.clear();
    gameState.codeSign = CodeSign::None;
    gameState.codeSignUntil = 0;
    gameState.hintMessage.clear();
    gameState.hintUntil = 0;
}

void showHint() {
    // The hint is for the first unsolved station in array order, wherever the player stands.
    size_t due = 0;
    while (due < puzzles.stations.size() && puzzles.stations[due].solved) ++due;
    std::string line;
    std::string keys = kHintKeysTemplate;
    if (due == puzzles.stations.size()) {
        line = kAllSolvedHint;
        keys = kHintCloseTemplate;
    } else {
        if (puzzles.hintStation != due) {
            puzzles.hintStation = due;
            puzzles.hintsShown = 0;
        }
        // The next hint while one is on the screen; the same again when it
        // was closed (or the player never saw it go).
        const bool onScreen = hintOnScreen();
        if (onScreen || puzzles.hintsShown == 0) ++puzzles.hintsShown;
        // hintsShown is at least 1 here, so the subtraction cannot wrap. After the third hint the
        // count starts over: (4 - 1) % 3 = 0 gives hint 1 again.
        const size_t n = (puzzles.hintsShown - 1) % kStationHints[due].size();
        line = "Hint " + std::to_string(n + 1) + "/" + std::to_string(kStationHints[due].size()) + ": " +
               withBoundKeys(kStationHints[due][n], gameState.controls);
    }
    gameState.hintMessage = line + withBoundKeys(keys, gameState.controls);
    // A hint has no time limit; it stays until it is closed or another message takes its place.
    gameState.hintUntil = std::numeric_limits<double>::infinity();
    puzzles.hintShown = true;
    std::cout << line << std::endl;
}

// hintMessage also carries other lines, such as the one about opening the panel first, so the flag
// is needed to tell a hint from those.
bool hintOnScreen() {
    return puzzles.hintShown && !gameState.hintMessage.empty() && gameState.lastFrameTime < gameState.hintUntil;
}

void closeHint() {
    // A line that is not a hint is left to run out by its own time.
    if (!puzzles.hintShown) return;
    puzzles.hintShown = false;
    gameState.hintMessage.clear();
    gameState.hintUntil = 0;
}

void handlePuzzleKey(int key) {
    PuzzleKey kind = classify(key);
    if (kind == PuzzleKey::None) return;
    // Taken before the key acts, because a right code leaves the view. Read afterwards, the flag
    // would make that same Enter bring up the message about opening the panel first.
    const bool inCodeView = puzzles.codeViewActive;
    if (kind == PuzzleKey::Digit) {
        gameState.statusMessage += static_cast<char>('0' + typedDigit(key));
        announce(PuzzleEvent::Digit);
    }

    const StationKeys keys = stationKeys(puzzles, camera.position, camera.forward);
    if (keys.station >= 0) {
        const size_t k = static_cast<size_t>(keys.station);
        PuzzleStation& station = puzzles.stations[k];
        if (react(station, kind, k + 1 == puzzles.stations.size(), keys)) {
            station.solved = true;
            closeHint();  // its hint is done with
            // What moved out of sight is said, not only heard.
            const std::string elsewhere = kStationOpenedElsewhere[k];
            if (!elsewhere.empty()) {
                std::cout << elsewhere << std::endl;
                showNotice(gameState, elsewhere, gameState.lastFrameTime, kOpenedElsewhereSeconds);
            }
        }
    }

    std::string& buffer = gameState.statusMessage;
    if (kind == PuzzleKey::Enter && !inCodeView && !buffer.empty()) {
        gameState.hintMessage = withBoundKeys(kOpenPanelFirstTemplate, gameState.controls);
        gameState.hintUntil = gameState.lastFrameTime + kOpenPanelFirstSeconds;
        // With the flag down, the next request repeats the interrupted hint instead of moving on
        // to the next.
        puzzles.hintShown = false;  // the hint gives way to it
    }
    // Drops the oldest digits and keeps the newest, which are the ones confirmCode compares.
    if (buffer.size() > kCodeBufferLength) buffer.erase(0, buffer.size() - kCodeBufferLength);
    // Has to come last, since confirmCode and the test for Enter above still read the digits.
    // Opening or leaving a view clears them too, so a code is typed after the panel is opened.
    if (kind != PuzzleKey::Digit) buffer.clear();
}
