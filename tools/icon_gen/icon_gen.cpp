/*
 * Draws the icon by asking for the colour at sample points instead of filling shapes. paint
 * answers for one point by layering shapes, later ones over earlier ones; drawIcon averages its
 * answers into pixels, and generateIcons encodes one PNG per size. Shapes are given in fractions
 * of the icon's side, so each size shows the same picture.
 */
#include "tools/icon_gen/icon_gen.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

namespace {

// All four channels run 0..255 as floats, alpha too; rounding waits until toByte.
struct Colour {
    float r, g, b, a;
};

Colour mixColour(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints `top` over `below` where `covered`.
Colour over(Colour below, Colour top, bool covered) { return covered ? top : below; }

bool inCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inRoundedSquare(float x, float y, float margin, float radius) {
    // lo and hi bound the corner centres, and dx, dy measure how far the point lies outside them.
    // With margin 0.03 and radius 0.18, lo is 0.21: the point (0.05, 0.05) gives 0.16 twice,
    // 0.0512 against 0.0324, so it falls outside the rounded corner.
    const float lo = margin + radius, hi = 1.0f - margin - radius;
    const float dx = std::max({lo - x, 0.0f, x - hi});
    const float dy = std::max({lo - y, 0.0f, y - hi});
    return x >= margin && x <= 1.0f - margin && y >= margin && y <= 1.0f - margin &&
           dx * dx + dy * dy <= radius * radius;
}

// A round-topped opening: a column of half-width w from y = top down, under
// a half circle of the same width centred at (0.5, top).
bool inArch(float x, float y, float top, float w, float bottom) {
    if (y > bottom) return false;
    if (y >= top) return std::fabs(x - 0.5f) <= w;
    return inCircle(x, y, 0.5f, top, w);
}

bool inCloud(float x, float y) {
    // The two small end circles reach down to 0.44, so this test must come before them.
    if (y > 0.43f) return false;  // the cloud's flat underside
    return inCircle(x, y, 0.36f, 0.32f, 0.11f) || inCircle(x, y, 0.50f, 0.25f, 0.15f) ||
           inCircle(x, y, 0.65f, 0.31f, 0.115f) || inCircle(x, y, 0.27f, 0.38f, 0.06f) ||
           inCircle(x, y, 0.74f, 0.38f, 0.06f) || (x >= 0.27f && x <= 0.74f && y >= 0.33f);
}

// The picture at one point of the unit square (y down).
Colour paint(float x, float y) {
    Colour c{0, 0, 0, 0};
    if (!inRoundedSquare(x, y, 0.03f, 0.18f)) return c;
    const Colour skyTop{44, 70, 130, 255}, skyLow{22, 30, 62, 255};
    c = mixColour(skyTop, skyLow, y);
    // Two faint stars.
    c = over(c, Colour{230, 235, 255, 255}, inCircle(x, y, 0.19f, 0.17f, 0.012f) || inCircle(x, y, 0.83f, 0.14f, 0.01f));
    // The floor, and the doorway standing on it.
    c = over(c, mixColour(Colour{70, 62, 78, 255}, Colour{48, 42, 56, 255}, (y - 0.86f) / 0.14f), y >= 0.86f);
    // The wider arch goes first; the opening painted over it leaves a stone frame 0.07 wide.
    c = over(c, Colour{150, 138, 122, 255}, inArch(x, y, 0.62f, 0.21f, 0.88f));
    const bool opening = inArch(x, y, 0.62f, 0.14f, 0.88f);
    // The opening spans y 0.48 (0.62 - 0.14) to 0.88, so the blend stays within 0..1 wherever it
    // is kept.
    c = over(c, mixColour(Colour{255, 214, 120, 255}, Colour{232, 128, 44, 255}, (y - 0.48f) / 0.40f), opening);
    // The cloud, a little shaded underneath.
    c = over(c, mixColour(Colour{250, 251, 255, 255}, Colour{196, 206, 228, 255}, std::clamp((y - 0.15f) / 0.28f, 0.0f, 1.0f)),
             inCloud(x, y));
    return c;
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

std::vector<uint8_t> drawIcon(int size) {
    // 4 x 4 samples a pixel, averaged with their alpha, smooth the edges.
    constexpr int kSamples = 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / size;
                    const float y = (py + (sy + 0.5f) / kSamples) / size;
                    const Colour c = paint(x, y);
                    // Colour is weighted by alpha so that transparent black samples do not darken
                    // the edge: eight opaque samples of red 44 and eight empty ones give red 44
                    // with alpha 128, not red 22.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
            // A pixel with no coverage would divide zero by zero.
            out[0] = a > 0 ? toByte(r / a) : 0;
            out[1] = a > 0 ? toByte(g / a) : 0;
            out[2] = a > 0 ? toByte(b / a) : 0;
            out[3] = toByte(a / (kSamples * kSamples));
        }
    }
    return pixels;
}

std::string iconFileName(int size) { return "nubo-" + std::to_string(size) + ".png"; }

bool generateIcons(const std::string& folder) {
    for (int size : kIconSizes) {
        const std::vector<uint8_t> pixels = drawIcon(size);
        const std::string path = folder + "/" + iconFileName(size);
        // The last argument is the row stride in bytes. The first failure ends the run, and files
        // already written stay.
        if (!stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4)) return false;
    }
    return true;
}
