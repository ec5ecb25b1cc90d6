// Screen-space ASCII text: a FreeType glyph cache of one font and the quads
// that draw a string with the text program.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/shader.h"

// One cached character of the font, rasterised 48 pixels high.
struct Glyph {
    unsigned int textureId = 0;  // GL texture holding the 8-bit coverage; 0 = nothing to draw
    glm::ivec2 size{0, 0};       // bitmap width and rows, pixels
    glm::ivec2 bearing{0, 0};    // pen to bitmap left edge, baseline to bitmap top edge, pixels
    unsigned int advance = 0;    // horizontal pen advance, 1/64 pixel (26.6 fixed point)
};

// Two triangles of one glyph: six vertices of (screen x, screen y, u, v).
// v = 0 is the bitmap's first row, the glyph's top.
struct GlyphQuad {
    float vertices[6][4];
};

// Places one glyph with its baseline at (penX, baselineY), every metric times
// scale, and returns the next pen x.  The pen moves by whole pixels: the 1/64
// fraction of the advance is dropped before scaling.
float placeGlyph(const Glyph& glyph, float penX, float baselineY, float scale, GlyphQuad& quad);

// The font's glyphs for codes 0..127 and the buffer their quads go through.
// Each instance loads the font itself and shares nothing with the others.
// The GL objects it makes are never deleted one by one: they go with the
// context, so the destructor (which may run after the context) calls no GL.
class TextRenderer {
public:
    std::map<char, Glyph> glyphs;  // filled at construction; unknown codes get an empty glyph on first use
    unsigned int vao = 0;          // attribute 0: vec4 (x, y, u, v), stride 16 bytes
    unsigned int vbo = 0;          // streamed quads: each string goes into the next free range

    // Loads the font (relative to the working directory) with the current GL
    // context.  A missing library, font or glyph prints its message and the
    // renderer goes on with what it has: without a font it draws nothing.
    explicit TextRenderer(const char* fontPath = "fonts/arial.ttf");

    // Draws text with its baseline starting at (x, y) in the pixel space of
    // the program's "projection" (origin bottom-left), glyphs scaled by scale,
    // in color (RGB 0..1).  Leaves the program current, texture unit 0 active,
    // depth testing on and the blend function (SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    // blending itself must already be enabled.  Bytes are not interpreted: a
    // line feed is just the glyph of code 10.
    void renderText(const Shader& shader, const std::string& text, float x, float y, float scale,
                    const glm::vec3& color);

private:
    std::vector<GlyphQuad> quads;        // scratch for one string; keeps its capacity
    std::vector<unsigned int> textures;  // texture of each quad in quads
    size_t vboCapacity = 0;              // bytes of the current vbo storage
    size_t vboOffset = 0;                // first byte not yet given to a draw
};
