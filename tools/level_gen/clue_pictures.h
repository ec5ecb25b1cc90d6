// The stations' panels and clue pictures, drawn from the codes through
// stationClues(), and the small drawings they share with the other textures.
#pragma once

#include "tools/level_gen/image.h"

// The panels' and signs' colours: a slate ground, light symbols, the
// answer boxes' blue.
extern const Rgb kSlate, kSymbol, kBoxColour;
// A slate board of w x h with its frame, the ground of panels and signs.
Image slateBoard(int width, int height);

// The eye that tells the player "press C here".
void eye(Image& img, float cx, float cy, float size, Rgb white, Rgb pupil);
// count dots in a row centred on (cx, cy).
void dots(Image& img, float cx, float cy, int count, float radius, float spacing, Rgb c);

// Station k's panel (k 0..6), 512 x 384.  Each leaves the right half free
// where the typed digits are drawn over it: rows 16..29 % from the top
// (panels 0..5), 9..22 % (panel 6).
Image panelPicture(int station);

Image vaultBoard();          // station 0: the code, plainly (the tutorial)
Image symbolBoard();         // station 2: the four symbols of room 4's board
Image symbolLegend();        // station 2: the ten symbols with their digits
Image mirroredClock();       // station 3: the clock as its own mirror image
Image boothPlate(int booth); // station 6: booth 0..2's digit and its sign
