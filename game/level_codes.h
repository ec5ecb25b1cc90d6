// The answers of the seven puzzle stations.  They belong to the level: the
// level generator builds every clue from them (the vault and room 4 boards,
// the booth plates, the clock's hands, the dice's top faces, the number
// sequence, the number of lamps) and the stations compare the typed digits
// with them, so both read this one list.  After changing a code, run
// nubo_level_gen assets/models/update/NewModel_without_PHYSX.
#pragma once

#include <array>

// Station k's code, decimal digits only.  Lengths 4, 1, 4, 3, 2, 1, 3.
//   0: the vault board seen through the peephole in the start hall
//   1: the number of yellow lamps in room C
//   2: the board in room 4, seen through the clue view from the west gallery
//   3: the clock in the east gallery (7:45)
//   4: the top faces of the red and the blue die
//   5: the next number of 2 4 6 ? 10
//   6: the three booth digits, in the order of their peepholes
constexpr std::array<const char*, 7> kStationCodes = {"4728", "5", "5093", "745", "62", "8", "381"};
