// The player's actions and the keys bound to them: one table that the key
// callback, the walking and looking, the stations, the help screen, the
// prompts, the options screen and the settings file all read.  The digits
// stay the digits and Escape stays quit; every other key the game acts on
// is a row here.  No GL: key codes are the window library's numbers.
#pragma once

#include <array>
#include <string>
#include <vector>

enum class Action {
    WalkForward,
    WalkBack,
    WalkLeft,
    WalkRight,
    AutoWalk,
    LookLeft,
    LookRight,
    LookUp,
    LookDown,
    OpenPanel,
    ClueView,
    ConfirmCode,
    ClearCode,
    Hint,
    CloseHint,
    NoClip,
    Mute,
    Options,
    Help,
    FrameRate,
    Wireframe,
    ApplySettings,
    Effects,
    Brighter,
    Darker,
    Culling,
    PictureQuality,
    FullScreen,
    WindowOrdering,
};
constexpr int kActionCount = 29;

// One row of the table.
struct ActionRow {
    Action action;
    const char* name;     // as the controls page lists it: "open the panel"
    int defaultKey;       // the key it has until the player binds another
    const char* setting;  // its line in config.txt: "key_open_panel = F"
};

// Every action, in the order above (and on the controls page).
extern const std::array<ActionRow, kActionCount> kActionRows;

const ActionRow& actionRow(Action action);

// The player's bindings and the options that change how keys act, kept in
// gameState.  Written by F4, the options screen and apply-at-start.
struct Controls {
    std::array<int, kActionCount> keys{};  // key of each action, by its index
    bool keypadDigits = false;  // the keypad's digits and Enter act as the main ones at the panels
    bool walkToggles = false;   // a walk key's press starts walking that way, the next stops it
    int lookSpeed = 90;         // degrees a second the look keys turn the view

    Controls();  // every action on its default key
    int key(Action action) const { return keys[static_cast<size_t>(action)]; }
    int& key(Action action) { return keys[static_cast<size_t>(action)]; }
};

// Walking without holding a key: the auto-walk key's forward walk, and the
// walk keys pressed once when they toggle.  Kept in gameState; the key
// callback sets it, the walking step reads it.
struct WalkLatch {
    bool autoWalk = false;             // forward until stopped
    std::array<bool, 4> toggled{};     // forward, back, left, right (walk keys that toggle)
};

// The latch after a press of a walk key or the auto-walk key: auto-walk
// starts or stops with its key and stops at any walk key; with toggling
// walk keys a press walks that way, the same key again stops, another key
// turns to its way.  Other actions change nothing.
void pressWalkKey(WalkLatch& latch, const Controls& controls, Action action);

// Which ways the player walks now: a held walk key, or what the latch holds.
// `held` is each walk key's state (forward, back, left, right).
std::array<bool, 4> walkWays(const WalkLatch& latch, const std::array<bool, 4>& held);

// Degrees the look keys turn the view in `seconds`: (yaw to the right,
// pitch up) for the held keys at `degreesPerSecond`.
struct LookKeys {
    bool left = false, right = false, up = false, down = false;
};
void lookKeysTurn(const LookKeys& keys, int degreesPerSecond, float seconds, float& yaw, float& pitch);

// The limits of the look keys' speed, both included, and its step on the
// options screen; degrees a second.
constexpr int kMinLookSpeed = 30;
constexpr int kMaxLookSpeed = 360;
constexpr int kLookSpeedStep = 15;

// The action bound to a key, false when none is.
bool actionOfKey(const Controls& controls, int key, Action& action);

// A key's name as the game shows it and as config.txt writes it: "E",
// "F1", "Space", "Enter", "Left", "Keypad 5", "Page Up", ...; an unknown
// code gets "Key N".
std::string keyName(int key);

// The key a name stands for, in any letter case ("f", "page up"); false
// when it names no key.
bool keyFromName(const std::string& name, int& key);

// Whether a key can be bound at all: not the digits (main row or keypad),
// not Escape (quit), not an unknown code.
bool bindableKey(int key);

// Binds `key` to `action`.  An action that had the key takes the action's
// old key instead (the two swap); that action is returned in `swapped`, and
// true then.  False when no other action had it.
bool bindKey(Controls& controls, Action action, int key, Action& swapped);

// The help screen's eleven lines: "Help: ", then "F1 - Help " to
// "B - BSP ON/OFF " with the keys bound now (the defaults give the lines as
// they always were).
std::array<std::string, 11> helpLines(const Controls& controls);

// The smaller block of controls along the top of the help screen, with the
// keys bound now.
std::vector<std::string> controlLines(const Controls& controls);

// The lines beside the last help lines: "M - Sound on/off ", "O - OPTIONS ".
std::string soundHelpLine(const Controls& controls);
std::string optionsHelpLine(const Controls& controls);

// The prompts and view lines of the stations with the keys bound now:
// "E  open the panel", "C  take the clue view", "E  aim the dot at the
// panel's middle", "E  step back from the panel", the code view's line and
// the clue view's "C  come back".
std::string promptCodeText(const Controls& controls);
std::string promptClueText(const Controls& controls);
std::string aimSignText(const Controls& controls);
std::string stepBackSignText(const Controls& controls);
std::string codeViewSignText(const Controls& controls);
std::string clueViewSignText(const Controls& controls);

// A text of the game's that names keys by placeholders, "{key_clue_view}"
// and the like (the action's settings name in braces), with the keys bound
// now: a hint says "press C" at the default keys and "press V" once C went
// to V.  Text without placeholders comes back as it was.
std::string withBoundKeys(const std::string& text, const Controls& controls);
