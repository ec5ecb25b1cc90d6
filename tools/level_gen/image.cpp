#include "tools/level_gen/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <stb_image_write.h>

namespace {

uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Glyph rows top to bottom, bit 4 is the leftmost column.
const std::map<char, std::array<uint8_t, 7>>& font() {
    static const std::map<char, std::array<uint8_t, 7>> glyphs = {
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
        {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
        {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
        {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
        {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
        {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
        {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
        {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
        {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return glyphs;
}

}  // namespace

Rgb rgb(int r, int g, int b) { return Rgb{clampByte(r), clampByte(g), clampByte(b)}; }
Rgb grey(int value) { return rgb(value, value, value); }

Rgb mix(Rgb a, Rgb b, float t) {
    return Rgb{clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
               clampByte(a.b + (b.b - a.b) * t)};
}

Rgb scaled(Rgb c, float factor) {
    return Rgb{clampByte(c.r * factor), clampByte(c.g * factor), clampByte(c.b * factor)};
}

Image::Image(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3) {
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
    }
}

Rgb Image::get(int x, int y) const {
    x = ((x % width) + width) % width;
    y = ((y % height) + height) % height;
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

void Image::set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0f) return;
    set(x, y, mix(get(x, y), c, std::min(alpha, 1.0f)));
}

void Image::fillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) set(x, y, c);
}

void Image::frameRect(int x0, int y0, int x1, int y1, int t, Rgb c) {
    fillRect(x0, y0, x1, y0 + t, c);
    fillRect(x0, y1 - t, x1, y1, c);
    fillRect(x0, y0, x0 + t, y1, c);
    fillRect(x1 - t, y0, x1, y1, c);
}

void Image::fillCircle(float cx, float cy, float radius, Rgb c) { ring(cx, cy, -1.0f, radius, c); }

void Image::ring(float cx, float cy, float inner, float outer, Rgb c) {
    for (int y = static_cast<int>(cy - outer - 2); y <= static_cast<int>(cy + outer + 2); ++y)
        for (int x = static_cast<int>(cx - outer - 2); x <= static_cast<int>(cx + outer + 2); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
            blend(x, y, c, a);
        }
}

void Image::fillEllipse(float cx, float cy, float rx, float ry, Rgb c) {
    for (int y = static_cast<int>(cy - ry - 1); y <= static_cast<int>(cy + ry + 1); ++y)
        for (int x = static_cast<int>(cx - rx - 1); x <= static_cast<int>(cx + rx + 1); ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            blend(x, y, c, std::clamp((1.0f - d) * std::min(rx, ry) + 0.5f, 0.0f, 1.0f));
        }
}

void Image::line(float x0, float y0, float x1, float y1, float thickness, Rgb c) {
    float half = thickness * 0.5f;
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    int minX = static_cast<int>(std::min(x0, x1) - half - 2), maxX = static_cast<int>(std::max(x0, x1) + half + 2);
    int minY = static_cast<int>(std::min(y0, y1) - half - 2), maxY = static_cast<int>(std::max(y0, y1) + half + 2);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            float d = std::hypot(px - t * dx, py - t * dy);
            blend(x, y, c, std::clamp(half - d + 0.5f, 0.0f, 1.0f));
        }
}

void Image::fillTriangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
    auto edge = [](float x0, float y0, float x1, float y1, float px, float py) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    float area = edge(ax, ay, bx, by, cx, cy);
    if (std::fabs(area) < 1e-6f) return;
    int minX = static_cast<int>(std::min({ax, bx, cx})), maxX = static_cast<int>(std::max({ax, bx, cx})) + 1;
    int minY = static_cast<int>(std::min({ay, by, cy})), maxY = static_cast<int>(std::max({ay, by, cy})) + 1;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float w0 = edge(bx, by, cx, cy, px, py) / area;
            float w1 = edge(cx, cy, ax, ay, px, py) / area;
            float w2 = edge(ax, ay, bx, by, px, py) / area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) set(x, y, c);
        }
}

std::vector<std::string>* imageTextLog = nullptr;

int Image::text(int x, int y, const std::string& s, int sx, int sy, Rgb c) {
    if (imageTextLog) imageTextLog->push_back(s);
    int cursor = x;
    for (char ch : s) {
        auto it = font().find(ch);
        if (it != font().end()) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (it->second[row] & (0x10 >> col))
                        fillRect(cursor + col * sx, y + row * sy, cursor + (col + 1) * sx, y + (row + 1) * sy, c);
        }
        cursor += 6 * sx;
    }
    return cursor - x - sx;
}

int Image::textWidth(const std::string& s, int sx) { return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * sx - sx; }

bool Image::writePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

float hashNoise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

float valueNoise(float x, float y, int cell, int period, int seed) {
    int cells = std::max(period / cell, 1);
    float fx = x / cell, fy = y / cell;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int cx, int cy) {
        return hashNoise(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed);
    };
    float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}
