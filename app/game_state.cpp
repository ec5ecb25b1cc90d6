#include "app/game_state.h"

GameState gameState;

void showNotice(GameState& state, const std::string& text, double now, double seconds) {
    if (!state.notices) return;
    state.noticeMessage = text;
    state.noticeUntil = now + seconds;
}
