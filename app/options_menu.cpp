/*
 * Copies the game's settings into plain whole numbers and switches, steps one at a time, words
 * them for the screen and for the settings file, and works out where the rows of both pages go. A
 * change runs from optionValuesOf through stepOption, which edits only the copy, to
 * optionConfigValues; putting the copy into the game is the caller's work. The hit tests read the
 * layout structs, so a click must be tested with a layout computed for the window's current size.
 * Nothing here keeps state between calls.
 */
#include "app/options_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/config_file.h"
#include "app/game_state.h"

OptionValues optionValuesOf(const GameState& state) {
    OptionValues values;
    values.quality = state.quality;
    values.volume = state.volume;
    values.soundOn = !state.muted;
    values.mouseSensitivity = state.mouseSensitivity;
    values.invertMouse = state.invertMouse;
    values.fieldOfView = static_cast<int>(std::lround(state.normalFieldOfView));
    values.frameRateCap = state.refreshRate;
    values.fullscreen = state.fullscreen;
    // These are framebuffer sizes, so in full screen a step of the window size starts from the
    // full-screen size.
    values.windowSize = {static_cast<int>(state.windowWidth), static_cast<int>(state.windowHeight)};
    // Brightness is a sum of 0.01f steps and seldom an exact hundredth: one a hair under 0.07 must
    // come out as 7, where a plain cast would give 6.
    values.brightness = static_cast<int>(std::lround(state.brightness * 100.0f));
    values.lookSpeed = state.controls.lookSpeed;
    values.walkToggles = state.controls.walkToggles;
    values.keypadDigits = state.controls.keypadDigits;
    values.applyAtStart = state.options.applyAtStart;
    return values;
}

namespace {

// The next multiple of step in the direction, within [low, high].
bool stepNumber(int& value, int step, int low, int high, int direction) {
    // Integer division rounds toward zero, so a step down first rounds a positive value up and
    // then takes one off. With step 5, 83 goes up to (16 + 1) * 5 = 85 and down to (87 / 5 - 1) *
    // 5 = 80, while 80 goes down to (84 / 5 - 1) * 5 = 75.
    int next = direction > 0 ? (value >= 0 ? value / step + 1 : value / step) * step
                             : (value > 0 ? (value + step - 1) / step - 1 : value / step - 1) * step;
    // A value that starts outside the limits is brought back whichever way it steps: with a limit
    // of 100, 120 becomes 100 even on a step up. At the limit itself nothing changes, and the
    // caller hears false.
    next = std::clamp(next, low, high);
    if (next == value) return false;
    value = next;
    return true;
}

// A cap's place among the caps, none above every number.
long capOrder(int cap) { return cap < 0 ? 1000000L : cap; }

// Takes the nearest cap beyond the current one and wraps when there is none: 144 goes up to none,
// none goes up to 30, and 30 goes down to none. A cap outside the list, such as 75, goes up to 120
// or down to 60. The scans stop at the first match, so kFrameRateCaps must stay ascending with
// none last.
bool stepCap(int& cap, int direction) {
    const int count = static_cast<int>(std::size(kFrameRateCaps));
    int next = -1;
    if (direction > 0) {
        for (int i = 0; i < count && next < 0; ++i)
            if (capOrder(kFrameRateCaps[i]) > capOrder(cap)) next = i;
        if (next < 0) next = 0;
    } else {
        for (int i = count - 1; i >= 0 && next < 0; --i)
            if (capOrder(kFrameRateCaps[i]) < capOrder(cap)) next = i;
        if (next < 0) next = count - 1;
    }
    if (kFrameRateCaps[next] == cap) return false;
    cap = kFrameRateCaps[next];
    return true;
}

// Width decides and height breaks the tie, so 1280 x 720, 1280 x 800 and 1280 x 1024 each get
// their turn.
bool smaller(const WindowSize& a, const WindowSize& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
}

// Needs sizes ascending in the order of smaller, since each scan takes its first match. A size the
// player dragged the window to, say 1100 x 700, goes up to 1280 x 720 or down to 1024 x 768 when
// the list has them; past either end it wraps.
bool stepSize(WindowSize& size, int direction, const std::vector<WindowSize>& sizes) {
    if (sizes.empty()) return false;
    const WindowSize* next = nullptr;
    if (direction > 0) {
        for (const WindowSize& s : sizes)
            if (smaller(size, s)) { next = &s; break; }
        if (next == nullptr) next = &sizes.front();
    } else {
        for (auto s = sizes.rbegin(); s != sizes.rend(); ++s)
            if (smaller(*s, size)) { next = &*s; break; }
        if (next == nullptr) next = &sizes.back();
    }
    // In a list of one size the wrap can land on the size already set, which counts as no change.
    if (next->width == size.width && next->height == size.height) return false;
    size = *next;
    return true;
}

// Two steps forward make one step back only in a round of three; a further quality in
// nextQuality's order would need a further step here.
Quality stepQuality(Quality quality, int direction) {
    if (direction > 0) return nextQuality(quality);
    // Back through F9's order: full, fast, auto, full.
    return nextQuality(nextQuality(quality));
}

std::string onOff(bool on) { return on ? "on" : "off"; }
std::string oneZero(bool on) { return on ? "1" : "0"; }

}  // namespace

// The direction means nothing to the on/off lines, and sizes matters to the window size alone.
// False tells the caller that there is nothing to apply or write.
bool stepOption(OptionValues& values, OptionLine line, int direction, const std::vector<WindowSize>& sizes) {
    switch (line) {
    case OptionLine::Quality: values.quality = stepQuality(values.quality, direction); return true;
    case OptionLine::Volume: return stepNumber(values.volume, kVolumeStep, 0, 100, direction);
    case OptionLine::Sound: values.soundOn = !values.soundOn; return true;
    case OptionLine::MouseSensitivity:
        return stepNumber(values.mouseSensitivity, kMouseSensitivityStep, kMinMouseSensitivity,
                          kMaxMouseSensitivity, direction);
    case OptionLine::InvertMouse: values.invertMouse = !values.invertMouse; return true;
    case OptionLine::FieldOfView:
        return stepNumber(values.fieldOfView, kFieldOfViewStep, kMinFieldOfViewSetting, kMaxFieldOfViewSetting,
                          direction);
    case OptionLine::FrameRateCap: return stepCap(values.frameRateCap, direction);
    case OptionLine::FullScreen: values.fullscreen = !values.fullscreen; return true;
    case OptionLine::WindowSize:
        // Full screen is left as it is when no other size is on offer.
        if (!stepSize(values.windowSize, direction, sizes)) return false;
        values.fullscreen = false;  // a size is the windowed window's
        return true;
    case OptionLine::Brightness: return stepNumber(values.brightness, 1, 0, kMaxBrightnessSetting, direction);
    case OptionLine::LookSpeed:
        return stepNumber(values.lookSpeed, kLookSpeedStep, kMinLookSpeed, kMaxLookSpeed, direction);
    case OptionLine::WalkKeys: values.walkToggles = !values.walkToggles; return true;
    case OptionLine::KeypadDigits: values.keypadDigits = !values.keypadDigits; return true;
    case OptionLine::Controls: return false;  // a page, not a value
    case OptionLine::ApplyAtStart: values.applyAtStart = !values.applyAtStart; return true;
    }
    return false;
}

// The lines named here are those stepOption hands to stepNumber; a new number line left out would
// step just once for a held key.
bool optionStepsOnRepeat(OptionLine line) {
    switch (line) {
    case OptionLine::Volume:
    case OptionLine::MouseSensitivity:
    case OptionLine::FieldOfView:
    case OptionLine::Brightness:
    case OptionLine::LookSpeed: return true;
    default: return false;
    }
}

const char* optionLabel(OptionLine line) {
    // Indexed by the enum's value, so the order must be OptionLine's. A string too few would leave
    // a null pointer at the end.
    static const char* const labels[kOptionLineCount] = {
        "quality",      "volume",        "sound",       "mouse sensitivity", "invert mouse", "field of view",
        "frame-rate cap", "full screen", "window size", "brightness",        "look keys' speed",
        "walk keys",      "keypad digits", "controls",  "apply at start",
    };
    return labels[static_cast<int>(line)];
}

std::string optionValueText(const OptionValues& values, OptionLine line) {
    switch (line) {
    case OptionLine::Quality: return qualityName(values.quality);
    case OptionLine::Volume: return std::to_string(values.volume);
    case OptionLine::Sound: return onOff(values.soundOn);
    case OptionLine::MouseSensitivity: return std::to_string(values.mouseSensitivity) + " %";
    case OptionLine::InvertMouse: return onOff(values.invertMouse);
    case OptionLine::FieldOfView: return std::to_string(values.fieldOfView) + " degrees";
    case OptionLine::FrameRateCap:
        return values.frameRateCap < 0 ? "none" : std::to_string(values.frameRateCap) + " FPS";
    case OptionLine::FullScreen: return onOff(values.fullscreen);
    case OptionLine::WindowSize:
        return std::to_string(values.windowSize.width) + " x " + std::to_string(values.windowSize.height);
    // Hundredths become the game's own scale with two decimals: 7 shows as "0.07".
    case OptionLine::Brightness: {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", values.brightness / 100.0);
        return text;
    }
    case OptionLine::LookSpeed: return std::to_string(values.lookSpeed) + " degrees/s";
    case OptionLine::WalkKeys: return values.walkToggles ? "toggle" : "hold";
    case OptionLine::KeypadDigits: return onOff(values.keypadDigits);
    // This line has no value, so it shows the key that opens its page.
    case OptionLine::Controls: return "Enter";
    case OptionLine::ApplyAtStart: return onOff(values.applyAtStart);
    }
    return std::string();
}

// The file gets bare numbers and 1 or 0 where the screen shows units and words: a brightness of 7
// is written as "7", not "0.07".
std::vector<ConfigValue> optionConfigValues(const OptionValues& values, OptionLine line) {
    switch (line) {
    case OptionLine::Quality: return {{"quality", qualityName(values.quality)}};
    case OptionLine::Volume: return {{"volume", std::to_string(values.volume)}};
    case OptionLine::Sound: return {{"sound_on", oneZero(values.soundOn)}};
    case OptionLine::MouseSensitivity: return {{"mouse_sensitivity", std::to_string(values.mouseSensitivity)}};
    case OptionLine::InvertMouse: return {{"invert_mouse", oneZero(values.invertMouse)}};
    case OptionLine::FieldOfView: return {{"field_of_view", std::to_string(values.fieldOfView)}};
    // Any negative cap means none and is written as -1.
    case OptionLine::FrameRateCap: return {{"fps", std::to_string(values.frameRateCap < 0 ? -1 : values.frameRateCap)}};
    case OptionLine::FullScreen: return {{"fullscreen", oneZero(values.fullscreen)}};
    case OptionLine::WindowSize:
        // The size with the mode it is seen in, so that a "fullscreen = 1"
        // the screen or F11 left in the file does not outlast it.
        return {{"window_width", std::to_string(values.windowSize.width)},
                {"window_height", std::to_string(values.windowSize.height)},
                {"fullscreen", oneZero(values.fullscreen)}};
    case OptionLine::Brightness: return {{"brightness", std::to_string(values.brightness)}};
    case OptionLine::LookSpeed: return {{"look_speed", std::to_string(values.lookSpeed)}};
    case OptionLine::WalkKeys: return {{"walk_toggles", oneZero(values.walkToggles)}};
    case OptionLine::KeypadDigits: return {{"keypad_digits", oneZero(values.keypadDigits)}};
    // The controls page writes its own lines, one for each key it changes.
    case OptionLine::Controls: return {};
    case OptionLine::ApplyAtStart: return {{"apply_at_start", oneZero(values.applyAtStart)}};
    }
    return {};
}

std::vector<WindowSize> windowSizesFitting(int screenWidth, int screenHeight) {
    static const WindowSize usual[] = {
        {640, 480},   {800, 600},   {1000, 800},  {1024, 768},  {1280, 720},  {1280, 800},
        {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050}, {1920, 1080},
        {1920, 1200}, {2560, 1440}, {3840, 2160},
    };
    std::vector<WindowSize> sizes;
    // The table is ascending and the filter keeps its order, as stepSize needs. A 1366 x 768
    // screen keeps 1280 x 720 but loses 1280 x 800 for its height; a screen smaller than 640 x 480
    // leaves the list empty.
    for (const WindowSize& size : usual)
        if (screenWidth <= 0 || screenHeight <= 0 || (size.width <= screenWidth && size.height <= screenHeight))
            sizes.push_back(size);
    return sizes;
}

OptionsLayout optionsLayout(float windowWidth, float windowHeight) {
    OptionsLayout layout;
    // The title, the lines, a gap and the footer, at most 40 pixels apart,
    // fitted into the window's height.
    layout.rowStep = std::min(40.0f, std::max(windowHeight - 60.0f, 0.0f) / (kOptionLineCount + 3.0f));
    // The text shrinks with the rows: a window 600 high has rows (600 - 60) / 18 = 30 apart and a
    // scale of 0.5, while one 800 high reaches both upper limits, 40 and 0.6.
    layout.scale = std::min(0.6f, layout.rowStep / 60.0f);
    const float middle = windowHeight * 0.5f;
    layout.titleBaseline = middle + (kOptionLineCount + 2) * 0.5f * layout.rowStep;
    layout.firstBaseline = layout.titleBaseline - 1.5f * layout.rowStep;
    layout.footerBaseline = layout.firstBaseline - (kOptionLineCount + 0.5f) * layout.rowStep;
    // The offsets 250 and 70 hold at scale 0.6 and shrink with the text, so labels keep clear of
    // values in the same proportion.
    layout.labelX = windowWidth * 0.5f - 250.0f * layout.scale / 0.6f;
    layout.valueX = windowWidth * 0.5f + 70.0f * layout.scale / 0.6f;
    return layout;
}

// The x is ignored: a row takes clicks across the window's whole width.
int optionLineAt(const OptionsLayout& layout, float, float y) {
    // A window 60 pixels high or less has a step of 0 and no rows to hit.
    if (layout.rowStep <= 0) return -1;
    // A row reaches from half a step under its text's middle (about a third
    // of the step above its baseline) to half a step above it.
    for (int i = 0; i < kOptionLineCount; ++i) {
        // At 600 high, row 0 has its middle at 510 + 10 = 520 and reaches from 505 to 535; a click
        // at y 490 falls to row 1.
        const float middle = layout.firstBaseline - layout.rowStep * i + layout.rowStep / 3.0f;
        if (std::fabs(y - middle) <= layout.rowStep * 0.5f) return i;
    }
    return -1;
}

ControlsLayout controlsLayout(float windowWidth, float windowHeight) {
    ControlsLayout layout;
    // Rounded up, so with an odd count the first column holds the extra line.
    layout.rows = (kControlsLineCount + 1) / 2;
    // The title, a column's lines, a gap, the footer and the status line.
    const float rowCount = layout.rows + 4.0f;
    layout.rowStep = std::min(34.0f, std::max(windowHeight - 60.0f, 0.0f) / rowCount);
    layout.scale = std::min(0.45f, layout.rowStep / 64.0f);
    // Narrow windows shrink the text so that a column's widest line fits.
    layout.scale = std::min(layout.scale, windowWidth / 2000.0f);
    const float middle = windowHeight * 0.5f;
    // The footer comes out (rows + 1) / 2 steps under the middle, one step less than the title is
    // above it; that step is the status line's room.
    layout.titleBaseline = middle + (rowCount - 1.0f) * 0.5f * layout.rowStep;
    layout.firstBaseline = layout.titleBaseline - 1.5f * layout.rowStep;
    layout.footerBaseline = layout.firstBaseline - (layout.rows + 0.5f) * layout.rowStep;
    // Columns and keys follow the width alone: at 1000 pixels names start at 40 and 520, and their
    // keys at 330 and 810.
    layout.columnX[0] = windowWidth * 0.04f;
    layout.columnX[1] = windowWidth * 0.52f;
    layout.keyOffset = windowWidth * 0.29f;
    return layout;
}

int controlsLineAt(const ControlsLayout& layout, float x, float y) {
    if (layout.rowStep <= 0) return -1;
    const int column = x < layout.columnX[1] ? 0 : 1;
    for (int row = 0; row < layout.rows; ++row) {
        const int line = column * layout.rows + row;
        if (line >= kControlsLineCount) break;
        const float middle = layout.firstBaseline - layout.rowStep * row + layout.rowStep / 3.0f;
        if (std::fabs(y - middle) <= layout.rowStep * 0.5f) return line;
    }
    return -1;
}
