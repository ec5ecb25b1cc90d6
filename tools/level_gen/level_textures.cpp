// The level's textures, drawn from code: RGB PNGs only (the game refuses
// one- and two-channel images), normal, height and specular maps included.
// Pictures are bright symbols on dark backgrounds: the pictures' materials
// are fully self-lit, so the background stays dark and the symbols saturate.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/level_gen/clue_pictures.h"
#include "tools/level_gen/image.h"
#include "tools/level_gen/level_gen.h"

namespace {

constexpr float kPi = 3.14159265f;

using HeightField = std::function<float(int x, int y)>;  // 0..1, tiling

// Samples the field once per pixel and scales 0..1 to 0..255, dropping the fraction: 0.55 becomes
// 140. Fields have to stay within 0..1, as nothing is clamped here.
Image greyMap(int w, int h, const HeightField& height) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, grey(static_cast<int>(height(x, y) * 255.0f)));
    return img;
}

// Tangent-space normal map (x right, y up in the picture, z out), flat is
// (128, 128, 255).  Neighbours wrap so the map tiles like its texture.
Image normalMap(int w, int h, const HeightField& height, float strength) {
    // The heights are sampled once into a buffer, since each one is needed by four neighbours.
    // This also means the field is only asked for x in 0..w-1 and y in 0..h-1; the wrapping
    // happens in the lookup below.
    std::vector<float> hf(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) hf[static_cast<size_t>(y) * w + x] = height(x, y);
    // Adding the size before the remainder turns -1 into the last row or column; a plain % would
    // stay negative. It covers one step outside the image, which is as far as the slopes reach.
    auto at = [&](int x, int y) { return hf[static_cast<size_t>(((y + h) % h)) * w + ((x + w) % w)]; };
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The difference spans two pixels and isn't halved; strength takes up that factor.
            // Example: a rise of 0.5 to the right at strength 2 gives dx = 1, so the normal leans
            // left and the pixel gets red 37 and blue 217.
            float dx = (at(x + 1, y) - at(x - 1, y)) * strength;
            float dy = (at(x, y - 1) - at(x, y + 1)) * strength;  // picture rows grow downwards
            float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            img.set(x, y, rgb(static_cast<int>((-dx / len * 0.5f + 0.5f) * 255.0f),
                              static_cast<int>((-dy / len * 0.5f + 0.5f) * 255.0f),
                              static_cast<int>((1.0f / len * 0.5f + 0.5f) * 255.0f)));
        }
    return img;
}

// Fine grain for surfaces: small multiplicative variation around 1.
float grain(int x, int y, int period, int seed) {
    // With both noises at 0.5 the sum is exactly 1 (0.92 + 0.05 + 0.03), so the grain keeps the
    // mean brightness. It uses up two seeds, seed and seed + 1; a caller that wants unrelated
    // noise must avoid both.
    return 0.92f + 0.1f * valueNoise(x, y, 16, period, seed) + 0.06f * hashNoise(x, y, seed + 1);
}

// ---- Floors, walls, ceilings --------------------------------------------

Image floorParquet() {
    // Columns of planks running alternately up-right and down-right: the
    // zig-zag of a herringbone floor.
    const int size = 512, column = 64, plank = 32;
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int c = x / column, xl = x % column;
            // t is constant along a plank: in column 0 the pixels (10, 22) and (11, 21) both give
            // 32. Where an even column meets an odd one, both sides give y + 63, and where odd
            // meets even both give y, so the joints meet in a zig-zag.
            int t = (c % 2 == 0) ? y + xl : y + column - 1 - xl;
            // t runs up to 574, past the image height. The remainder brings plank 16 back to 0, so
            // a plank cut by the bottom edge goes on at the top with the same shade.
            int index = (t / plank) % (size / plank);
            float shade = 0.8f + 0.35f * hashNoise(c, index, 11);
            // x is stretched by 3, so the noise period is stretched with it to keep the pattern
            // tiling. The column number is the seed, which gives neighbouring columns different
            // streaks.
            float streak = 0.9f + 0.12f * valueNoise(static_cast<float>(x) * 3, static_cast<float>(t), 8, 512 * 3, c);
            Rgb wood = scaled(rgb(150, 92, 48), shade * streak);
            // Dark joints, two pixels wide: the first test draws those between planks, the second
            // those between columns.
            if (t % plank < 2 || xl < 2) wood = rgb(48, 28, 16);
            img.set(x, y, wood);
        }
    return img;
}

// Stone tiles, four by four, each with its own base grey. Grout is drawn only on a tile's left and
// top edge; the next tile, or the next repeat of the texture, closes the other two sides.
Image floorTiles() {
    const int size = 512, tile = 128, groutWidth = 6;
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int tx = x / tile, ty = y / tile;
            if (x % tile < groutWidth || y % tile < groutWidth) {
                img.set(x, y, grey(40 + static_cast<int>(12 * hashNoise(x, y, 3))));
                continue;
            }
            // Hashing the tile's indices instead of the pixel's gives one shade for the whole
            // tile.
            float base = 118 + 40 * hashNoise(tx, ty, 21);
            float n = grain(x, y, size, 22) * (0.9f + 0.15f * valueNoise(x, y, 64, size, 23));
            img.set(x, y, rgb(static_cast<int>(base * n), static_cast<int>(base * n * 0.98f),
                              static_cast<int>(base * n * 0.95f)));
        }
    return img;
}

// Diamond plate: short raised ridges, alternating direction cell by cell.
float plateRidge(int x, int y) {
    const int cell = 64;
    int cx = x / cell, cy = y / cell;
    // Measured from the cell's centre: pixels 0 and 63 give -31.5 and 31.5, so the ridge sits
    // symmetrically.
    float lx = x % cell - cell * 0.5f + 0.5f, ly = y % cell - cell * 0.5f + 0.5f;
    float along, across;
    // The cell's axes are turned by 45 degrees (0.7071 is 1 / sqrt 2), and swapping along and
    // across turns the ridge the other way. The cell count per side is even at 512 pixels, so the
    // alternation also holds across the texture's edge.
    if ((cx + cy) % 2 == 0) {
        along = (lx + ly) * 0.7071f;
        across = (lx - ly) * 0.7071f;
    } else {
        along = (lx - ly) * 0.7071f;
        across = (lx + ly) * 0.7071f;
    }
    // An ellipse with half-axes 22 and 5: the height is 1 at the centre, 0.75 halfway along the
    // ridge and 0 from the rim outwards. It ends inside its cell, so a pixel needs to look at no
    // neighbouring ridge.
    float d = std::pow(along / 22.0f, 2.0f) + std::pow(across / 5.0f, 2.0f);
    return d < 1.0f ? 1.0f - d : 0.0f;
}

Image floorMetal() {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            float v = 110 * grain(x, y, 512, 31) + 90 * plateRidge(x, y);
            img.set(x, y, rgb(static_cast<int>(v), static_cast<int>(v * 1.02f), static_cast<int>(v * 1.06f)));
        }
    return img;
}

// Uses the same ridges as floorMetal, so the shine falls on the raised metal. Seed 32 is the
// second seed of that floor's grain (31 + 1), so the fine speckle matches as well. The weights add
// up to 1.
Image floorMetalSpecular() {
    return greyMap(512, 512, [](int x, int y) { return 0.25f + 0.1f * hashNoise(x, y, 32) + 0.65f * plateRidge(x, y); });
}

Image ceilingTiles() {
    const int size = 256, tile = 128;
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int lx = x % tile, ly = y % tile;
            // Seams win over perforations. The holes are single pixels 16 apart, at 8, 24 and so
            // on up to 120 in each tile, clear of the three-pixel seam.
            float v = 226 + 14 * hashNoise(x, y, 41) - 8 * valueNoise(x, y, 32, size, 42);
            if (lx < 3 || ly < 3) v = 150;
            else if (lx % 16 == 8 && ly % 16 == 8) v = 170;  // perforations
            img.set(x, y, rgb(static_cast<int>(v), static_cast<int>(v * 0.98f), static_cast<int>(v * 0.93f)));
        }
    return img;
}

// Shared by the colour picture and the normal map, so that painted shading and relief show the
// same bumps. Both noises are centred on 0, which keeps the mean height at 0.5 and the brightness
// factor in wallPlaster at 1 on average.
float plasterHeight(int x, int y) {
    return 0.5f + 0.35f * (valueNoise(x, y, 32, 512, 51) - 0.5f) + 0.15f * (hashNoise(x, y, 52) - 0.5f);
}

Image wallPlaster() {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            float n = 0.9f + 0.2f * plasterHeight(x, y);
            Rgb c = rgb(232, 220, 188);
            if (y >= 448) c = rgb(150, 118, 84);               // dado band, bottom eighth
            else if (y >= 440) c = rgb(200, 182, 150);          // its moulding
            img.set(x, y, scaled(c, n));
        }
    return img;
}

// Bricks 128 x 64 in 8 courses, every other course shifted by half a brick.
float brickHeight(int x, int y) {
    const int course = 64, brick = 128, mortar = 6;
    int row = y / course;
    // In odd courses x = 64 gives bx = 0, so the joint falls in the middle of the bricks above and
    // below.
    int bx = (x + (row % 2) * brick / 2) % brick;
    int by = y % course;
    // Mortar has the fixed height 0.1, while brick starts at 0.55. wallBrick relies on this gap
    // when it tells the two apart with h < 0.2, so a change to either height must respect that
    // limit.
    if (bx < mortar || by < mortar) return 0.1f;
    // The distance to the nearest edge, divided by 4, rounds the rim: the height climbs from 0.55
    // over about four pixels, then levels off.
    float edge = std::min({bx - mortar, brick - bx, by - mortar, course - by}) / 4.0f;
    return 0.55f + 0.4f * std::min(edge, 1.0f) * (0.85f + 0.15f * hashNoise(x, y, 61));
}

Image wallBrick() {
    const int course = 64, brick = 128;
    Image img(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            int row = y / course;
            // The remainder joins the two halves of a brick cut by the image edge. In an odd
            // course x = 500 gives 564 / 128 = 4, which becomes 0, the same brick and shade as at
            // x = 0.
            int col = ((x + (row % 2) * brick / 2) / brick) % 4;
            float h = brickHeight(x, y);
            if (h < 0.2f) {
                img.set(x, y, grey(178 + static_cast<int>(20 * hashNoise(x, y, 62))));
                continue;
            }
            float shade = 0.75f + 0.4f * hashNoise(col, row, 63);
            img.set(x, y, scaled(rgb(160, 62, 44), shade * grain(x, y, 512, 64)));
        }
    return img;
}

// Riveted panels of 256 x 256: seams low, rivets high.
float panelHeight(int x, int y) {
    // Returns exactly 0 for a seam, 1 for a rivet and 0.5 for the face. The colour and specular
    // pictures compare with == against these literals, so a softened edge here would need new
    // tests there.
    int lx = x % 256, ly = y % 256;
    if (lx < 4 || ly < 4) return 0.0f;
    for (int rx : {16, 128, 240})
        for (int ry : {16, 128, 240}) {
            // Leaves eight rivets per panel: the four corners and the four edge middles.
            if ((rx == 128) == (ry == 128) && rx == 128) continue;  // no rivet in the middle
            float d = std::hypot(lx - rx + 0.5f, ly - ry + 0.5f);
            if (d < 7) return 1.0f;
        }
    return 0.5f;
}

// Riveted panels in three colours: the face (shaded panel by panel and
// grained), the seams, the rivets.
Image rivetedPanels(Rgb face, Rgb seam, Rgb rivet, int shadeSeed, int grainSeed) {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            float h = panelHeight(x, y);
            float shade = 0.85f + 0.2f * hashNoise(x / 256, y / 256, shadeSeed);
            Rgb c = scaled(face, shade * grain(x, y, 512, grainSeed));
            if (h == 0.0f) c = seam;
            if (h == 1.0f) c = rivet;
            img.set(x, y, c);
        }
    return img;
}

Image wallPanels() { return rivetedPanels(rgb(112, 128, 146), rgb(38, 44, 52), rgb(190, 200, 212), 71, 72); }

// The sealed booths wear copper panels, so that they read as booths and
// not as the hall's walls.
Image boothPanels() { return rivetedPanels(rgb(168, 104, 58), rgb(52, 34, 22), rgb(232, 196, 120), 74, 75); }

// Serves wall_panels and booth_panels alike: both are drawn from panelHeight, so seams and rivets
// lie on the same pixels. Seams are nearly dull, rivets fully shiny.
Image wallPanelsSpecular() {
    return greyMap(512, 512, [](int x, int y) {
        float h = panelHeight(x, y);
        return h == 0.0f ? 0.05f : (h == 1.0f ? 1.0f : 0.45f + 0.1f * hashNoise(x, y, 73));
    });
}

Image grass() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float n = 0.7f + 0.4f * valueNoise(x, y, 32, 256, 81) + 0.25f * hashNoise(x, y, 82);
            img.set(x, y, scaled(rgb(70, 140, 52), n));
        }
    return img;
}

Image hedge() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Squaring the noise pushes middling values down (0.5 becomes 0.25), which leaves
            // small bright leaves on a mostly dark hedge.
            float leaves = valueNoise(x, y, 8, 256, 91);
            float n = 0.55f + 0.5f * leaves * leaves + 0.15f * hashNoise(x, y, 92);
            img.set(x, y, scaled(rgb(34, 84, 36), n));
        }
    return img;
}

// ---- Gates, doors, crates --------------------------------------------------

Image portcullis() {
    Image img(256, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 256; ++x) img.set(x, y, scaled(rgb(70, 66, 62), grain(x, y, 256, 101)));
    // Five upright bars from x = 16 in steps of 56, then the crossbars over them. The spikes start
    // at 25, the bars' centre line (16 + 18 / 2), so a change to the bars' start or width must
    // move them too.
    for (int x = 16; x < 256; x += 56) img.fillRect(x, 0, x + 18, 1024, rgb(22, 22, 24));
    for (int y = 40; y < 1024; y += 120) img.fillRect(0, y, 256, y + 16, rgb(28, 28, 30));
    for (int x = 25; x < 256; x += 56)  // spikes at the bottom
        img.fillTriangle(x - 12, 990, x + 12, 990, x, 1022, rgb(22, 22, 24));
    return img;
}

// Paints over whatever is there, so it has to come after the wood. The rivets sit on the band's
// middle line, every 48 pixels.
void ironBand(Image& img, int y0, int y1) {
    img.fillRect(0, y0, img.width, y1, rgb(40, 40, 44));
    for (int x = 16; x < img.width; x += 48) img.fillCircle(x, (y0 + y1) * 0.5f, 5, rgb(120, 120, 126));
}

Image doorWood() {
    Image img(256, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            int plankIndex = x / 64;
            // Stretching x by 4 makes the noise change faster across the door than down it, which
            // reads as upright wood grain. The period grows with it (256 * 4 = 1024), and each
            // plank has its own seed.
            float streak = 0.85f + 0.25f * valueNoise(static_cast<float>(x) * 4, y, 16, 1024, 111 + plankIndex);
            Rgb c = scaled(rgb(128, 84, 46), (0.85f + 0.25f * hashNoise(plankIndex, 0, 112)) * streak);
            if (x % 64 < 3) c = rgb(52, 32, 18);
            img.set(x, y, c);
        }
    // The bands mirror each other: the upper starts 90 below the top, the lower ends 90 above the
    // bottom (512 - 422).
    ironBand(img, 90, 118);
    ironBand(img, 394, 422);
    return img;
}

Image doorGreat() {
    Image img(512, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 512; ++x) {
            float streak = 0.85f + 0.25f * valueNoise(static_cast<float>(x) * 4, y, 16, 2048, 121);
            img.set(x, y, scaled(rgb(104, 62, 30), streak));
        }
    // Carved panels: sunken rectangles with a dark groove and a lit edge.
    const int panels[4][4] = {{48, 48, 464, 340}, {48, 380, 464, 640}, {48, 680, 240, 976}, {272, 680, 464, 976}};
    for (const auto& p : panels) {
        // The lit frame is inset by 10, the groove's width, so it lies directly inside the groove.
        // The ring marks the panel's centre.
        img.frameRect(p[0], p[1], p[2], p[3], 10, rgb(46, 26, 12));
        img.frameRect(p[0] + 10, p[1] + 10, p[2] - 10, p[3] - 10, 4, rgb(150, 100, 58));
        img.ring((p[0] + p[2]) * 0.5f, (p[1] + p[3]) * 0.5f, 30, 40, rgb(60, 34, 16));
    }
    for (int y = 24; y < 1024; y += 96)
        for (int x : {20, 492}) img.fillCircle(x, y, 8, rgb(170, 150, 90));
    return img;
}

Image crateEye() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Planks 43 pixels high give five full ones and a last one of 41. Here y is stretched
            // instead of x, so the grain runs sideways.
            int plankIndex = y / 43;
            float streak = 0.85f + 0.25f * valueNoise(x, static_cast<float>(y) * 4, 16, 1024, 131 + plankIndex);
            Rgb c = scaled(rgb(170, 128, 74), streak);
            if (y % 43 < 2) c = rgb(80, 56, 30);
            img.set(x, y, c);
        }
    // Drawn from back to front: frame, diagonal brace, then the eye, which would otherwise be
    // crossed by the brace.
    img.frameRect(0, 0, 256, 256, 18, rgb(120, 86, 46));
    img.line(18, 18, 238, 238, 14, rgb(120, 86, 46));
    eye(img, 128, 128, 70, rgb(240, 240, 236), rgb(60, 40, 22));
    return img;
}

// Diagonal stripes 64 pixels wide along each axis. The pattern repeats every 128, which divides
// 256, so it goes on unbroken from tile to tile.
Image hazard() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.set(x, y, (x + y) % 128 < 64 ? rgb(236, 196, 20) : rgb(24, 24, 24));
    return img;
}

// ---- Eye-pieces and dice -------------------------------------------------

Image peephole() {
    // An atlas of four cells side by side, matching the 4 x 1 grid by which the geometry picks its
    // cells: 0 for the vault, 1 to 3 for booths A to C. Reordering cells here would put the wrong
    // mark on an eye-piece.
    Image img(1024, 256, rgb(30, 32, 36));
    const Rgb white = rgb(250, 250, 250);
    for (int cell = 0; cell < 4; ++cell) {
        float cx = cell * 256 + 128.0f, cy = 104;
        // The order matters: the broad ring first, then a darker rim over its outer 8 pixels, then
        // the black opening that fills the hole.
        img.ring(cx, cy, 62, 92, rgb(196, 152, 60));
        img.ring(cx, cy, 84, 92, rgb(120, 86, 30));
        img.fillCircle(cx, cy, 62, rgb(6, 6, 8));
        if (cell == 0)
            img.text(static_cast<int>(cx) - 29, static_cast<int>(cy) - 42, "C", 12, 12, white);
        else
            dots(img, cx, 224, cell, 14, 44, white);
    }
    return img;
}

// An atlas of 4 x 2 cells in which cell n shows n + 1 pips; the geometry looks up pips - 1 in the
// same grid. Five pips are cell 4, the first one in the lower row.
Image die(Rgb face) {
    Image img(1024, 512, face);
    const Rgb pip = rgb(250, 250, 250);
    // Pip positions on a 3 x 3 grid: 0 1 2 / 3 4 5 / 6 7 8.
    const std::vector<std::vector<int>> layouts = {
        {4}, {0, 8}, {0, 4, 8}, {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};
    for (int cell = 0; cell < 8; ++cell) {
        int ox = (cell % 4) * 256, oy = (cell / 4) * 256;
        img.frameRect(ox, oy, ox + 256, oy + 256, 10, scaled(face, 0.6f));
        // Six faces fill cells 0 to 5; the last two get only a frame, and layouts has no entry for
        // them.
        if (cell >= 6) continue;
        // p % 3 is the column and p / 3 the row: position 5 lands at (192, 128) within its cell.
        for (int p : layouts[cell])
            img.fillCircle(ox + 64 + (p % 3) * 64.0f, oy + 64 + (p / 3) * 64.0f, 24, pip);
    }
    return img;
}

// ---- Signs ------------------------------------------------------------------

Image signHelp() {
    Image img = slateBoard(512, 256);
    img.text(36, 46, "E = PANEL", 6, 6, kSymbol);
    img.text(36, 160, "C = EYE", 6, 6, kSymbol);
    img.fillRect(400, 36, 476, 98, rgb(70, 80, 94));  // a small panel with boxes
    img.frameRect(400, 36, 476, 98, 4, kSymbol);
    // Three small boxes, 16 wide and 22 apart, ending at 470, just inside the little panel's
    // frame, whose inner edge is at 472.
    for (int i = 0; i < 3; ++i) img.frameRect(410 + i * 22, 60, 426 + i * 22, 76, 3, kBoxColour);
    eye(img, 420, 181, 40, kSymbol, rgb(20, 24, 30));
    return img;
}

// The single list behind the file names, the writing and the picture texts, so one new entry
// reaches all three. The first part is the file name without ".png" and must match the map names
// in the materials. The pictures are functions, not images, so asking for names draws nothing.
std::vector<std::pair<std::string, std::function<Image()>>> textureMakers() {
    return {
        {"floor_parquet", floorParquet},
        {"floor_tiles", floorTiles},
        {"floor_metal", floorMetal},
        {"floor_metal_spec", floorMetalSpecular},
        {"ceiling", ceilingTiles},
        {"wall_plaster", wallPlaster},
        {"wall_plaster_n", [] { return normalMap(512, 512, plasterHeight, 2.0f); }},
        {"wall_brick", wallBrick},
        {"wall_brick_n", [] { return normalMap(512, 512, brickHeight, 3.0f); }},
        {"wall_brick_h", [] { return greyMap(512, 512, brickHeight); }},
        {"wall_panels", wallPanels},
        {"wall_panels_spec", wallPanelsSpecular},
        {"booth_panels", boothPanels},
        {"grass", grass},
        {"hedge", hedge},
        {"portcullis", portcullis},
        {"door_wood", doorWood},
        {"door_great", doorGreat},
        {"crate_eye", crateEye},
        {"hazard", hazard},
        {"peephole", peephole},
        {"die_red", [] { return die(rgb(196, 30, 30)); }},
        {"die_blue", [] { return die(rgb(36, 70, 200)); }},
        {"panel_s0", [] { return panelPicture(0); }},
        {"panel_s1", [] { return panelPicture(1); }},
        {"panel_s2", [] { return panelPicture(2); }},
        {"panel_s3", [] { return panelPicture(3); }},
        {"panel_s4", [] { return panelPicture(4); }},
        {"panel_s5", [] { return panelPicture(5); }},
        {"panel_s6", [] { return panelPicture(6); }},
        {"clue_s0_vault", vaultBoard},
        {"clue_s2_board", symbolBoard},
        {"clue_s2_legend", symbolLegend},
        {"clue_s6_a", [] { return boothPlate(0); }},
        {"clue_s6_b", [] { return boothPlate(1); }},
        {"clue_s6_c", [] { return boothPlate(2); }},
        {"clock", mirroredClock},
        {"sign_help", signHelp},
    };
}

}  // namespace

std::vector<std::string> levelTextureNames() {
    std::vector<std::string> names;
    for (const auto& maker : textureMakers()) names.push_back(maker.first + ".png");
    return names;
}

// Draws and writes one picture at a time, so only one finished image is held in memory. The first
// failure ends the run and leaves the files already written in place. The folder must exist;
// generateLevel creates it beforehand.
bool writeLevelTextures(const std::string& dir) {
    for (const auto& maker : textureMakers()) {
        std::string path = dir + "/" + maker.first + ".png";
        if (!maker.second().writePng(path)) {
            std::printf("LEVEL GENERATOR ERROR::COULD NOT WRITE %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// Draws each picture just for the strings it writes and throws the image away. Pictures without
// text stay in the result with an empty list, in the same order as levelTextureNames().
std::vector<std::pair<std::string, std::vector<std::string>>> levelPictureTexts() {
    std::vector<std::pair<std::string, std::vector<std::string>>> texts;
    for (const auto& maker : textureMakers()) {
        std::vector<std::string> log;
        // The log is local to one pass of the loop while the pointer outlives it. It's therefore
        // cleared right after drawing, or later text would be written through a dangling pointer.
        imageTextLog = &log;
        maker.second();
        imageTextLog = nullptr;
        texts.emplace_back(maker.first + ".png", log);
    }
    return texts;
}
