// The HUD overlay: which lines it lists for a state, where the real
// drawOverlay puts them on a 1000 x 800 framebuffer, read back as pixels,
// and where the help screen's block of controls lands at two window sizes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <cmath>
#include <limits>
#include <string>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/overlay.h"
#include "game/puzzle_stations.h"
#include "render/camera.h"
#include "render/shader.h"
#include "support/gl_context.h"
#include "text/text_renderer.h"
#include "support/game_records.h"

namespace {

// Every test starts from the start-up state and leaves it so.
class Overlay : public testing::Test {
protected:
    void SetUp() override { resetGameRecords(); }
    void TearDown() override { resetGameRecords(); }
};

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    bool empty() const { return right < left; }
    void add(float x0, float y0, float x1, float y1) {
        left = std::min(left, x0);
        bottom = std::min(bottom, y0);
        right = std::max(right, x1);
        top = std::max(top, y1);
    }
};

// Where the glyph bitmaps of text land, from the font's own metrics.
Box expectedBox(const TextRenderer& font, const std::string& text, float x, float y, float scale) {
    Box box;
    for (char ch : text) {
        auto found = font.glyphs.find(ch);
        if (found == font.glyphs.end()) continue;
        GlyphQuad quad;
        float next = placeGlyph(found->second, x, y, scale, quad);
        if (found->second.size.x > 0 && found->second.size.y > 0)
            box.add(quad.vertices[1][0], quad.vertices[1][1], quad.vertices[5][0], quad.vertices[5][1]);
        x = next;
    }
    return box;
}

// The rows of the crosshair's dot and rim in the 1000 x 800 frame: [397, 403).
const int kCrosshairRows[2] = {397, 403};

// Pixels that clearly carry text within rows [y0, y1) of the 1000 x 800
// frame; pixel (px, py) covers [px, px + 1) x [py, py + 1).
struct Lit {
    Box box;
    unsigned char brightest[3] = {0, 0, 0};
    int count = 0;
};

Lit litIn(const std::vector<unsigned char>& pixels, int y0, int y1, int x0 = 0, int width = 1000, int height = 800) {
    Lit lit;
    int best = -1;
    for (int py = std::max(0, y0); py < std::min(height, y1); ++py) {
        for (int px = std::max(0, x0); px < width; ++px) {
            const unsigned char* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
            int sum = p[0] + p[1] + p[2];
            if (sum == 0) continue;
            ++lit.count;
            if (std::max({p[0], p[1], p[2]}) < 40) continue;  // faint edge
            lit.box.add(static_cast<float>(px), static_cast<float>(py), px + 1.0f, py + 1.0f);
            if (sum > best) {
                best = sum;
                std::copy(p, p + 3, lit.brightest);
            }
        }
    }
    return lit;
}

void expectAt(const Lit& lit, const Box& expected, const glm::vec3& color) {
    ASSERT_FALSE(lit.box.empty());
    EXPECT_NEAR(lit.box.left, expected.left, 2.0f);
    EXPECT_NEAR(lit.box.right, expected.right, 2.0f);
    EXPECT_NEAR(lit.box.bottom, expected.bottom, 2.0f);
    EXPECT_NEAR(lit.box.top, expected.top, 2.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(lit.brightest[c], color[c] * 255.0f, 4.0f) << "channel " << c;
}

// The overlay's resources as start-up makes them.
struct OverlayScene {
    GlContext gl;
    Shader textShader;
    OverlayText overlay;  // the game's three renderers
    int width, height;

    explicit OverlayScene(int w = 1000, int h = 800) : gl(w, h), width(w), height(h) {
        if (!gl.ok()) return;
        InAssetsDir assets;
        textShader = Shader("text_vs.txt", "text_fs.txt");
        overlay.frameRate = std::make_unique<TextRenderer>();
        overlay.help = std::make_unique<TextRenderer>();
        overlay.message = std::make_unique<TextRenderer>();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    }

    std::vector<unsigned char> draw() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawOverlay(textShader, overlay);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return readPixels(0, 0, width, height);
    }
};

}  // namespace

TEST_F(Overlay, ListsTheLinesOfTheState) {
    std::vector<OverlayLine> lines = overlayLines(gameState);
    ASSERT_EQ(lines.size(), 3u);  // frame rate, then the two (empty) message lines
    EXPECT_EQ(lines[0].font, OverlayFont::FrameRate);
    EXPECT_EQ(lines[0].text, "60 FPS");
    EXPECT_EQ(lines[0].x, 25.0f);
    EXPECT_EQ(lines[0].y, 25.0f);
    EXPECT_EQ(lines[0].scale, 0.5f);
    EXPECT_EQ(lines[0].color, glm::vec3(0.5f, 0.8f, 0.2f));
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[1].x, 500.0f);
    EXPECT_EQ(lines[1].y, static_cast<float>(800.0 / 1.5));
    EXPECT_EQ(lines[1].scale, 1.5f);
    EXPECT_EQ(lines[1].color, glm::vec3(0.8f, 0.2f, 0.2f));
    EXPECT_EQ(lines[2].text, "");
    EXPECT_FLOAT_EQ(lines[2].x, 1000.0f / 90);
    EXPECT_EQ(lines[2].scale, 2.5f);

    for (int rate : {30, -1}) {
        gameState.refreshRate = rate;
        EXPECT_EQ(overlayLines(gameState)[0].text, std::to_string(rate) + " FPS");
    }
    gameState.showFrameTime = false;
    EXPECT_EQ(overlayLines(gameState).size(), 2u);
}

// Once a second has been measured, the real rate shows under the cap, in
// the same font and colour, smaller; F2 hides both.
TEST_F(Overlay, MeasuredRateUnderTheCap) {
    gameState.measuredRate = MeasuredRate{13, 74.2f};
    std::vector<OverlayLine> lines = overlayLines(gameState);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "60 FPS");
    EXPECT_EQ(lines[1].font, OverlayFont::FrameRate);
    EXPECT_EQ(lines[1].text, "13 fps, 74 ms");
    EXPECT_EQ(lines[1].x, kMeasuredRateX);
    EXPECT_EQ(lines[1].y, kMeasuredRateBaseline);
    EXPECT_EQ(lines[1].scale, kMeasuredRateScale);
    EXPECT_EQ(lines[1].color, lines[0].color);
    gameState.showFrameTime = false;
    EXPECT_EQ(overlayLines(gameState).size(), 2u);
}

TEST_F(Overlay, PausedLineInTheMiddle) {
    gameState.paused = true;
    std::vector<OverlayLine> lines = overlayLines(gameState);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].font, OverlayFont::Message);
    EXPECT_EQ(lines[1].text, "PAUSED");
    EXPECT_EQ(lines[1].x, 500.0f - kPausedHalfWidth);
    EXPECT_EQ(lines[1].y, 400.0f);
    EXPECT_EQ(lines[1].scale, kPausedScale);
}

TEST_F(Overlay, HelpScreenLinesAndPlaces) {
    gameState.showHelp = true;
    gameState.showFrameTime = false;
    std::vector<OverlayLine> lines = overlayLines(gameState);
    ASSERT_EQ(lines.size(), 27u);
    const char* texts[11] = {
        "Help: ", "F1 - Help ", "F2 - Frame Time on/off ", "F3 - Wire Frame on/off ",
        "F4 - apply config.txt ", "F5 - Rotate  effects: shadows, toon shader, silhouette detection",
        "F6 - Brightness up ", "F7 - Brightness down ", "F8 - View-frustum Culling on/off ",
        "F11 - Fullscreen ", "B - BSP ON/OFF "};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(lines[i].font, OverlayFont::Help);
        EXPECT_EQ(lines[i].text, texts[i]);
        EXPECT_FLOAT_EQ(lines[i].x, 166.66667f);
        EXPECT_EQ(lines[i].y, static_cast<float>(800.0 / 1.4) - 50.0f * i);
        EXPECT_EQ(lines[i].scale, 1.0f);
        EXPECT_EQ(lines[i].color, glm::vec3(0.9f));
    }
    EXPECT_NEAR(lines[0].y, 571.43f, 0.01f);
    EXPECT_NEAR(lines[10].y, 71.43f, 0.01f);
    // The other controls follow: two columns of five rows along the top.
    for (int i = 0; i < 10; ++i) {
        const OverlayLine& line = lines[11 + i];
        EXPECT_EQ(line.font, OverlayFont::Help);
        EXPECT_EQ(line.text, kControlLines[i]);
        EXPECT_FLOAT_EQ(line.x, 166.66667f + (i < 5 ? 0.0f : kControlColumnStep));
        EXPECT_EQ(line.y, 800.0f - kControlTopBaseline - kControlRowStep * static_cast<float>(i % 5));
        EXPECT_EQ(line.scale, kControlScale);
        EXPECT_EQ(line.color, glm::vec3(0.9f));
    }
    EXPECT_EQ(std::string(kControlLines[9]), "F9 - picture quality: full, auto, fast");
    // The look keys and the auto-walk key on a sixth row, one a column.
    const char* later[2] = {"Arrow keys - look around", "R - walk on / stop"};
    for (int i = 0; i < 2; ++i) {
        const OverlayLine& line = lines[21 + i];
        EXPECT_EQ(line.text, later[i]);
        EXPECT_FLOAT_EQ(line.x, 166.66667f + kControlColumnStep * static_cast<float>(i));
        EXPECT_EQ(line.y, 800.0f - kControlTopBaseline - kControlRowStep * 5);
        EXPECT_EQ(line.scale, kControlScale);
    }
    // The sound's line after them, on the last of the eleven's row, to its right.
    EXPECT_EQ(lines[23].font, OverlayFont::Help);
    EXPECT_EQ(lines[23].text, "M - Sound on/off ");
    EXPECT_FLOAT_EQ(lines[23].x, 166.66667f + 450.0f);
    EXPECT_EQ(lines[23].y, lines[10].y);
    // The options screen's, on the row above, likewise.
    EXPECT_EQ(lines[24].font, OverlayFont::Help);
    EXPECT_EQ(lines[24].text, "O - OPTIONS ");
    EXPECT_FLOAT_EQ(lines[24].x, 166.66667f + 450.0f);
    EXPECT_EQ(lines[24].y, lines[9].y);

    // A short window pushes the last baseline below the bottom edge; nothing moves up.
    gameState.windowHeight = 600;
    EXPECT_LT(overlayLines(gameState)[10].y, 0.0f);
}

TEST_F(Overlay, FrameRateLineAtTheBottomLeftAndNothingElse) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    std::vector<unsigned char> pixels = scene.draw();
    // Below the crosshair's rows (397 to 402).
    Lit lit = litIn(pixels, 0, kCrosshairRows[0]);
    expectAt(lit, expectedBox(*scene.overlay.frameRate, "60 FPS", 25.0f, 25.0f, 0.5f),
             glm::vec3(0.5f, 0.8f, 0.2f));
    EXPECT_EQ(litIn(pixels, kCrosshairRows[1], 800).count, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // F2 off and no messages: an empty overlay draws the crosshair alone,
    // a light dot with a dark rim in the middle of the window.
    gameState.showFrameTime = false;
    pixels = scene.draw();
    EXPECT_EQ(litIn(pixels, 0, kCrosshairRows[0]).count, 0);
    EXPECT_EQ(litIn(pixels, kCrosshairRows[1], 800).count, 0);
    Lit dot = litIn(pixels, kCrosshairRows[0], kCrosshairRows[1]);
    expectAt(dot, Box{498, 398, 502, 402}, glm::vec3(0.95f));
}

TEST_F(Overlay, HelpScreenFirstAndLastLines) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showHelp = true;
    gameState.showFrameTime = false;
    std::vector<unsigned char> pixels = scene.draw();
    float x = 1000.0f / 6;
    float top = static_cast<float>(800.0 / 1.4);
    for (int i : {0, 10}) {
        SCOPED_TRACE(kHelpLines[i]);
        float y = top - 50.0f * i;
        // Each line keeps to its own 50-pixel band: descenders to 12 below, capitals 36 above.
        Lit lit = litIn(pixels, static_cast<int>(y) - 13, static_cast<int>(y) + 37);
        Box expected = expectedBox(*scene.overlay.help, kHelpLines[i], x, y, 1.0f);
        if (i == 10) {
            // The sound's line shares the last row, to the right, clear of it.
            Box sound = expectedBox(*scene.overlay.help, kSoundHelpLine, x + 450.0f, y, 1.0f);
            EXPECT_GT(sound.left, expected.right + 20.0f);
            expected.add(sound.left, sound.bottom, sound.right, sound.top);
        }
        expectAt(lit, expected, glm::vec3(0.9f));
    }
    // The block of controls: its first and last rows, both columns.
    for (int row : {0, 4}) {
        SCOPED_TRACE(kControlLines[row]);
        float y = 800.0f - kControlTopBaseline - kControlRowStep * static_cast<float>(row);
        Box both = expectedBox(*scene.overlay.help, kControlLines[row], x, y, kControlScale);
        Box second = expectedBox(*scene.overlay.help, kControlLines[row + 5], x + kControlColumnStep, y, kControlScale);
        both.add(second.left, second.bottom, second.right, second.top);
        expectAt(litIn(pixels, static_cast<int>(y) - 6, static_cast<int>(y) + 18), both, glm::vec3(0.9f));
    }
    // Nothing under the last of the eleven.
    Box all = litIn(pixels, 0, 800).box;
    EXPECT_NEAR(all.bottom, expectedBox(*scene.overlay.help, kHelpLines[10], x, top - 500.0f, 1.0f).bottom, 2.0f);
}

// Where the text of the help screen lands, from the font's own metrics, at
// the default window and at the test display's full screen: every line of
// the block inside the window, clear of the eleven lines, of each other and
// of the frame-rate lines.
TEST_F(Overlay, ControlBlockKeepsClearOfTheElevenLines) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    const auto overlaps = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
    };
    for (glm::vec2 size : {glm::vec2(1000, 800), glm::vec2(1280, 1024)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        gameState.windowWidth = size.x;
        gameState.windowHeight = size.y;
        gameState.showHelp = true;
        gameState.measuredRate = MeasuredRate{13, 74.0f};
        std::vector<OverlayLine> lines = overlayLines(gameState);
        ASSERT_EQ(lines.size(), 29u);
        std::vector<Box> boxes;
        for (const OverlayLine& line : lines) {
            const TextRenderer& font =
                line.font == OverlayFont::FrameRate ? *scene.overlay.frameRate : *scene.overlay.help;
            boxes.push_back(expectedBox(font, line.text, line.x, line.y, line.scale));
        }
        // 0, 1: the frame-rate lines; 2 to 12: the eleven; 13 to 24: the
        // block; 25: the sound's line on the last of the eleven's row; 26:
        // the options screen's on the row above.
        EXPECT_FALSE(overlaps(boxes[0], boxes[1]));
        EXPECT_GE(boxes[1].bottom, 0.0f);
        for (int i = 13; i < 27; ++i) {
            SCOPED_TRACE(lines[static_cast<size_t>(i)].text);
            EXPECT_GE(boxes[i].left, 0.0f);
            EXPECT_LE(boxes[i].right, size.x);
            EXPECT_GE(boxes[i].bottom, 0.0f);
            EXPECT_LE(boxes[i].top, size.y);
            for (int j = 0; j < 27; ++j) {
                if (j != i) {
                    EXPECT_FALSE(overlaps(boxes[i], boxes[j])) << "covers " << lines[static_cast<size_t>(j)].text;
                }
            }
        }
    }
    // "PAUSED" sits in the middle of the window.
    gameState.paused = true;
    for (const OverlayLine& line : overlayLines(gameState)) {
        if (line.text != kPausedText) continue;
        Box box = expectedBox(*scene.overlay.message, line.text, line.x, line.y, line.scale);
        EXPECT_NEAR((box.left + box.right) / 2, gameState.windowWidth / 2, 3.0f);
    }
}

TEST_F(Overlay, MessageLinesAtTheirPlaces) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    float y = static_cast<float>(800.0 / 1.5);
    struct Case {
        std::string* field;
        const char* text;
        float x;
        float scale;
        glm::vec3 color;
    } cases[] = {
        {&gameState.statusMessage, "4711", 500.0f, 1.5f, glm::vec3(0.8f, 0.2f, 0.2f)},
        {&gameState.bannerMessage, "All done", 1000.0f / 90, 2.5f, glm::vec3(0.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gameState.statusMessage.clear();
        gameState.bannerMessage.clear();
        *c.field = c.text;
        Lit lit = litIn(scene.draw(), kCrosshairRows[1], 800);  // above the crosshair
        expectAt(lit, expectedBox(*scene.overlay.message, c.text, c.x, y, c.scale), c.color);
    }
}

// Enter's answer over the code view for about a second, and H's hint along
// the bottom for a few: each shows while the frame time is before its end,
// drawn where the lines say and in their colours.
TEST_F(Overlay, CodeSignAndHintShowUntilTheirTimeRunsOut) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    const float y = static_cast<float>(800.0 / 1.5);
    struct Case {
        CodeSign sign;
        const char* text;
        glm::vec3 color;
    } cases[] = {{CodeSign::Wrong, kWrongCodeSign, kWrongCodeColor}, {CodeSign::Right, kRightCodeSign, kRightCodeColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gameState.codeSign = c.sign;
        gameState.codeSignUntil = 11.0;
        gameState.lastFrameTime = 10.2;
        std::vector<OverlayLine> lines = overlayLines(gameState);
        ASSERT_EQ(lines.size(), 3u);  // the two messages, then the sign
        EXPECT_EQ(lines[2].text, c.text);
        EXPECT_EQ(lines[2].font, OverlayFont::Message);
        // Above the crosshair, which is always drawn.
        expectAt(litIn(scene.draw(), kCrosshairRows[1], 800),
                 expectedBox(*scene.overlay.message, c.text, 500.0f, y, kCodeSignScale), c.color);
        gameState.lastFrameTime = 11.0;  // its second is over
        EXPECT_EQ(overlayLines(gameState).size(), 2u);
        EXPECT_EQ(litIn(scene.draw(), kCrosshairRows[1], 800).count, 0);
    }
    // The last station's OK comes with the banner on its row: it goes
    // under the banner instead of across it.
    gameState.codeSign = CodeSign::Right;
    gameState.lastFrameTime = 10.2;
    gameState.bannerMessage = kBannerText;
    std::vector<OverlayLine> withBanner = overlayLines(gameState);
    ASSERT_EQ(withBanner.size(), 3u);
    EXPECT_EQ(withBanner[1].text, kBannerText);
    EXPECT_EQ(withBanner[2].text, kRightCodeSign);
    EXPECT_FLOAT_EQ(withBanner[2].y, y - kCodeSignBelowBanner);
    EXPECT_LT(withBanner[2].y + 36.0f * kCodeSignScale, withBanner[1].y - 12.0f * withBanner[1].scale);
    gameState.bannerMessage.clear();

    gameState.codeSign = CodeSign::None;
    gameState.hintMessage = "Hint 2/3: Look at the clock.";
    gameState.hintUntil = 16.0;
    gameState.lastFrameTime = 10.0;
    std::vector<OverlayLine> lines = overlayLines(gameState);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, gameState.hintMessage);
    // Below the crosshair.
    expectAt(litIn(scene.draw(), 0, kCrosshairRows[0]),
             expectedBox(*scene.overlay.message, gameState.hintMessage, kHintX, kHintBaseline, kHintScale), kHintColor);
    gameState.lastFrameTime = 16.5;
    EXPECT_EQ(litIn(scene.draw(), 0, kCrosshairRows[0]).count, 0);
}

namespace {

// A stand-in font for the layout alone: every character 10 pixels wide at
// scale 1.
float tenPixelsEach(OverlayFont, const char* text) { return 10.0f * static_cast<float>(std::strlen(text)); }

StationSign signOf(StationSignKind kind, int station, CodeKeyAction code = CodeKeyAction::None,
                   ClueKeyAction clue = ClueKeyAction::None) {
    StationSign sign;
    sign.kind = kind;
    sign.station = station;
    sign.keys.station = station;
    sign.keys.code = code;
    sign.keys.clue = clue;
    return sign;
}

// Looking at a later eye-piece of the last station while `first` is due.
StationSign eyePieceOutOfTurn(int first) {
    StationSign sign = signOf(StationSignKind::ClueNotYet, 6);
    sign.clue = first;
    return sign;
}

}  // namespace

// What each sign lists after the two message lines, where, and the shapes
// under it: the crosshair outside the views, the plate behind the text, the
// lock or the tick before it.
TEST_F(Overlay, SignsBesideTheCrosshair) {
    gameState.showFrameTime = false;
    const glm::vec3 prompt(1.0f, 0.85f, 0.35f), locked(1.0f, 0.45f, 0.35f), done(0.45f, 0.95f, 0.45f);
    const float besideX = 500.0f + kSignOffsetX, besideY = 400.0f - kSignBaselineDrop;
    struct Case {
        const char* what;
        StationSign sign;
        std::vector<std::string> texts;
        float x;           // of the first line
        float y;           // its baseline
        glm::vec3 color;
        size_t shapes;     // crosshair (2), plate (1), icon parts
    } cases[] = {
        {"nothing", StationSign(), {}, 0, 0, glm::vec3(0), 2},
        {"E", signOf(StationSignKind::Keys, 0, CodeKeyAction::OpenCodeView), {kPromptCodeText}, besideX, besideY,
         prompt, 3},
        {"E and C", signOf(StationSignKind::Keys, 0, CodeKeyAction::OpenCodeView, ClueKeyAction::OpenClueView),
         {kPromptCodeText, kPromptClueText}, besideX, besideY, prompt, 3},
        {"C", signOf(StationSignKind::Keys, 6, CodeKeyAction::None, ClueKeyAction::OpenClueView),
         {kPromptClueText}, besideX, besideY, prompt, 3},
        {"code view", signOf(StationSignKind::CodeView, 0, CodeKeyAction::LeaveCodeView), {kCodeViewSignText},
         500.0f - 10.0f * std::string(kCodeViewSignText).size() * kSignScale / 2, kViewSignBaseline, prompt, 1},
        {"clue view", signOf(StationSignKind::ClueView, 0, CodeKeyAction::None, ClueKeyAction::LeaveClueView),
         {kClueViewSignText}, 500.0f - 10.0f * std::string(kClueViewSignText).size() * kSignScale / 2,
         kViewSignBaseline, prompt, 1},
        {"aim", signOf(StationSignKind::Aim, 1), {kAimSignText}, besideX, besideY, glm::vec3(0.85f, 0.85f, 0.8f), 3},
        {"step back", signOf(StationSignKind::StepBack, 1), {kStepBackSignText}, besideX, besideY,
         glm::vec3(0.85f, 0.85f, 0.8f), 3},
        {"locked", signOf(StationSignKind::Locked, 6), {"station 7 of 7: solve the earlier ones first"},
         besideX + kSignIconWidth, besideY, locked, 3 + 4},
        {"done", signOf(StationSignKind::Done, 0), {"station 1 of 7: solved"}, besideX + kSignIconWidth, besideY,
         done, 3 + 2},
        {"eye-piece out of turn", eyePieceOutOfTurn(1), {"EYE 2 comes first"}, besideX + kSignIconWidth, besideY,
         locked, 3 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OverlayLine> lines = overlayLines(gameState, c.sign, tenPixelsEach);
        ASSERT_EQ(lines.size(), 2 + c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const OverlayLine& line = lines[2 + i];
            EXPECT_EQ(line.text, c.texts[i]);
            EXPECT_EQ(line.font, OverlayFont::Message);
            EXPECT_FLOAT_EQ(line.x, c.x);
            EXPECT_FLOAT_EQ(line.y, c.y - kSignLineStep * static_cast<float>(i));
            EXPECT_EQ(line.scale, kSignScale);
            EXPECT_EQ(line.color, c.color);
        }
        std::vector<OverlayShape> shapes = overlayShapes(gameState, c.sign, tenPixelsEach);
        ASSERT_EQ(shapes.size(), c.shapes);
        if (c.shapes == 1 || c.texts.empty()) continue;
        // The crosshair first: a rim, the dot inside it, centred.
        for (size_t s = 0; s < 2; ++s) {
            const float half = kCrosshairSize / 2 + (s == 0 ? 1.0f : 0.0f);
            EXPECT_EQ(shapes[s].corners[0], glm::vec2(500 - half, 400 - half));
            EXPECT_EQ(shapes[s].corners[2], glm::vec2(500 + half, 400 + half));
            EXPECT_FALSE(shapes[s].translucent);
        }
        // The plate covers every line and the icon.
        EXPECT_TRUE(shapes[2].translucent);
        EXPECT_LE(shapes[2].corners[0].x, besideX);
        EXPECT_GE(shapes[2].corners[2].x, lines.back().x + 10.0f * lines.back().text.size() * kSignScale);
        EXPECT_LE(shapes[2].corners[0].y, lines.back().y - 6.0f);
        EXPECT_GE(shapes[2].corners[2].y, c.y + 18.0f);
        EXPECT_LT(shapes[2].corners[2].y, 420.0f);  // clear of the typed digits' line
    }
    // Paused: no crosshair, no sign.
    gameState.paused = true;
    const StationSign e = signOf(StationSignKind::Keys, 0, CodeKeyAction::OpenCodeView);
    EXPECT_EQ(overlayLines(gameState, e, tenPixelsEach).size(), 3u);  // "PAUSED" and the messages
    EXPECT_TRUE(overlayShapes(gameState, e, tenPixelsEach).empty());
}

// The end banner keeps its text, start, baseline and colour; it shrinks
// only as far as it must for the whole line to fit in the window, and keeps
// the message font's 2.5 where it fits (a wide full screen).  Where the
// glyphs land, from the font's own metrics, and on the pixels drawn.
TEST_F(Overlay, EndBannerFitsTheWindow) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    const TextRenderer& font = *scene.overlay.message;
    const auto width = [&font](OverlayFont, const char* text) { return textAdvanceWidth(font, text); };
    gameState.showFrameTime = false;
    gameState.bannerMessage = kBannerText;
    const float natural = textAdvanceWidth(font, kBannerText) * 2.5f;
    EXPECT_GT(natural, 1.7f * 1000.0f);  // far too wide at 2.5 for the default window
    struct Case {
        float width, height;
        bool shrinks;
    } cases[] = {{640, 480, true}, {1000, 800, true}, {1600, 1200, true}, {1920, 1080, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        gameState.windowWidth = c.width;
        gameState.windowHeight = c.height;
        std::vector<OverlayLine> lines = overlayLines(gameState, StationSign(), width);
        ASSERT_EQ(lines.size(), 2u);
        const OverlayLine& banner = lines[1];
        EXPECT_EQ(banner.text, kBannerText);
        EXPECT_FLOAT_EQ(banner.x, c.width / 90);
        EXPECT_EQ(banner.y, static_cast<float>(static_cast<double>(c.height) / 1.5));
        EXPECT_EQ(banner.color, glm::vec3(0.9f));
        Box box = expectedBox(font, banner.text, banner.x, banner.y, banner.scale);
        EXPECT_GE(box.left, 0.0f);
        EXPECT_LE(box.right, c.width - c.width / 90);
        if (c.shrinks) {
            EXPECT_LT(banner.scale, 2.5f);
            // No smaller than it must be: the pen ends at the right margin.
            EXPECT_NEAR(textAdvanceWidth(font, kBannerText) * banner.scale, c.width - 2 * c.width / 90, 0.5f);
        } else {
            EXPECT_EQ(banner.scale, 2.5f);
        }
    }
    // Drawn in the 1000 x 800 window: the whole line is inside it.
    gameState.windowWidth = 1000;
    gameState.windowHeight = 800;
    Lit lit = litIn(scene.draw(), kCrosshairRows[1], 800);
    ASSERT_FALSE(lit.box.empty());
    EXPECT_NEAR(lit.box.left, expectedBox(font, "Y", 1000.0f / 90, 0, 1).left, 4.0f);
    EXPECT_LE(lit.box.right, 1000.0f - 1000.0f / 90 + 1.0f);
    EXPECT_GT(lit.box.right, 900.0f);
}

// The same in a real 640 x 480 window: every pixel of the line inside it,
// from its start to the right margin.
TEST_F(Overlay, EndBannerFitsASmallWindow) {
    OverlayScene scene(640, 480);
    ASSERT_TRUE(scene.gl.ok());
    gameState.windowWidth = 640;
    gameState.windowHeight = 480;
    gameState.showFrameTime = false;
    gameState.bannerMessage = kBannerText;
    const std::vector<unsigned char> pixels = scene.draw();
    // Above the crosshair (rows 237 to 243): the banner's baseline is at 320.
    Lit lit = litIn(pixels, 250, 480, 0, 640, 480);
    ASSERT_FALSE(lit.box.empty());
    EXPECT_NEAR(lit.box.left, 640.0f / 90 + 1.0f, 3.0f);  // the "Y" starts a pixel or so in
    EXPECT_LE(lit.box.right, 640.0f - 640.0f / 90 + 1.0f);
    EXPECT_GT(lit.box.right, 580.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(lit.brightest[c], 0.9f * 255.0f, 4.0f);
}

// At a station's panel the prompt is drawn beside the crosshair, from the
// stations and the eye as they are: the real rule, the real font.
TEST_F(Overlay, PromptDrawnAtTheCurrentStationsPanel) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    const PuzzleStation& s0 = puzzles.stations[0];
    camera.position = s0.codeViewPoint - s0.codeViewDirection * 5.0f;
    camera.forward = s0.codeViewDirection;
    std::vector<unsigned char> pixels = scene.draw();
    const float x = 500.0f + kSignOffsetX, y = 400.0f - kSignBaselineDrop;
    Box expected = expectedBox(*scene.overlay.message, kPromptCodeText, x, y, kSignScale);
    // Right of the crosshair, which shares the rows.
    Lit lit = litIn(pixels, static_cast<int>(expected.bottom) - 1, static_cast<int>(expected.top) + 2, 505);
    expectAt(lit, expected, glm::vec3(1.0f, 0.85f, 0.35f));
    EXPECT_EQ(litIn(pixels, 0, static_cast<int>(expected.bottom) - 8).count, 0);

    // Turned away, the prompt goes and the dot stays.
    camera.forward = -s0.codeViewDirection;
    Lit away = litIn(scene.draw(), 300, 500);
    expectAt(away, Box{498, 398, 502, 402}, glm::vec3(0.95f));
}

// The options screen takes the help screen's and the sign's place: a title,
// the eleven lines with their values (the marked one between arrows, in its
// own colour), the footer; under them a veil over the whole picture and a
// plate behind the marked line, and no crosshair.  Drawn, every line of it
// lies inside the window and on its own row.
TEST_F(Overlay, OptionsScreenLinesAndVeil) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showHelp = true;
    gameState.showFrameTime = false;
    gameState.options.open = true;
    gameState.options.chosen = 1;
    const OverlayTextWidth width = [&scene](OverlayFont, const char* text) {
        return textAdvanceWidth(*scene.overlay.help, text);
    };
    std::vector<OverlayLine> lines = overlayLines(gameState, StationSign(), width);
    // The two message lines, the title, 15 x (name, value), the footer.
    ASSERT_EQ(lines.size(), 2u + 1u + 30u + 1u);
    EXPECT_EQ(lines[2].text, kOptionsTitle);
    EXPECT_EQ(lines[3].text, "quality");
    EXPECT_EQ(lines[4].text, "full");
    EXPECT_EQ(lines[5].text, "volume");
    EXPECT_EQ(lines[6].text, "<  80  >");
    EXPECT_EQ(lines[6].color, kOptionsChosenColor);
    EXPECT_EQ(lines[4].color, kOptionsColor);
    EXPECT_EQ(lines[31].text, "apply at start");
    EXPECT_EQ(lines[33].text, kOptionsFooter);
    for (const OverlayLine& line : lines) {
        if (line.text.empty()) continue;
        SCOPED_TRACE(line.text);
        Box box = expectedBox(*scene.overlay.help, line.text, line.x, line.y, line.scale);
        EXPECT_GE(box.left, 0.0f);
        EXPECT_LE(box.right, 1000.0f);
        EXPECT_GE(box.bottom, 0.0f);
        EXPECT_LE(box.top, 800.0f);
    }
    // The title and the footer are centred.
    for (size_t i : {size_t(2), size_t(33)}) {
        Box box = expectedBox(*scene.overlay.help, lines[i].text, lines[i].x, lines[i].y, lines[i].scale);
        EXPECT_NEAR((box.left + box.right) / 2, 500.0f, 4.0f) << lines[i].text;
    }

    std::vector<OverlayShape> shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(shapes[0].translucent);
    EXPECT_EQ(shapes[0].corners[0], glm::vec2(0.0f));
    EXPECT_EQ(shapes[0].corners[2], glm::vec2(1000.0f, 800.0f));
    EXPECT_TRUE(shapes[1].translucent);
    const float chosenBaseline = lines[5].y;
    EXPECT_LT(shapes[1].corners[0].y, chosenBaseline);
    EXPECT_GT(shapes[1].corners[2].y, chosenBaseline + 20.0f);

    // Drawn over a white picture: the veil dims it everywhere but the text.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawOverlay(scene.textShader, scene.overlay);
    std::vector<unsigned char> pixels = readPixels(0, 0, 1000, 800);
    const unsigned char* corner = &pixels[(10 * 1000 + 10) * 4];
    EXPECT_LT(corner[0], 140);
    EXPECT_GT(corner[0], 60);
}

// The controls page: every action with its key in two columns, then the
// line that puts them back; the chosen line in its colour with a plate
// behind it; the footer says how to choose and change.  At every window
// size from 640 x 480 up, every line lies inside the window and no two
// overlap, even with the longest key names.
TEST_F(Overlay, ControlsPageLinesFitAndDoNotOverlap) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    gameState.options.open = true;
    gameState.options.controlsPage = true;
    gameState.options.chosenAction = static_cast<int>(Action::OpenPanel);
    const OverlayTextWidth width = [&scene](OverlayFont, const char* text) {
        return textAdvanceWidth(*scene.overlay.help, text);
    };
    std::vector<OverlayLine> lines = overlayLines(gameState, StationSign(), width);
    // The two message lines, the title, 29 x (name, key), the defaults line, the footer.
    ASSERT_EQ(lines.size(), 2u + 1u + 58u + 1u + 1u);
    EXPECT_EQ(lines[2].text, kControlsTitle);
    EXPECT_EQ(lines[3].text, "walk forward");
    EXPECT_EQ(lines[4].text, "W");
    const size_t openPanel = 3 + 2 * static_cast<size_t>(Action::OpenPanel);
    EXPECT_EQ(lines[openPanel].text, "open the panel");
    EXPECT_EQ(lines[openPanel + 1].text, "<  E  >");
    EXPECT_EQ(lines[openPanel + 1].color, kOptionsChosenColor);
    EXPECT_EQ(lines[61].text, kControlsDefaultsLine);
    EXPECT_EQ(lines[62].text, kControlsFooter);
    std::vector<OverlayShape> shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_LT(shapes[1].corners[0].y, lines[openPanel].y);
    EXPECT_GT(shapes[1].corners[2].y, lines[openPanel].y + 10.0f);
    EXPECT_LT(shapes[1].corners[0].x, lines[openPanel].x);

    // The longest names on every key, waiting for a key, and a status line.
    for (const ActionRow& row : kActionRows) gameState.controls.key(row.action) = GLFW_KEY_KP_ENTER;
    gameState.options.waitingForKey = true;
    gameState.options.status = "open the panel: Keypad Enter (taken from walk on without holding, which now has E)";
    for (glm::vec2 size : {glm::vec2(1000, 800), glm::vec2(640, 480), glm::vec2(1280, 1024), glm::vec2(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        gameState.windowWidth = size.x;
        gameState.windowHeight = size.y;
        lines = overlayLines(gameState, StationSign(), width);
        std::vector<Box> boxes;
        for (const OverlayLine& line : lines) {
            if (line.text.empty()) continue;
            boxes.push_back(expectedBox(*scene.overlay.help, line.text, line.x, line.y, line.scale));
            const Box& box = boxes.back();
            EXPECT_GE(box.left, 0.0f) << line.text;
            EXPECT_LE(box.right, size.x) << line.text;
            EXPECT_GE(box.bottom, 0.0f) << line.text;
            EXPECT_LE(box.top, size.y) << line.text;
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const bool overlap = boxes[i].left < boxes[j].right && boxes[j].left < boxes[i].right &&
                                     boxes[i].bottom < boxes[j].top && boxes[j].bottom < boxes[i].top;
                EXPECT_FALSE(overlap) << i << " and " << j;
            }
    }
}

namespace {

// The relative luminance of an sRGB pixel and the contrast ratio of two, as
// the web's accessibility guidelines define them.
double luminance(const unsigned char* p) {
    double channel[3];
    for (int i = 0; i < 3; ++i) {
        const double c = p[i] / 255.0;
        channel[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace

// A hint stays on the screen until closed, so it sits on a plate of its
// own: a long one (with its keys) is drawn smaller to stay inside the
// window, and over the brightest wall its text stands out from its plate
// by at least 4.5 to 1.
TEST_F(Overlay, HintOnAPlateInsideTheWindow) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    gameState.lastFrameTime = 3.0;
    gameState.hintMessage =
        "Hint 2/3: Look east at the crates with the eye and press C; find the chart.   (H: next hint, X: close)";
    gameState.hintUntil = std::numeric_limits<double>::infinity();
    const OverlayTextWidth width = [&scene](OverlayFont, const char* text) {
        return textAdvanceWidth(*scene.overlay.message, text);
    };
    std::vector<OverlayLine> lines = overlayLines(gameState, StationSign(), width);
    ASSERT_EQ(lines.size(), 3u);
    const OverlayLine& hint = lines[2];
    EXPECT_EQ(hint.text, gameState.hintMessage);
    EXPECT_EQ(hint.x, kHintX);
    EXPECT_EQ(hint.scale, kHintScale);
    const Box box = expectedBox(*scene.overlay.message, hint.text, hint.x, hint.y, hint.scale);
    EXPECT_LE(box.right, 1000.0f);
    std::vector<OverlayShape> shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 3u);  // the crosshair's two squares, the plate
    EXPECT_FALSE(shapes[2].translucent);
    EXPECT_LT(shapes[2].corners[0].x, box.left);
    EXPECT_GT(shapes[2].corners[2].x, box.right);
    EXPECT_LT(shapes[2].corners[0].y, box.bottom);
    EXPECT_GT(shapes[2].corners[2].y, box.top);

    // Drawn over white: the plate's own colour beside the text, against the
    // brightest of the text's pixels.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawOverlay(scene.textShader, scene.overlay);
    const std::vector<unsigned char> pixels = readPixels(0, 0, 1000, 800);
    const int plateX = static_cast<int>(shapes[2].corners[0].x) + 2, plateY = static_cast<int>(hint.y) - 3;
    const double plate = luminance(&pixels[(plateY * 1000 + plateX) * 4]);
    double text = plate;
    for (int y = static_cast<int>(box.bottom); y < static_cast<int>(box.top); ++y)
        for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x)
            text = std::max(text, luminance(&pixels[(y * 1000 + x) * 4]));
    EXPECT_GE(contrast(text, plate), 4.5) << "text " << text << ", plate " << plate;

    // In a narrow window the line is drawn smaller, whole.
    gameState.windowWidth = 640;
    gameState.windowHeight = 480;
    lines = overlayLines(gameState, StationSign(), width);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[2].scale, kHintScale);
    EXPECT_LE(expectedBox(*scene.overlay.message, lines[2].text, lines[2].x, lines[2].y, lines[2].scale).right, 640.0f);
    shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_LE(shapes[2].corners[2].x, 640.0f);
}

// The notice: the key's line centred at the bottom, in the message font,
// while the frames are before its end, on a plate.
TEST_F(Overlay, NoticeAtTheBottomCentreForItsTime) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.showFrameTime = false;
    const OverlayTextWidth width = [&scene](OverlayFont, const char* text) {
        return textAdvanceWidth(*scene.overlay.message, text);
    };
    gameState.lastFrameTime = 3.0;
    showNotice(gameState, "Sound muted", 3.0);
    std::vector<OverlayLine> lines = overlayLines(gameState, StationSign(), width);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "Sound muted");
    EXPECT_EQ(lines[2].font, OverlayFont::Message);
    EXPECT_EQ(lines[2].y, kNoticeBaseline);
    Box box = expectedBox(*scene.overlay.message, lines[2].text, lines[2].x, lines[2].y, lines[2].scale);
    EXPECT_NEAR((box.left + box.right) / 2, 500.0f, 3.0f);
    // A plate behind it, after the crosshair's two squares.
    std::vector<OverlayShape> shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_TRUE(shapes[2].translucent);
    EXPECT_LT(shapes[2].corners[0].x, box.left);
    EXPECT_GT(shapes[2].corners[2].x, box.right);

    noticeShown(gameState, 3.1);  // the frame showing it handed over soon after
    gameState.lastFrameTime = 3.1 + kNoticeSeconds - 0.01;
    EXPECT_EQ(overlayLines(gameState, StationSign(), width).size(), 3u);
    gameState.lastFrameTime = 3.1 + kNoticeSeconds;
    EXPECT_EQ(overlayLines(gameState, StationSign(), width).size(), 2u);
    EXPECT_EQ(overlayShapes(gameState, StationSign(), width).size(), 2u);

    // A frame slower than the notice's time (the first after F9 may be):
    // the notice is still drawn in the next frame, and its time runs from
    // the moment the slow frame was handed over.
    showNotice(gameState, "Quality: auto", 10.0);
    gameState.lastFrameTime = 13.5;
    EXPECT_EQ(overlayLines(gameState, StationSign(), width).size(), 3u);
    noticeShown(gameState, 14.0);
    gameState.lastFrameTime = 14.0 + kNoticeSeconds - 0.01;
    EXPECT_EQ(overlayLines(gameState, StationSign(), width).size(), 3u);
    gameState.lastFrameTime = 14.0 + kNoticeSeconds;
    EXPECT_EQ(overlayLines(gameState, StationSign(), width).size(), 2u);

    // A line longer than the window is wide (the launcher's, with a path in
    // it) is drawn smaller, whole, between the window's sides, on its plate.
    showNotice(gameState,
               "Settings folder /home/somebody/.config/nubo not usable (mkdir: cannot create directory: Not a "
               "directory): playing on the default settings, changes are not kept",
               20.0);
    lines = overlayLines(gameState, StationSign(), width);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[2].scale, kNoticeScale);
    box = expectedBox(*scene.overlay.message, lines[2].text, lines[2].x, lines[2].y, lines[2].scale);
    EXPECT_GE(box.left, 0.0f);
    EXPECT_LE(box.right, 1000.0f);
    EXPECT_NEAR((box.left + box.right) / 2, 500.0f, 3.0f);
    shapes = overlayShapes(gameState, StationSign(), width);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_LT(shapes[2].corners[0].x, box.left);
    EXPECT_GT(shapes[2].corners[2].x, box.right);
    EXPECT_GE(shapes[2].corners[0].x, 0.0f);
    EXPECT_LE(shapes[2].corners[2].x, 1000.0f);
}

// While the game loads, the window shows how far it has come: one line
// centred in the middle, on a cleared window.
TEST_F(Overlay, LoadingLineInTheMiddle) {
    OverlayScene scene;
    ASSERT_TRUE(scene.gl.ok());
    gameState.windowWidth = 1000;
    gameState.windowHeight = 800;
    glClearColor(0, 0, 0, 1);
    drawLoadingLine(scene.textShader, scene.overlay, 2, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<unsigned char> pixels = readPixels(0, 0, 1000, 800);
    const std::string text = "Loading the level (2 of 3)";
    const float width = textAdvanceWidth(*scene.overlay.message, text.c_str()) * kLoadingScale;
    expectAt(litIn(pixels, 0, 800),
             expectedBox(*scene.overlay.message, text, (1000 - width) * 0.5f, 400.0f, kLoadingScale), kLoadingColor);
}
