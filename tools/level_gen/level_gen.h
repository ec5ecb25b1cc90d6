// The level generator: writes the puzzle level (model, materials, textures)
// that the game imports at start-up.  Deterministic: the same files, byte for
// byte, on every run.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
