#include "scene/texture.h"

#include <cstdio>
#include <iostream>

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

unsigned int uploadTextureFile(const std::string& path, int& width, int& height, int& channels) {
    // The name exists before the file is touched, so a failed file still
    // leaves something that can be bound (it samples as an incomplete texture).
    unsigned int id = 0;
    glGenTextures(1, &id);

    FILE* file = std::fopen(path.c_str(), "rb");
    unsigned char* pixels = nullptr;
    if (file) {
        pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
        std::fclose(file);
    }
    if (!pixels) {
        std::cout << "Texture failed to load: " << path << std::endl;
        return id;
    }

    GLenum format = 0;
    if (channels == 3) format = GL_RGB;
    if (channels == 4) format = GL_RGBA;
    if (format == 0) {
        std::cout << "Unsupported Texture format!" << path << std::endl;
        stbi_image_free(pixels);
        return id;
    }

    glBindTexture(GL_TEXTURE_2D, id);
    // The decoder packs rows tightly; with GL's default alignment of 4 an RGB
    // row whose length is not a multiple of 4 bytes would shear the image.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    stbi_image_free(pixels);
    return id;
}
