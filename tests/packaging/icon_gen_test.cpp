// The committed desktop icons must be exactly what the generator draws, and
// each must be an icon a menu can show: square RGBA of its size,
// transparent in the corners, opaque in the middle.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "support/gl_context.h"
#include "tools/icon_gen/icon_gen.h"

namespace {

const std::string kCommittedIcons = std::string(NUBO_TEST_DIR) + "/../packaging/icons";

// Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string, not
// an error, so callers have to check for that.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(IconGenerator, RegeneratedIconsEqualTheCommittedFiles) {
    TempDir dir;
    ASSERT_TRUE(generateIcons(dir.path));
    for (int size : kIconSizes) {
        const std::string name = iconFileName(size);
        const std::string fresh = readAll(dir.file(name));
        // Without this check, a fresh and a committed file that were both missing would read as
        // empty and compare equal.
        ASSERT_FALSE(fresh.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps raw image bytes out of the failure message.
        EXPECT_TRUE(fresh == readAll(kCommittedIcons + "/" + name))
            << name << " differs from the committed icon; run nubo_icon_gen " << kCommittedIcons;
    }
}

TEST(IconGenerator, EveryIconIsSquareRgbaWithTransparentCorners) {
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        int width = 0, height = 0, channels = 0;
        // Requesting 0 channels keeps the file's own count, so alphaAt's stride of 4 holds only
        // once channels is known to be 4.
        stbi_uc* pixels =
            stbi_load((kCommittedIcons + "/" + iconFileName(size)).c_str(), &width, &height, &channels, 0);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        ASSERT_EQ(channels, 4);
        // Alpha is the fourth byte of a pixel: at width 48, (47, 0) reads byte 47 * 4 + 3 = 191.
        auto alphaAt = [&](int x, int y) { return pixels[(y * width + x) * 4 + 3]; };
        EXPECT_EQ(alphaAt(0, 0), 0);
        EXPECT_EQ(alphaAt(size - 1, 0), 0);
        EXPECT_EQ(alphaAt(0, size - 1), 0);
        EXPECT_EQ(alphaAt(size - 1, size - 1), 0);
        EXPECT_EQ(alphaAt(size / 2, size / 2), 255);
        // The drawing must also reach close to the top edge: at size 48 this is column 24, row 4.
        EXPECT_EQ(alphaAt(size / 2, size / 10), 255);
        stbi_image_free(pixels);
    }
}
