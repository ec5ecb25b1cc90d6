// The image decoder compiled into the fuzz target itself, so that the fuzzer
// sees its branches (the system library is not instrumented).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
