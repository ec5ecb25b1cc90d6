// Finding the way through the level: a colour band along the walls of each
// wing, and signs beside the doorways naming the wing behind them and the
// stations that lie that way, with an arrow; in the north hall, signs to the
// eye-pieces of the last station's clues.  Written after the level's own
// objects, so that nothing the stations count on moves.
#pragma once

#include <string>
#include <vector>

// Which way a sign's arrow points, as its reader sees it.
enum class SignArrow { Left, Right, Up };

// Which way a sign faces (its reader stands on that side of it).
enum class SignFacing { PlusX, MinusX, PlusZ, MinusZ };

struct WaySign {
    std::string caption;     // the wing or the thing the arrow leads to, in the band across the top
    std::string label;       // the big line: station numbers counted from 1 ("2-7"), or "EYE 1"
    SignArrow arrow;
    SignFacing facing;
    double plane;            // x (facing +-x) or z (facing +-z) of the sign, 0.03 off its wall
    double centre;           // z (facing +-x) or x (facing +-z) of its middle
    double width;            // world units; the height is half of it, from y 12 up
    std::vector<int> stations;  // the stations (indices from 0) it leads to; empty for an eye-piece sign
    int clue = -1;              // for an eye-piece sign: the last station's clue view it leads to (0..2)
};

constexpr double kSignBottom = 12.0;  // every sign's lower edge, a little above the eye

// Every sign, in the order of the level's way from the start.
const std::vector<WaySign>& waySigns();

// A wing: its name, the colour of its band, and the rooms it spans
// (interiors as x0, x1, z0, z1).
struct Wing {
    std::string name;        // as the signs write it
    std::string object;      // the band's object name
    std::string material;    // the band's material
    double r, g, b;          // band colour
    std::vector<std::vector<double>> rooms;
};
const std::vector<Wing>& wings();

// The bands run along the walls from the floor up to this height (or the
// top of a lower wall, a window's sill), under every picture: their lower
// edge is the floor's own, so each adds one edge to the picture.
constexpr double kBandBottom = 3.9;
constexpr double kBandTop = 9.0;

// The bands' and the signs' objects as OBJ text to follow levelText (whose
// vertices and normals it counts; its walls give the bands their places).
std::string wayObjText(const std::string& levelText);
// Their materials, to follow the level's.
std::string wayMtlText();
// Their texture (the signs' atlas), written into dir; its name.
bool writeWayTextures(const std::string& dir);
std::vector<std::string> wayTextureNames();
