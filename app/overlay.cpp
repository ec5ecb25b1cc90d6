#include "app/overlay.h"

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

std::vector<OverlayLine> overlayLines(const GameState& state) {
    std::vector<OverlayLine> lines;
    if (state.showFrameTime) {
        // The frame-rate cap, not a measurement.
        lines.push_back({OverlayFont::FrameRate, std::to_string(state.refreshRate) + " FPS", 25.0f,
                         25.0f, 0.5f, glm::vec3(0.5f, 0.8f, 0.2f)});
    }
    if (state.showHelp) {
        float x = state.windowWidth / 6;
        float top = static_cast<float>(static_cast<double>(state.windowHeight) / 1.4);
        for (int i = 0; i < 11; ++i)
            lines.push_back({OverlayFont::Help, kHelpLines[i], x, top - 50.0f * i, 1.0f,
                             glm::vec3(0.9f, 0.9f, 0.9f)});
    }
    float messageY = static_cast<float>(static_cast<double>(state.windowHeight) / 1.5);
    lines.push_back({OverlayFont::Message, state.statusMessage, state.windowWidth * 0.5f, messageY,
                     1.5f, glm::vec3(0.8f, 0.2f, 0.2f)});
    lines.push_back({OverlayFont::Message, state.bannerMessage, state.windowWidth / 90, messageY,
                     2.5f, glm::vec3(0.9f, 0.9f, 0.9f)});
    return lines;
}

void drawOverlay(const Shader& textShader, TextRenderer& frameRateText, TextRenderer& helpText,
                 TextRenderer& messageText) {
    glUseProgram(textShader.program);
    textShader.setMat4("projection",
                       glm::ortho(0.0f, gameState.windowWidth, 0.0f, gameState.windowHeight, -1.0f, 1.0f));
    for (const OverlayLine& line : overlayLines(gameState)) {
        TextRenderer& renderer = line.font == OverlayFont::FrameRate ? frameRateText
                                 : line.font == OverlayFont::Help    ? helpText
                                                                     : messageText;
        renderer.renderText(textShader, line.text, line.x, line.y, line.scale, line.color);
    }
}
