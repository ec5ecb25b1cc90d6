// The game's icon for desktop menus: a white cloud over a stone doorway lit
// from inside, on a dusk-blue rounded square.  Drawn by code, a few sizes,
// written as RGBA PNG files and committed under packaging/icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sizes the desktop menus are given, in pixels a side.
constexpr int kIconSizes[] = {48, 128, 256};

// The icon at `size` x `size` pixels: RGBA, 8 bits a channel, row 0 at the
// top; transparent outside the rounded square.
std::vector<uint8_t> drawIcon(int size);

// "nubo-<size>.png", the name of the icon of that size.
std::string iconFileName(int size);

// Writes every size into the folder (which must exist).  False when a file
// cannot be written.
bool generateIcons(const std::string& folder);
