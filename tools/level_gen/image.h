// RGB raster images for the level's textures, with the few drawing
// primitives the pictures need and a built-in 5 x 7 bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

Rgb rgb(int r, int g, int b);
Rgb grey(int value);
Rgb mix(Rgb a, Rgb b, float t);     // t 0 gives a, 1 gives b
Rgb scaled(Rgb c, float factor);    // clamped to 0..255

// 8-bit RGB pixels, row 0 at the top (written to PNG as it is).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3

    Image(int w, int h, Rgb fill = Rgb());
    Rgb get(int x, int y) const;   // wraps around the edges (textures tile)
    void set(int x, int y, Rgb c); // ignores pixels outside the image
    void blend(int x, int y, Rgb c, float alpha);

    void fillRect(int x0, int y0, int x1, int y1, Rgb c);            // x0..x1-1, y0..y1-1
    void frameRect(int x0, int y0, int x1, int y1, int thickness, Rgb c);
    void fillCircle(float cx, float cy, float radius, Rgb c);        // anti-aliased edge
    void ring(float cx, float cy, float inner, float outer, Rgb c);
    void fillEllipse(float cx, float cy, float rx, float ry, Rgb c);
    void line(float x0, float y0, float x1, float y1, float thickness, Rgb c);
    void fillTriangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c);

    // Text in the 5 x 7 font: each font pixel becomes sx x sy image pixels,
    // a character advances 6 * sx.  Returns the width drawn.
    int text(int x, int y, const std::string& s, int sx, int sy, Rgb c);
    static int textWidth(const std::string& s, int sx);

    bool writePng(const std::string& path) const;
};

// When set, every string Image::text draws is appended to it: what the
// pictures say, for the tests.
extern std::vector<std::string>* imageTextLog;

// Deterministic hash noise in 0..1, the same on every run and machine.
float hashNoise(int x, int y, int seed);
// Smooth value noise with the given cell size, tiling with the given period.
float valueNoise(float x, float y, int cell, int period, int seed);
