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

const char* const kMoreHelpLines[1] = {
    "F9 - Quality: full, auto, fast ",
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
    if (state.showFrameTime) {
        // The frame-rate cap, not a measurement.
        char text[32];
        std::snprintf(text, sizeof text, "%d FPS", state.refreshRate);
        setLine(lines, count, OverlayFont::FrameRate, text, 25.0f, 25.0f, 0.5f, glm::vec3(0.5f, 0.8f, 0.2f));
    }
    if (state.showHelp) {
        float x = state.windowWidth / 6;
        float top = static_cast<float>(static_cast<double>(state.windowHeight) / 1.4);
        for (int i = 0; i < 11; ++i)
            setLine(lines, count, OverlayFont::Help, kHelpLines[i], x, top - 50.0f * i, 1.0f,
                    glm::vec3(0.9f, 0.9f, 0.9f));
        // On the last line's row, to the right of "B - BSP ON/OFF " (about
        // 380 pixels wide): the eleven stay where they were, and the new one
        // shows whenever the last of them does.
        setLine(lines, count, OverlayFont::Help, kSoundHelpLine, x + 450.0f, top - 50.0f * 10, 1.0f,
                glm::vec3(0.9f, 0.9f, 0.9f));
        for (int i = 0; i < 1; ++i)
            setLine(lines, count, OverlayFont::Help, kMoreHelpLines[i], x, top - 50.0f * (11 + i), 1.0f,
                    glm::vec3(0.9f, 0.9f, 0.9f));
    }
    float messageY = static_cast<float>(static_cast<double>(state.windowHeight) / 1.5);
    setLine(lines, count, OverlayFont::Message, state.statusMessage.c_str(), state.windowWidth * 0.5f, messageY,
            1.5f, glm::vec3(0.8f, 0.2f, 0.2f));
    setLine(lines, count, OverlayFont::Message, state.bannerMessage.c_str(), state.windowWidth / 90, messageY,
            2.5f, glm::vec3(0.9f, 0.9f, 0.9f));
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
