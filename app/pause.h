// Pausing while the game's window is not the one in front: losing focus
// pauses, focus coming back or a click in the window resumes.  The window's
// side (the cursor) is done by pauseGame and resumeGame from the input
// callbacks; the clock's side (the paused time given to no frame) by the
// frame loop through PauseClock.
#pragma once

struct GLFWwindow;
struct GameState;

// Stops the game: frees the cursor and sets gameState.paused, with a still
// frame due.  The place for anything else that must stop with the game.
// Nothing happens when it is paused already.
void pauseGame(GLFWwindow* window);

// Goes on: captures the cursor again (asking for the focus when a click
// resumed), and the mouse look's first event after it only records where
// the cursor is.  Nothing happens when the game is not paused.
void resumeGame(GLFWwindow* window);

// The frame loop's record of a pause, on its own clock (seconds).
struct PauseClock {
    bool paused = false;  // what the loop last saw of gameStopped(gameState)
    double since = 0;     // when that pause began
};

// What followPause found.
enum class PauseChange { None, Began, Ended };

// Follows state.paused, or the options screen being open (time stands
// still the same), at time `now` (seconds).  When a pause begins, notes
// the time.  When it ends, moves state.lastFrameTime on by the pause's
// length: the next frame's deltaTime, and the limiter, count only the game's
// own time before and after it.
PauseChange followPause(PauseClock& clock, GameState& state, double now);
