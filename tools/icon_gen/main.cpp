// nubo_icon_gen <output folder>: writes the game's desktop icons into the
// folder.  They are committed under packaging/icons.
#include <cstdio>

#include "tools/icon_gen/icon_gen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (!generateIcons(argv[1])) {
        std::printf("Could not write the icons into %s\n", argv[1]);
        return 1;
    }
    std::printf("Icons written to %s\n", argv[1]);
    return 0;
}
