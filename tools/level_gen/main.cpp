// nubo_level_gen <output folder>: writes the puzzle level into the folder.
// The game reads it from assets/models/update/NewModel_without_PHYSX.
#include <cstdio>

#include "tools/level_gen/level_gen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (!generateLevel(argv[1])) return 1;
    std::printf("Level written to %s\n", argv[1]);
    return 0;
}
