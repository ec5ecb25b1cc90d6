// The answers of the seven puzzle stations and their hints.  They belong to
// the level: the level generator builds every clue from the codes (the vault
// board, the lamps of room C, the symbol board and its legend, the mirrored
// clock, the dice, the number sequence, the booth plates) and the stations
// compare the typed digits with them, so both read this one list.  After
// changing a code, run nubo_level_gen assets/models/update/NewModel_without_PHYSX.
#pragma once

#include <array>

// Station k's code, decimal digits only.  Lengths 4, 1, 4, 3, 2, 1, 3.
//   0: the vault board seen through the peephole in the start hall (shown plainly: the tutorial)
//   1: the number of yellow lamps in room C, among red and blue ones
//   2: room 4's board of four symbols, read through the legend in the west gallery
//   3: the true time of the mirrored clock in the east gallery, h:mm
//   4: the faces the red and the blue die lie on (7 minus their top faces)
//   5: the missing number of the panel's sequence
//   6: the three booth digits, in the one order their signs allow
constexpr std::array<const char*, 7> kStationCodes = {"4728", "6", "8316", "250", "35", "9", "527"};

// H's three hints for each station, in turn: where to go, what to look at,
// how to read it.  They never say the code.  A key is named by its action's
// settings name in braces and shown as the key bound to it.
constexpr std::array<std::array<const char*, 3>, 7> kStationHints = {{
    {{"Go to the panel on the south wall of the start hall.",
      "Look at the brass eye-piece on the east wall and press {key_clue_view}.",
      "Type the four digits seen in the vault, then Enter."}},
    {{"Go east through the passage into the room with the lamps.",
      "Turn round in the room: lamps hang on every wall, two of them high.",
      "Count only the yellow lamps: their number is the code."}},
    {{"Go south into the long gallery; the panel is on its south wall.",
      "Look east at the crates with the eye and press {key_clue_view}; find the chart.",
      "Read each symbol of the far board as its digit on the chart."}},
    {{"Go east past the crates; the panel is on the south wall.",
      "Look at the clock on the east wall; the panel shows a mirror.",
      "The clock is painted mirrored: flip it and read the time h:mm."}},
    {{"Go through the great doors and east to the room with the dice.",
      "Look at the red and the blue die; the arrows point down.",
      "Opposite faces of a die add up to 7: type the faces they lie on."}},
    {{"Go into the room past the lowered barrier south of the long hall.",
      "Look at the numbers on the panel: one of them is missing.",
      "Watch how the steps between the numbers grow, one more each time."}},
    {{"Go north into the hall of the three sealed booths.",
      "Find EYE 1, 2 and 3 on the booths' outer walls; {key_clue_view} at each, in turn.",
      "Each booth: a digit and a sign on its place. One order fits all."}},
}};

// What a station's right code moved where the player cannot see it from the
// panel, said in a line when it happens (empty: all of it is in sight).
//   4: the two barriers, one into room 5 south of the long hall, one into
//      the north hall, heard but not seen from the dice room
constexpr std::array<const char*, 7> kStationOpenedElsewhere = {
    "", "", "", "", "Two barriers went down: into the room south of the long hall, and into the north hall.", "",
    ""};
