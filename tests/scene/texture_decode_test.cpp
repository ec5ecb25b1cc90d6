// Texture decoding from bytes, without GL: what is accepted, and the damaged
// or hostile files that are refused before they can hurt.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/texture.h"
#include "support/gl_context.h"
#include "tests/scene/scene_fixtures.h"

using namespace scene_fixtures;

namespace {

// Hands whole files to decodeImageBytes as byte vectors and checks the verdict, the size, the
// channel count and the pixels. The bytes come from seed files, from PNGs written to a temporary
// folder, and from copies of one seed patched in memory. A file that cannot be opened yields an
// empty vector here and not an error, so the case loop checks for that before it decodes.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::string kSeeds = std::string(NUBO_TEST_DIR) + "/fuzz/seeds/texture/";

}  // namespace

TEST(TextureDecode, AcceptedAndRefusedFiles) {
    TempDir dir;
    // The limit itself is accepted and one more is refused, for width and height separately. The
    // other side is 1, which keeps these files small.
    ASSERT_TRUE(writeSolidPng(dir.file("wide.png"), kMaxTextureSide, 1, 1, {10, 0, 0, 0}));
    ASSERT_TRUE(writeSolidPng(dir.file("too_wide.png"), kMaxTextureSide + 1, 1, 1, {10, 0, 0, 0}));
    ASSERT_TRUE(writeSolidPng(dir.file("too_tall.png"), 1, kMaxTextureSide + 1, 3, {10, 0, 0, 0}));

    std::vector<unsigned char> png = fileBytes(kSeeds + "rgba.png");
    ASSERT_GT(png.size(), 40u);
    std::vector<unsigned char> truncated(png.begin(), png.begin() + png.size() / 2);
    // The header's width and height patched to 1048576 each; the pixels stay tiny.
    std::vector<unsigned char> claimsHuge = png;
    // PNG numbers are big-endian, so 00 10 00 00 is 1048576. The width starts at byte 16, after
    // the 8-byte signature and the first chunk's 4-byte length and 4-byte type; the height follows
    // at 20.
    const unsigned char huge[8] = {0, 0x10, 0, 0, 0, 0x10, 0, 0};
    for (size_t i = 0; i < 8; ++i) claimsHuge.at(16 + i) = huge[i];
    // The first data chunk's length patched to 2 GB: a lie the file is far too short for.
    std::vector<unsigned char> hugeChunk = png;
    // Walks the chunks from just after the signature. Each has 4 bytes of length, 4 of type, its
    // data and a 4-byte checksum, hence the step of 12 + length: the 13-byte header chunk at 8
    // leads to the next at 33.
    for (size_t i = 8; i + 8 <= hugeChunk.size();) {
        size_t length = size_t(hugeChunk[i]) << 24 | size_t(hugeChunk[i + 1]) << 16 |
                        size_t(hugeChunk[i + 2]) << 8 | hugeChunk[i + 3];
        if (std::string(hugeChunk.begin() + i + 4, hugeChunk.begin() + i + 8) == "IDAT") {
            // Only the top byte changes, which lifts the length to at least 0x7F000000, or
            // 2130706432. The walk has to stop here, as it could no longer step by this length.
            hugeChunk[i] = 0x7F;
            break;
        }
        i += 12 + length;
    }
    std::string text = "this is not a picture";

    // For a refused file the size and channels are 0, because the loop expects a failed decode to
    // clear the image.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool decoded;
        int width, height, channels;
    } cases[] = {
        {"RGB PNG", fileBytes(kSeeds + "rgb.png"), true, 3, 2, 3},
        {"RGBA PNG", png, true, 2, 2, 4},
        {"grey PNG (decoded; the uploader refuses it)", fileBytes(kSeeds + "grey.png"), true, 2, 3, 1},
        {"JPEG (refused: the system decoder's JPEG reader is unsafe)", fileBytes(kSeeds + "rgb.jpg"), false, 0, 0, 0},
        {"GIF", fileBytes(kSeeds + "rgb.gif"), false, 0, 0, 0},
        {"TGA", fileBytes(kSeeds + "rgb.tga"), false, 0, 0, 0},
        {"BMP", fileBytes(kSeeds + "rgb.bmp"), true, 2, 2, 3},
        {"as wide as allowed", fileBytes(dir.file("wide.png")), true, kMaxTextureSide, 1, 1},
        {"one pixel too wide", fileBytes(dir.file("too_wide.png")), false, 0, 0, 0},
        {"one pixel too tall", fileBytes(dir.file("too_tall.png")), false, 0, 0, 0},
        {"PNG cut in half", truncated, false, 0, 0, 0},
        {"PNG header claiming 1048576 x 1048576", claimsHuge, false, 0, 0, 0},
        {"PNG data chunk claiming 2 GB", hugeChunk, false, 0, 0, 0},
        {"JPEG Huffman table with more than 256 codes", fileBytes(kSeeds + "huffman_overrun.jpg"), false, 0, 0, 0},
        {"the same after 0xFF fill bytes", fileBytes(kSeeds + "huffman_overrun_fill.jpg"), false, 0, 0, 0},
        {"text", std::vector<unsigned char>(text.begin(), text.end()), false, 0, 0, 0},
        {"nothing", {}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a missing fixture would arrive as no bytes, be refused, and pass in each
        // row that expects a refusal.
        ASSERT_FALSE(c.bytes.empty() && std::string(c.name) != "nothing") << "fixture file missing";
        DecodedImage image;
        image.width = 99;  // a failed decode leaves nothing of an earlier one
        EXPECT_EQ(decodeImageBytes(c.bytes.data(), c.bytes.size(), image), c.decoded);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.channels, c.channels);
        // Also ties the buffer to the size: 3 x 2 x 3 = 18 bytes for the RGB picture, and none
        // after a refusal.
        EXPECT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * c.height * c.channels);
    }
}

TEST(TextureDecode, PixelsArePackedRowsTopFirst) {
    std::vector<unsigned char> bytes = fileBytes(kSeeds + "rgb.png");
    DecodedImage image;
    ASSERT_TRUE(decodeImageBytes(bytes.data(), bytes.size(), image));
    // A red 3 x 2 picture: every pixel (255, 0, 0), no row padding.
    ASSERT_EQ(image.pixels.size(), 18u);
    // Three bytes a pixel, so i takes 0, 3 and so on up to 15. The size assertion above keeps i +
    // 2 inside the buffer.
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        EXPECT_EQ(image.pixels[i], 255);
        EXPECT_EQ(image.pixels[i + 1], 0);
        EXPECT_EQ(image.pixels[i + 2], 0);
    }
}
