// The bands and signs that find the way through the level.
//
// Both are decorations without collision: each band and the signs are one
// object of many small quads (100 vertices or more, which the game gives no
// collision shape), laid 0.02 and 0.03 in front of the walls, so the capsule
// meets the walls exactly as before.
#include "tools/level_gen/level_ways.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <sstream>

#include "tools/level_gen/image.h"
#include "tools/level_gen/obj_text.h"

namespace {

using P3 = ObjPoint;
using Uv = ObjUv;

struct WallBox {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
};

// The level's walls ("Wall_..." objects), their boxes read back from its
// text, and how many vertex and normal lines it has.
struct LevelWalls {
    std::vector<WallBox> walls;
    int vertices = 0, normals = 0;
};

LevelWalls readWalls(const std::string& text) {
    LevelWalls level;
    std::istringstream in(text);
    bool wall = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("o ", 0) == 0) {
            wall = line.rfind("o Wall_", 0) == 0;
            if (wall) level.walls.emplace_back();
        } else if (line.rfind("v ", 0) == 0) {
            ++level.vertices;
            if (!wall) continue;
            double x = 0, y = 0, z = 0;
            std::sscanf(line.c_str() + 2, "%lf %lf %lf", &x, &y, &z);
            WallBox& b = level.walls.back();
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            b.z0 = std::min(b.z0, z), b.z1 = std::max(b.z1, z);
        } else if (line.rfind("vn ", 0) == 0) {
            ++level.normals;
        }
    }
    return level;
}

// The sealed rooms: no band inside them.
const double kSealed[][4] = {
    {71, 81, -29.5, -20.2},     // booth A
    {77.1, 86, -58, -46},       // booth B
    {101, 111.69, -44.5, -39.1},  // booth C
    {-5, -1, 5, 12},            // the vault
};

bool sealed(double x, double z) {
    for (const auto& r : kSealed)
        if (x > r[0] && x < r[1] && z > r[2] && z < r[3]) return true;
    return false;
}

// A vertical quad on the plane (x = plane for facing +-x, z = plane for
// +-z) from `from` to `to` along the wall, y0..y1, its corners as its reader
// sees them, with the UV rectangle given.
std::array<P3, 4> wallQuad(SignFacing facing, double plane, double from, double to, double y0, double y1) {
    switch (facing) {
    case SignFacing::PlusZ: return {{{from, y0, plane}, {to, y0, plane}, {to, y1, plane}, {from, y1, plane}}};
    case SignFacing::MinusZ: return {{{to, y0, plane}, {from, y0, plane}, {from, y1, plane}, {to, y1, plane}}};
    case SignFacing::PlusX: return {{{plane, y0, to}, {plane, y0, from}, {plane, y1, from}, {plane, y1, to}}};
    case SignFacing::MinusX: return {{{plane, y0, from}, {plane, y0, to}, {plane, y1, to}, {plane, y1, from}}};
    }
    return {};
}

P3 normalOf(SignFacing facing) {
    switch (facing) {
    case SignFacing::PlusZ: return {0, 0, 1};
    case SignFacing::MinusZ: return {0, 0, -1};
    case SignFacing::PlusX: return {1, 0, 0};
    case SignFacing::MinusX: return {-1, 0, 0};
    }
    return {0, 0, 0};
}

constexpr double kBandInset = 0.25;

// The band of one wing: a strip on every wall face that looks into one of
// its rooms, in pieces of at most 2 units.
void band(ObjText& w, const Wing& wing, const std::vector<WallBox>& walls) {
    w.object(wing.object, wing.material);
    const std::array<Uv, 4> uv = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (const std::vector<double>& room : wing.rooms) {
        const double rx0 = room[0], rx1 = room[1], rz0 = room[2], rz1 = room[3];
        for (const WallBox& b : walls) {
            if (b.y0 > kBandBottom + 0.01 || b.y1 < kBandBottom + 1.0) continue;  // a lintel or transom
            const double top = std::min(kBandTop, b.y1);
            struct Face {
                SignFacing facing;
                double plane;   // the wall's face
                bool looksIn;   // the face looks into the room
                double from, to;  // its stretch along the wall, inside the room
            } faces[] = {
                {SignFacing::PlusX, b.x1, b.x1 >= rx0 - 0.01 && b.x1 <= rx1 - 0.5, std::max(b.z0, rz0), std::min(b.z1, rz1)},
                {SignFacing::MinusX, b.x0, b.x0 <= rx1 + 0.01 && b.x0 >= rx0 + 0.5, std::max(b.z0, rz0), std::min(b.z1, rz1)},
                {SignFacing::PlusZ, b.z1, b.z1 >= rz0 - 0.01 && b.z1 <= rz1 - 0.5, std::max(b.x0, rx0), std::min(b.x1, rx1)},
                {SignFacing::MinusZ, b.z0, b.z0 <= rz1 + 0.01 && b.z0 >= rz0 + 0.5, std::max(b.x0, rx0), std::min(b.x1, rx1)},
            };
            for (Face f : faces) {
                // Short of the corners and jambs by a little: where two
                // bands met at a corner, the two walls' light alone would
                // tell them apart.
                f.from += kBandInset;
                f.to -= kBandInset;
                if (!f.looksIn || f.to - f.from < 0.1) continue;
                const P3 n = normalOf(f.facing);
                const double plane = (f.facing == SignFacing::PlusX || f.facing == SignFacing::PlusZ ? f.plane + 0.02
                                                                                                     : f.plane - 0.02);
                const double middle = (f.from + f.to) / 2;
                const bool alongZ = f.facing == SignFacing::PlusX || f.facing == SignFacing::MinusX;
                if (alongZ ? sealed(plane + n.x * 0.5, middle) : sealed(middle, plane + n.z * 0.5)) continue;
                const int pieces = static_cast<int>((f.to - f.from) / 2.0 - 1e-9) + 1;
                for (int i = 0; i < pieces; ++i) {
                    double a = f.from + (f.to - f.from) * i / pieces, c = f.from + (f.to - f.from) * (i + 1) / pieces;
                    w.face(wallQuad(f.facing, plane, a, c, kBandBottom, top), uv, n);
                }
            }
        }
    }
}

constexpr int kAtlasColumns = 4, kAtlasRows = 8;
constexpr int kCellWidth = 256, kCellHeight = 128;

// Every sign as four quads (two by two) of its atlas cell.
void signs(ObjText& w) {
    w.object("Signs_Ways", "sign_ways");
    const std::vector<WaySign>& all = waySigns();
    for (size_t n = 0; n < all.size(); ++n) {
        const WaySign& s = all[n];
        const int col = static_cast<int>(n) % kAtlasColumns, row = static_cast<int>(n) / kAtlasColumns;
        const double u0 = double(col) / kAtlasColumns, u1 = double(col + 1) / kAtlasColumns;
        const double v1 = 1.0 - double(row) / kAtlasRows, v0 = 1.0 - double(row + 1) / kAtlasRows;
        const double height = s.width / 2;
        // Along the wall in the reader's left-to-right order.
        const bool reversed = s.facing == SignFacing::MinusZ || s.facing == SignFacing::PlusX;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                double left = s.centre - s.width / 2 + s.width * i / 2, right = left + s.width / 2;
                if (reversed) {
                    left = s.centre + s.width / 2 - s.width * i / 2;
                    right = left - s.width / 2;
                }
                const double y0 = kSignBottom + height * j / 2, y1 = y0 + height / 2;
                const double ua = u0 + (u1 - u0) * i / 2, ub = ua + (u1 - u0) / 2;
                const double va = v0 + (v1 - v0) * j / 2, vb = va + (v1 - v0) / 2;
                // wallQuad takes the stretch in increasing coordinate.
                std::array<P3, 4> c = wallQuad(s.facing, s.plane, std::min(left, right), std::max(left, right), y0, y1);
                w.face(c, {{{ua, va}, {ub, va}, {ub, vb}, {ua, vb}}}, normalOf(s.facing));
            }
    }
}

// The signs' own capitals (5 x 7, rows top to bottom, bit 4 leftmost),
// beside the digits of the level's picture font.
const std::map<char, std::array<uint8_t, 7>>& signLetters() {
    static const std::map<char, std::array<uint8_t, 7>> letters = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    };
    return letters;
}

void signText(Image& img, int x, int y, const std::string& s, int sx, int sy, Rgb c) {
    for (char ch : s) {
        auto it = signLetters().find(ch);
        if (it == signLetters().end()) {
            img.text(x, y, std::string(1, ch), sx, sy, c);  // digits and blanks
        } else {
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (it->second[r] & (0x10 >> col))
                        img.fillRect(x + col * sx, y + r * sy, x + (col + 1) * sx, y + (r + 1) * sy, c);
        }
        x += 6 * sx;
    }
}

// A sign wears the colour of the wing it leads to: room C is in the west
// wing, the eye-pieces in the north hall.
Rgb signColour(const WaySign& sign) {
    const std::string wingName = sign.clue >= 0 ? "NORTH HALL" : sign.caption == "ROOM C" ? "WEST WING" : sign.caption;
    for (const Wing& wing : wings())
        if (wingName.rfind(wing.name, 0) == 0)
            return rgb(static_cast<int>(wing.r * 255), static_cast<int>(wing.g * 255), static_cast<int>(wing.b * 255));
    return rgb(230, 230, 230);
}

Image signAtlas() {
    Image img(kAtlasColumns * kCellWidth, kAtlasRows * kCellHeight, rgb(18, 20, 24));
    const Rgb ink = rgb(14, 14, 16), white = rgb(245, 245, 240);
    const std::vector<WaySign>& all = waySigns();
    for (size_t n = 0; n < all.size(); ++n) {
        const WaySign& s = all[n];
        const int x0 = static_cast<int>(n % kAtlasColumns) * kCellWidth, y0 = static_cast<int>(n / kAtlasColumns) * kCellHeight;
        const Rgb colour = signColour(s);
        img.frameRect(x0, y0, x0 + kCellWidth, y0 + kCellHeight, 5, colour);
        img.fillRect(x0, y0, x0 + kCellWidth, y0 + 36, colour);
        const int captionWidth = Image::textWidth(s.caption, 3);
        signText(img, x0 + (kCellWidth - captionWidth) / 2, y0 + 7, s.caption, 3, 3, ink);
        // The big line and its arrow, centred together under the caption.
        // Station numbers large; a longer line ("EYE 1") a little smaller.
        const int sx = s.label.size() > 3 ? 5 : 6, sy = s.label.size() > 3 ? 6 : 7;
        const int labelWidth = Image::textWidth(s.label, sx), arrowWidth = 56, gap = 14;
        const int total = labelWidth + gap + arrowWidth;
        int x = x0 + (kCellWidth - total) / 2;
        const int top = y0 + 52, middle = top + 24;
        if (s.arrow == SignArrow::Left) {
            const float ax = static_cast<float>(x), bx = static_cast<float>(x + arrowWidth);
            img.line(ax + 20, middle, bx, middle, 10, white);
            img.fillTriangle(ax, middle, ax + 26, middle - 22, ax + 26, middle + 22, white);
            x += arrowWidth + gap;
            signText(img, x, top + (7 - sy) * 4, s.label, sx, sy, white);
        } else {
            signText(img, x, top + (7 - sy) * 4, s.label, sx, sy, white);
            const float ax = static_cast<float>(x + labelWidth + gap), bx = ax + arrowWidth;
            if (s.arrow == SignArrow::Right) {
                img.line(ax, middle, bx - 20, middle, 10, white);
                img.fillTriangle(bx, middle, bx - 26, middle - 22, bx - 26, middle + 22, white);
            } else {
                const float cx = (ax + bx) / 2;
                img.line(cx, top + 50, cx, top + 18, 10, white);
                img.fillTriangle(cx, top - 4, cx - 22, top + 22, cx + 22, top + 22, white);
            }
        }
    }
    return img;
}

}  // namespace

const std::vector<WaySign>& waySigns() {
    using A = SignArrow;
    using F = SignFacing;
    static const std::vector<WaySign> all = {
        // Start hall, east wall, beside the passage: to room C.
        {"ROOM C", "2-7", A::Left, F::MinusX, -6.03, -2.6, 4, {1, 2, 3, 4, 5, 6}},
        // Room C, east wall beside its panel, and the south wall beside the door.
        {"GALLERY", "3-7", A::Right, F::MinusX, 12.97, 1.0, 4, {2, 3, 4, 5, 6}},
        {"GALLERY", "3-7", A::Right, F::MinusZ, 6.97, 11.0, 3.4, {2, 3, 4, 5, 6}},
        // West gallery: back into the west wing, and on east past the crates.
        {"WEST WING", "1-2", A::Left, F::PlusZ, 8.03, 16.0, 4, {0, 1}},
        {"GALLERY EAST", "4-7", A::Left, F::MinusZ, 19.97, 32.0, 4, {3, 4, 5, 6}},
        // East gallery, north wall west of the great doors.
        {"LONG HALL", "5-7", A::Right, F::PlusZ, 8.03, 55.0, 4, {4, 5, 6}},
        // Long hall, north wall facing the great doors: the three ways on.
        {"EAST ROOM", "5", A::Right, F::PlusZ, -9.97, 60.0, 4, {4}},
        {"SOUTH ROOM", "6", A::Right, F::PlusZ, -9.97, 65.0, 4, {5}},
        {"NORTH HALL", "7", A::Right, F::PlusZ, -9.97, 70.0, 4, {6}},
        // Long hall, at the north hall's doorway, room 5's and room 4's.
        {"NORTH HALL", "7", A::Right, F::PlusZ, -9.97, 82.0, 4, {6}},
        {"SOUTH ROOM", "6", A::Right, F::MinusZ, 6.97, 85.0, 4, {5}},
        {"EAST ROOM", "5", A::Left, F::MinusX, 96.97, 4.5, 4, {4}},
        // Room 4 (the east room), north wall: back west to rooms 5 and the north hall.
        {"SOUTH ROOM", "6-7", A::Left, F::PlusZ, -9.97, 102.0, 4, {5, 6}},
        // Room 5 (the south room), north wall: on to the north hall.
        {"NORTH HALL", "7", A::Left, F::PlusZ, 8.03, 88.0, 4, {6}},
        // North hall: the panel round booth A, and the three eye-pieces.
        {"NORTH HALL", "7", A::Right, F::PlusX, 82.03, -25.0, 4, {6}},
        {"STATION 7", "EYE 1", A::Up, F::PlusZ, -19.17, 75.0, 4, {}, 0},
        {"STATION 7", "EYE 2", A::Left, F::PlusZ, -44.97, 79.0, 4, {}, 1},
        {"STATION 7", "EYE 3", A::Right, F::PlusZ, -38.07, 106.0, 4, {}, 2},
        // Under the second and third eye-pieces, on the booths' far sides.
        {"STATION 7", "EYE 2", A::Up, F::MinusX, 76.07, -52.75, 4, {}, 1},
        {"STATION 7", "EYE 3", A::Up, F::PlusX, 112.72, -41.8, 4, {}, 2},
    };
    return all;
}

const std::vector<Wing>& wings() {
    static const std::vector<Wing> all = {
        {"WEST WING", "Band_WestWing", "band_west", 0.25, 0.8, 0.3, {{-34, -6, -12, 20}, {-5, -1, -11, -5}, {0, 13, -15, 7}}},
        {"GALLERY", "Band_Gallery", "band_gallery", 0.95, 0.72, 0.12, {{0, 44, 8, 20}, {45, 72, 8, 20}}},
        {"LONG HALL", "Band_LongHall", "band_long_hall", 0.25, 0.5, 1.0, {{45, 97, -10, 7}}},
        {"EAST ROOM", "Band_EastRoom", "band_east_room", 1.0, 0.45, 0.1, {{98, 114, -10, 20}}},
        {"SOUTH ROOM", "Band_SouthRoom", "band_south_room", 0.85, 0.3, 0.9, {{73, 97, 8, 20}}},
        {"NORTH HALL", "Band_NorthHall", "band_north_hall", 0.15, 0.85, 0.85, {{71, 121, -58, -11}}},
    };
    return all;
}

std::string wayObjText(const std::string& levelText) {
    const LevelWalls level = readWalls(levelText);
    ObjText w(level.vertices, level.normals);
    for (const Wing& wing : wings()) band(w, wing, level.walls);
    signs(w);
    return w.text();
}

std::string wayMtlText() {
    std::ostringstream out;
    for (const Wing& wing : wings()) {
        out << "newmtl " << wing.material << "\n" << "Ka 0 0 0\n";
        out << "Kd " << objNumber(wing.r) << " " << objNumber(wing.g) << " " << objNumber(wing.b) << "\n";
        out << "Ks 0.1 0.1 0.1\nKe 0.45 0.45 0.45\nNs 8\nd 1\n\n";
    }
    // Self-lit like the pictures, so the signs read in every room.
    out << "newmtl sign_ways\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nKe 1 1 1\nNs 2\nd 1\nmap_Kd textures/signs_ways.png\n\n";
    return out.str();
}

std::vector<std::string> wayTextureNames() { return {"signs_ways.png"}; }

bool writeWayTextures(const std::string& dir) {
    const std::string path = dir + "/signs_ways.png";
    if (!signAtlas().writePng(path)) {
        std::printf("LEVEL GENERATOR ERROR::COULD NOT WRITE %s\n", path.c_str());
        return false;
    }
    return true;
}
