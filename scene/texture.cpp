#include "scene/texture.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <iterator>

#include <epoxy/gl.h>
#include <stb_image.h>

TextureRef::TextureRef(const std::string& fileName, const std::string& folder)
    : folder(folder), fileName(fileName) {
    id = uploadTextureFile(folder + "/" + fileName, width, height, channels);
}

int findOrLoadTexture(std::vector<TextureRef>& textures, const std::string& folder,
                      const std::string& fileName) {
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].fileName == fileName) return static_cast<int>(i);
    textures.emplace_back(fileName, folder);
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

unsigned int uploadTextureFile(const std::string& path, int& width, int& height, int& channels) {
    // The name exists before the file is touched, so a failed file still
    // leaves something that can be bound (it samples as an incomplete texture).
    unsigned int id = 0;
    glGenTextures(1, &id);

    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    DecodedImage image;
    if (!decodeImageBytes(bytes.data(), bytes.size(), image)) {
        std::cout << "Texture failed to load: " << path << std::endl;
        return id;
    }
    width = image.width;
    height = image.height;
    channels = image.channels;

    GLenum format = 0;
    if (channels == 3) format = GL_RGB;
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
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    return id;
}
