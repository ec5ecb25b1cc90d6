// The options screen's logic: its lines, what each shows, how Left and
// Right step a value, which settings-file lines a value is written as, and
// where the lines go on the screen.  No window and no GL: the screen's
// keys, clicks and the applying live in app/options_screen.h.
#pragma once

#include <string>
#include <vector>

#include "app/config_write.h"
#include "app/controls.h"
#include "render/quality.h"

struct GameState;

// The screen's lines, top to bottom.
enum class OptionLine {
    Quality,
    Volume,
    Sound,
    MouseSensitivity,
    InvertMouse,
    FieldOfView,
    FrameRateCap,
    FullScreen,
    WindowSize,
    Brightness,
    LookSpeed,
    WalkKeys,
    KeypadDigits,
    Controls,      // opens the controls page: every action's key
    ApplyAtStart,
};
constexpr int kOptionLineCount = 15;

// A window size the screen offers, pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// The options screen's own record, kept in gameState.
struct OptionsMenu {
    bool open = false;   // O opens and closes it; while open, time stands still
    int chosen = 0;      // the marked line, 0 to kOptionLineCount - 1
    // "apply at start": read from the settings file when the screen opens.
    bool applyAtStart = false;
    std::vector<WindowSize> windowSizes;  // that fit the screen, smallest first
    // Under the lines: why the last change could not be written; empty
    // after one that was.  On the controls page, what the last key did.
    std::string status;
    // The controls page: every action with its key, and a last line that
    // puts every key back to its default.
    bool controlsPage = false;
    int chosenAction = 0;       // 0 to kActionCount (the defaults line)
    bool waitingForKey = false; // the chosen action takes the next key pressed
};

// The settings the screen shows, as the game has them.
struct OptionValues {
    Quality quality = Quality::Full;
    int volume = 80;             // 0 to 100
    bool soundOn = true;         // M
    int mouseSensitivity = 100;  // percent
    bool invertMouse = false;
    int fieldOfView = 55;        // degrees, the view without zoom
    int frameRateCap = 60;       // frames per second; negative: none
    bool fullscreen = false;
    WindowSize windowSize{1000, 800};
    int brightness = 0;          // hundredths, 0 to 20 (F6 and F7 step one)
    int lookSpeed = 90;          // degrees a second of the look keys
    bool walkToggles = false;    // walk keys: hold (false) or press to start and stop
    bool keypadDigits = false;   // the keypad types codes at the panels
    bool applyAtStart = false;
};

// The frame-rate caps the screen steps through; -1 is none.
constexpr int kFrameRateCaps[] = {30, 60, 120, 144, -1};

// Values stepped in these steps (Left and Right), between the limits.
constexpr int kVolumeStep = 5;
constexpr int kMouseSensitivityStep = 10;
constexpr int kFieldOfViewStep = 5;

OptionValues optionValuesOf(const GameState& state);

// Steps one line's value: direction +1 (Right, a left click, wheel up) or
// -1.  Numbers go to the next multiple of their step and stop at their
// limits; on and off flip; the quality, the cap and the window size go
// round their lists (a value not in a list goes to its neighbour there).
// False when the value stays as it was.
bool stepOption(OptionValues& values, OptionLine line, int direction, const std::vector<WindowSize>& sizes);

// Whether a held key's repeats step the line: numbers yes; on/off lines and
// lists (quality, frame-rate cap, window size) change once a press, so that
// holding the key does not leave them wherever the repeats stopped.
bool optionStepsOnRepeat(OptionLine line);

// The line's name as the screen shows it ("volume", ..., "apply at start").
const char* optionLabel(OptionLine line);

// The line's value as the screen shows it ("auto", "70", "on", "60 FPS",
// "1000 x 800", ...).
std::string optionValueText(const OptionValues& values, OptionLine line);

// What the settings file gets for the line's value: the keys F4 reads (a
// window size comes with the window mode).
std::vector<ConfigValue> optionConfigValues(const OptionValues& values, OptionLine line);

// The usual window sizes no larger than the screen (any side of 0 or less:
// all of them), smallest first.
std::vector<WindowSize> windowSizesFitting(int screenWidth, int screenHeight);

// Where the screen's text goes in a window of the given size (framebuffer
// pixels, origin bottom-left): a title, the lines and a footer.
struct OptionsLayout {
    float titleBaseline = 0;
    float firstBaseline = 0;    // of line 0; each next one rowStep lower
    float rowStep = 0;
    float footerBaseline = 0;
    float labelX = 0, valueX = 0;
    float scale = 0;            // of the help font's 48-pixel glyphs
};
OptionsLayout optionsLayout(float windowWidth, float windowHeight);

// The line under a point of the window (framebuffer pixels, y up), or -1.
int optionLineAt(const OptionsLayout& layout, float x, float y);

// The screen's title and the footer's text.
constexpr const char* kOptionsTitle = "OPTIONS";
constexpr const char* kOptionsFooter = "Up/Down  choose     Left/Right  change     O  close";

// The controls page: its title, its footer, the line after the actions,
// and the footer while the chosen action waits for its key.
constexpr const char* kControlsTitle = "CONTROLS";
constexpr const char* kControlsFooter = "Up/Down  choose     Enter  change     Backspace  back     O  close";
constexpr const char* kControlsDefaultsLine = "every key back to its default";
constexpr const char* kControlsWaitFooter = "Press the new key     Backspace  cancel     (0-9 and Escape stay)";
constexpr int kControlsLineCount = kActionCount + 1;

// Where the controls page's lines go: two columns, each line an action's
// name and its key.
struct ControlsLayout {
    float titleBaseline = 0;
    float firstBaseline = 0;   // of each column's first line; each next one rowStep lower
    float rowStep = 0;
    float footerBaseline = 0;
    float columnX[2] = {0, 0}; // where each column's names start
    float keyOffset = 0;       // from a name's start to its key's
    float scale = 0;           // of the help font's 48-pixel glyphs
    int rows = 0;              // lines in the first column
};
ControlsLayout controlsLayout(float windowWidth, float windowHeight);

// The controls page's line under a point of the window (framebuffer
// pixels, y up), or -1.
int controlsLineAt(const ControlsLayout& layout, float x, float y);
