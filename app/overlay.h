// The 2-D text over every frame: the frame-rate lines, the help screen with
// its block of controls, the paused line, the two message lines the
// puzzles write, and the crosshair with what E and C would do beside it (or
// why nothing would happen at a panel).  What is shown follows gameState
// and the stations at the moment of drawing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/frame_rate_meter.h"
#include "game/station_rule.h"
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

// The eleven help lines at the default keys, in screen order from the top;
// several end in a blank.  The help screen draws them with the keys bound
// now (helpLines in app/controls.h).
extern const char* const kHelpLines[11];

// The help screen's other controls at the default keys, in two columns of
// five: a block in smaller text along the top of the window, above the
// eleven lines; the look keys and the auto-walk key follow on a sixth row.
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
// With the end banner on that row (the last station's OK), the sign goes
// this far lower, clear of the banner's letters.
constexpr float kCodeSignBelowBanner = 110.0f;
constexpr glm::vec3 kWrongCodeColor(0.95f, 0.12f, 0.1f);
constexpr glm::vec3 kRightCodeColor(0.2f, 0.9f, 0.3f);

// H's hint line, in the message font along the bottom of the window, above
// the frame-rate lines: its start, baseline, scale and colour.
constexpr float kHintX = 25.0f;
constexpr float kHintBaseline = 60.0f;
constexpr float kHintScale = 0.45f;
constexpr glm::vec3 kHintColor(1.0f, 0.85f, 0.35f);

// The help screen's line for the sound (at the default key), drawn after
// the eleven, on the row of the last one, to its right.
extern const char* const kSoundHelpLine;
// The options screen's line, likewise, on the row of "F11 - Fullscreen "
// (in capitals: no descender reaches down to the last row).
extern const char* const kOptionsHelpLine;

// The notice (what F4, F5, F6/F7, F9 and M did; the start-up hint), in the
// message font centred at the bottom of the window, above the hint's line.
constexpr float kNoticeBaseline = 100.0f;
constexpr float kNoticeScale = 0.5f;
// A notice wider than the window less this on each side is drawn smaller
// to fit, pixels.
constexpr float kNoticeSideMargin = 12.0f;
constexpr glm::vec3 kNoticeColor(0.95f, 0.95f, 0.95f);

// The options screen's colours: its lines, the marked one, the status line.
constexpr glm::vec3 kOptionsColor(0.85f, 0.85f, 0.85f);
constexpr glm::vec3 kOptionsChosenColor(1.0f, 0.85f, 0.35f);
constexpr glm::vec3 kOptionsStatusColor(1.0f, 0.45f, 0.35f);

// A filled four-corner shape of the overlay (the crosshair, the signs'
// icons, the plate behind a sign's text), corners in framebuffer pixels
// going round the shape.
struct OverlayShape {
    std::array<glm::vec2, 4> corners;
    glm::vec3 color;        // RGB 0..1
    bool translucent;       // the scene shows through (a plate), else opaque
};

// How wide a line of text is at scale 1 in a font: the pen's advance over
// the whole line, pixels.  The overlay fits the banner and centres lines
// with it; without one (an empty function) every line keeps its scale and
// is placed as if it had no width.
using OverlayTextWidth = std::function<float(OverlayFont font, const char* text)>;

// The crosshair: a dot of this size (pixels) in the middle of the window.
constexpr float kCrosshairSize = 4.0f;
// The sign beside it: its text starts this far right of the window's
// middle, its (first) baseline this far below it, in the message font at
// this scale; a second line follows one step lower.
constexpr float kSignOffsetX = 18.0f;
constexpr float kSignBaselineDrop = 8.0f;
constexpr float kSignScale = 0.5f;
constexpr float kSignLineStep = 26.0f;
// In a view the sign is one line centred at the bottom of the window,
// clear of the panel and the typed digits, at this baseline.
constexpr float kViewSignBaseline = 30.0f;
// The lock and done icons take this much room before a sign's text.
constexpr float kSignIconWidth = 22.0f;

// The sign's texts.  In a code view the prompt tells how to type, confirm
// and leave; a station is named to the player as "station K of 7", K
// counted from 1.
constexpr const char* kPromptCodeText = "E  open the panel";
constexpr const char* kPromptClueText = "C  take the clue view";
// Looking near the current panel where E would not act yet: aiming at its
// middle would do, or first a step back.
constexpr const char* kAimSignText = "E  aim the dot at the panel's middle";
constexpr const char* kStepBackSignText = "E  step back from the panel";
constexpr const char* kCodeViewSignText = "0-9  type     Enter  confirm     Space  clear     E  leave";
constexpr const char* kClueViewSignText = "C  come back";
// At another station's panel: "station K of 7: solve the earlier ones
// first" with a lock, or "station K of 7: solved" with a tick.

// The banner's scale: the message font's 2.5 where the whole line fits
// between its start (windowWidth / 90) and as much room again at the right
// edge, else as much smaller as it must be to fit.  widthAtScale1 is the
// line's width at scale 1.
float bannerScale(float windowWidth, float widthAtScale1);

// Every line the overlay draws for this state and station sign, in drawing
// order.  While the options screen is open its lines take the place of the
// help screen and the sign.  The two message lines are always listed, even when empty (they
// then draw nothing); the sign's lines come last.  With F2 the measured
// rate follows the cap's line, from the first whole second measured.
std::vector<OverlayLine> overlayLines(const GameState& state, const StationSign& sign = StationSign(),
                                      const OverlayTextWidth& width = OverlayTextWidth());
// The same into lines, reusing its entries and their strings' storage, so
// that drawing the overlay every frame allocates nothing once warmed up.
void overlayLines(const GameState& state, std::vector<OverlayLine>& lines);
void overlayLines(const GameState& state, const StationSign& sign, const OverlayTextWidth& width,
                  std::vector<OverlayLine>& lines);

// The shapes drawn under the lines: the crosshair (not in a view nor while
// paused), a plate behind the sign's text, and the lock or done icon; with
// the options screen open, the veil that dims the picture and the plate of
// the marked line instead; a plate behind the notice.
std::vector<OverlayShape> overlayShapes(const GameState& state, const StationSign& sign,
                                        const OverlayTextWidth& width = OverlayTextWidth());
void overlayShapes(const GameState& state, const StationSign& sign, const OverlayTextWidth& width,
                   std::vector<OverlayShape>& shapes);

// The line a starting game shows in the window while it loads, "Loading
// the level (K of N)", centred in the message font.
constexpr float kLoadingScale = 0.6f;
constexpr glm::vec3 kLoadingColor(0.85f, 0.85f, 0.85f);

// The overlay's three text renderers (made at start-up, each with its own
// glyph cache) and its lines, kept from frame to frame with their strings'
// storage.
struct OverlayText {
    std::unique_ptr<TextRenderer> frameRate;
    std::unique_ptr<TextRenderer> help;
    std::unique_ptr<TextRenderer> message;
    std::vector<OverlayLine> lines;
    std::vector<OverlayShape> shapes;
    // The shapes' GL objects, made at the first draw: a vertex array and
    // buffer like the glyphs', and a 2 x 1 coverage texture (one full texel,
    // one partly covered for the plates).  0 until then.
    unsigned int shapeVao = 0;
    unsigned int shapeVbo = 0;
    unsigned int shapeTexture = 0;
    std::vector<float> shapeVertices;  // the shapes' triangles, kept from frame to frame

    OverlayText();
    ~OverlayText();
    OverlayText(OverlayText&&) noexcept;
    OverlayText& operator=(OverlayText&&) noexcept;
};

// How wide text is in a font at scale 1, from its glyphs' advances (whole
// pixels, as the text is drawn).  Codes without a glyph count nothing.
float textAdvanceWidth(const TextRenderer& font, const char* text);

// Draws the overlay for gameState, with the sign the stations give the
// camera's eye, with the text program.  Sets the program's "projection" to
// the pixel space of the window; call after the scene and the brightness
// quad.
void drawOverlay(const Shader& textShader, OverlayText& overlay);

// Clears the window's framebuffer and draws the loading line for step K of
// N there (the caller swaps).  Needs the message font.
void drawLoadingLine(const Shader& textShader, OverlayText& overlay, int step, int steps);
