// The level generator: writes the puzzle level (model, materials, textures)
// that the game imports at start-up.  Deterministic: the same files, byte for
// byte, on every run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/level_gen/obj_text.h"

// Writes namesandtextures.obj, namesandtextures.mtl and textures/*.png into
// folder (created if missing).  Returns false, after printing the file that
// failed, when anything could not be written.
bool generateLevel(const std::string& folder);

// The files generateLevel writes, relative to its folder, in writing order.
std::vector<std::string> levelFileNames();

// Pieces, each in its own source file.
std::string levelObjText();                        // level_obj.cpp
std::string levelMtlText();                        // level_mtl.cpp
bool writeLevelTextures(const std::string& dir);   // level_textures.cpp, dir = .../textures
std::vector<std::string> levelTextureNames();      // level_textures.cpp, "name.png" each
// Every string each texture's picture writes, by "name.png": what the
// level's pictures say, for the tests.
std::vector<std::pair<std::string, std::vector<std::string>>> levelPictureTexts();

// A station's panel as the level draws it: a quad in the plane its code
// view's record names (the panel's distance along the view), centred where
// the eyes of players standing before it look when E acts for them, and
// small enough that from where it acts for its middle it acts for all of it.
struct StationPanel {
    const char* name;
    const char* material;
    ObjPoint middle;  // the quad's centre
    ObjPoint right;   // unit, along the wall to the right of a viewer facing it
    double width, height;
};
const std::vector<StationPanel>& stationPanels();  // level_obj.cpp, stations 0..6

// An eye-piece on the outside of a sealed room: a box on the wall before
// its clue view's point, in the order the clue views are offered (the
// vault's, then booths A, B, C).
struct EyePiece {
    const char* name;
    double x0, x1, y0, y1, z0, z1;
    int cell;  // its picture in the eye-pieces' atlas
};
const std::vector<EyePiece>& eyePieces();  // level_obj.cpp
