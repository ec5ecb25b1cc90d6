// What the clues of stations 1 to 6 show, derived from the codes: the level's
// geometry and pictures are drawn from this one record, and a test reads it
// back and checks each station's rule against the code.
#pragma once

#include <array>
#include <string>
#include <vector>

enum class LampColour { Yellow, Red, Blue };

// A wall lamp of room C: a self-lit box.
struct LampClue {
    double x0, x1, y0, y1, z0, z1;
    LampColour colour;
};

// The legend's ten symbols.
enum class Symbol { Triangle, Disc, Cross, Square, Ring, Diamond, Hourglass, Plus, Crescent, Bars };

// The clock as painted on the wall: angles clockwise from the top, degrees.
// Its only numerals are 12 and 6, the two a mirror leaves in place, painted
// reversed: numerals all round would let the hands be read against them
// without a thought.
struct ClockNumeral {
    int value;
    float at;
};
struct ClockClue {
    float hourHand = 0, minuteHand = 0;
    std::vector<ClockNumeral> numerals;
    bool numeralsReversed = false;  // each numeral painted as its mirror image
};

// A die's pips per face, in the order +z, -z, +x, -x, +y (top), -y (bottom).
using DieFaces = std::array<int, 6>;

// A booth's sign about its own place in the code: "NOT FIRST", "AFTER d",
// "BEFORE d".
enum class BoothSign { NotFirst, After, Before };
struct BoothClue {
    char digit;      // the big digit on the plate
    BoothSign sign;
    char other;      // the digit After and Before name
};

struct StationClues {
    std::vector<LampClue> lamps;      // room C: station 1
    std::array<Symbol, 10> legend{};  // station 2: legend[d] is the symbol of digit d
    std::array<Symbol, 4> board{};    // station 2: room 4's board, left to right
    ClockClue clock;                  // station 3
    DieFaces redDie{}, blueDie{};     // station 4
    std::vector<int> sequence;        // station 5: the panel's numbers...
    size_t missing = 0;               // ...with this one shown as "?"
    std::array<BoothClue, 3> booths{};  // station 6: booths A, B, C
};

StationClues stationClues();

// The sign's words on a booth plate, two lines: {"AFTER", "2"}.
std::array<std::string, 2> boothSignWords(const BoothClue& booth);
