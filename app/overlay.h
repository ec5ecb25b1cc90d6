// The 2-D text over every frame: the frame-rate lines, the help screen with
// its block of controls, the paused line and the two message lines the
// puzzles write.  What is shown follows gameState at
// the moment of drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/frame_rate_meter.h"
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

// The help screen's other controls, in two columns of five: a block in
// smaller text along the top of the window, above the eleven lines.
extern const char* const kControlLines[10];

// Where the block of controls goes: its lines' scale, the baseline of the
// first row below the window's top edge and the rows' spacing (framebuffer
// pixels), and the second column's start to the right of the first.
constexpr float kControlScale = 0.5f;
constexpr float kControlTopBaseline = 30.0f;
constexpr float kControlRowStep = 25.0f;
constexpr float kControlColumnStep = 400.0f;

// The line over a paused game, in the message font, near the middle of the
// window: its scale, and half its width at that scale (pixels) to centre it.
constexpr const char* kPausedText = "PAUSED";
constexpr float kPausedScale = 1.5f;
constexpr float kPausedHalfWidth = 147.0f;

// The measured rate's line, under the cap's "60 FPS" (baseline 25, scale
// 0.5) in the same font and colour: its start, baseline and scale.
constexpr float kMeasuredRateX = 25.0f;
constexpr float kMeasuredRateBaseline = 8.0f;
constexpr float kMeasuredRateScale = 0.4f;

// The measured rate as the line shows it, "13 fps, 74 ms" (a tenth of a
// millisecond under 10 ms), into text of `size` bytes.
void measuredRateText(const MeasuredRate& rate, char* text, size_t size);

// Enter's answer in a code view, in the message font where the typed digits
// show: a red cross for a wrong or short code, a green OK for the right one.
constexpr const char* kWrongCodeSign = "X";
constexpr const char* kRightCodeSign = "OK";
constexpr float kCodeSignScale = 2.0f;
constexpr glm::vec3 kWrongCodeColor(0.95f, 0.12f, 0.1f);
constexpr glm::vec3 kRightCodeColor(0.2f, 0.9f, 0.3f);

// H's hint line, in the message font along the bottom of the window, above
// the frame-rate lines: its start, baseline, scale and colour.
constexpr float kHintX = 25.0f;
constexpr float kHintBaseline = 60.0f;
constexpr float kHintScale = 0.45f;
constexpr glm::vec3 kHintColor(1.0f, 0.85f, 0.35f);

// The help screen's line for the sound, drawn after the eleven, on the row
// of the last one, to its right.
extern const char* const kSoundHelpLine;

// Every line the overlay draws for this state, in drawing order.  The two
// message lines are always listed, even when empty (they then draw nothing).
// With F2 the measured rate follows the cap's line, from the first whole
// second measured.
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
