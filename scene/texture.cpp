#include "scene/texture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <iostream>

#include <epoxy/gl.h>
#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

TextureRef::TextureRef(const std::string& fileName, const std::string& folder, PreparedTexture* prepared,
                       int dropLevels)
    : folder(folder), fileName(fileName) {
    const std::string path = folder + "/" + fileName;
    PreparedTexture read;
    if (prepared == nullptr) {
        read = prepareTextureFile(path);
        prepared = &read;
    }
    // Only a texture whose smaller levels were made here has them to start from.
    if (dropLevels > 0 && prepared->levels.size() > static_cast<size_t>(dropLevels)) levelsDropped = dropLevels;
    id = uploadPreparedTexture(path, *prepared, width, height, channels, levelsDropped);
    grey = prepared->grey;
}

int findOrLoadTexture(std::vector<TextureRef>& textures, const std::string& folder, const std::string& fileName,
                      TextureDecodes* decodes, int dropLevels) {
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].fileName == fileName) return static_cast<int>(i);
    PreparedTexture prepared;
    const bool ready = decodes != nullptr && decodes->take(fileName, prepared);
    textures.emplace_back(fileName, folder, ready ? &prepared : nullptr, dropLevels);
    return static_cast<int>(textures.size() - 1);
}

namespace {

// Only PNG and BMP files reach the system's image decoder.  Its JPEG reader
// (and the other formats it guesses at) write and read far outside their
// tables on damaged files: a fuzzer found two such faults in its JPEG
// Huffman decoding within a minute.  The level's textures are PNG.
bool isPngOrBmp(const unsigned char* bytes, size_t size) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::equal(png, png + 8, bytes)) return true;
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// The decoder reserves memory for a PNG chunk as large as the chunk's length
// field says before it reads the chunk: a few damaged bytes ask for
// gigabytes.  Every chunk up to the end marker must fit in the file.
bool pngChunksFit(const unsigned char* bytes, size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || !std::equal(signature, signature + 8, bytes)) return true;  // not a PNG
    for (size_t chunk = 8; chunk + 8 <= size;) {
        size_t length = size_t(bytes[chunk]) << 24 | size_t(bytes[chunk + 1]) << 16 |
                        size_t(bytes[chunk + 2]) << 8 | bytes[chunk + 3];
        if (length > size - chunk - 8) return false;  // data (the CRC may be cut off)
        if (std::equal(bytes + chunk + 4, bytes + chunk + 8, "IEND")) return true;
        chunk += 12 + length;
    }
    return true;
}

// An opened file, closed when it goes out of scope.
struct OpenFile {
    int descriptor = -1;
    ~OpenFile() {
        if (descriptor >= 0) close(descriptor);
    }
};

// Up to `count` bytes from `offset` on; fewer only at the end of the file or
// on an error.
size_t readAt(int descriptor, unsigned char* into, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = pread(descriptor, into + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// The decoder's own header reader, fed from the file: it reads only the
// bytes a header needs and skips the chunks between without reading them.
struct HeaderSource {
    int descriptor;
    off_t position;
    off_t size;
};

int readHeader(void* user, char* data, int count) {
    HeaderSource& source = *static_cast<HeaderSource*>(user);
    size_t got = readAt(source.descriptor, reinterpret_cast<unsigned char*>(data), static_cast<size_t>(count),
                        source.position);
    source.position = got > 0 ? source.position + static_cast<off_t>(got) : source.size;
    return static_cast<int>(got);
}

void skipHeader(void* user, int count) {
    HeaderSource& source = *static_cast<HeaderSource*>(user);
    source.position = std::clamp<off_t>(source.position + count, 0, source.size);
}

int headerEnded(void* user) {
    const HeaderSource& source = *static_cast<const HeaderSource*>(user);
    return source.position >= source.size;
}

// The bytes of a texture file, read only when it can be a picture the
// decoder accepts.  A material may name any path: a device such as
// /dev/zero never ends, opening a FIFO waits for a writer, and a huge file
// would be read whole only to be refused.
bool readTextureFile(const std::string& path, std::vector<unsigned char>& bytes) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Something else may take the name between the check and the open:
    // O_NONBLOCK keeps a FIFO's open from waiting (a regular file reads the
    // same with it), and the opened file is checked again.
    OpenFile file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.descriptor < 0 || fstat(file.descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || static_cast<uintmax_t>(info.st_size) > kMaxTextureFileBytes) return false;

    // The header before the rest: the PNG or BMP signature, then the
    // picture's size as the decoder reads it.
    unsigned char signature[8];
    if (!isPngOrBmp(signature, readAt(file.descriptor, signature, sizeof(signature), 0))) return false;
    HeaderSource source{file.descriptor, 0, info.st_size};
    const stbi_io_callbacks callbacks = {readHeader, skipHeader, headerEnded};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_callbacks(&callbacks, &source, &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;

    bytes.resize(static_cast<size_t>(info.st_size));
    bytes.resize(readAt(file.descriptor, bytes.data(), bytes.size(), 0));  // shorter if it shrank meanwhile
    return true;
}

}  // namespace

bool decodeImageBytes(const unsigned char* bytes, size_t size, DecodedImage& image, int maxSide) {
    image = DecodedImage();
    if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    if (!isPngOrBmp(bytes, size) || !pngChunksFit(bytes, size)) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return false;

    unsigned char* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 0);
    if (!pixels) return false;
    // The header was checked above, but a file may say one size in its
    // header and decode to another (GIF frames, for instance).
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || channels < 1 || channels > 4) {
        stbi_image_free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * channels);
    stbi_image_free(pixels);
    return true;
}

namespace {

bool powerOfTwo(int side) { return side > 0 && (side & (side - 1)) == 0; }

// Levels of a full mipmap chain for these sides.
int mipmapLevels(int width, int height) {
    int levels = 1;
    while ((std::max(width, height) >> levels) > 0) ++levels;
    return levels;
}

// The GL storage of an RGB (3) or RGBA (4) picture, or of a grey one kept
// in its red channel.
GLenum storageFormat(int channels, bool grey) {
    if (grey) return GL_R8;
    return channels == 3 ? GL_RGB8 : GL_RGBA8;
}

// A texture stored grey gives its red as red, green and blue, and alpha 1,
// as the RGB file would.
void setGreySwizzle(bool grey) {
    if (!grey) return;
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

// Whether every texel of an RGB image has equal red, green and blue.
bool allGrey(const DecodedImage& image) {
    if (image.channels != 3) return false;
    const unsigned char* texel = image.pixels.data();
    const unsigned char* end = texel + image.pixels.size();
    for (; texel != end; texel += 3)
        if (texel[0] != texel[1] || texel[1] != texel[2]) return false;
    return true;
}

// The red of each texel only, as a one-channel image.
void keepRed(DecodedImage& image) {
    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i) image.pixels[i] = image.pixels[i * 3];
    image.pixels.resize(count);
    image.pixels.shrink_to_fit();
    image.channels = 1;
}

// Repeat wrapping and trilinear filtering, on the bound 2-D texture.
void setLevelTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

DecodedImage halveImage(const DecodedImage& image) {
    DecodedImage half;
    half.width = std::max(1, image.width / 2);
    half.height = std::max(1, image.height / 2);
    half.channels = image.channels;
    const int n = image.channels;
    half.pixels.resize(static_cast<size_t>(half.width) * half.height * n);
    auto texel = [&](int x, int y) { return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * n; };
    for (int y = 0; y < half.height; ++y) {
        const int y0 = 2 * y, y1 = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < half.width; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, image.width - 1);
            const unsigned char *a = texel(x0, y0), *b = texel(x1, y0), *c = texel(x0, y1), *d = texel(x1, y1);
            unsigned char* out = half.pixels.data() + (static_cast<size_t>(y) * half.width + x) * n;
            for (int k = 0; k < n; ++k)
                out[k] = static_cast<unsigned char>((((a[k] + b[k] + 1) >> 1) + ((c[k] + d[k] + 1) >> 1) + 1) >> 1);
        }
    }
    return half;
}

PreparedTexture prepareTextureFile(const std::string& path) {
    PreparedTexture prepared;
    std::vector<unsigned char> bytes;
    DecodedImage image;
    if (!readTextureFile(path, bytes) || !decodeImageBytes(bytes.data(), bytes.size(), image)) return prepared;
    prepared.decoded = true;
    prepared.grey = allGrey(image);
    if (prepared.grey) keepRed(image);
    prepared.levels.push_back(std::move(image));
    const DecodedImage& base = prepared.levels[0];
    if ((base.channels == 3 || base.channels == 4 || prepared.grey) && powerOfTwo(base.width) &&
        powerOfTwo(base.height))
        while (prepared.levels.back().width > 1 || prepared.levels.back().height > 1)
            prepared.levels.push_back(halveImage(prepared.levels.back()));
    return prepared;
}

unsigned int uploadPreparedTexture(const std::string& path, const PreparedTexture& prepared, int& width,
                                   int& height, int& channels, int firstLevel) {
    // The name exists before the file is touched, so a failed file still
    // leaves something that can be bound (it samples as an incomplete texture).
    unsigned int id = 0;
    glGenTextures(1, &id);
    if (!prepared.decoded || prepared.levels.empty()) {
        std::cout << "Texture failed to load: " << path << std::endl;
        return id;
    }
    const DecodedImage& image = prepared.levels[0];
    width = image.width;
    height = image.height;
    channels = prepared.grey ? 3 : image.channels;

    GLenum format = 0;
    if (channels == 3) format = prepared.grey ? GL_RED : GL_RGB;
    if (channels == 4) format = GL_RGBA;
    if (format == 0) {
        std::cout << "Unsupported Texture format!" << path << std::endl;
        return id;
    }

    glBindTexture(GL_TEXTURE_2D, id);
    // The decoder packs rows tightly; with GL's default alignment of 4 an RGB
    // row whose length is not a multiple of 4 bytes would shear the image.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every level's storage at once: given level by level, the driver keeps
    // each apart and copies them together at the first draw, holding the
    // texture twice meanwhile.
    const size_t first = static_cast<size_t>(firstLevel);
    const DecodedImage& top = prepared.levels[first];
    glTexStorage2D(GL_TEXTURE_2D, mipmapLevels(width, height) - firstLevel, storageFormat(channels, prepared.grey),
                   top.width, top.height);
    for (size_t level = first; level < prepared.levels.size(); ++level) {
        const DecodedImage& each = prepared.levels[level];
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level - first), 0, 0, each.width, each.height, format,
                        GL_UNSIGNED_BYTE, each.pixels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    // The driver's own mipmaps for sides that are not powers of two (about
    // 8 ms a 1024 x 1024 texture without a GPU).
    if (prepared.levels.size() == 1) glGenerateMipmap(GL_TEXTURE_2D);
    setLevelTextureParameters();
    setGreySwizzle(prepared.grey);
    return id;
}

void dropTextureLevels(TextureRef& texture, int levels) {
    if (levels <= texture.levelsDropped || (texture.channels != 3 && texture.channels != 4) ||
        !powerOfTwo(texture.width) || !powerOfTwo(texture.height))
        return;
    const int total = mipmapLevels(texture.width, texture.height);
    if (levels >= total) return;
    unsigned int smaller = 0;
    glGenTextures(1, &smaller);
    glBindTexture(GL_TEXTURE_2D, smaller);
    glTexStorage2D(GL_TEXTURE_2D, total - levels, storageFormat(texture.channels, texture.grey),
                   std::max(texture.width >> levels, 1), std::max(texture.height >> levels, 1));
    for (int level = levels; level < total; ++level)
        glCopyImageSubData(texture.id, GL_TEXTURE_2D, level - texture.levelsDropped, 0, 0, 0, smaller, GL_TEXTURE_2D,
                           level - levels, 0, 0, 0, std::max(texture.width >> level, 1),
                           std::max(texture.height >> level, 1), 1);
    setLevelTextureParameters();
    setGreySwizzle(texture.grey);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture.id);
    texture.id = smaller;
    texture.levelsDropped = levels;
}

unsigned int uploadTextureFile(const std::string& path, int& width, int& height, int& channels) {
    return uploadPreparedTexture(path, prepareTextureFile(path), width, height, channels);
}

TextureDecodes::TextureDecodes(std::string folder, const std::vector<std::string>& fileNames, unsigned int threads)
    : folder(std::move(folder)) {
    for (const std::string& name : fileNames) slots.push_back(Slot{name, {}, false, false});
    const size_t count = std::min<size_t>(std::max(1u, threads), slots.size());
    for (size_t i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
}

TextureDecodes::~TextureDecodes() {
    stopping = true;
    for (std::thread& worker : workers) worker.join();
}

void TextureDecodes::work() {
    for (size_t i = next++; i < slots.size() && !stopping; i = next++) {
        PreparedTexture texture = prepareTextureFile(folder + "/" + slots[i].fileName);
        std::lock_guard<std::mutex> lock(mutex);
        slots[i].texture = std::move(texture);
        slots[i].done = true;
        finished.notify_all();
    }
}

bool TextureDecodes::take(const std::string& fileName, PreparedTexture& prepared) {
    for (Slot& slot : slots) {
        if (slot.fileName != fileName || slot.taken) continue;
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&slot] { return slot.done; });
        prepared = std::move(slot.texture);
        slot.texture = PreparedTexture();
        slot.taken = true;
        return true;
    }
    return false;
}
