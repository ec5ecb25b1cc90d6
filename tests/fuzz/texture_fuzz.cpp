// Fuzzes texture decoding with arbitrary file bytes: never a crash, and a
// decoded image always holds exactly width * height * channels bytes within
// the size limit.  The limit here is smaller than the game's so that a run
// tries thousands of inputs a second instead of decoding huge pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scene/texture.h"

constexpr int kFuzzMaxSide = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    if (!decodeImageBytes(data, size, image, kFuzzMaxSide)) {
        if (!image.pixels.empty()) std::abort();
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > kFuzzMaxSide ||
        image.height > kFuzzMaxSide || image.channels < 1 || image.channels > 4)
        std::abort();
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels)
        std::abort();
    return 0;
}
