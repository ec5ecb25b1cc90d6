/*
 * Hands the command line to runGame and returns its result.
 */
#include "app/frame_loop.h"

int main(int argc, char** argv) { return runGame(argc, argv); }
