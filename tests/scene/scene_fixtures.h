// Small helpers shared by the scene tests: PNG files and hand-made meshes.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <stb_image_write.h>

#include "scene/model.h"

namespace scene_fixtures {

// Writes a PNG whose pixels come from colorAt(x, y) (row 0 is the top row).
template <class ColorAt>
bool writePng(const std::string& path, int width, int height, int channels, ColorAt colorAt) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            glm::ivec4 color = colorAt(x, y);
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>(color[c]);
        }
    return stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels) != 0;
}

inline bool writeSolidPng(const std::string& path, int width, int height, int channels,
                          glm::ivec4 color) {
    return writePng(path, width, height, channels, [&](int, int) { return color; });
}

// A vertical quad over the footprint corners (x, z) given in order, from
// y 0 to 2: corners 0 and 1 at the bottom, 2 and 3 at the top.
inline Mesh makeQuad(const std::string& name, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d,
                     float opacity = 0.5f) {
    const glm::vec2 corners[4] = {a, b, c, d};
    const float heights[4] = {0, 0, 2, 2};
    std::vector<Vertex> vertices(4);
    for (int i = 0; i < 4; ++i) vertices[i].position = glm::vec3(corners[i].x, heights[i], corners[i].y);
    MaterialColors material;
    material.opacity = opacity;
    return Mesh(vertices, {0, 1, 2, 0, 2, 3}, material, name, nullptr);
}

// A splitter quad in the plane x = x, running along z from z0 to z1.
inline Mesh makeSplitter(const std::string& name, float x, float z0 = -1, float z1 = 1,
                         float opacity = 0.5f) {
    return makeQuad(name, {x, z0}, {x, z1}, {x, z1}, {x, z0}, opacity);
}

// A quad whose footprint runs from (x0, z0) to (x1, z1).
inline Mesh makeSlanted(const std::string& name, float x0, float z0, float x1, float z1,
                        float opacity = 0.5f) {
    return makeQuad(name, {x0, z0}, {x1, z1}, {x1, z1}, {x0, z0}, opacity);
}

// Appends a mesh the way the import does: transparent ones are registered first.
inline unsigned int addMesh(Model& model, Mesh mesh) {
    unsigned int index = static_cast<unsigned int>(model.meshes.size());
    if (mesh.material.opacity < 1) model.registerTransparentQuad(mesh, index);
    model.meshes.push_back(std::move(mesh));
    return index;
}

}  // namespace scene_fixtures
