// The game's global records put back as they are when the program starts,
// so that no test sees what an earlier one left: the game state, the
// camera, the frustum culler, the puzzles and their sound hooks, the
// marked-mesh lists, the light lists, the shadow-map record and the audio
// (closed).  No GL call: GL objects go with the
// test's context (a fixture that keeps one releases them itself).  The
// physics world is not touched; its fixtures build and release it.
#pragma once

void resetGameRecords();

// Resets when made and again when it goes (a fixture's member, first).
struct FreshGameRecords {
    FreshGameRecords() { resetGameRecords(); }
    ~FreshGameRecords() { resetGameRecords(); }
    FreshGameRecords(const FreshGameRecords&) = delete;
    FreshGameRecords& operator=(const FreshGameRecords&) = delete;
};
