// nubo_sound_gen <output folder>: writes the game's sounds into the folder.
// The game reads them from assets/sounds.
#include <cstdio>

#include "tools/sound_gen/sound_gen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (!generateSounds(argv[1])) return 1;
    std::printf("Sounds written to %s\n", argv[1]);
    return 0;
}
