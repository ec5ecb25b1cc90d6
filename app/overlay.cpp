/*
 * Works out and draws the 2D layer over the game's picture: text, signs, plates, crosshair,
 * options screen and loading line. overlayLines and overlayShapes turn the game state, the station
 * sign and a text-measuring function into plain lists without touching OpenGL; drawOverlay builds
 * the sign once, draws the shapes, then the text on top. Both lists ask the same helpers
 * (layoutSign, hintScale, noticeScale) for places and scales, which keeps a plate behind its text.
 * Positions are in window pixels counted from the bottom-left, so a lower line has a smaller y.
 * The lists live in OverlayText and are reused from frame to frame through a running count and a
 * final resize.
 */
#include "app/overlay.h"

#include <algorithm>
#include <cstdio>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "render/camera.h"
#include "text/text_renderer.h"

// The table and the array that helpLines returns both have eleven entries; overlayLines draws the
// latter, built from the current controls.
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
    // The limit is 9.95 and not 10 because one decimal rounds from there to "10.0": 9.94 gives
    // "9.9 ms", 9.96 gives "10 ms". Both formats take an int and then a double, so the same
    // arguments fit either.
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
    "H / X - a hint (the next) / close it",
    "F9 - picture quality: full, auto, fast",
};

const char* const kSoundHelpLine = "M - Sound on/off ";
const char* const kOptionsHelpLine = "O - OPTIONS ";

namespace {

// Sets the next line of lines (count of them in use so far), reusing an
// entry that is already there.
void setLine(std::vector<OverlayLine>& lines, size_t& count, OverlayFont font, const char* text, float x, float y,
             float scale, glm::vec3 color) {
    // Callers start count at 0 and pass it on unchanged, so it is at most lines.size() and growing
    // by one entry is enough. The fields are then set again for new and reused entries alike, so
    // nothing of an earlier frame's line remains.
    if (count == lines.size()) lines.push_back({font, std::string(), x, y, scale, color});
    OverlayLine& line = lines[count++];
    line.font = font;
    // The text is copied into the string already there, which can keep its storage; a caller may
    // therefore reuse its buffer or pass a temporary's c_str().
    line.text.assign(text);
    line.x = x;
    line.y = y;
    line.scale = scale;
    line.color = color;
}

const glm::vec3 kPromptColor(1.0f, 0.85f, 0.35f);
const glm::vec3 kAimColor(0.85f, 0.85f, 0.8f);
const glm::vec3 kLockedColor(1.0f, 0.45f, 0.35f);
const glm::vec3 kDoneColor(0.45f, 0.95f, 0.45f);
const glm::vec3 kCrosshairColor(0.95f, 0.95f, 0.95f);
const glm::vec3 kOutlineColor(0.05f, 0.05f, 0.05f);
const glm::vec3 kHintPlateColor(0.06f, 0.06f, 0.07f);

// The upper limit of the banner's scale: bannerScale goes below it for a long line and never above
// it.
constexpr float kBannerNaturalScale = 2.5f;

// The station counted from 1, as the player knows it.
constexpr const char* kLockedSignFormat = "station %d of 7: solve the earlier ones first";
constexpr const char* kDoneSignFormat = "station %d of 7: solved";
// An eye-piece looked at before its turn: the one that comes first, as the
// booths' signs number them.
constexpr const char* kClueNotYetFormat = "EYE %d comes first";

enum class SignIcon { None, Lock, Tick };

// Where the sign beside the crosshair (or at the bottom, in a view) goes:
// up to two lines of text, an icon before the first, and the plate behind
// them all.
struct SignLayout {
    // One line of the sign with its own copy of the text; addPart cuts a line longer than 95
    // characters.
    struct Part {
        char text[96];
        float x, y;
        glm::vec3 color;
    };
    // How many entries of parts are in use. Zero means there is no sign, and the plate's corners
    // then have no meaning.
    int count = 0;
    // addPart does not check this bound. The Keys case adds at most two lines and the others one,
    // so a new case with more lines needs a larger array.
    Part parts[2];
    SignIcon icon = SignIcon::None;
    glm::vec2 iconAt{0.0f};           // the icon's bottom-left, on the first baseline
    glm::vec2 plateMin{0.0f}, plateMax{0.0f};
};

// Width in pixels at the sign's scale. An empty width function counts as zero, so a layout can be
// made without any font loaded.
float widthOf(const OverlayTextWidth& width, const char* text) {
    return width ? width(OverlayFont::Message, text) * kSignScale : 0.0f;
}

// Appends a line and copies its text, so that the temporary strings built in layoutSign may die
// right after the call.
void addPart(SignLayout& layout, const char* text, float x, float y, glm::vec3 color) {
    SignLayout::Part& part = layout.parts[layout.count++];
    std::snprintf(part.text, sizeof part.text, "%s", text);
    part.x = x;
    part.y = y;
    part.color = color;
}

// Called by overlayLines for the text and by overlayShapes for the plate and icon. It depends on
// nothing but its arguments, so the same three give both callers the same layout.
SignLayout layoutSign(const GameState& state, const StationSign& sign, const OverlayTextWidth& width) {
    SignLayout layout;
    // The layout returned here has no lines and no icon, so both callers draw nothing for the
    // sign.
    if (gameStopped(state) || sign.kind == StationSignKind::None) return layout;
    const float middleX = state.windowWidth * 0.5f, middleY = state.windowHeight * 0.5f;
    const float besideX = middleX + kSignOffsetX, besideY = middleY - kSignBaselineDrop;
    float right = besideX;
    char text[96];
    switch (sign.kind) {
    case StationSignKind::Keys:
        // The two prompts are independent and both can show. The second drops by kSignLineStep
        // times the lines already there: one step below the code prompt, or on the first baseline
        // when it stands alone.
        if (sign.keys.code == CodeKeyAction::OpenCodeView)
            addPart(layout, promptCodeText(state.controls).c_str(), besideX, besideY, kPromptColor);
        if (sign.keys.clue == ClueKeyAction::OpenClueView)
            addPart(layout, promptClueText(state.controls).c_str(), besideX, besideY - kSignLineStep * layout.count,
                    kPromptColor);
        break;
    case StationSignKind::Aim:
    case StationSignKind::StepBack:
        addPart(layout,
                (sign.kind == StationSignKind::Aim ? aimSignText(state.controls) : stepBackSignText(state.controls))
                    .c_str(),
                besideX, besideY, kAimColor);
        break;
    case StationSignKind::Locked:
    case StationSignKind::Done: {
        const bool locked = sign.kind == StationSignKind::Locked;
        // Stations are numbered from 0 in the sign, so station 2 reads "station 3 of 7".
        std::snprintf(text, sizeof text, locked ? kLockedSignFormat : kDoneSignFormat, sign.station + 1);
        layout.icon = locked ? SignIcon::Lock : SignIcon::Tick;
        layout.iconAt = glm::vec2(besideX, besideY);
        // The text moves right by the icon's width and shares its baseline; the plate later starts
        // at the icon and not at the text.
        addPart(layout, text, besideX + kSignIconWidth, besideY, locked ? kLockedColor : kDoneColor);
        break;
    }
    case StationSignKind::ClueNotYet:
        std::snprintf(text, sizeof text, kClueNotYetFormat, sign.clue + 1);
        layout.icon = SignIcon::Lock;
        layout.iconAt = glm::vec2(besideX, besideY);
        addPart(layout, text, besideX + kSignIconWidth, besideY, kLockedColor);
        break;
    case StationSignKind::CodeView:
    case StationSignKind::ClueView: {
        // Kept in a local string because it is used twice, once to measure it and once to copy it.
        // Without a width function the line starts at the window's middle instead of being centred
        // on it.
        const std::string line = sign.kind == StationSignKind::CodeView ? codeViewSignText(state.controls)
                                                                         : clueViewSignText(state.controls);
        addPart(layout, line.c_str(), middleX - widthOf(width, line.c_str()) * 0.5f, kViewSignBaseline,
                kPromptColor);
        break;
    }
    case StationSignKind::None: break;
    }
    // Reached with no lines when a Keys sign offers neither view. It must come before the plate,
    // which reads parts[0] and parts[count - 1].
    if (layout.count == 0) return layout;
    // The plate: a margin round the text, from the lowest descender to the
    // highest capital of the lines (the font's 48 pixels hang about 12
    // below the baseline and rise 36 above it), and round the icon.
    float left = layout.icon == SignIcon::None ? layout.parts[0].x : layout.iconAt.x;
    for (int i = 0; i < layout.count; ++i) right = std::max(right, layout.parts[i].x + widthOf(width, layout.parts[i].text));
    const float margin = 6.0f;
    // Lines go downwards, so the last one sets the plate's bottom and the first its top. At a
    // scale of 0.5, for example, the plate would reach 12 * 0.5 + 6 = 12 pixels below the last
    // baseline and 36 * 0.5 + 6 = 24 above the first.
    layout.plateMin = glm::vec2(left - margin, layout.parts[layout.count - 1].y - 12.0f * kSignScale - margin);
    layout.plateMax = glm::vec2(right + margin, layout.parts[0].y + 36.0f * kSignScale + margin);
    return layout;
}

// Stores a four-cornered shape in the next entry, growing the list as setLine does. The corners
// must go round the outline in order, since drawShapes splits them into triangles 0-1-2 and 0-2-3;
// a crossed order would fold the shape.
void setShape(std::vector<OverlayShape>& shapes, size_t& count, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d,
              glm::vec3 color, bool translucent = false) {
    if (count == shapes.size()) shapes.push_back(OverlayShape());
    shapes[count++] = OverlayShape{{a, b, c, d}, color, translucent};
}

void setRect(std::vector<OverlayShape>& shapes, size_t& count, glm::vec2 min, glm::vec2 max, glm::vec3 color,
             bool translucent = false) {
    // Corners run bottom-left, bottom-right, top-right, top-left.
    setShape(shapes, count, min, glm::vec2(max.x, min.y), max, glm::vec2(min.x, max.y), color, translucent);
}

// A stroke from a to b, thickness pixels wide.
void setStroke(std::vector<OverlayShape>& shapes, size_t& count, glm::vec2 a, glm::vec2 b, float thickness,
               glm::vec3 color) {
    // side is along turned a quarter to the left, half the thickness long. From (0, 0) to (10, 0)
    // at thickness 3 it is (0, 1.5), which gives a rectangle from y -1.5 to 1.5. The ends must
    // differ, because a vector of length zero cannot be normalized.
    glm::vec2 along = glm::normalize(b - a), side(-along.y * thickness * 0.5f, along.x * thickness * 0.5f);
    setShape(shapes, count, a - side, b - side, b + side, a + side, color);
}

// A message-font line's scale: `natural`, less for a line that would not
// fit in `room` pixels otherwise.
float fittedScale(const OverlayTextWidth& width, const std::string& text, float natural, float room) {
    const float wide = width ? width(OverlayFont::Message, text.c_str()) : 0.0f;
    return wide * natural > room && room > 0.0f ? room / wide : natural;
}

// The notice's scale: kNoticeScale, less for a line that would not fit
// between the window's sides otherwise (a long one from the launcher).
float noticeScale(const GameState& state, const OverlayTextWidth& width) {
    return fittedScale(width, state.noticeMessage, kNoticeScale, state.windowWidth - 2.0f * kNoticeSideMargin);
}

// The notice's width at its scale, and where it starts: centred.
float noticeWidth(const GameState& state, const OverlayTextWidth& width) {
    // overlayShapes lays half of this to either side of the window's middle, which matches where
    // centredX starts the text.
    return width ? width(OverlayFont::Message, state.noticeMessage.c_str()) * noticeScale(state, width) : 0.0f;
}

bool hintShows(const GameState& state) {
    // The time of the last frame is the clock here, and a hint is already gone in the frame whose
    // time equals hintUntil. The text and its plate both ask this, so they appear and vanish
    // together.
    return !state.hintMessage.empty() && state.lastFrameTime < state.hintUntil;
}

// The hint's scale: kHintScale, less for a line that would reach past the
// window's right side otherwise (a long hint with its keys).
float hintScale(const GameState& state, const OverlayTextWidth& width) {
    // The room is counted from kHintX, where the line starts, and not from the window's left side.
    return fittedScale(width, state.hintMessage, kHintScale, state.windowWidth - kHintX - kNoticeSideMargin);
}

// Under the options screen its own status line says what went wrong; the
// notice keeps the rest of its time for after.
bool noticeShows(const GameState& state) {
    return !state.options.open && noticeDue(state);
}

float centredX(const GameState& state, const OverlayTextWidth& width, OverlayFont font, const char* text,
               float scale) {
    // Half the scaled width to the left of the window's middle; without a width function the line
    // simply starts at the middle.
    return state.windowWidth * 0.5f - (width ? width(font, text) * scale * 0.5f : 0.0f);
}

// The controls page: every action and its key in two columns, the line
// that puts them back to their defaults, the footer and what the last key
// did.
void setControlsLines(const GameState& state, const OverlayTextWidth& width, std::vector<OverlayLine>& lines,
                      size_t& count) {
    // overlayShapes takes the same layout for the plate behind the chosen line, so a change to how
    // lines are placed here has to be made there too.
    const ControlsLayout layout = controlsLayout(state.windowWidth, state.windowHeight);
    const OptionsMenu& menu = state.options;
    setLine(lines, count, OverlayFont::Help, kControlsTitle,
            centredX(state, width, OverlayFont::Help, kControlsTitle, layout.scale), layout.titleBaseline,
            layout.scale, kOptionsColor);
    for (int i = 0; i < kControlsLineCount; ++i) {
        const int column = i / layout.rows, row = i % layout.rows;
        const float x = layout.columnX[column], y = layout.firstBaseline - layout.rowStep * row;
        const bool chosen = i == menu.chosenAction;
        const glm::vec3 color = chosen ? kOptionsChosenColor : kOptionsColor;
        // The line after the last action is the one for the defaults. It has no entry in
        // kActionRows and no key to show, so it must be dealt with before the table is indexed.
        if (i == kActionCount) {
            setLine(lines, count, OverlayFont::Help, kControlsDefaultsLine, x, y, layout.scale, color);
            continue;
        }
        const ActionRow& action = kActionRows[static_cast<size_t>(i)];
        setLine(lines, count, OverlayFont::Help, action.name, x, y, layout.scale, color);
        // The marked line shows its key between arrows, or the request for a key while one is
        // awaited; the others show the bare key name.
        const std::string key = chosen && menu.waitingForKey ? "< press a key >"
                                : chosen                     ? "<  " + keyName(state.controls.key(action.action)) + "  >"
                                                             : keyName(state.controls.key(action.action));
        setLine(lines, count, OverlayFont::Help, key.c_str(), x + layout.keyOffset, y, layout.scale, color);
    }
    const float footerScale = layout.scale * 0.8f;
    const std::string footer = menu.waitingForKey ? std::string(kControlsWaitFooter)
                                                  : "Up/Down  choose     Enter  change     Backspace  back     " +
                                                        keyName(state.controls.key(Action::Options)) + "  close";
    setLine(lines, count, OverlayFont::Help, footer.c_str(),
            centredX(state, width, OverlayFont::Help, footer.c_str(), footerScale), layout.footerBaseline, footerScale,
            kOptionsColor);
    // The status goes one row below the footer, and an empty one adds no line.
    if (!menu.status.empty())
        setLine(lines, count, OverlayFont::Help, menu.status.c_str(),
                centredX(state, width, OverlayFont::Help, menu.status.c_str(), footerScale),
                layout.footerBaseline - layout.rowStep, footerScale, kOptionsStatusColor);
}

// The options screen's title, lines, footer and status.
void setOptionsLines(const GameState& state, const OverlayTextWidth& width, std::vector<OverlayLine>& lines,
                     size_t& count) {
    // The controls page takes the place of the option lines: setControlsLines brings its own
    // title, footer and status.
    if (state.options.controlsPage) {
        setControlsLines(state, width, lines, count);
        return;
    }
    const OptionsLayout layout = optionsLayout(state.windowWidth, state.windowHeight);
    const OptionValues values = optionValuesOf(state);
    setLine(lines, count, OverlayFont::Help, kOptionsTitle,
            centredX(state, width, OverlayFont::Help, kOptionsTitle, layout.scale), layout.titleBaseline,
            layout.scale, kOptionsColor);
    for (int i = 0; i < kOptionLineCount; ++i) {
        // The loop index is used directly as an OptionLine, so those values must run from 0
        // without gaps, in the order the lines are shown.
        const OptionLine line = static_cast<OptionLine>(i);
        const bool chosen = i == state.options.chosen;
        const glm::vec3 color = chosen ? kOptionsChosenColor : kOptionsColor;
        const float y = layout.firstBaseline - layout.rowStep * i;
        setLine(lines, count, OverlayFont::Help, optionLabel(line), layout.labelX, y, layout.scale, color);
        // The arrows widen the value to the right, as it starts at valueX either way; the label
        // does not move.
        const std::string value = chosen ? "<  " + optionValueText(values, line) + "  >" : optionValueText(values, line);
        setLine(lines, count, OverlayFont::Help, value.c_str(), layout.valueX, y, layout.scale, color);
    }
    const float footerScale = layout.scale * 0.75f;
    // The closing key is looked up in the current controls, so the footer names the right one
    // after it has been rebound.
    const std::string footer =
        "Up/Down  choose     Left/Right  change     " + keyName(state.controls.key(Action::Options)) + "  close";
    setLine(lines, count, OverlayFont::Help, footer.c_str(),
            centredX(state, width, OverlayFont::Help, footer.c_str(), footerScale), layout.footerBaseline,
            footerScale, kOptionsColor);
    if (!state.options.status.empty())
        setLine(lines, count, OverlayFont::Help, state.options.status.c_str(),
                centredX(state, width, OverlayFont::Help, state.options.status.c_str(), footerScale),
                layout.footerBaseline - layout.rowStep * 0.8f, footerScale, kOptionsStatusColor);
}

}  // namespace

float bannerScale(float windowWidth, float widthAtScale1) {
    // The banner starts a ninetieth of the width in, and the same margin is kept on the right: a
    // 900 pixel window leaves 880.
    const float room = windowWidth - 2.0f * (windowWidth / 90);
    if (!(widthAtScale1 > 0.0f) || widthAtScale1 * kBannerNaturalScale <= room) return kBannerNaturalScale;
    return room / widthAtScale1;
}

// For a caller with no sign and no fonts at hand: nothing is measured, so lines keep their natural
// scales.
void overlayLines(const GameState& state, std::vector<OverlayLine>& lines) {
    overlayLines(state, StationSign(), OverlayTextWidth(), lines);
}

void overlayLines(const GameState& state, const StationSign& sign, const OverlayTextWidth& width,
                  std::vector<OverlayLine>& lines) {
    // Counts the entries set in this call. It goes by reference through each helper that adds
    // lines, and the order of the calls is the order in which drawOverlay draws them.
    size_t count = 0;
    const glm::vec3 frameRateColor(0.5f, 0.8f, 0.2f);
    const glm::vec3 helpColor(0.9f, 0.9f, 0.9f);
    if (state.showFrameTime) {
        // The frame-rate cap, not a measurement.
        char text[48];
        std::snprintf(text, sizeof text, "%d FPS", state.refreshRate);
        setLine(lines, count, OverlayFont::FrameRate, text, 25.0f, 25.0f, 0.5f, frameRateColor);
        // A negative rate leaves the measured line out, while zero is shown. The buffer can be
        // used again because setLine has already copied the cap's text.
        if (state.measuredRate.framesPerSecond >= 0) {
            measuredRateText(state.measuredRate, text, sizeof text);
            setLine(lines, count, OverlayFont::FrameRate, text, kMeasuredRateX, kMeasuredRateBaseline,
                    kMeasuredRateScale, frameRateColor);
        }
    }
    if (state.showHelp && !state.options.open) {
        float x = state.windowWidth / 6;
        // First baseline of the eleven lines, which then step down by 50 pixels: in a window 840
        // high they run from 600 to 100.
        float top = static_cast<float>(static_cast<double>(state.windowHeight) / 1.4);
        const std::array<std::string, 11> help = helpLines(state.controls);
        for (int i = 0; i < 11; ++i)
            setLine(lines, count, OverlayFont::Help, help[i].c_str(), x, top - 50.0f * i, 1.0f, helpColor);
        // The block starts where the eleven do, and keeps to the top of the
        // window, above them: the first ten in two columns of five, the
        // keys that came later on a sixth row.
        const float firstRow = state.windowHeight - kControlTopBaseline;
        const std::vector<std::string> controls = controlLines(state.controls);
        for (size_t i = 0; i < controls.size(); ++i) {
            const bool later = i >= 10;
            const float column = static_cast<float>(later ? i - 10 : i / 5);
            const float row = static_cast<float>(later ? 5 : i % 5);
            setLine(lines, count, OverlayFont::Help, controls[i].c_str(), x + kControlColumnStep * column,
                    firstRow - kControlRowStep * row, kControlScale, helpColor);
        }
        // On the last line's row, to the right of "B - BSP ON/OFF " (about
        // 380 pixels wide): the eleven stay where they were, and the new one
        // shows whenever the last of them does.
        setLine(lines, count, OverlayFont::Help, soundHelpLine(state.controls).c_str(), x + 450.0f, top - 50.0f * 10,
                1.0f, helpColor);
        setLine(lines, count, OverlayFont::Help, optionsHelpLine(state.controls).c_str(), x + 450.0f,
                top - 50.0f * 9, 1.0f, helpColor);
    }
    // Centred by a fixed half width rather than a measured one, so it sits in the same place
    // without a width function.
    if (state.paused)
        setLine(lines, count, OverlayFont::Message, kPausedText, state.windowWidth * 0.5f - kPausedHalfWidth,
                state.windowHeight * 0.5f, kPausedScale, helpColor);
    float messageY = static_cast<float>(static_cast<double>(state.windowHeight) / 1.5);
    // The status and banner lines are set even when their texts are empty; an empty one still
    // takes an entry in the list, with no characters to draw.
    setLine(lines, count, OverlayFont::Message, state.statusMessage.c_str(), state.windowWidth * 0.5f, messageY,
            1.5f, glm::vec3(0.8f, 0.2f, 0.2f));
    // The banner keeps its place and colour; it shrinks only as far as the
    // whole line must to fit in the window.
    const float bannerWidth =
        width && !state.bannerMessage.empty() ? width(OverlayFont::Message, state.bannerMessage.c_str()) : 0.0f;
    setLine(lines, count, OverlayFont::Message, state.bannerMessage.c_str(), state.windowWidth / 90, messageY,
            bannerScale(state.windowWidth, bannerWidth), glm::vec3(0.9f, 0.9f, 0.9f));
    // Enter's answer where the typed digits were: a red cross, or a green
    // OK as the view closes (under the banner when the last one brings it).
    if (state.codeSign != CodeSign::None && state.lastFrameTime < state.codeSignUntil) {
        const bool right = state.codeSign == CodeSign::Right;
        const float signY = state.bannerMessage.empty() ? messageY : messageY - kCodeSignBelowBanner;
        setLine(lines, count, OverlayFont::Message, right ? kRightCodeSign : kWrongCodeSign, state.windowWidth * 0.5f,
                signY, kCodeSignScale, right ? kRightCodeColor : kWrongCodeColor);
    }
    if (hintShows(state))
        setLine(lines, count, OverlayFont::Message, state.hintMessage.c_str(), kHintX, kHintBaseline,
                hintScale(state, width), kHintColor);
    const SignLayout layout = layoutSign(state, sign, width);
    for (int i = 0; i < layout.count; ++i) {
        const SignLayout::Part& part = layout.parts[i];
        setLine(lines, count, OverlayFont::Message, part.text, part.x, part.y, kSignScale, part.color);
    }
    if (state.options.open) setOptionsLines(state, width, lines, count);
    if (noticeShows(state)) {
        const float scale = noticeScale(state, width);
        setLine(lines, count, OverlayFont::Message, state.noticeMessage.c_str(),
                centredX(state, width, OverlayFont::Message, state.noticeMessage.c_str(), scale), kNoticeBaseline,
                scale, kNoticeColor);
    }
    // Drops entries left from a frame that had more lines; without this, drawOverlay would go on
    // drawing them.
    lines.resize(count);
}

// Builds a fresh list at each call, for callers that keep none between frames.
std::vector<OverlayLine> overlayLines(const GameState& state, const StationSign& sign,
                                      const OverlayTextWidth& width) {
    std::vector<OverlayLine> lines;
    overlayLines(state, sign, width, lines);
    return lines;
}

// Fills shapes in drawing order, later ones covering earlier ones: the veil or the crosshair comes
// first, then the sign's plate and icon, the hint's plate and the notice's.
void overlayShapes(const GameState& state, const StationSign& sign, const OverlayTextWidth& width,
                   std::vector<OverlayShape>& shapes) {
    size_t count = 0;
    const bool inView = sign.kind == StationSignKind::CodeView || sign.kind == StationSignKind::ClueView;
    if (state.options.open) {
        // The veil over the picture, and a lighter plate behind the marked line.
        setRect(shapes, count, glm::vec2(0.0f), glm::vec2(state.windowWidth, state.windowHeight), glm::vec3(0.0f),
                true);
        if (state.options.controlsPage) {
            const ControlsLayout layout = controlsLayout(state.windowWidth, state.windowHeight);
            // The same division as in setControlsLines, which puts the plate behind the line drawn
            // in the chosen colour.
            const int column = state.options.chosenAction / layout.rows, row = state.options.chosenAction % layout.rows;
            const float x = layout.columnX[column], y = layout.firstBaseline - layout.rowStep * row;
            // A plate in the first column ends 12 pixels before the second column and one in the
            // second starts 8 before it, so they are 4 pixels apart at the closest.
            const float right = column == 0 ? layout.columnX[1] - 12.0f : state.windowWidth - 8.0f;
            setRect(shapes, count, glm::vec2(x - 8.0f, y - layout.rowStep * 0.3f),
                    glm::vec2(right, y + layout.rowStep * 0.75f), glm::vec3(0.35f, 0.35f, 0.4f), true);
        } else {
            const OptionsLayout layout = optionsLayout(state.windowWidth, state.windowHeight);
            const float y = layout.firstBaseline - layout.rowStep * state.options.chosen;
            // The plate reaches further up than down because text rises from its baseline: with a
            // row step of 40 it spans 12 pixels below to 30 above. Its right edge mirrors the left
            // one.
            setRect(shapes, count, glm::vec2(layout.labelX - 16.0f, y - layout.rowStep * 0.3f),
                    glm::vec2(state.windowWidth - layout.labelX + 16.0f, y + layout.rowStep * 0.75f),
                    glm::vec3(0.35f, 0.35f, 0.4f), true);
        }
    } else if (!state.paused && !inView) {
        // A light dot with a dark rim reads on bright and dark walls alike.
        const glm::vec2 middle(state.windowWidth * 0.5f, state.windowHeight * 0.5f);
        const glm::vec2 half(kCrosshairSize * 0.5f), rim(1.0f);
        // The rim is a dark square one pixel larger on every side. It has to come first, since the
        // light one is drawn over its middle.
        setRect(shapes, count, middle - half - rim, middle + half + rim, kOutlineColor);
        setRect(shapes, count, middle - half, middle + half, kCrosshairColor);
    }
    const SignLayout layout = layoutSign(state, sign, width);
    if (layout.count > 0) setRect(shapes, count, layout.plateMin, layout.plateMax, glm::vec3(0.0f), true);
    const glm::vec2 at = layout.iconAt;
    if (layout.icon == SignIcon::Lock) {
        // A padlock: the body on the baseline, the shackle's arch above it.
        setRect(shapes, count, at + glm::vec2(0, -2), at + glm::vec2(14, 10), kLockedColor);
        setRect(shapes, count, at + glm::vec2(2, 10), at + glm::vec2(4.5f, 16), kLockedColor);
        setRect(shapes, count, at + glm::vec2(9.5f, 10), at + glm::vec2(12, 16), kLockedColor);
        setRect(shapes, count, at + glm::vec2(2, 16), at + glm::vec2(12, 18.5f), kLockedColor);
    } else if (layout.icon == SignIcon::Tick) {
        // The short stroke goes down to the foot and the long one up from it; they overlap between
        // x 4 and 5, so no gap shows where they meet.
        setStroke(shapes, count, at + glm::vec2(0.5f, 7), at + glm::vec2(5, 1), 3.0f, kDoneColor);
        setStroke(shapes, count, at + glm::vec2(4, 1), at + glm::vec2(14, 16), 3.0f, kDoneColor);
    }
    // The plate's right edge comes from the measured text, so without a width function there is no
    // plate, though overlayLines still sets the hint itself.
    if (hintShows(state) && width) {
        // A plate behind the hint: it stays until closed, over whatever
        // wall the player walks past, so it is dark right through (a
        // translucent one over a white wall leaves the yellow text at 4:1).
        const float scale = hintScale(state, width), margin = 6.0f;
        const float right = kHintX + width(OverlayFont::Message, state.hintMessage.c_str()) * scale;
        setRect(shapes, count, glm::vec2(kHintX - margin, kHintBaseline - 12.0f * scale - margin),
                glm::vec2(right + margin, kHintBaseline + 36.0f * scale + margin), kHintPlateColor);
    }
    if (noticeShows(state) && width) {
        const float half = noticeWidth(state, width) * 0.5f, margin = 6.0f, scale = noticeScale(state, width);
        const glm::vec2 middle(state.windowWidth * 0.5f, kNoticeBaseline);
        // Sized like the sign's plate, with the notice's own scale: at scale 1 it reaches 18
        // pixels below the baseline and 42 above.
        setRect(shapes, count, glm::vec2(middle.x - half - margin, middle.y - 12.0f * scale - margin),
                glm::vec2(middle.x + half + margin, middle.y + 36.0f * scale + margin), glm::vec3(0.0f), true);
    }
    // Cuts off the shapes of an earlier, fuller frame, as overlayLines does with its lines.
    shapes.resize(count);
}

std::vector<OverlayShape> overlayShapes(const GameState& state, const StationSign& sign,
                                        const OverlayTextWidth& width) {
    std::vector<OverlayShape> shapes;
    overlayShapes(state, sign, width, shapes);
    return shapes;
}

// Adds up the glyphs' advances at scale 1; callers multiply by their own scale. A character
// without a glyph adds nothing, and an empty text gives 0.
float textAdvanceWidth(const TextRenderer& font, const char* text) {
    float pen = 0.0f;
    for (; *text != '\0'; ++text) {
        const char ch = *text;
        auto found = font.glyphs.find(ch);
        // Advances are in 64ths of a pixel, and the shift drops the fraction glyph by glyph: three
        // advances of 1000 give 15 each, 45 in all, not 46.9.
        if (found != font.glyphs.end()) pen += static_cast<float>(found->second.advance >> 6);
    }
    return pen;
}

// Defaulted here and not in the class, at a point where text/text_renderer.h has been included and
// TextRenderer is a complete type; smart pointers such as unique_ptr need that to destroy what
// they hold.
OverlayText::OverlayText() = default;
OverlayText::~OverlayText() = default;
OverlayText::OverlayText(OverlayText&&) noexcept = default;
OverlayText& OverlayText::operator=(OverlayText&&) noexcept = default;

namespace {

// Makes the vertex array, buffer and texture that drawShapes uses, on its first call that has
// shapes. An OpenGL context must be current.
void makeShapeObjects(OverlayText& overlay) {
    glGenVertexArrays(1, &overlay.shapeVao);
    glGenBuffers(1, &overlay.shapeVbo);
    glBindVertexArray(overlay.shapeVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlay.shapeVbo);
    glEnableVertexAttribArray(0);
    // Four floats per vertex in a single attribute: x and y in pixels, then the texture
    // coordinates. The vertex array remembers the buffer bound at this moment, so unbinding it
    // afterwards does no harm.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    // Coverage as the glyphs have it: a full texel and a plate's.
    const unsigned char coverage[4] = {255, 150, 0, 0};
    glGenTextures(1, &overlay.shapeTexture);
    glBindTexture(GL_TEXTURE_2D, overlay.shapeTexture);
    // Rows are taken as tightly packed bytes. This is context state and stays set after the
    // function returns.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2, 1, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    // The default minifying filter expects mipmaps, which this texture does not have. Nearest
    // filtering also keeps the two coverages from blending into one another.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The shapes through the text program, each its colour at the coverage of
// its texel; leaves depth testing on, as the text does.
void drawShapes(const Shader& textShader, OverlayText& overlay) {
    if (overlay.shapes.empty()) return;
    // Zero stands for "not made yet", since OpenGL never hands out 0 as a vertex array name.
    if (overlay.shapeVao == 0) makeShapeObjects(overlay);
    std::vector<float>& vertices = overlay.shapeVertices;
    vertices.clear();
    for (const OverlayShape& shape : overlay.shapes) {
        // The centres of the two texels: 0.25 picks the full coverage, 0.75 the plate's.
        const float u = shape.translucent ? 0.75f : 0.25f;
        // Two triangles that share the diagonal from corner 0 to corner 2, so a shape becomes 6
        // vertices or 24 floats.
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            vertices.insert(vertices.end(), {shape.corners[corner].x, shape.corners[corner].y, u, 0.5f});
        }
    }
    // Shapes must neither be hidden by the level's depth values nor by one another; their order in
    // the list decides what is on top.
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, overlay.shapeTexture);
    glBindVertexArray(overlay.shapeVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlay.shapeVbo);
    // The whole frame's shapes go up in one upload, which also resizes the buffer to fit them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The colour is a uniform, so shapes cannot share a draw call. Shape i starts at vertex 6 * i,
    // the third one (i = 2) at 12.
    for (size_t i = 0; i < overlay.shapes.size(); ++i) {
        textShader.setVec3("textColor", overlay.shapes[i].color);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void drawOverlay(const Shader& textShader, OverlayText& overlay) {
    glUseProgram(textShader.program);
    // One unit is one pixel with the origin at the bottom-left. It is set again in each call, so a
    // resized window is followed at once.
    textShader.setMat4("projection",
                       glm::ortho(0.0f, gameState.windowWidth, 0.0f, gameState.windowHeight, -1.0f, 1.0f));
    // Measures with the very font that will draw the line, and gives 0 for a font that is not
    // loaded. It holds a reference to overlay, so it must not outlive this call.
    const OverlayTextWidth width = [&overlay](OverlayFont font, const char* text) {
        const TextRenderer* renderer = font == OverlayFont::FrameRate ? overlay.frameRate.get()
                                       : font == OverlayFont::Help    ? overlay.help.get()
                                                                      : overlay.message.get();
        return renderer != nullptr ? textAdvanceWidth(*renderer, text) : 0.0f;
    };
    // Worked out once and handed to both lists, so that the plate and the text belong to the same
    // sign.
    const StationSign sign = stationSign(puzzles, camera.position, camera.forward);
    // Shapes are built and drawn before any text; the other way round, the veil and plates would
    // cover the words.
    overlayShapes(gameState, sign, width, overlay.shapes);
    drawShapes(textShader, overlay);
    overlayLines(gameState, sign, width, overlay.lines);
    for (const OverlayLine& line : overlay.lines) {
        TextRenderer* renderer = line.font == OverlayFont::FrameRate ? overlay.frameRate.get()
                                 : line.font == OverlayFont::Help    ? overlay.help.get()
                                                                     : overlay.message.get();
        // A line whose font is not loaded is skipped and the rest are still drawn.
        if (renderer != nullptr) renderer->renderText(textShader, line.text, line.x, line.y, line.scale, line.color);
    }
}

// Clears the window and draws a centred progress line, such as "Loading the level (3 of 8)". It
// does not swap the buffers, so the caller has to do that before the line can be seen.
void drawLoadingLine(const Shader& textShader, OverlayText& overlay, int step, int steps) {
    // Binds the window itself and its full size, whatever target and viewport were set before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<int>(gameState.windowWidth), static_cast<int>(gameState.windowHeight));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without the message font the window has still been cleared, and no text is drawn.
    if (overlay.message == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "Loading the level (%d of %d)", step, steps);
    glUseProgram(textShader.program);
    textShader.setMat4("projection",
                       glm::ortho(0.0f, gameState.windowWidth, 0.0f, gameState.windowHeight, -1.0f, 1.0f));
    const float width = textAdvanceWidth(*overlay.message, text) * kLoadingScale;
    glDisable(GL_DEPTH_TEST);
    overlay.message->renderText(textShader, text, (gameState.windowWidth - width) * 0.5f,
                                gameState.windowHeight * 0.5f, kLoadingScale, kLoadingColor);
    glEnable(GL_DEPTH_TEST);
}
