// Each clue is derived from its station's code, so that the two cannot
// disagree; the static_asserts keep the codes within what a clue can show.
#include "tools/level_gen/level_clues.h"

#include "game/level_codes.h"

namespace {

constexpr int digit(const char* code, int i) { return code[i] - '0'; }

// Room C's lamp places, the first ones yellow: one high under the ceiling,
// two on the west wall beside the doorway (behind the player who enters),
// the others round the room.  The rest alternate red and blue.
std::vector<LampClue> lamps() {
    struct Place {
        double x0, x1, y0, y1, z0, z1;
    };
    // Squares 1.6 wide standing 0.2 out of the walls, most of them just above
    // the eye of a player walking in (it is at 12), where they are seen
    // without looking for them; the two high ones are seen on looking up.
    constexpr double low0 = 13.0, low1 = 14.6, high0 = 18.8, high1 = 20.4;
    const Place places[] = {
        {5.7, 7.3, high0, high1, -15, -14.8},  // north wall, high
        {0, 0.2, low0, low1, -0.8, 0.8},       // west wall, south of the doorway
        {2.2, 3.8, low0, low1, -15, -14.8},    // north wall
        {12.8, 13, low0, low1, 3.2, 4.8},      // east wall, south end
        {10.2, 11.8, 15.0, 16.6, 6.8, 7},      // south wall, above the sign beside the door
        {0, 0.2, low0, low1, -13.8, -12.2},    // west wall, north of the doorway
        {9.2, 10.8, low0, low1, -15, -14.8},   // north wall
        {12.8, 13, low0, low1, -12.8, -11.2},  // east wall, north end
        {0.7, 2.3, low0, low1, 6.8, 7},        // south wall, west end
        {0, 0.2, low0, low1, 3.2, 4.8},        // west wall, south end
        {12.8, 13, high0, high1, -0.8, 0.8},   // east wall, high
    };
    static_assert(kStationCodes[1][1] == '\0' && kStationCodes[1][0] >= '1' && kStationCodes[1][0] <= '7',
                  "room C has places for one to seven yellow lamps among the others");
    const int yellow = digit(kStationCodes[1], 0);
    std::vector<LampClue> out;
    int others = 0;
    for (int i = 0; i < static_cast<int>(sizeof places / sizeof places[0]); ++i) {
        const Place& p = places[i];
        LampColour colour = LampColour::Yellow;
        if (i >= yellow) colour = others++ % 2 == 0 ? LampColour::Red : LampColour::Blue;
        out.push_back({p.x0, p.x1, p.y0, p.y1, p.z0, p.z1, colour});
    }
    return out;
}

// The legend pairs the digits with symbols in no pattern, so that neither a
// ring reads as 0 nor a bar as 1.
constexpr std::array<Symbol, 10> kLegend = {Symbol::Crescent, Symbol::Square,    Symbol::Disc,  Symbol::Triangle,
                                            Symbol::Cross,    Symbol::Ring,      Symbol::Hourglass,
                                            Symbol::Diamond,  Symbol::Plus,      Symbol::Bars};

ClockClue clock() {
    static_assert(kStationCodes[3][0] >= '1' && kStationCodes[3][0] <= '9' && kStationCodes[3][1] >= '0' &&
                      kStationCodes[3][1] <= '5' && kStationCodes[3][2] >= '0' && kStationCodes[3][2] <= '9' &&
                      kStationCodes[3][3] == '\0',
                  "station 3's code is a time h:mm");
    const float hours = static_cast<float>(digit(kStationCodes[3], 0));
    const float minutes = static_cast<float>(digit(kStationCodes[3], 1) * 10 + digit(kStationCodes[3], 2));
    // The true hands, clockwise from 12, then as a mirror shows them: left
    // and right change places, so an angle a becomes 360 - a.
    const float hour = (hours + minutes / 60.0f) * 30.0f, minute = minutes * 6.0f;
    auto mirrored = [](float degrees) { return degrees == 0.0f ? 0.0f : 360.0f - degrees; };
    ClockClue c;
    c.hourHand = mirrored(hour);
    c.minuteHand = mirrored(minute);
    c.numerals = {{12, mirrored(0.0f)}, {6, mirrored(180.0f)}};
    c.numeralsReversed = true;
    return c;
}

// A die lying on `bottom`: faces +z, -z, +x, -x, +y, -y.  Opposite faces add
// to 7, and the faces 1, 2 and 3 turn counterclockwise round the corner
// where they meet, seen from outside, as on a real (Western) die.
DieFaces dieLyingOn(int bottom) {
    const int top = 7 - bottom;
    int lows[2], n = 0;
    for (int low = 1; low <= 3; ++low)
        if (low != top && low != bottom) lows[n++] = low;
    // Normals of the six faces in the order above.
    const int normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int xLow = 0; xLow < 2; ++xLow) {
        const int z = lows[0], x = xLow == 0 ? lows[1] : 7 - lows[1];
        const DieFaces faces = {z, 7 - z, x, 7 - x, top, bottom};
        const int* n1 = nullptr;
        const int* n2 = nullptr;
        const int* n3 = nullptr;
        for (int f = 0; f < 6; ++f) {
            if (faces[f] == 1) n1 = normals[f];
            if (faces[f] == 2) n2 = normals[f];
            if (faces[f] == 3) n3 = normals[f];
        }
        const int turn = n1[0] * (n2[1] * n3[2] - n2[2] * n3[1]) - n1[1] * (n2[0] * n3[2] - n2[2] * n3[0]) +
                         n1[2] * (n2[0] * n3[1] - n2[1] * n3[0]);
        if (turn > 0) return faces;
    }
    return {};  // not reached: one of the two ways round is right
}

}  // namespace

StationClues stationClues() {
    StationClues clues;
    clues.lamps = lamps();

    static_assert(kStationCodes[2][4] == '\0', "station 2's code has four digits");
    clues.legend = kLegend;
    for (int i = 0; i < 4; ++i) clues.board[i] = kLegend[digit(kStationCodes[2], i)];

    clues.clock = clock();

    static_assert(kStationCodes[4][0] >= '1' && kStationCodes[4][0] <= '6' && kStationCodes[4][1] >= '1' &&
                      kStationCodes[4][1] <= '6' && kStationCodes[4][2] == '\0',
                  "station 4's code is the two faces the dice lie on");
    clues.redDie = dieLyingOn(digit(kStationCodes[4], 0));
    clues.blueDie = dieLyingOn(digit(kStationCodes[4], 1));

    // Steps of 1, 2, 3, 4, 5 between the numbers; the fourth is the code.
    static_assert(kStationCodes[5][0] >= '6' && kStationCodes[5][0] <= '9' && kStationCodes[5][1] == '\0',
                  "station 5's code is one digit from 6 to 9");
    int term = digit(kStationCodes[5], 0) - 6;
    for (int step = 1; step <= 6; ++step) {
        clues.sequence.push_back(term);
        term += step;
    }
    clues.missing = 3;

    // Booth A shows the middle digit, "not first"; booth B the last, "after"
    // the middle one; booth C the first, "before" the last.  Only the code's
    // order satisfies all three, and none alone gives its place.
    static_assert(kStationCodes[6][3] == '\0' && kStationCodes[6][0] != kStationCodes[6][1] &&
                      kStationCodes[6][1] != kStationCodes[6][2] && kStationCodes[6][0] != kStationCodes[6][2],
                  "station 6's code is three different digits");
    const char* c6 = kStationCodes[6];
    clues.booths = {{{c6[1], BoothSign::NotFirst, ' '}, {c6[2], BoothSign::After, c6[1]},
                     {c6[0], BoothSign::Before, c6[2]}}};
    return clues;
}

std::array<std::string, 2> boothSignWords(const BoothClue& booth) {
    switch (booth.sign) {
    case BoothSign::NotFirst: return {"NOT", "FIRST"};
    case BoothSign::After: return {"AFTER", std::string(1, booth.other)};
    case BoothSign::Before: return {"BEFORE", std::string(1, booth.other)};
    }
    return {"", ""};
}
