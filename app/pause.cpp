#include "app/pause.h"

#include <GLFW/glfw3.h>

#include "app/game_state.h"
#include "audio/audio_system.h"
#include "render/camera.h"

void pauseGame(GLFWwindow* window) {
    if (gameState.paused) return;
    gameState.paused = true;
    gameState.pausedFrameDue = true;
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    setAudioPaused(audio, true);  // a paused game is silent
}

void resumeGame(GLFWwindow* window) {
    if (!gameState.paused) return;
    gameState.paused = false;
    setAudioPaused(audio, false);
    // The window library captures the cursor only in a focused window; a
    // click may come while another window has the focus.  A window that is
    // not shown cannot take it (the X server refuses).
    if (glfwGetWindowAttrib(window, GLFW_VISIBLE) && !glfwGetWindowAttrib(window, GLFW_FOCUSED))
        glfwFocusWindow(window);
    // The options screen keeps the cursor free for its clicks.
    if (gameState.options.open) return;
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // The cursor went its own way while free: its next position is no turn.
    camera.awaitingFirstCursor = true;
}

PauseChange followPause(PauseClock& clock, GameState& state, double now) {
    const bool stopped = gameStopped(state);
    if (stopped == clock.paused) return PauseChange::None;
    clock.paused = stopped;
    if (stopped) {
        clock.since = now;
        return PauseChange::Began;
    }
    const double pausedFor = now - clock.since;
    state.lastFrameTime += pausedFor;
    // What shows for a while (Enter's sign, a hint) keeps the rest of its time.
    state.codeSignUntil += pausedFor;
    state.hintUntil += pausedFor;
    state.noticeUntil += pausedFor;
    return PauseChange::Ended;
}
