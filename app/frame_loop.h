// The game's entry: start-up, the frame loop and shutdown.
#pragma once

int runGame();
