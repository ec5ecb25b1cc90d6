// Texture loading on the real driver: one record per file name, the failure
// messages, files that must not be read, and uploads that keep every row of
// the image in place.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "render/shader.h"
#include "scene/texture.h"
#include "support/gl_context.h"
#include "tests/scene/scene_fixtures.h"

using namespace scene_fixtures;

namespace {

// Texels that differ from their neighbours in every channel.
glm::ivec4 noiseTexel(int x, int y) {
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    return glm::ivec4(h % 256, (h >> 8) % 256, (h >> 16) % 256, (h >> 24) % 256);
}

// A texture's mipmap level on the GL side, as RGBA; width 0 past its last.
std::vector<unsigned char> textureLevel(unsigned int texture, int index, int& width) {
    glBindTexture(GL_TEXTURE_2D, texture);
    int height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, index, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A grey texel that differs from its neighbours.
glm::ivec4 greyTexel(int x, int y) {
    const int grey = noiseTexel(x, y).x;
    return glm::ivec4(grey, grey, grey, 255);
}

// What a texture gives a shader: a 64 x 64 picture of it sampled across
// twice its size, at four levels of detail side by side (RGBA, bottom row
// first).
std::vector<unsigned char> sampledPicture(unsigned int texture) {
    static const char* const vertex = R"(#version 440 core
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
})";
    static const char* const fragment = R"(#version 440 core
uniform sampler2D picture;
out vec4 color;
void main() {
    vec2 at = gl_FragCoord.xy / 64.0;
    float lod = floor(gl_FragCoord.x / 64.0) * 0.7;
    color = textureLod(picture, at * 2.0 + 0.13, lod);
})";
    const Shader shader = Shader::fromSources(vertex, fragment);
    EXPECT_TRUE(shader.linked);
    unsigned int target = 0, framebuffer = 0, vertexArray = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 256, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 256, 64);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(shader.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<unsigned char> picture = readPixels(0, 0, 256, 64);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteProgram(shader.program);
    return picture;
}

// Bytes this process has read from files so far, as the kernel counts them.
uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// Opens the writing end of a FIFO once a reader waits on it, if the test is
// still running after a few seconds: a loader stuck opening or reading the
// FIFO then sees its end, and the test fails instead of hanging.
class FifoRescue {
public:
    explicit FifoRescue(const std::string& fifo) : path(fifo), watcher([this] { watch(); }) {}
    ~FifoRescue() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_all();
        watcher.join();
    }
    bool rescued() const { return didRescue; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(5), [this] { return finished; });
        while (!finished) {
            int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // fails while nobody reads
            if (writer >= 0) {
                close(writer);
                didRescue = true;
                return;
            }
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished; });
        }
    }

    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> didRescue{false};
    std::thread watcher;
};

}  // namespace

TEST(Texture, OneRecordPerDistinctFileName) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    std::filesystem::create_directories(dir.file("sub"));
    ASSERT_TRUE(writeSolidPng(dir.file("a.png"), 2, 2, 3, {255, 0, 0, 255}));
    ASSERT_TRUE(writeSolidPng(dir.file("A.png"), 2, 2, 3, {0, 255, 0, 255}));
    ASSERT_TRUE(writeSolidPng(dir.file("sub/b.png"), 4, 2, 4, {0, 0, 255, 128}));

    std::vector<TextureRef> textures;
    testing::internal::CaptureStdout();
    // Case, a leading "./" and a subfolder all make different keys.
    const char* names[] = {"a.png", "A.png", "a.png", "./a.png", "sub/b.png", "A.png"};
    std::vector<int> indices;
    for (const char* name : names) indices.push_back(findOrLoadTexture(textures, dir.path, name));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(indices, (std::vector<int>{0, 1, 0, 2, 3, 1}));
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(textures[3].fileName, "sub/b.png");
    EXPECT_EQ(textures[3].folder, dir.path);
    EXPECT_EQ(textures[3].width, 4);
    EXPECT_EQ(textures[3].height, 2);
    EXPECT_EQ(textures[3].channels, 4);
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_NE(textures[i].id, 0u);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(textures[i].id, textures[j].id);
    }
}

TEST(Texture, FailuresPrintTheirMessageOnceAndStillGiveAName) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("grey.png"), 3, 3, 1, {90, 0, 0, 0}));
    ASSERT_TRUE(writeSolidPng(dir.file("greyalpha.png"), 3, 3, 2, {90, 200, 0, 0}));
    dir.write("broken.png", "not an image at all");

    struct Case {
        std::string name;
        std::string message;
        int channels;
    } cases[] = {
        {"missing.png", "Texture failed to load: " + dir.file("missing.png") + "\n", 0},
        {"broken.png", "Texture failed to load: " + dir.file("broken.png") + "\n", 0},
        {"grey.png", "Unsupported Texture format!" + dir.file("grey.png") + "\n", 1},
        {"greyalpha.png", "Unsupported Texture format!" + dir.file("greyalpha.png") + "\n", 2},
    };
    std::vector<TextureRef> textures;
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        int index = findOrLoadTexture(textures, dir.path, c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_NE(textures[index].id, 0u) << c.name;
        EXPECT_EQ(textures[index].channels, c.channels) << c.name;
        if (c.channels) {
            EXPECT_EQ(textures[index].width, 3) << c.name;
        }

        // Never retried: the second lookup finds the record silently.
        testing::internal::CaptureStdout();
        EXPECT_EQ(findOrLoadTexture(textures, dir.path, c.name), index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        glBindTexture(GL_TEXTURE_2D, textures[index].id);
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 0) << c.name << " must stay without an image";
    }
}

// A material may name any path.  Whatever is there, only a regular file of a
// picture's size is read, and only once its first bytes are a PNG or BMP
// header within the side limit; everything else fails like a missing file,
// after reading no more than a header and without waiting on a FIFO.
TEST(Texture, OnlyFilesThatCanBePicturesAreReadAndNothingBlocks) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    ASSERT_GT(bytesReadSoFar(), 0u) << "the kernel's read count is needed";
    TempDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("picture.png"), 4, 4, 3, {200, 100, 50, 255}));
    std::ifstream pictureFile(dir.file("picture.png"), std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(pictureFile)), std::istreambuf_iterator<char>());
    ASSERT_GT(picture.size(), 24u);
    std::string claimsHuge = picture;  // width and height in the header: 100000 each
    for (size_t at : {16, 20}) claimsHuge.replace(at, 4, std::string("\0\x01\x86\xA0", 4));

    // Sparse files: a start written, the rest a hole that costs no disk.
    auto sparse = [&](const std::string& name, const std::string& start, uintmax_t size) {
        dir.write(name, start);
        std::filesystem::resize_file(dir.file(name), size);
        return dir.file(name);
    };
    std::filesystem::create_directory(dir.file("folder.png"));
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.png"));
    std::filesystem::create_symlink("picture.png", dir.file("link.png"));

    struct Case {
        const char* what;
        std::string path;
        bool loads;
    } cases[] = {
        {"/dev/zero", "/dev/zero", false},
        {"a link to /dev/zero", dir.file("zero.png"), false},
        {"a FIFO", dir.file("fifo.png"), false},
        {"a folder", dir.file("folder.png"), false},
        {"6 GB starting with a picture", sparse("huge.png", picture, uintmax_t(6) << 30), false},
        {"a picture padded to one byte over the limit",
         sparse("over.png", picture, kMaxTextureFileBytes + 1), false},
        {"at the limit, a header claiming 100000 x 100000", sparse("claims.png", claimsHuge, kMaxTextureFileBytes),
         false},
        {"at the limit, no header", sparse("zeros.png", "", kMaxTextureFileBytes), false},
        {"a picture padded to 1 MiB", sparse("padded.png", picture, 1 << 20), true},
        {"a link to a picture", dir.file("link.png"), true},
    };
    FifoRescue rescue(dir.file("fifo.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0, channels = 0;
        testing::internal::CaptureStdout();
        const uint64_t readBefore = bytesReadSoFar();
        unsigned int id = uploadTextureFile(c.path, width, height, channels);
        const uint64_t read = bytesReadSoFar() - readBefore;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(id, 0u);
        if (c.loads) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(width, 4);
            EXPECT_EQ(channels, 3);
        } else {
            EXPECT_EQ(out, "Texture failed to load: " + c.path + "\n");
            EXPECT_LT(read, 64u << 10) << "bytes read";
        }
    }
    EXPECT_FALSE(rescue.rescued()) << "opening or reading the FIFO waited for a writer";
}

TEST(Texture, RgbaUploadHasMipmapsRepeatAndTrilinearFiltering) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("rgba.png"), 8, 4, 4, {10, 20, 30, 40}));
    int width = 0, height = 0, channels = 0;
    unsigned int id = uploadTextureFile(dir.file("rgba.png"), width, height, channels);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(channels, 4);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), id);  // left bound
    GLint alphaBits = 0, lastLevelWidth = 0, value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &lastLevelWidth);
    EXPECT_EQ(lastLevelWidth, 1);  // 8 -> 4 -> 2 -> 1
    const std::pair<GLenum, GLint> parameters[] = {
        {GL_TEXTURE_WRAP_S, GL_REPEAT},
        {GL_TEXTURE_WRAP_T, GL_REPEAT},
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
    };
    for (auto [name, expected] : parameters) {
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        EXPECT_EQ(value, expected) << name;
    }
    std::vector<unsigned char> texel(4 * 8 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    EXPECT_EQ(std::vector<unsigned char>(texel.begin(), texel.begin() + 4),
              (std::vector<unsigned char>{10, 20, 30, 40}));
}

// Rows of 513 RGB pixels are 1539 bytes, not a multiple of 4: with GL's
// default unpack alignment every row after the first would start shifted.
TEST(Texture, RgbRowsOfOddLengthUploadUnskewed) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    const int width = 513, height = 5;
    auto color = [](int x, int y) { return glm::ivec4((x * 7 + y * 31) % 256, (x / 3 + y * 50) % 256, (x ^ y) % 256, 255); };
    ASSERT_TRUE(writePng(dir.file("wide.png"), width, height, 3, color));

    int w = 0, h = 0, channels = 0;
    uploadTextureFile(dir.file("wide.png"), w, h, channels);
    ASSERT_EQ(channels, 3);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += pixels[(static_cast<size_t>(y) * width + x) * 3 + c] != color(x, y)[c];
    EXPECT_EQ(wrong, 0);

    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // the upload leaves the pixel-store state as it found it
}

// The smaller levels are made on the CPU, ahead of the upload, for sides that
// are powers of two; they must be the driver's own texel for texel.  Other
// sides keep the driver's.
TEST(Texture, MipmapsMadeAheadEqualTheDriversOwn) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    struct Case {
        int width, height, channels;
    } cases[] = {{32, 8, 3}, {16, 64, 4}, {12, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.channels));
        const std::string path = dir.file("noise" + std::to_string(c.width) + ".png");
        ASSERT_TRUE(writePng(path, c.width, c.height, c.channels, noiseTexel));
        int width = 0, height = 0, channels = 0;
        const unsigned int ahead = uploadTextureFile(path, width, height, channels);
        const PreparedTexture base = prepareTextureFile(path);
        ASSERT_TRUE(base.decoded);
        unsigned int driver = 0;
        glGenTextures(1, &driver);
        glBindTexture(GL_TEXTURE_2D, driver);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum format = c.channels == 3 ? GL_RGB : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), c.width, c.height, 0, format, GL_UNSIGNED_BYTE,
                     base.levels[0].pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);

        int levels = 0;
        for (int index = 0;; ++index) {
            int w = 0, driverWidth = 0;
            const std::vector<unsigned char> made = textureLevel(ahead, index, w);
            const std::vector<unsigned char> expected = textureLevel(driver, index, driverWidth);
            EXPECT_EQ(w, driverWidth) << "level " << index;
            if (driverWidth == 0) break;
            EXPECT_TRUE(made == expected) << "level " << index;
            ++levels;
        }
        EXPECT_EQ(levels, 1 + static_cast<int>(std::log2(std::max(c.width, c.height))));
        glDeleteTextures(1, &driver);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An RGB file whose texels are all grey is stored one byte a texel, and a
// shader samples it as it would the RGB texture, at every level of detail;
// a single coloured texel keeps a file RGB.
TEST(Texture, GreyFilesTakeAQuarterOfTheMemoryForTheSamePicture) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    struct Case {
        int width, height;
        bool grey;
    } cases[] = {{32, 8, true}, {12, 6, true}, {16, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string name = "grey" + std::to_string(c.width) + ".png";
        ASSERT_TRUE(writePng(dir.file(name), c.width, c.height, 3, [&](int x, int y) {
            return c.grey || x != 5 || y != 3 ? greyTexel(x, y) : glm::ivec4(10, 11, 10, 255);
        }));
        const TextureRef loaded(name, dir.path);
        EXPECT_EQ(loaded.grey, c.grey);
        EXPECT_EQ(loaded.channels, 3) << "the file's";
        GLint greenBits = 0;
        glBindTexture(GL_TEXTURE_2D, loaded.id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &greenBits);
        EXPECT_EQ(greenBits, c.grey ? 0 : 8);

        // The texture as it was stored before: RGB, the same levels.
        std::vector<unsigned char> bytes;
        {
            std::ifstream file(dir.file(name), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        DecodedImage image;
        ASSERT_TRUE(decodeImageBytes(bytes.data(), bytes.size(), image));
        unsigned int rgb = 0;
        glGenTextures(1, &rgb);
        glBindTexture(GL_TEXTURE_2D, rgb);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);  // the driver's levels are ours (MipmapsMadeAheadEqualTheDriversOwn)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        EXPECT_TRUE(sampledPicture(loaded.id) == sampledPicture(rgb));
        glDeleteTextures(1, &rgb);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fast picture's textures leave out their largest level, whether loaded
// that way or copied down from a whole texture: the levels that stay are the
// whole texture's, texel for texel.  A side that is not a power of two keeps
// every level.
TEST(Texture, TexturesLeaveOutTheirLargestLevel) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    struct Case {
        int width, height, channels;
        int dropped;  // levels left out
        bool grey;
    } cases[] = {{32, 8, 3, 1, false}, {16, 64, 4, 1, false}, {12, 6, 4, 0, false}, {8, 32, 3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.channels));
        const std::string name = "noise" + std::to_string(c.width) + ".png";
        ASSERT_TRUE(writePng(dir.file(name), c.width, c.height, c.channels, c.grey ? greyTexel : noiseTexel));
        const TextureRef whole(name, dir.path);
        const TextureRef loaded(name, dir.path, nullptr, 1);
        TextureRef copied(name, dir.path);
        const unsigned int before = copied.id;
        dropTextureLevels(copied, 1);
        EXPECT_EQ(loaded.levelsDropped, c.dropped);
        EXPECT_EQ(copied.levelsDropped, c.dropped);
        EXPECT_EQ(copied.id != before, c.dropped > 0) << "a new, smaller texture";
        EXPECT_EQ(loaded.width, c.width) << "the file's size";
        EXPECT_EQ(copied.grey, c.grey);
        if (c.grey) {
            EXPECT_TRUE(sampledPicture(copied.id) == sampledPicture(loaded.id)) << "still sampled grey";
        }
        for (const TextureRef* smaller : {&loaded, static_cast<const TextureRef*>(&copied)}) {
            for (int index = 0;; ++index) {
                int width = 0, expectedWidth = 0;
                const std::vector<unsigned char> texels = textureLevel(smaller->id, index, width);
                const std::vector<unsigned char> expected = textureLevel(whole.id, index + c.dropped, expectedWidth);
                EXPECT_EQ(width, expectedWidth) << "level " << index;
                if (width == 0 || expectedWidth == 0) break;
                EXPECT_TRUE(texels == expected) << "level " << index;
            }
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Files decoded on worker threads while the GL thread uploads: the records
// are those of files loaded one by one, each file is taken once, and a file
// that fails says so as it would have.
TEST(Texture, FilesDecodedOnWorkersGiveTheSameRecords) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("a.png"), 8, 8, 3, {255, 0, 0, 255}));
    ASSERT_TRUE(writeSolidPng(dir.file("b.png"), 4, 2, 4, {0, 0, 255, 128}));
    const std::vector<std::string> names = {"a.png", "missing.png", "b.png"};

    std::vector<TextureRef> alone, ahead;
    testing::internal::CaptureStdout();
    for (const std::string& name : names) findOrLoadTexture(alone, dir.path, name);
    const std::string aloneSaid = testing::internal::GetCapturedStdout();
    {
        TextureDecodes decodes(dir.path, names, 2);
        testing::internal::CaptureStdout();
        for (const char* name : {"b.png", "a.png", "missing.png", "a.png"})
            findOrLoadTexture(ahead, dir.path, name, &decodes);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), aloneSaid);
        PreparedTexture again;
        EXPECT_FALSE(decodes.take("a.png", again)) << "taken once";
        EXPECT_FALSE(decodes.take("c.png", again)) << "never asked for";
    }
    ASSERT_EQ(ahead.size(), 3u);
    for (const TextureRef& record : ahead) {
        SCOPED_TRACE(record.fileName);
        auto same = std::find_if(alone.begin(), alone.end(),
                                 [&](const TextureRef& other) { return other.fileName == record.fileName; });
        ASSERT_NE(same, alone.end());
        EXPECT_EQ(record.width, same->width);
        EXPECT_EQ(record.height, same->height);
        EXPECT_EQ(record.channels, same->channels);
    }
}

// A decoder left with files it never started stops without them: of fifty
// files, each taking the workers a while, only those begun before the end
// are opened at all (the folder's open events, from the kernel, tell).
TEST(Texture, DecodesNotTakenEndWithTheirOwner) {
    TempDir dir;
    ASSERT_TRUE(writeSolidPng(dir.file("f00.png"), 1024, 1024, 4, {1, 2, 3, 4}));
    std::vector<std::string> names = {"f00.png"};
    for (int i = 1; i < 50; ++i) {
        names.push_back("f" + std::to_string(100 + i).substr(1) + ".png");
        std::filesystem::copy_file(dir.file("f00.png"), dir.file(names.back()));
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path.c_str(), IN_OPEN), 0);
    { TextureDecodes decodes(dir.path, names, 2); }

    std::set<std::string> opened;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) opened.insert(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_LT(opened.size(), names.size() / 2) << "the workers went on decoding after their owner was gone";
}
