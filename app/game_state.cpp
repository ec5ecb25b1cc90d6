#include "app/game_state.h"

GameState gameState;

void showNotice(GameState& state, const std::string& text, double now, double seconds) {
    state.noticeMessage = text;
    state.noticeUntil = now + seconds;
}
