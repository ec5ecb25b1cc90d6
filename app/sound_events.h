// What the player hears of the game: the sound each event makes and where,
// and the frame's sound step (the listener, the footsteps, the fireworks).
// The puzzles and the movable meshes tell of their events through their
// hooks; game/ and physics/ know nothing of the audio.
#pragma once

#include <glm/glm.hpp>

#include "game/puzzle_stations.h"

struct GameResources;
struct FrameContext;
class Mesh;

// Opens the audio with the sounds in the working folder's "sounds" and
// points the puzzles' and the movable meshes' hooks here.
void startGameSound();

// Closes the audio and lets go of the hooks.
void stopGameSound();

// A station's click, low tone, chord, or the banner's fanfare, at where.
void soundOfPuzzleEvent(PuzzleEvent event, glm::vec3 where);

// An obstacle moving away, from the middle of where it stands.
void soundOfDisplacedMesh(const Mesh& mesh);

// The frame's sound step: the volume, the listener at the eye, a footstep
// when one is due, the fireworks' launches and bursts of this frame.  No GL
// call; no heap allocation.
void updateSound(GameResources& game, FrameContext& frame);
