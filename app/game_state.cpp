/*
 * Keeps the shared game state and times its one notice line, which stays due until a frame has
 * shown it.
 */
#include "app/game_state.h"

GameState gameState;

void showNotice(GameState& state, const std::string& text, double now, double seconds) {
    if (!state.notices) return;
    state.noticeMessage = text;
    state.noticeUntil = now + seconds;
    state.noticeSeconds = seconds;
    state.noticeWaiting = true;
}

void noticeShown(GameState& state, double now) {
    if (!state.noticeWaiting) return;
    state.noticeWaiting = false;
    // Set at 10 for 2 seconds but first shown at 13, a notice ends at 15 instead of 12.
    if (now + state.noticeSeconds > state.noticeUntil) state.noticeUntil = now + state.noticeSeconds;
}

bool noticeDue(const GameState& state) {
    return !state.noticeMessage.empty() && (state.noticeWaiting || state.lastFrameTime < state.noticeUntil);
}
