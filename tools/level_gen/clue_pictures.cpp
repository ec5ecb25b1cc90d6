// Pictures are bright symbols on dark grounds: their materials are fully
// self-lit, so the ground stays dark and the symbols saturate, and every
// stroke is thick enough to read at the fast picture quality (about a third
// of the window's pixels).
#include "tools/level_gen/clue_pictures.h"

#include <cmath>
#include <string>

#include "game/level_codes.h"
#include "tools/level_gen/level_clues.h"

const Rgb kSlate = rgb(34, 40, 48);
const Rgb kSymbol = rgb(235, 240, 245);
const Rgb kBoxColour = rgb(120, 200, 255);

Image slateBoard(int width, int height) {
    Image img(width, height, kSlate);
    img.frameRect(0, 0, width, height, 6, rgb(70, 80, 94));
    return img;
}

namespace {

constexpr float kPi = 3.14159265f;

const Rgb kClueInk = rgb(255, 238, 150);
const Rgb kClueGround = rgb(12, 12, 14);
const Rgb kSignInk = rgb(150, 215, 255);

Image panelBase() { return slateBoard(512, 384); }

// Draws a centred row of square boxes; boxWidth is also their height. Four boxes of 90 with gaps
// of 20 take 420 pixels, so on a 512-pixel board the row starts at x = 46.
void answerBoxes(Image& img, int count, int top, int boxWidth, int gap) {
    int total = count * boxWidth + (count - 1) * gap;
    int x = (img.width - total) / 2;
    for (int i = 0; i < count; ++i, x += boxWidth + gap) img.frameRect(x, top, x + boxWidth, top + boxWidth, 8, kBoxColour);
}

// The tip is at (x0, y). The shaft stops two thicknesses short of it while the head is three long,
// so the two overlap and the shaft's square end stays behind the point. For x0 = 128 and thickness
// 14 the shaft starts at 156 and the head ends at 170.
void arrowLeft(Image& img, float x0, float x1, float y, float thickness, Rgb c) {
    img.line(x0 + thickness * 2, y, x1, y, thickness, c);
    img.fillTriangle(x0, y, x0 + thickness * 3, y - thickness * 2, x0 + thickness * 3, y + thickness * 2, c);
}

// Built like arrowLeft, with the tip at (x, y1); y grows downwards.
void arrowDown(Image& img, float x, float y0, float y1, float thickness, Rgb c) {
    img.line(x, y0, x, y1 - thickness * 2, thickness, c);
    img.fillTriangle(x, y1, x - thickness * 2, y1 - thickness * 3, x + thickness * 2, y1 - thickness * 3, c);
}

// Text drawn as its mirror image, left and right changed, centred on (cx, cy).
void mirroredText(Image& img, float cx, float cy, const std::string& s, int sx, int sy, Rgb c) {
    const int w = Image::textWidth(s, sx), h = 7 * sy;
    // Marks the scratch pixels that the text did not touch. Text in exactly this colour would not
    // be copied at all.
    const Rgb ground = rgb(1, 2, 3);
    Image scratch(w, h, ground);
    scratch.text(0, 0, s, sx, sy, c);
    const int x0 = static_cast<int>(cx) - w / 2, y0 = static_cast<int>(cy) - h / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Target column 0 takes scratch column w - 1. Only painted pixels are copied, so the
            // picture behind the letters survives.
            Rgb p = scratch.get(w - 1 - x, y);
            if (p.r != ground.r || p.g != ground.g || p.b != ground.b) img.set(x0 + x, y0 + y, p);
        }
}

// Clock hands and marks: angles clockwise from the top, in degrees.
void hand(Image& img, float c, float degrees, float length, float thickness, Rgb colour) {
    // Sine goes to x and minus cosine to y because y grows downwards: 90 degrees points right. The
    // single c serves as both centre coordinates, so the clock must be centred on the image's
    // diagonal.
    float a = degrees * kPi / 180.0f;
    img.line(c, c, c + std::sin(a) * length, c - std::cos(a) * length, thickness, colour);
}

// Sizes are all fractions of r, so a symbol keeps its proportions on the board and in the legend.
// Only the crescent uses ground, which must match the colour already behind the symbol.
void symbol(Image& img, Symbol s, float cx, float cy, float r, Rgb ink, Rgb ground) {
    switch (s) {
    case Symbol::Triangle: img.fillTriangle(cx, cy - r, cx - r * 0.95f, cy + r * 0.8f, cx + r * 0.95f, cy + r * 0.8f, ink); break;
    case Symbol::Disc: img.fillCircle(cx, cy, r * 0.85f, ink); break;
    case Symbol::Cross:
        img.line(cx - r * 0.75f, cy - r * 0.75f, cx + r * 0.75f, cy + r * 0.75f, r * 0.32f, ink);
        img.line(cx - r * 0.75f, cy + r * 0.75f, cx + r * 0.75f, cy - r * 0.75f, r * 0.32f, ink);
        break;
    case Symbol::Square: img.fillRect(int(cx - r * 0.75f), int(cy - r * 0.75f), int(cx + r * 0.75f), int(cy + r * 0.75f), ink); break;
    case Symbol::Ring: img.ring(cx, cy, r * 0.5f, r * 0.88f, ink); break;
    case Symbol::Diamond:
        img.fillTriangle(cx, cy - r, cx - r * 0.7f, cy, cx + r * 0.7f, cy, ink);
        img.fillTriangle(cx - r * 0.7f, cy, cx, cy + r, cx + r * 0.7f, cy, ink);
        break;
    case Symbol::Hourglass:
        img.fillTriangle(cx - r * 0.8f, cy - r * 0.85f, cx + r * 0.8f, cy - r * 0.85f, cx, cy, ink);
        img.fillTriangle(cx, cy, cx + r * 0.8f, cy + r * 0.85f, cx - r * 0.8f, cy + r * 0.85f, ink);
        break;
    case Symbol::Plus:
        img.line(cx - r * 0.85f, cy, cx + r * 0.85f, cy, r * 0.34f, ink);
        img.line(cx, cy - r * 0.85f, cx, cy + r * 0.85f, r * 0.34f, ink);
        break;
    case Symbol::Crescent:
        // The order matters: the second disc bites into the first by painting ground over it. It
        // reaches 1.12 r to the right, past the ink's 0.85 r, so the shape opens on that side.
        img.fillCircle(cx, cy, r * 0.85f, ink);
        img.fillCircle(cx + r * 0.42f, cy - r * 0.12f, r * 0.7f, ground);
        break;
    case Symbol::Bars:
        // The bars are centred at -0.6 r, 0 and 0.6 r. For r = 100 each is about 32 pixels thick
        // with gaps of 28.
        for (int i = -1; i <= 1; ++i)
            img.fillRect(int(cx - r * 0.8f), int(cy + i * r * 0.6f - r * 0.16f), int(cx + r * 0.8f),
                         int(cy + i * r * 0.6f + r * 0.16f), ink);
        break;
    }
}

Image panel0() {
    Image img = panelBase();
    // Inset by 6 pixels, the thickness of the board's frame, which therefore stays visible.
    img.fillRect(6, 6, 506, 56, rgb(52, 62, 76));  // title bar
    eye(img, 70, 31, 36, kSymbol, kSlate);
    img.text(130, 13, "C", 5, 5, kSymbol);
    // An arrow to a brass eye-piece: the one to look through is that way.
    img.fillCircle(70, 125, 40, rgb(205, 165, 70));
    // Painted after the brass disc, this leaves a ring 20 pixels wide.
    img.fillCircle(70, 125, 20, rgb(20, 20, 24));
    arrowLeft(img, 128, 330, 125, 14, kSymbol);
    answerBoxes(img, 4, 220, 90, 20);
    return img;
}

// A yellow lamp "= ?": how many yellow lamps.
Image panel1() {
    Image img = panelBase();
    const Rgb yellow = rgb(255, 214, 80);
    img.fillCircle(120, 240, 36, yellow);
    // Starts 4 pixels above the bottom of the disc (240 + 36 = 276), so the lamp and its base
    // join.
    img.fillRect(104, 272, 136, 300, rgb(150, 120, 60));
    for (int i = 0; i < 8; ++i) {
        // Eight rays 45 degrees apart, from radius 48 to 66, which leaves a gap of 12 around the
        // disc.
        float a = i * kPi / 4;
        img.line(120 + std::cos(a) * 48, 240 + std::sin(a) * 48, 120 + std::cos(a) * 66, 240 + std::sin(a) * 66, 6, yellow);
    }
    img.text(200, 212, "=", 10, 8, kSymbol);
    img.frameRect(320, 180, 440, 300, 8, kBoxColour);
    img.text(356, 212, "?", 8, 8, kSymbol);
    return img;
}

// The eye and C, an arrow to the far end of the gallery (to the viewer's
// left), four boxes.
Image panel2() {
    Image img = panelBase();
    eye(img, 80, 60, 44, kSymbol, kSlate);
    img.text(150, 36, "C", 7, 7, kSymbol);
    arrowLeft(img, 40, 470, 170, 12, kSymbol);
    answerBoxes(img, 4, 236, 90, 20);
    return img;
}

// A clock beside a mirror: an F and its mirror image on either side of a
// dashed line; h:mm boxes.
Image panel3() {
    Image img = panelBase();
    const float cx = 110, cy = 170;
    img.fillCircle(cx, cy, 72, kSymbol);
    img.fillCircle(cx, cy, 61, kSlate);
    for (int h = 0; h < 12; ++h) {
        float a = h * kPi / 6;
        img.line(cx + std::sin(a) * 48, cy - std::cos(a) * 48, cx + std::sin(a) * 57, cy - std::cos(a) * 57, 5, kSymbol);
    }
    // These hands are fixed at three o'clock; unlike those in mirroredClock, they do not follow
    // stationClues.
    img.line(cx, cy, cx, cy - 44, 7, kSymbol);
    img.line(cx, cy, cx + 30, cy, 9, kSymbol);
    img.text(215, 128, "F", 8, 12, kSymbol);
    // Six dashes, at y = 120 to 220 in steps of 20, each 12 high with a gap of 8.
    for (int y = 120; y < 222; y += 20) img.fillRect(272, y, 280, y + 12, kBoxColour);
    // mirroredText takes a centre where text takes a top left corner. The letter is 7 * 12 = 84
    // high, so centre 170 puts its top at 128, level with the plain F.
    mirroredText(img, 337, 170, "F", 8, 12, kSymbol);
    img.frameRect(200, 262, 270, 332, 8, kBoxColour);
    img.text(282, 268, ":", 6, 8, kSymbol);
    img.frameRect(320, 262, 390, 332, 8, kBoxColour);
    img.frameRect(400, 262, 470, 332, 8, kBoxColour);
    return img;
}

// x and top are the corner of the whole drawing, which measures size + depth each way. For size
// 110 the depth is 36, so a die at (70, 130) ends at (216, 276), above the arrows that start at
// 288. The top is lightened and the right side darkened from the one face colour.
void dieIcon(Image& img, int x, int top, int size, Rgb face) {
    int depth = size / 3;
    // top face as a parallelogram, then the front square
    img.fillTriangle(x, top + depth, x + depth, top, x + size + depth, top, scaled(face, 1.25f));
    img.fillTriangle(x, top + depth, x + size + depth, top, x + size, top + depth, scaled(face, 1.25f));
    img.fillTriangle(x + size, top + depth, x + size + depth, top, x + size + depth, top + size, scaled(face, 0.6f));
    img.fillTriangle(x + size, top + depth, x + size + depth, top + size, x + size, top + size + depth, scaled(face, 0.6f));
    img.fillRect(x, top + depth, x + size, top + depth + size, face);
}

// The red die and the blue die, an arrow down under each: the faces they
// lie on, "?".
Image panel4() {
    Image img = panelBase();
    dieIcon(img, 70, 130, 110, rgb(200, 36, 36));
    dieIcon(img, 300, 130, 110, rgb(40, 80, 210));
    // The middles of the two front faces: 70 + 55 and 300 + 55.
    for (int x : {125, 355}) {
        arrowDown(img, x, 288, 356, 9, kSymbol);
        img.text(x + 34, 300, "?", 5, 6, kSymbol);
    }
    return img;
}

Image panel5() {
    Image img = panelBase();
    const StationClues clues = stationClues();
    std::string sequence;
    for (size_t i = 0; i < clues.sequence.size(); ++i) {
        if (i > 0) sequence += " ";
        // missing is a position in the sequence, not a value: 2, 4, 8 with missing 1 would read "2
        // ? 8".
        sequence += i == clues.missing ? "?" : std::to_string(clues.sequence[i]);
    }
    img.text((512 - Image::textWidth(sequence, 6)) / 2, 150, sequence, 6, 9, kSymbol);
    answerBoxes(img, 1, 260, 90, 0);
    return img;
}

// The eye and C, three boxes.
Image panel6() {
    Image img = panelBase();
    eye(img, 80, 60, 44, kSymbol, kSlate);
    img.text(150, 36, "C", 7, 7, kSymbol);
    for (int i = 0; i < 3; ++i) {
        // Centres fall at 96, 256 and 416, so the boxes run from 46 to 466 with equal margins.
        int cx = 96 + i * 160;
        img.frameRect(cx - 50, 200, cx + 50, 300, 8, kBoxColour);
    }
    return img;
}

}  // namespace

// Painted from the outside in, each shape over the last; the small spot in the middle reuses the
// white. In another order the ellipse would hide the rest.
void eye(Image& img, float cx, float cy, float size, Rgb white, Rgb pupil) {
    img.fillEllipse(cx, cy, size, size * 0.55f, white);
    img.fillCircle(cx, cy, size * 0.38f, pupil);
    img.fillCircle(cx, cy, size * 0.16f, white);
}

void dots(Image& img, float cx, float cy, int count, float radius, float spacing, Rgb c) {
    // Half the row's length to the left of cx: three dots spaced 10 apart start at cx - 10. A
    // count of zero draws nothing.
    float start = cx - (count - 1) * spacing * 0.5f;
    for (int i = 0; i < count; ++i) img.fillCircle(start + i * spacing, cy, radius, c);
}

Image panelPicture(int station) {
    switch (station) {
    case 0: return panel0();
    case 1: return panel1();
    case 2: return panel2();
    case 3: return panel3();
    case 4: return panel4();
    case 5: return panel5();
    // Station 6 lands here, and so does any number outside 0..5.
    default: return panel6();
    }
}

Image vaultBoard() {
    // The digits come from the shared code table, so the board follows when station 0's code
    // changes.
    const std::string digits = kStationCodes[0];
    const int sx = 23, sy = 38, gap = 10;
    Image img(512, 384, kClueGround);
    // Each digit is five cells wide. Four digits take 4 * 115 + 3 * 10 = 490 of the 512 pixels; a
    // fifth would need 615 and make x negative, so a longer code needs a smaller sx.
    int total = static_cast<int>(digits.size()) * 5 * sx + (static_cast<int>(digits.size()) - 1) * gap;
    int x = (img.width - total) / 2, y = (img.height - 7 * sy) / 2;
    for (char d : digits) {
        img.text(x, y, std::string(1, d), sx, sy, kClueInk);
        x += 5 * sx + gap;
    }
    return img;
}

Image symbolBoard() {
    Image img(1024, 512, kClueGround);
    img.frameRect(0, 0, 1024, 512, 12, rgb(90, 80, 50));
    const StationClues clues = stationClues();
    // Each symbol sits in the middle of its quarter of the board: 128, 384, 640 and 896.
    for (int i = 0; i < 4; ++i) symbol(img, clues.board[i], 128 + i * 256.0f, 256, 100, kClueInk, kClueGround);
    return img;
}

// Two rows of five: each symbol above its digit.
Image symbolLegend() {
    Image img(1024, 512, kClueGround);
    img.frameRect(0, 0, 1024, 512, 12, rgb(90, 80, 50));
    const StationClues clues = stationClues();
    for (int d = 0; d < 10; ++d) {
        // The index into the legend is the digit itself. Digit 7 goes to column 2 of the second
        // row: cx = 512 and top = 264, with its symbol centred at y = 336 and the numeral starting
        // at y = 414.
        float cx = 102 + (d % 5) * 205.0f, top = (d / 5) * 248.0f + 16;
        symbol(img, clues.legend[d], cx, top + 72, 60, kClueInk, kClueGround);
        img.text(static_cast<int>(cx) - 19, static_cast<int>(top) + 150, std::to_string(d), 9, 9, kSignInk);
    }
    // Four rules, at 205, 410, 615 and 820, midway between the columns; the next step, 1025, is
    // off the image.
    for (int x = 205; x < 1024; x += 205) img.fillRect(x - 2, 24, x + 2, 488, rgb(60, 56, 40));
    img.fillRect(24, 254, 1000, 258, rgb(60, 56, 40));
    return img;
}

Image mirroredClock() {
    Image img(512, 512, rgb(60, 44, 30));
    const float c = 256;
    img.fillCircle(c, c, 244, rgb(30, 30, 30));
    img.fillCircle(c, c, 232, rgb(248, 248, 244));
    const Rgb black = rgb(10, 10, 10);
    for (int h = 0; h < 12; ++h) {
        float a = h * kPi / 6;
        // Every third mark, the quarter hours, is thicker.
        img.line(c + std::sin(a) * 200, c - std::cos(a) * 200, c + std::sin(a) * 224, c - std::cos(a) * 224,
                 h % 3 == 0 ? 14 : 8, black);
    }
    const ClockClue clock = stationClues().clock;
    // Numerals go at the angle the clue gives, in degrees clockwise from the top, not at one
    // worked out from their value. numeralsReversed changes only how the figures are drawn; the
    // plain branch subtracts half the width and 28, half of 7 * 8, to centre them as mirroredText
    // does.
    for (const ClockNumeral& painted : clock.numerals) {
        float a = painted.at * kPi / 180.0f;
        const std::string numeral = std::to_string(painted.value);
        if (clock.numeralsReversed)
            mirroredText(img, c + std::sin(a) * 150, c - std::cos(a) * 150, numeral, 8, 8, black);
        else
            img.text(static_cast<int>(c + std::sin(a) * 150) - Image::textWidth(numeral, 8) / 2,
                     static_cast<int>(c - std::cos(a) * 150) - 28, numeral, 8, 8, black);
    }
    // The hour hand is the shorter, thicker one. Both hands end inside the marks, which begin at
    // radius 200, and the hub is painted last to cover where they meet.
    hand(img, c, clock.hourHand, 105, 20, black);
    hand(img, c, clock.minuteHand, 185, 11, black);
    img.fillCircle(c, c, 16, black);
    return img;
}

// The digit large, its sign in two lines of words under it.
Image boothPlate(int booth) {
    Image img(512, 512, kClueGround);
    // booth is used as an index unchecked, so the caller must pass a valid one.
    const BoothClue clue = stationClues().booths[booth];
    const std::string digit(1, clue.digit);
    img.text((512 - Image::textWidth(digit, 26)) / 2, 18, digit, 26, 30, kClueInk);
    // The digit ends at 18 + 7 * 30 = 228, and the lines start at 262 and 384, each 98 high. Words
    // are centred but not shrunk: one wider than 512 pixels would start left of the plate.
    const std::array<std::string, 2> words = boothSignWords(clue);
    for (int line = 0; line < 2; ++line)
        img.text((512 - Image::textWidth(words[line], 11)) / 2, 262 + line * 122, words[line], 11, 14, kSignInk);
    return img;
}
