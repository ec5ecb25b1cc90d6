/*
 * Holds the one table that ties each action to its default key and settings name, and turns
 * bindings into text and movement. A Controls object starts from the table, bindKey changes it,
 * and the help, sign and hint texts are built afresh from it on each call, so they follow a new
 * binding at once. keyName is the single source of key names: keyFromName searches its results,
 * and bindableKey rejects the codes it has no name for. The walking and turning functions at the
 * end keep no state of their own; the caller owns the latch and passes in which keys are held.
 */
#include "app/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <GLFW/glfw3.h>

// The rows must stand in the order of the Action values, because actionRow uses the value as an
// index. The array's size is fixed, so a missing row would compile as a zeroed one, with a null
// setting that withBoundKeys would then compare against.
const std::array<ActionRow, kActionCount> kActionRows = {{
    {Action::WalkForward, "walk forward", GLFW_KEY_W, "key_forward"},
    {Action::WalkBack, "walk back", GLFW_KEY_S, "key_back"},
    {Action::WalkLeft, "walk left", GLFW_KEY_A, "key_left"},
    {Action::WalkRight, "walk right", GLFW_KEY_D, "key_right"},
    {Action::AutoWalk, "walk on without holding", GLFW_KEY_R, "key_auto_walk"},
    {Action::LookLeft, "look left", GLFW_KEY_LEFT, "key_look_left"},
    {Action::LookRight, "look right", GLFW_KEY_RIGHT, "key_look_right"},
    {Action::LookUp, "look up", GLFW_KEY_UP, "key_look_up"},
    {Action::LookDown, "look down", GLFW_KEY_DOWN, "key_look_down"},
    {Action::OpenPanel, "open the panel", GLFW_KEY_E, "key_open_panel"},
    {Action::ClueView, "clue view", GLFW_KEY_C, "key_clue_view"},
    {Action::ConfirmCode, "confirm a code", GLFW_KEY_ENTER, "key_confirm"},
    {Action::ClearCode, "clear the code", GLFW_KEY_SPACE, "key_clear"},
    {Action::Hint, "hint", GLFW_KEY_H, "key_hint"},
    {Action::CloseHint, "close the hint", GLFW_KEY_X, "key_close_hint"},
    {Action::NoClip, "no-clip flight", GLFW_KEY_Q, "key_no_clip"},
    {Action::Mute, "sound on/off", GLFW_KEY_M, "key_mute"},
    {Action::Options, "options", GLFW_KEY_O, "key_options"},
    {Action::Help, "help screen", GLFW_KEY_F1, "key_help"},
    {Action::FrameRate, "frame rate", GLFW_KEY_F2, "key_frame_rate"},
    {Action::Wireframe, "wire frame", GLFW_KEY_F3, "key_wireframe"},
    {Action::ApplySettings, "apply config.txt", GLFW_KEY_F4, "key_apply_settings"},
    {Action::Effects, "shading effects", GLFW_KEY_F5, "key_effects"},
    {Action::Brighter, "brighter", GLFW_KEY_F6, "key_brighter"},
    {Action::Darker, "darker", GLFW_KEY_F7, "key_darker"},
    {Action::Culling, "culling", GLFW_KEY_F8, "key_culling"},
    {Action::PictureQuality, "picture quality", GLFW_KEY_F9, "key_picture"},
    {Action::FullScreen, "full screen", GLFW_KEY_F11, "key_full_screen"},
    {Action::WindowOrdering, "window ordering", GLFW_KEY_B, "key_window_order"},
}};

const ActionRow& actionRow(Action action) { return kActionRows[static_cast<size_t>(action)]; }

// Each key is stored by the row's action, not by the row's position. Without this the keys would
// all stay 0.
Controls::Controls() {
    for (const ActionRow& row : kActionRows) key(row.action) = row.defaultKey;
}

// Searches in table order, so if two actions share a key the earlier row answers. `action` is left
// untouched when nothing matches.
bool actionOfKey(const Controls& controls, int key, Action& action) {
    for (const ActionRow& row : kActionRows) {
        if (controls.key(row.action) != key) continue;
        action = row.action;
        return true;
    }
    return false;
}

namespace {

struct NamedKey {
    int key;
    const char* name;
};

// The keys that are not a letter, a main-row digit or a function key.
constexpr NamedKey kNamedKeys[] = {
    {GLFW_KEY_SPACE, "Space"},
    {GLFW_KEY_ENTER, "Enter"},
    {GLFW_KEY_TAB, "Tab"},
    {GLFW_KEY_BACKSPACE, "Backspace"},
    {GLFW_KEY_ESCAPE, "Escape"},
    {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_RIGHT, "Right"},
    {GLFW_KEY_UP, "Up"},
    {GLFW_KEY_DOWN, "Down"},
    {GLFW_KEY_INSERT, "Insert"},
    {GLFW_KEY_DELETE, "Delete"},
    {GLFW_KEY_HOME, "Home"},
    {GLFW_KEY_END, "End"},
    {GLFW_KEY_PAGE_UP, "Page Up"},
    {GLFW_KEY_PAGE_DOWN, "Page Down"},
    {GLFW_KEY_CAPS_LOCK, "Caps Lock"},
    {GLFW_KEY_LEFT_SHIFT, "Left Shift"},
    {GLFW_KEY_RIGHT_SHIFT, "Right Shift"},
    {GLFW_KEY_LEFT_CONTROL, "Left Ctrl"},
    {GLFW_KEY_RIGHT_CONTROL, "Right Ctrl"},
    {GLFW_KEY_LEFT_ALT, "Left Alt"},
    {GLFW_KEY_RIGHT_ALT, "Right Alt"},
    {GLFW_KEY_APOSTROPHE, "'"},
    {GLFW_KEY_COMMA, ","},
    {GLFW_KEY_MINUS, "-"},
    {GLFW_KEY_PERIOD, "."},
    {GLFW_KEY_SLASH, "/"},
    {GLFW_KEY_SEMICOLON, ";"},
    {GLFW_KEY_EQUAL, "="},
    {GLFW_KEY_LEFT_BRACKET, "["},
    {GLFW_KEY_BACKSLASH, "\\"},
    {GLFW_KEY_RIGHT_BRACKET, "]"},
    {GLFW_KEY_GRAVE_ACCENT, "`"},
    {GLFW_KEY_KP_DECIMAL, "Keypad ."},
    {GLFW_KEY_KP_DIVIDE, "Keypad /"},
    {GLFW_KEY_KP_MULTIPLY, "Keypad *"},
    {GLFW_KEY_KP_SUBTRACT, "Keypad -"},
    {GLFW_KEY_KP_ADD, "Keypad +"},
    {GLFW_KEY_KP_ENTER, "Keypad Enter"},
    {GLFW_KEY_KP_EQUAL, "Keypad ="},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string lowered(const std::string& text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The ranges rely on the library numbering letters, digits and function keys consecutively: F11 is
// ten past F1, so 10 + 1 gives "F11". The "Key " prefix of the fallback doubles as the mark of an
// unknown code for keyFromName and bindableKey, so no real key's name may begin with it.
std::string keyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('A' + key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return "Keypad " + std::to_string(key - GLFW_KEY_KP_0);
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key) return named.name;
    return "Key " + std::to_string(key);
}

// Tries every code from Space, the library's lowest, and compares lowered names, so whatever
// keyName writes for a known key reads back to the same code. Blanks are not trimmed: "page up"
// matches, " page up" does not. `key` changes only on success.
bool keyFromName(const std::string& name, int& key) {
    const std::string wanted = lowered(name);
    if (wanted.empty()) return false;
    for (int code = GLFW_KEY_SPACE; code <= GLFW_KEY_LAST; ++code) {
        const std::string known = keyName(code);
        // Four characters are compared, the blank included, so "Keypad 5" is not taken for an
        // unknown code. A fallback name such as "Key 348" is never accepted as input.
        if (known.compare(0, 4, "Key ") == 0 || lowered(known) != wanted) continue;
        key = code;
        return true;
    }
    return false;
}

bool bindableKey(int key) {
    if ((key >= GLFW_KEY_0 && key <= GLFW_KEY_9) || (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)) return false;
    // Escape has a name in the table, so the name test below would let it through.
    if (key == GLFW_KEY_ESCAPE) return false;
    return keyName(key).compare(0, 4, "Key ") != 0;
}

// Keeps keys unique if they were unique before. With the defaults, binding C to OpenPanel saves E
// as the old key, gives E to ClueView, reports ClueView in `swapped` and then gives C to
// OpenPanel. Whether the key may be bound is not checked here; that is bindableKey's question.
// `swapped` is written only when true is returned.
bool bindKey(Controls& controls, Action action, int key, Action& swapped) {
    const int old = controls.key(action);
    bool swaps = false;
    for (const ActionRow& row : kActionRows) {
        // The action itself is skipped, so binding it to the key it already has changes nothing
        // and returns false.
        if (row.action == action || controls.key(row.action) != key) continue;
        controls.key(row.action) = old;
        swapped = row.action;
        swaps = true;
    }
    controls.key(action) = key;
    return swaps;
}

namespace {

std::string nameOf(const Controls& controls, Action action) { return keyName(controls.key(action)); }

}  // namespace

// The order is fixed, the heading first, and the blanks at the ends of the texts belong to the
// lines.
std::array<std::string, 11> helpLines(const Controls& c) {
    const auto line = [&c](Action action, const char* text) { return nameOf(c, action) + " - " + text; };
    return {"Help: ",
            line(Action::Help, "Help "),
            line(Action::FrameRate, "Frame Time on/off "),
            line(Action::Wireframe, "Wire Frame on/off "),
            line(Action::ApplySettings, "apply config.txt "),
            line(Action::Effects, "Rotate  effects: shadows, toon shader, silhouette detection"),
            line(Action::Brighter, "Brightness up "),
            line(Action::Darker, "Brightness down "),
            line(Action::Culling, "View-frustum Culling on/off "),
            line(Action::FullScreen, "Fullscreen "),
            line(Action::WindowOrdering, "BSP ON/OFF ")};
}

std::vector<std::string> controlLines(const Controls& c) {
    const auto line = [&c](Action action, const char* text) { return nameOf(c, action) + " - " + text; };
    // The short wording holds only while all four look keys are the arrows. With LookLeft moved to
    // J the line becomes "J Right Up Down - look around".
    const bool arrows = c.key(Action::LookLeft) == GLFW_KEY_LEFT && c.key(Action::LookRight) == GLFW_KEY_RIGHT &&
                        c.key(Action::LookUp) == GLFW_KEY_UP && c.key(Action::LookDown) == GLFW_KEY_DOWN;
    const std::string look = arrows ? std::string("Arrow keys")
                                    : nameOf(c, Action::LookLeft) + " " + nameOf(c, Action::LookRight) + " " +
                                          nameOf(c, Action::LookUp) + " " + nameOf(c, Action::LookDown);
    // The walk keys are joined as forward, left, back, right, which reads "W A S D" by default;
    // this differs from the order of the Action values.
    return {"Mouse - look around",
            "Mouse wheel - zoom in and out",
            nameOf(c, Action::WalkForward) + " " + nameOf(c, Action::WalkLeft) + " " + nameOf(c, Action::WalkBack) +
                " " + nameOf(c, Action::WalkRight) + " - walk",
            line(Action::NoClip, "no-clip flight on/off"),
            "Escape - quit",
            nameOf(c, Action::OpenPanel) + " / " + nameOf(c, Action::ClueView) +
                " - code view / clue view on/off",
            "0-9, " + nameOf(c, Action::ConfirmCode) + " - type a code, confirm it",
            line(Action::ClearCode, "clear the typed code"),
            nameOf(c, Action::Hint) + " / " + nameOf(c, Action::CloseHint) + " - a hint (the next) / close it",
            line(Action::PictureQuality, "picture quality: full, auto, fast"),
            look + " - look around",
            line(Action::AutoWalk, "walk on / stop")};
}

std::string soundHelpLine(const Controls& c) { return nameOf(c, Action::Mute) + " - Sound on/off "; }
std::string optionsHelpLine(const Controls& c) { return nameOf(c, Action::Options) + " - OPTIONS "; }

std::string promptCodeText(const Controls& c) { return nameOf(c, Action::OpenPanel) + "  open the panel"; }
std::string promptClueText(const Controls& c) { return nameOf(c, Action::ClueView) + "  take the clue view"; }
std::string aimSignText(const Controls& c) {
    return nameOf(c, Action::OpenPanel) + "  aim the dot at the panel's middle";
}
std::string stepBackSignText(const Controls& c) {
    return nameOf(c, Action::OpenPanel) + "  step back from the panel";
}
// The key that opens the panel also leaves it, so OpenPanel appears here as "leave". Two blanks
// part a key from its word, five part the pairs.
std::string codeViewSignText(const Controls& c) {
    return "0-9  type     " + nameOf(c, Action::ConfirmCode) + "  confirm     " + nameOf(c, Action::ClearCode) +
           "  clear     " + nameOf(c, Action::OpenPanel) + "  leave";
}
std::string clueViewSignText(const Controls& c) { return nameOf(c, Action::ClueView) + "  come back"; }

// Copies the text in one pass, swapping placeholders as it meets them. In "press {key_clue_view}"
// the braces are at 6 and 20, so "press " is copied, "C" is added and the scan goes on at 21.
// Inserted names are not scanned again, so a key's name cannot be taken for a placeholder.
std::string withBoundKeys(const std::string& text, const Controls& controls) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('{', at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at);
        const size_t close = text.find('}', open);
        // An unclosed brace gives an empty name, which matches no row and so is kept as plain
        // text.
        const std::string name = close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
        const auto row = std::find_if(kActionRows.begin(), kActionRows.end(),
                                      [&name](const ActionRow& r) { return name == r.setting; });
        // Only the brace itself is copied, and the scan resumes right after it, so a real
        // placeholder further in is still found: "{a {key_hint}" becomes "{a H".
        if (row == kActionRows.end()) {
            out += '{';
            at = open + 1;
            continue;
        }
        out += keyName(controls.key(row->action));
        at = close + 1;
    }
    return out;
}

void pressWalkKey(WalkLatch& latch, const Controls& controls, Action action) {
    if (action == Action::AutoWalk) {
        latch.autoWalk = !latch.autoWalk;
        // Cleared whether auto-walk starts or stops, so a direction toggled earlier does not carry
        // on after it.
        latch.toggled = {};
        return;
    }
    // This range test and the index below need the four walk actions to stay consecutive and in
    // the order forward, back, left, right.
    if (action < Action::WalkForward || action > Action::WalkRight) return;
    // Comes before the toggle test, so a walk key ends auto-walk even when walk keys do not
    // toggle.
    latch.autoWalk = false;
    if (!controls.walkToggles) return;
    const size_t way = static_cast<size_t>(action) - static_cast<size_t>(Action::WalkForward);
    // Read before the clearing, or a second press could never stop the walk. With forward on,
    // forward again gives false and all four end off; left gives true and replaces forward, so at
    // most one way is on.
    const bool on = !latch.toggled[way];
    latch.toggled = {};
    latch.toggled[way] = on;
}

// Opposite ways may both come back true, as when forward and back are held together; they are not
// cancelled here.
std::array<bool, 4> walkWays(const WalkLatch& latch, const std::array<bool, 4>& held) {
    std::array<bool, 4> ways;
    for (size_t i = 0; i < 4; ++i) ways[i] = held[i] || latch.toggled[i];
    if (latch.autoWalk) ways[0] = true;
    return ways;
}

// Writes the turn for this step over `yaw` and `pitch` rather than adding to them, so the caller
// must add it to the view. At 90 degrees a second, 0.5 seconds gives 45; opposite keys held
// together give 0.
void lookKeysTurn(const LookKeys& keys, int degreesPerSecond, float seconds, float& yaw, float& pitch) {
    const float step = static_cast<float>(degreesPerSecond) * seconds;
    yaw = (keys.right ? step : 0.0f) - (keys.left ? step : 0.0f);
    pitch = (keys.up ? step : 0.0f) - (keys.down ? step : 0.0f);
}
