// Texture files of the level's materials: one GL texture per distinct file name.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PreparedTexture;
class TextureDecodes;

// One loaded texture.  Records are only appended to a model's list, so an
// index into it stays valid for the model's lifetime.
struct TextureRef {
    std::string folder;    // folder of the model file, joined to fileName with "/"
    std::string fileName;  // exactly as the material names it; the key of the list
    int width = 0;         // pixels, as decoded (meaningless when loading failed)
    int height = 0;        // pixels, as decoded
    int channels = 0;      // channel count of the file: 3 RGB, 4 RGBA, 1 or 2 grey
    unsigned int id = 0;   // GL texture name; never 0, even when loading failed
    int levelsDropped = 0; // mipmap levels left out from the largest down (its level 0 is the file's level this)
    bool grey = false;     // an RGB file whose texels are all grey, stored one byte a texel

    // Loads folder + "/" + fileName, or uploads it as already prepared,
    // leaving out its `dropLevels` largest mipmap levels where its sides are
    // powers of two.  Needs a current GL context.
    TextureRef(const std::string& fileName, const std::string& folder, PreparedTexture* prepared = nullptr,
               int dropLevels = 0);
};

// Leaves out the texture's largest mipmap levels up to `levels` of them in
// all, copying the rest into a smaller texture (a new name) on the GL side;
// nothing for a texture that failed to load, whose sides are not powers of
// two, or that already leaves out as many.
void dropTextureLevels(TextureRef& texture, int levels);

// Index of the record whose fileName equals fileName byte for byte; loads and
// appends a new record when there is none (taking the file from decodes when
// it was prepared there).
int findOrLoadTexture(std::vector<TextureRef>& textures, const std::string& folder, const std::string& fileName,
                      TextureDecodes* decodes = nullptr, int dropLevels = 0);

// Largest side of a texture image, in pixels.  A few bytes of a damaged or
// hostile file can claim an image of gigabytes; such files are refused
// before any pixel is decoded.
constexpr int kMaxTextureSide = 8192;

// Largest texture file read, in bytes.  The largest picture the decoder
// accepts is a 16-bit RGBA PNG of kMaxTextureSide pixels a side: stored
// without compression its data is one filter byte plus 8 bytes a pixel per
// row, 8192 * 65537 bytes (512 MiB).  A BMP needs at most 4 bytes a pixel
// (256 MiB).  On top: 1/64 for the framing of that data (stored deflate
// blocks add 5 bytes per 65535, each PNG chunk 12 bytes: under 1/64 for
// chunks of 1 KiB or more), and 16 MiB for headers, palette and metadata
// chunks (colour profiles, text).  About 536 MiB in all; a larger file is
// refused before it is read.
constexpr size_t kMaxTextureFileBytes =
    static_cast<size_t>(kMaxTextureSide) * (1 + static_cast<size_t>(kMaxTextureSide) * 8) / 64 * 65 +
    (static_cast<size_t>(16) << 20);

// Pixels of an image file decoded in memory, rows top first, tightly packed.
struct DecodedImage {
    int width = 0;     // pixels
    int height = 0;    // pixels
    int channels = 0;  // as stored in the file: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    std::vector<unsigned char> pixels;  // width * height * channels bytes; empty on failure
};

// Decodes PNG or BMP file bytes, keeping the file's channel count.  False
// for bytes that are not such an image (other formats included), and for
// images wider or taller than maxSide pixels.  Needs no GL.
bool decodeImageBytes(const unsigned char* bytes, size_t size, DecodedImage& image,
                      int maxSide = kMaxTextureSide);

// Decodes an RGB or RGBA image file and uploads it with mipmaps, repeat
// wrapping and trilinear filtering.  Always returns a fresh texture name; on
// failure it prints "Texture failed to load: " or "Unsupported Texture format!"
// with the path, and the name stays without an image.  Only a regular file
// (after following links) of at most kMaxTextureFileBytes is read, and only
// once its first bytes show a PNG or BMP within kMaxTextureSide; devices,
// FIFOs and folders fail like a missing file, without blocking.
unsigned int uploadTextureFile(const std::string& path, int& width, int& height, int& channels);

// A texture file made ready for upload without GL: decoded, and with its
// smaller mipmap levels when both sides are powers of two (for other sides
// the GL driver makes them at upload).
struct PreparedTexture {
    bool decoded = false;              // the file was read and decoded
    // An RGB file whose every texel has equal red, green and blue: the levels
    // are one-channel images of the red, and the texture is stored that way
    // and sampled as grey, a quarter of the memory for the same picture.
    bool grey = false;
    std::vector<DecodedImage> levels;  // level 0 first; empty unless decoded
};

// Reads and prepares a texture file, checked as uploadTextureFile says.
// Needs no GL: worker threads call it.
PreparedTexture prepareTextureFile(const std::string& path);

// The next mipmap level of an image whose sides are powers of two, as Mesa's
// drivers make it: each texel is the rounded mean of the rounded means of
// its two pairs of texels in a row (a side of 1 stays 1).
DecodedImage halveImage(const DecodedImage& image);

// Uploads a prepared texture file (path names it in messages) with
// uploadTextureFile's settings and messages, from its prepared level
// `firstLevel` on (which must exist).  width and height are the file's.
// Returns a fresh texture name.
unsigned int uploadPreparedTexture(const std::string& path, const PreparedTexture& prepared, int& width,
                                   int& height, int& channels, int firstLevel = 0);

// Texture files of a folder prepared on worker threads, in the order given,
// while the GL thread goes on; each is taken once, by file name.
class TextureDecodes {
public:
    TextureDecodes(std::string folder, const std::vector<std::string>& fileNames, unsigned int threads);
    ~TextureDecodes();  // files not started are left out; waits for the workers
    TextureDecodes(const TextureDecodes&) = delete;
    TextureDecodes& operator=(const TextureDecodes&) = delete;

    // Waits for the file and moves it out; false when it was not asked for
    // or was taken before.
    bool take(const std::string& fileName, PreparedTexture& prepared);

private:
    struct Slot {
        std::string fileName;
        PreparedTexture texture;
        bool done = false, taken = false;
    };
    void work();

    std::string folder;
    std::vector<Slot> slots;
    std::atomic<size_t> next{0};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> workers;
};
