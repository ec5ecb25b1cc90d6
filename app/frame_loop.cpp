#include "app/frame_loop.h"

int runGame() { return 0; }
