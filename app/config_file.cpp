/*
 * Turns settings text into a ConfigSettings and hands parts of it to gameState. readConfigLines
 * gives each line to a chain of readers that look for their key anywhere in it, so one line can
 * set several keys and a later usable line overrides an earlier one. The readers leave the game
 * alone: they store a value, mostly with a "has" flag, or add a note. The apply functions then
 * copy what was asked for into gameState, so they must run after the reading. fitWindowToScreen
 * belongs in between, before the notes are printed, because it can add to them.
 */
#include "app/config_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <GLFW/glfw3.h>

#include "app/game_state.h"

bool configLineValue(const std::string& line, int& value) {
    size_t marker = line.find("= ");
    if (marker == std::string::npos) return false;
    // The marker is two characters long, so text points at worst at the string's closing null,
    // where strtol finds no digits and gives 0.
    const char* text = line.c_str() + marker + 2;
    errno = 0;
    long parsed = std::strtol(text, nullptr, 10);
    // Where long is wider than int the cast below could not hold every result: "fps = 3000000000"
    // becomes 2147483647 here. Numbers too big even for long arrive already held at its limits by
    // strtol.
    if (parsed > INT_MAX) parsed = INT_MAX;
    if (parsed < INT_MIN) parsed = INT_MIN;
    value = static_cast<int>(parsed);
    return true;
}

namespace {

// A dimension the window can take: positive and not absurdly large.  A
// non-positive one is kept (it leaves the window as it is) but said.
int windowSide(const char* key, int value, std::vector<std::string>& notes) {
    if (value <= 0) {
        notes.push_back(std::string("CONFIG FILE: ") + key + " " + std::to_string(value) +
                        " is not a size, the window stays as it is");
        return value;
    }
    // A first ceiling that needs no screen: 9000 becomes 8192 here, and fitWindowToScreen may
    // reduce it further once the screen's size is known.
    if (value > kMaxConfigWindowSide) {
        notes.push_back(std::string("CONFIG FILE: ") + key + " " + std::to_string(value) +
                        " is too large, using " + std::to_string(kMaxConfigWindowSide));
        return kMaxConfigWindowSide;
    }
    return value;
}

// The window changes only with both sides given: a usable size for one side
// alone changes nothing, and says so.  A side that is not a size has its own
// note already.
void noteOneSideOnly(ConfigSettings& settings) {
    // The other side is compared with 0, not with "not positive", so a negative side does not
    // count as missing: width 800 with height -5 sets neither flag, and windowSide has already
    // noted the -5.
    const bool widthOnly = settings.width > 0 && settings.height == 0;
    const bool heightOnly = settings.height > 0 && settings.width == 0;
    if (!widthOnly && !heightOnly) return;
    settings.notes.push_back(std::string("CONFIG FILE: ") +
                             (widthOnly ? "window_width without window_height" : "window_height without window_width") +
                             ", the window stays as it is");
}

// The word after the first "= " of a line, without the blanks around it;
// false when the line has no "= ".
bool configLineWord(const std::string& line, std::string& word) {
    const size_t marker = line.find("= ");
    if (marker == std::string::npos) return false;
    const size_t first = line.find_first_not_of(" \t", marker + 2);
    // Searched over the whole line, which is enough: if a non-blank follows the marker, the last
    // non-blank is that one or a later one, so the length below is at least 1. With only blanks
    // after the marker, first is npos and the word is empty.
    const size_t last = line.find_last_not_of(" \t");
    word = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    return true;
}

// The keys that came with the quality presets: "quality" and
// "visibility_pass".
void readQualityKeys(const std::string& line, ConfigSettings& settings) {
    if (line.find("quality") != std::string::npos) {
        std::string word;
        // Parsed into a local and copied only on success, so a misspelt word leaves the quality of
        // an earlier line in place.
        Quality quality = Quality::Full;
        if (!configLineWord(line, word))
            settings.notes.push_back("CONFIG FILE: no \"= \" after quality, line ignored");
        else if (!parseQuality(word, quality))
            settings.notes.push_back("CONFIG FILE: quality \"" + word + "\" is not full, auto or fast, line ignored");
        else {
            settings.quality = quality;
            settings.hasQuality = true;
        }
    }
    if (line.find("visibility_pass") != std::string::npos) {
        int value = 0;
        if (!configLineValue(line, value))
            settings.notes.push_back("CONFIG FILE: no \"= \" after visibility_pass, line ignored");
        else if (value != 0 && value != 1)
            settings.notes.push_back("CONFIG FILE: visibility_pass " + std::to_string(value) +
                                     " is not 0 or 1, line ignored");
        else {
            settings.visibilityPass = value == 1;
            settings.hasVisibilityPass = true;
        }
    }
}

// The "volume" line: an integer from 0 to 100 after "= ", else a note and
// the volume stays as it is.
void readVolumeLine(const std::string& line, ConfigSettings& settings) {
    size_t marker = line.find("= ");
    char* end = nullptr;
    // The marker is tested before the pointer is formed, since npos + 2 would not be a place in
    // the line. The value stays a long until it is checked, so a huge number fails the upper limit
    // and is not cut to something that fits.
    long value = marker == std::string::npos ? -1 : std::strtol(line.c_str() + marker + 2, &end, 10);
    // When end has not moved, strtol found no digits. Without that test "volume = loud" would read
    // as 0 and silence the game.
    if (marker == std::string::npos || end == line.c_str() + marker + 2 || value < 0 || value > 100) {
        settings.notes.push_back("CONFIG FILE: volume needs a number from 0 to 100 after \"= \", the volume stays as it is");
        return;
    }
    settings.volume = static_cast<int>(value);
    settings.hasVolume = true;
}

// How a mouse or view key's value reads.
enum class NumberRead { NoMarker, NotANumber, Number };

// The whole number after the first "= " of a line.  Unlike configLineValue,
// no digits is not 0, and neither is a decimal ("70.5" is not cut to 70).
NumberRead configLineNumber(const std::string& line, int& value) {
    const size_t marker = line.find("= ");
    if (marker == std::string::npos) return NumberRead::NoMarker;
    const char* text = line.c_str() + marker + 2;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // Only a point or comma straight after the digits is refused; other trailing text is let
    // through, so "100 %" reads as 100. The int limits matter where long is wider than int.
    if (end == text || errno == ERANGE || *end == '.' || *end == ',' || parsed < INT_MIN || parsed > INT_MAX)
        return NumberRead::NotANumber;
    value = static_cast<int>(parsed);
    return NumberRead::Number;
}

// One mouse or view key: when the line holds it, the number within
// [low, high] goes to `value` and `has` is set; anything else is one note
// (`range` says what is allowed) and the old value stays.
void readBoundedKey(const std::string& line, const char* key, int low, int high, const std::string& range,
                    int& value, bool& has, std::vector<std::string>& notes) {
    if (line.find(key) == std::string::npos) return;
    int read = 0;
    const std::string prefix = std::string("CONFIG FILE: ") + key;
    switch (configLineNumber(line, read)) {
    case NumberRead::NoMarker:
        notes.push_back("CONFIG FILE: no \"= \" after " + std::string(key) + ", the old value is kept");
        return;
    case NumberRead::NotANumber: {
        std::string word;
        // The result can be ignored: NotANumber is returned only after "= " was found, so the word
        // is always filled, if only with an empty string.
        configLineWord(line, word);
        notes.push_back(prefix + " \"" + word + "\" is not a whole number, the old value is kept");
        return;
    }
    case NumberRead::Number:
        if (read < low || read > high) {
            notes.push_back(prefix + " " + std::to_string(read) + " is not " + range + ", the old value is kept");
            return;
        }
        // The only place that writes the caller's value and flag. The flag is never cleared, so a
        // bad line after a good one does not undo it.
        value = read;
        has = true;
    }
}

// The keys of the mouse and the view: "mouse_sensitivity", "invert_mouse"
// and "field_of_view".
void readViewKeys(const std::string& line, ConfigSettings& settings) {
    // Builds the note's wording from the same constants as the check, so the two cannot drift
    // apart. The unit brings its own leading blank.
    const auto from = [](int low, int high, const char* unit) {
        return "from " + std::to_string(low) + " to " + std::to_string(high) + unit;
    };
    readBoundedKey(line, "mouse_sensitivity", kMinMouseSensitivity, kMaxMouseSensitivity,
                   from(kMinMouseSensitivity, kMaxMouseSensitivity, " %"), settings.mouseSensitivity,
                   settings.hasMouseSensitivity, settings.notes);
    // This runs for every line, with or without the key, and the result is written back below.
    // Starting from the current setting keeps it; starting from 0 would let the next unrelated
    // line switch the inversion off again.
    int invert = settings.invertMouse ? 1 : 0;
    readBoundedKey(line, "invert_mouse", 0, 1, "0 or 1", invert, settings.hasInvertMouse, settings.notes);
    settings.invertMouse = invert == 1;
    readBoundedKey(line, "field_of_view", kMinFieldOfViewSetting, kMaxFieldOfViewSetting,
                   from(kMinFieldOfViewSetting, kMaxFieldOfViewSetting, " degrees"), settings.fieldOfView,
                   settings.hasFieldOfView, settings.notes);
}

// The keys the options screen writes that only it and F4 know: the sound,
// the brightness, full screen and applying the file at start-up.
void readOptionKeys(const std::string& line, ConfigSettings& settings) {
    const auto flag = [&line, &settings](const char* key, bool& value, bool& has) {
        // Seeded with the present value for the same reason as in readViewKeys: the write-back
        // happens even when the line does not hold the key.
        int read = value ? 1 : 0;
        readBoundedKey(line, key, 0, 1, "0 or 1", read, has, settings.notes);
        value = read == 1;
    };
    flag("sound_on", settings.soundOn, settings.hasSoundOn);
    // Kept as whole hundredths; applyConfigFile divides by 100, so 15 becomes 0.15. The range text
    // spells out the 20 and has to change along with kMaxBrightnessSetting.
    readBoundedKey(line, "brightness", 0, kMaxBrightnessSetting, "from 0 to 20 (hundredths)", settings.brightness,
                   settings.hasBrightness, settings.notes);
    flag("fullscreen", settings.fullscreen, settings.hasFullscreen);
    // applyConfigFile makes no use of this one; configAppliesAtStart reads the file separately to
    // ask for it.
    flag("apply_at_start", settings.applyAtStart, settings.hasApplyAtStart);
}

// The controls: a binding line for each action, and the options of how
// keys act.
void readControlKeys(const std::string& line, ConfigSettings& settings) {
    // Each match ends in one note or one binding. Bindings are appended, not replaced, so an
    // action named on two lines is in the list twice and applyControlSettings carries out both in
    // file order. Escape is tested before bindableKey to get its own wording.
    for (const ActionRow& row : kActionRows) {
        if (line.find(row.setting) == std::string::npos) continue;
        std::string word;
        const std::string prefix = std::string("CONFIG FILE: ") + row.setting;
        int key = 0;
        if (!configLineWord(line, word))
            settings.notes.push_back("CONFIG FILE: no \"= \" after " + std::string(row.setting) + ", line ignored");
        else if (!keyFromName(word, key))
            settings.notes.push_back(prefix + " \"" + word + "\" is not a key, line ignored");
        else if (key == GLFW_KEY_ESCAPE)
            settings.notes.push_back(prefix + " \"" + word + "\": Escape stays quit, line ignored");
        else if (!bindableKey(key))
            settings.notes.push_back(prefix + " \"" + word + "\": the digits stay the digits, line ignored");
        else
            settings.bindings.push_back({row.action, key});
    }
    const auto flag = [&line, &settings](const char* key, bool& value, bool& has) {
        int read = value ? 1 : 0;
        readBoundedKey(line, key, 0, 1, "0 or 1", read, has, settings.notes);
        value = read == 1;
    };
    flag("keypad_digits", settings.keypadDigits, settings.hasKeypadDigits);
    flag("walk_toggles", settings.walkToggles, settings.hasWalkToggles);
    readBoundedKey(line, "look_speed", kMinLookSpeed, kMaxLookSpeed,
                   "from " + std::to_string(kMinLookSpeed) + " to " + std::to_string(kMaxLookSpeed) + " degrees a second",
                   settings.lookSpeed, settings.hasLookSpeed, settings.notes);
}

}  // namespace

void readConfigLines(std::istream& in, ConfigSettings& settings) {
    std::string line;
    // If the stream is set to throw on a read error, as readConfigFile sets it, the exception
    // leaves from here and the two closing checks after the loop are skipped.
    while (std::getline(in, line)) {
        // The text-mode read of Windows-made files leaves the carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const char* keys[] = {"window_height", "window_width", "fps"};
        for (const char* key : keys) {
            if (line.find(key) == std::string::npos) continue;
            int value = 0;
            if (!configLineValue(line, value)) {
                settings.notes.push_back(std::string("CONFIG FILE: no \"= \" after ") + key +
                                         ", line ignored");
                // Goes on to the next key, not the next line: the readers below still see this
                // line.
                continue;
            }
            // "fps" has to be ruled out first, because it is too short for key[7] to be read. In
            // the other two that character is the one after the underscore: 'h' for window_height,
            // 'w' for window_width.
            if (key[0] == 'f') {
                // A limit of 0 would stop rendering altogether.
                if (value == 0) {
                    // Text without digits ends up here too, since configLineValue reads it as 0.
                    // Negative values pass and mean no cap.
                    settings.notes.push_back("CONFIG FILE: fps 0 is not a frame rate, line ignored");
                    continue;
                }
                settings.fps = value;
                settings.hasFps = true;
            } else if (key[7] == 'h') {
                // Stored even when it is not a size, so here the last line wins whether it is
                // usable or not.
                settings.height = windowSide(key, value, settings.notes);
            } else {
                settings.width = windowSide(key, value, settings.notes);
            }
        }
        readQualityKeys(line, settings);
        // readVolumeLine does not look for its key itself; without this test each line lacking a
        // number would add a volume note.
        if (line.find("volume") != std::string::npos) readVolumeLine(line, settings);
        readViewKeys(line, settings);
        readOptionKeys(line, settings);
        readControlKeys(line, settings);
    }
    // Has to wait for the last line, as the two sides may come in either order and far apart.
    noteOneSideOnly(settings);
    // Any new key needs its flag in this condition, or a file that sets only that key is reported
    // as changing nothing. Existing notes suppress the message, since they already say why nothing
    // was set.
    if (settings.width == 0 && settings.height == 0 && !settings.hasFps && !settings.hasQuality &&
        !settings.hasVisibilityPass && !settings.hasVolume && !settings.hasMouseSensitivity &&
        !settings.hasInvertMouse && !settings.hasFieldOfView && !settings.hasSoundOn && !settings.hasBrightness &&
        !settings.hasFullscreen && !settings.hasApplyAtStart && settings.bindings.empty() &&
        !settings.hasKeypadDigits && !settings.hasWalkToggles && !settings.hasLookSpeed && settings.notes.empty())
        settings.notes.push_back(
            "CONFIG FILE: no window_width, window_height or fps line, nothing changed");
}

void fitWindowToScreen(ConfigSettings& settings, int screenWidth, int screenHeight) {
    struct Side {
        const char* key;
        // A reference, so that the assignment in the loop changes the settings themselves and not
        // a copy.
        int& value;
        int screen;
    } sides[] = {{"window_width", settings.width, screenWidth},
                 {"window_height", settings.height, screenHeight}};
    for (Side& side : sides) {
        // A value of 0 or less never exceeds a real screen side, so "not set" passes through
        // untouched. The sides are fitted separately and proportions are not kept: 4000 by 600 on
        // a 1920 by 1080 screen becomes 1920 by 600.
        if (side.screen <= 0 || side.value <= side.screen) continue;
        settings.notes.push_back(std::string("CONFIG FILE: ") + side.key + " " + std::to_string(side.value) +
                                 " is larger than the screen, using " + std::to_string(side.screen));
        side.value = side.screen;
    }
}

void applyViewSettings(const ConfigSettings& settings) {
    // The flags matter because an unset field holds the default of ConfigSettings, not the game's
    // present value; copying it regardless would reset what the player had.
    if (settings.hasMouseSensitivity) gameState.mouseSensitivity = settings.mouseSensitivity;
    if (settings.hasInvertMouse) gameState.invertMouse = settings.invertMouse;
    if (settings.hasFieldOfView) {
        gameState.normalFieldOfView = static_cast<float>(settings.fieldOfView);
        gameState.fieldOfView = gameState.normalFieldOfView;
    }
}

int windowRefreshRate(int refreshRate) { return refreshRate > 0 ? refreshRate : GLFW_DONT_CARE; }

std::vector<std::string> applyControlSettings(const ConfigSettings& settings) {
    std::vector<std::string> lines;
    Controls& controls = gameState.controls;
    for (const ConfigSettings::Binding& binding : settings.bindings) {
        // Read before bindKey changes the controls, because the message needs the key given up,
        // and read afresh on each turn, because an earlier binding may have moved it.
        const int old = controls.key(binding.action);
        Action swapped = binding.action;
        // An action that already has the key is skipped, and a false result from bindKey gives no
        // line. If one action has F, another has G and the file gives G to the first, the line
        // says the first took G from the second, which now has F.
        if (old == binding.key || !bindKey(controls, binding.action, binding.key, swapped)) continue;
        lines.push_back(std::string("CONFIG FILE: ") + actionRow(binding.action).setting + " took " +
                        keyName(binding.key) + " from " + actionRow(swapped).setting + ", which now has " +
                        keyName(old));
    }
    if (settings.hasKeypadDigits) controls.keypadDigits = settings.keypadDigits;
    if (settings.hasWalkToggles) controls.walkToggles = settings.walkToggles;
    if (settings.hasLookSpeed) controls.lookSpeed = settings.lookSpeed;
    return lines;
}
