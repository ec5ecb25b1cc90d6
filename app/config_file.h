// The settings file "config.txt": window size and frame-rate limit, applied
// when the player presses F4.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "app/controls.h"
#include "render/quality.h"

struct GLFWwindow;

// What one reading of the settings file asks for.  A dimension that no line
// sets stays 0, which leaves the window as it is.
struct ConfigSettings {
    int width = 0;                   // pixels
    int height = 0;                  // pixels
    bool hasFps = false;             // some line set a usable frame-rate limit
    int fps = 0;                     // frames per second; negative = no cap
    bool hasQuality = false;         // "quality = full", "auto" or "fast"
    Quality quality = Quality::Full;
    bool hasVisibilityPass = false;  // "visibility_pass = 1" or "0"
    bool visibilityPass = true;
    bool hasMouseSensitivity = false;  // "mouse_sensitivity = 10" to "500" (percent)
    int mouseSensitivity = 100;
    bool hasInvertMouse = false;       // "invert_mouse = 0" or "1"
    bool invertMouse = false;
    bool hasFieldOfView = false;       // "field_of_view = 40" to "90" (degrees)
    int fieldOfView = 55;
    std::vector<std::string> notes;  // console lines about lines that were ignored or adjusted
    bool hasVolume = false;          // some line set a usable volume
    int volume = 0;                  // sound, 0 to 100
    // The keys the options screen writes besides those above.
    bool hasSoundOn = false;         // "sound_on = 0" mutes, "1" unmutes (as M)
    bool soundOn = true;
    bool hasBrightness = false;      // "brightness = 0" to "20": hundredths, F6 and F7's steps
    int brightness = 0;
    bool hasFullscreen = false;      // "fullscreen = 1": F4 puts the window in full screen
    bool fullscreen = false;
    bool hasApplyAtStart = false;    // "apply_at_start = 1": the file is applied at start-up too
    bool applyAtStart = false;
    // The controls: "key_open_panel = F" and the like, in the file's order,
    // then the options of how keys act.
    struct Binding {
        Action action;
        int key;
    };
    std::vector<Binding> bindings;
    bool hasKeypadDigits = false;    // "keypad_digits = 1": the keypad types codes too
    bool keypadDigits = false;
    bool hasWalkToggles = false;     // "walk_toggles = 1": a walk key's press starts and stops walking
    bool walkToggles = false;
    bool hasLookSpeed = false;       // "look_speed = 30" to "360", degrees a second
    int lookSpeed = 90;
};

// Largest window side the settings file may ask for, in pixels.
constexpr int kMaxConfigWindowSide = 8192;

// The brightness key's largest value, in hundredths (0.2, F6's limit).
constexpr int kMaxBrightnessSetting = 20;

// The limits of the mouse and view keys, both included.
constexpr int kMinMouseSensitivity = 10;   // percent of the normal turn per pixel
constexpr int kMaxMouseSensitivity = 500;
constexpr int kMinFieldOfViewSetting = 40;  // vertical degrees
constexpr int kMaxFieldOfViewSetting = 90;

// The integer after the first "= " of a line, as strtol reads it (leading
// blanks, a sign, digits; no digits gives 0), clamped to the int range.
// False when the line has no "= ".
bool configLineValue(const std::string& line, int& value);

// Reads every line of the stream; each line is tested for "window_height",
// "window_width" and "fps" in that order, then for "quality" (a word after
// "= "), "visibility_pass" (0 or 1) and "volume" (0 to 100), then for
// "mouse_sensitivity", "invert_mouse" and "field_of_view", then for
// "sound_on", "brightness", "fullscreen" and "apply_at_start" (whole numbers
// within their limits: anything else is one note and the line is ignored),
// then for the controls: each action's "key_..." (a key's name; one that
// names no key, a digit or Escape is one note and the line is ignored),
// "keypad_digits", "walk_toggles" and "look_speed".
// Notes name every line ignored or adjusted, a size that is not positive, a
// size for one side only and a stream that sets nothing.  Throws what the
// stream throws on a read error;
// lines read before it are in `settings`.
void readConfigLines(std::istream& in, ConfigSettings& settings);

// Reduces a width or height larger than the screen (pixels) to the
// screen's, with a note; a screen side of 0 or less leaves that side alone.
void fitWindowToScreen(ConfigSettings& settings, int screenWidth, int screenHeight);

// Gives the game the mouse and view keys the settings asked for: the mouse
// sensitivity, its inversion, and the field of view, which becomes the
// normal view and ends any zoom.  Keys not asked for stay as they are.
void applyViewSettings(const ConfigSettings& settings);

// The frame-rate limit as the window library takes it for a window's
// refresh rate (frames per second): the limit when it is positive, else
// GLFW_DONT_CARE; the library refuses any other negative rate.
int windowRefreshRate(int refreshRate);

// Gives the game the controls the settings asked for: each binding in turn
// (a key another action had goes over to it, and that action takes the old
// one: a console line each), then the keypad, walk and look options.
// Returns the lines about swaps.
std::vector<std::string> applyControlSettings(const ConfigSettings& settings);

// Reads "config.txt" from the working folder, sets the frame-rate limit, the
// picture quality, the volume, the sound, the brightness, the mouse and the
// field of view (which ends any zoom), and puts the window in windowed mode
// at (200, 200) with the size read, at most the primary monitor's (or in
// full screen with "fullscreen = 1").  Returns the console lines it printed,
// in order.
std::vector<std::string> applyConfigFile(GLFWwindow* window);

// Whether the file at `path` holds "apply_at_start = 1": then the game
// applies it once at start-up, as F4 would.  Prints nothing; a missing or
// unreadable file is false.
bool configAppliesAtStart(const std::string& path);

// Where F4 reads the settings file: "config.txt" in the working folder, or
// in the folder the game was started in when --data moved it elsewhere.
extern std::string configFilePath;
