// The 2-D text over every frame: the frame-rate line, the help screen and the
// two message lines the puzzles write.  What is shown follows gameState at
// the moment of drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/shader.h"

struct GameState;
class TextRenderer;

// Which of the overlay's three text renderers draws a line.
enum class OverlayFont { FrameRate, Help, Message };

// One line of overlay text, in framebuffer pixels (origin bottom-left, y up).
struct OverlayLine {
    OverlayFont font;
    std::string text;
    float x;          // start of the baseline
    float y;          // baseline
    float scale;      // times the 48-pixel glyph height
    glm::vec3 color;  // RGB 0..1
};

// The eleven help lines, in screen order from the top; several end in a blank.
extern const char* const kHelpLines[11];
// The help screen's lines for keys added since, drawn under the eleven in
// the same font and spacing.
extern const char* const kMoreHelpLines[1];

// The help screen's line for the sound, drawn after the eleven, on the row
// of the last one, to its right.
extern const char* const kSoundHelpLine;

// Every line the overlay draws for this state, in drawing order.  The two
// message lines are always listed, even when empty (they then draw nothing).
std::vector<OverlayLine> overlayLines(const GameState& state);
// The same into lines, reusing its entries and their strings' storage, so
// that drawing the overlay every frame allocates nothing once warmed up.
void overlayLines(const GameState& state, std::vector<OverlayLine>& lines);

// The overlay's three text renderers (made at start-up, each with its own
// glyph cache) and its lines, kept from frame to frame with their strings'
// storage.
struct OverlayText {
    std::unique_ptr<TextRenderer> frameRate;
    std::unique_ptr<TextRenderer> help;
    std::unique_ptr<TextRenderer> message;
    std::vector<OverlayLine> lines;

    OverlayText();
    ~OverlayText();
    OverlayText(OverlayText&&) noexcept;
    OverlayText& operator=(OverlayText&&) noexcept;
};

// Draws the overlay for gameState with the text program.  Sets the
// program's "projection" to the pixel space of the window; call after the
// scene and the brightness quad.
void drawOverlay(const Shader& textShader, OverlayText& overlay);
