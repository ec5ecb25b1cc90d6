#include "text/text_renderer.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int kGlyphPixelHeight = 48;  // rasterised size; scale 1.0 draws glyphs this high
constexpr size_t kStreamBytes = 64 * 1024;  // quad storage filled front to back before it is renewed

}  // namespace

float placeGlyph(const Glyph& glyph, float penX, float baselineY, float scale, GlyphQuad& quad) {
    float xpos = penX + glyph.bearing.x * scale;
    // Descenders (g, p, y) hang size.y - bearing.y rows below the baseline.
    float ypos = baselineY - static_cast<float>(glyph.size.y - glyph.bearing.y) * scale;
    float w = glyph.size.x * scale;
    float h = glyph.size.y * scale;
    const float vertices[6][4] = {
        {xpos, ypos + h, 0.0f, 0.0f}, {xpos, ypos, 0.0f, 1.0f},     {xpos + w, ypos, 1.0f, 1.0f},
        {xpos, ypos + h, 0.0f, 0.0f}, {xpos + w, ypos, 1.0f, 1.0f}, {xpos + w, ypos + h, 1.0f, 0.0f},
    };
    for (int v = 0; v < 6; ++v)
        for (int c = 0; c < 4; ++c) quad.vertices[v][c] = vertices[v][c];
    return penX + static_cast<float>(glyph.advance >> 6) * scale;
}

TextRenderer::TextRenderer(const char* fontPath) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library)) {
        std::cout << "ERROR::FREETYPE: Could not init FT Library" << std::endl;
        library = nullptr;
    }
    if (library && FT_New_Face(library, fontPath, 0, &face)) face = nullptr;
    if (!face) std::cout << "ERROR::FREETYPE: Failed to load font" << std::endl;

    if (face) {
        FT_Set_Pixel_Sizes(face, 0, kGlyphPixelHeight);
        // Glyph rows are byte-packed; the setting stays for later uploads too.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int code = 0; code < 128; ++code) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER)) {
                std::cout << "ERROR::FREETYTPE: Failed to load Glyph" << std::endl;
                continue;
            }
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            Glyph glyph;
            glGenTextures(1, &glyph.textureId);
            glBindTexture(GL_TEXTURE_2D, glyph.textureId);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, bitmap.width, bitmap.rows, 0, GL_RED,
                         GL_UNSIGNED_BYTE, bitmap.buffer);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glyph.size = glm::ivec2(bitmap.width, bitmap.rows);
            glyph.bearing = glm::ivec2(face->glyph->bitmap_left, face->glyph->bitmap_top);
            glyph.advance = static_cast<unsigned int>(face->glyph->advance.x);
            glyphs[static_cast<char>(code)] = glyph;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    vboCapacity = kStreamBytes;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void TextRenderer::renderText(const Shader& shader, const std::string& text, float x, float y,
                              float scale, const glm::vec3& color) {
    glUseProgram(shader.program);
    shader.setVec3("textColor", color);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Lay the whole string out first and upload it in one go: a buffer
    // update per glyph makes the driver wait for the previous glyph's draw.
    quads.clear();
    textures.clear();
    float pen = x;
    for (char ch : text) {
        const Glyph& glyph = glyphs[ch];  // unknown codes get an empty glyph
        GlyphQuad quad;
        pen = placeGlyph(glyph, pen, y, scale, quad);
        // Blank glyphs (space, failed or unknown codes) only move the pen.
        if (glyph.textureId == 0 || glyph.size.x == 0 || glyph.size.y == 0) continue;
        quads.push_back(quad);
        textures.push_back(glyph.textureId);
    }

    if (!quads.empty()) {
        size_t bytes = quads.size() * sizeof(GlyphQuad);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (vboOffset + bytes > vboCapacity) {
            // Fresh storage: draws still reading the old one keep it until they finish.
            vboCapacity = std::max(kStreamBytes, bytes);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
            vboOffset = 0;
        }
        // Unsynchronised: this range has not been handed to any draw yet.
        void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboOffset),
                                        static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                            GL_MAP_UNSYNCHRONIZED_BIT);
        bool written = target != nullptr;
        if (written) {
            std::memcpy(target, quads.data(), bytes);
            written = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLint first = static_cast<GLint>(vboOffset / (4 * sizeof(float)));
        vboOffset += bytes;
        for (size_t i = 0; written && i < quads.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glDrawArrays(GL_TRIANGLES, first + static_cast<GLint>(i * 6), 6);
        }
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
}
