#include "app/overlay.h"

#include <cstdio>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "text/text_renderer.h"

const char* const kHelpLines[11] = {
    "Help: ",
    "F1 - Help ",
    "F2 - Frame Time on/off ",
    "F3 - Wire Frame on/off ",
    "F4 - apply config.txt ",
    "F5 - Rotate  effects: shadows, toon shader, silhouette detection",
    "F6 - Brightness up ",
    "F7 - Brightness down ",
    "F8 - View-frustum Culling on/off ",
    "F11 - Fullscreen ",
    "B - BSP ON/OFF ",
};

void measuredRateText(const MeasuredRate& rate, char* text, size_t size) {
    // Whole milliseconds read well; under 10 ms a tenth says more.
    const double milliseconds = rate.medianMilliseconds;
    std::snprintf(text, size, milliseconds < 9.95 ? "%d fps, %.1f ms" : "%d fps, %.0f ms", rate.framesPerSecond,
                  milliseconds);
}

const char* const kControlLines[10] = {
    "Mouse - look around",
    "Mouse wheel - zoom in and out",
    "W A S D - walk",
    "Q - no-clip flight on/off",
    "Escape - quit",
    "E / C - code view / clue view on/off",
    "0-9, Enter - type a code, confirm it",
    "Space - clear the typed code",
    "H - a hint for the station due",
    "F9 - picture quality: full, auto, fast",
};

const char* const kSoundHelpLine = "M - Sound on/off ";

namespace {

// Sets the next line of lines (count of them in use so far), reusing an
// entry that is already there.
void setLine(std::vector<OverlayLine>& lines, size_t& count, OverlayFont font, const char* text, float x, float y,
             float scale, glm::vec3 color) {
    if (count == lines.size()) lines.push_back({font, std::string(), x, y, scale, color});
    OverlayLine& line = lines[count++];
    line.font = font;
    line.text.assign(text);
    line.x = x;
    line.y = y;
    line.scale = scale;
    line.color = color;
}

}  // namespace

void overlayLines(const GameState& state, std::vector<OverlayLine>& lines) {
    size_t count = 0;
    const glm::vec3 frameRateColor(0.5f, 0.8f, 0.2f);
    const glm::vec3 helpColor(0.9f, 0.9f, 0.9f);
    if (state.showFrameTime) {
        // The frame-rate cap, not a measurement.
        char text[48];
        std::snprintf(text, sizeof text, "%d FPS", state.refreshRate);
        setLine(lines, count, OverlayFont::FrameRate, text, 25.0f, 25.0f, 0.5f, frameRateColor);
        if (state.measuredRate.framesPerSecond >= 0) {
            measuredRateText(state.measuredRate, text, sizeof text);
            setLine(lines, count, OverlayFont::FrameRate, text, kMeasuredRateX, kMeasuredRateBaseline,
                    kMeasuredRateScale, frameRateColor);
        }
    }
    if (state.showHelp) {
        float x = state.windowWidth / 6;
        float top = static_cast<float>(static_cast<double>(state.windowHeight) / 1.4);
        for (int i = 0; i < 11; ++i)
            setLine(lines, count, OverlayFont::Help, kHelpLines[i], x, top - 50.0f * i, 1.0f, helpColor);
        // The block starts where the eleven do, and keeps to the top of the
        // window, above them.
        const float firstRow = state.windowHeight - kControlTopBaseline;
        for (int i = 0; i < 10; ++i) {
            const float column = static_cast<float>(i / 5), row = static_cast<float>(i % 5);
            setLine(lines, count, OverlayFont::Help, kControlLines[i], x + kControlColumnStep * column,
                    firstRow - kControlRowStep * row, kControlScale, helpColor);
        }
        // On the last line's row, to the right of "B - BSP ON/OFF " (about
        // 380 pixels wide): the eleven stay where they were, and the new one
        // shows whenever the last of them does.
        setLine(lines, count, OverlayFont::Help, kSoundHelpLine, x + 450.0f, top - 50.0f * 10, 1.0f, helpColor);
    }
    if (state.paused)
        setLine(lines, count, OverlayFont::Message, kPausedText, state.windowWidth * 0.5f - kPausedHalfWidth,
                state.windowHeight * 0.5f, kPausedScale, helpColor);
    float messageY = static_cast<float>(static_cast<double>(state.windowHeight) / 1.5);
    setLine(lines, count, OverlayFont::Message, state.statusMessage.c_str(), state.windowWidth * 0.5f, messageY,
            1.5f, glm::vec3(0.8f, 0.2f, 0.2f));
    setLine(lines, count, OverlayFont::Message, state.bannerMessage.c_str(), state.windowWidth / 90, messageY,
            2.5f, glm::vec3(0.9f, 0.9f, 0.9f));
    // Enter's answer where the typed digits were: a red cross, or a green
    // OK as the view closes.
    if (state.codeSign != CodeSign::None && state.lastFrameTime < state.codeSignUntil) {
        const bool right = state.codeSign == CodeSign::Right;
        setLine(lines, count, OverlayFont::Message, right ? kRightCodeSign : kWrongCodeSign, state.windowWidth * 0.5f,
                messageY, kCodeSignScale, right ? kRightCodeColor : kWrongCodeColor);
    }
    if (!state.hintMessage.empty() && state.lastFrameTime < state.hintUntil)
        setLine(lines, count, OverlayFont::Message, state.hintMessage.c_str(), kHintX, kHintBaseline, kHintScale,
                kHintColor);
    lines.resize(count);
}

std::vector<OverlayLine> overlayLines(const GameState& state) {
    std::vector<OverlayLine> lines;
    overlayLines(state, lines);
    return lines;
}

OverlayText::OverlayText() = default;
OverlayText::~OverlayText() = default;
OverlayText::OverlayText(OverlayText&&) noexcept = default;
OverlayText& OverlayText::operator=(OverlayText&&) noexcept = default;

void drawOverlay(const Shader& textShader, OverlayText& overlay) {
    glUseProgram(textShader.program);
    textShader.setMat4("projection",
                       glm::ortho(0.0f, gameState.windowWidth, 0.0f, gameState.windowHeight, -1.0f, 1.0f));
    overlayLines(gameState, overlay.lines);
    for (const OverlayLine& line : overlay.lines) {
        TextRenderer* renderer = line.font == OverlayFont::FrameRate ? overlay.frameRate.get()
                                 : line.font == OverlayFont::Help    ? overlay.help.get()
                                                                     : overlay.message.get();
        if (renderer != nullptr) renderer->renderText(textShader, line.text, line.x, line.y, line.scale, line.color);
    }
}
