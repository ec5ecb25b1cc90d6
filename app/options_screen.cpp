/*
 * Runs the options screen: keys, clicks and the wheel move the marked line kept in
 * gameState.options, and a changed setting goes into the game at once and then into the settings
 * file. Changes pass through changeOption, which copies the game's settings, steps the copy,
 * applies it and writes it. The controls page is a second mode of the same screen, in which a
 * chosen action waits for its new key. The game is changed before the file is written, so a failed
 * write costs only the file's copy and is told in the status line. keepFileInStep serves the
 * hotkeys that change settings without the screen.
 */
#include "app/options_screen.h"

#include <iostream>

#include <GLFW/glfw3.h>

#include "app/config_file.h"
#include "app/config_write.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/quality_setting.h"
#include "render/camera.h"

void openOptions(GLFWwindow* window) {
    OptionsMenu& menu = gameState.options;
    menu.open = true;
    menu.chosen = 0;
    menu.status.clear();
    menu.controlsPage = false;
    menu.waitingForKey = false;
    menu.chosenAction = 0;
    menu.applyAtStart = configAppliesAtStart(configFilePath);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    // GLFW gives null when there is no monitor or its mode cannot be read; the zeros passed on
    // then make windowSizesFitting offer every size.
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    menu.windowSizes = windowSizesFitting(mode ? mode->width : 0, mode ? mode->height : 0);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    // Time stands still under the screen, so the frame that shows it has to be asked for.
    gameState.pausedFrameDue = true;
}

void closeOptions(GLFWwindow* window) {
    gameState.options.open = false;
    gameState.options.controlsPage = false;
    gameState.options.waitingForKey = false;
    // A game still paused needs its still frame redrawn without the screen; a running one draws
    // anyway, and the request is dropped.
    gameState.pausedFrameDue = gameState.paused;
    if (gameState.paused) return;  // the focus coming back captures the cursor
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // The free cursor has moved since the last mouse look, so the camera starts again from a first
    // position instead of turning by the distance between.
    camera.awaitingFirstCursor = true;
}

namespace {

void chooseLine(int line) {
    OptionsMenu& menu = gameState.options;
    menu.chosen = (line % kOptionLineCount + kOptionLineCount) % kOptionLineCount;
}

// Gives the game the line's new value, as the matching key or F4 would.
void applyOption(GLFWwindow* window, OptionLine line, const OptionValues& values) {
    switch (line) {
    case OptionLine::Quality: setQuality(values.quality); break;
    case OptionLine::Volume: gameState.volume = values.volume; break;
    case OptionLine::Sound:
        gameState.muted = !values.soundOn;
        std::cout << (gameState.muted ? "Sound muted" : "Sound on") << std::endl;
        break;
    case OptionLine::MouseSensitivity: gameState.mouseSensitivity = values.mouseSensitivity; break;
    case OptionLine::InvertMouse: gameState.invertMouse = values.invertMouse; break;
    case OptionLine::FieldOfView:
        // As F4's "field_of_view": the normal view, ending any zoom.
        gameState.normalFieldOfView = static_cast<float>(values.fieldOfView);
        gameState.fieldOfView = gameState.normalFieldOfView;
        break;
    case OptionLine::FrameRateCap: gameState.refreshRate = values.frameRateCap; break;
    case OptionLine::FullScreen: setFullscreen(window, values.fullscreen); break;
    case OptionLine::WindowSize:
        // As F4: windowed at (200, 200) with the size.
        glfwSetWindowMonitor(window, nullptr, 200, 200, values.windowSize.width, values.windowSize.height,
                             windowRefreshRate(gameState.refreshRate));
        // The flag is read back from the window, not assumed. The size is left to
        // framebufferSizeCallback, which stores what the window reports.
        gameState.fullscreen = glfwGetWindowMonitor(window) != nullptr;
        break;
    case OptionLine::Brightness:
        // The inverse of optionValuesOf: 7 hundredths become 0.07.
        gameState.brightness = static_cast<float>(values.brightness) / 100.0f;
        std::cout << "Brightness: " << gameState.brightness << std::endl;
        break;
    case OptionLine::LookSpeed: gameState.controls.lookSpeed = values.lookSpeed; break;
    case OptionLine::WalkKeys:
        gameState.controls.walkToggles = values.walkToggles;
        // Starts with an empty latch, so that no walk begun under the old setting carries over.
        gameState.walk = WalkLatch();
        break;
    case OptionLine::KeypadDigits: gameState.controls.keypadDigits = values.keypadDigits; break;
    case OptionLine::Controls: break;
    case OptionLine::ApplyAtStart: gameState.options.applyAtStart = values.applyAtStart; break;
    }
}

// Says on the console and on the screen that the file could not be written.
void sayNotWritten(const std::string& error) {
    OptionsMenu& menu = gameState.options;
    menu.status = "OPTIONS: config.txt could not be written (" + error + "); the change holds until the game ends";
    std::cout << menu.status << std::endl;
    showNotice(gameState, menu.status, gameState.lastFrameTime);
}

// Writes a change into the settings file.  The first change a player makes
// there also turns "apply at start" on, so that what was chosen holds at the
// next start; a file that already says either way is left to say it.
bool writeChange(std::vector<ConfigValue> lines) {
    OptionsMenu& menu = gameState.options;
    bool namesIt = configFileNames(configFilePath, "apply_at_start");
    // A change to "apply at start" itself counts as naming it; otherwise switching it off could be
    // joined by an added line that says 1.
    for (const ConfigValue& line : lines) namesIt = namesIt || line.key == "apply_at_start";
    if (!namesIt) {
        lines.push_back({"apply_at_start", "1"});
        menu.applyAtStart = true;
    }
    std::string error;
    if (writeConfigValues(configFilePath, lines, error)) return true;
    sayNotWritten(error);
    return false;
}

void openControlsPage() {
    OptionsMenu& menu = gameState.options;
    menu.controlsPage = true;
    menu.waitingForKey = false;
    menu.chosenAction = 0;
    menu.status.clear();
}

// The key pressed while the chosen action waits for one.
void takeKey(int key) {
    OptionsMenu& menu = gameState.options;
    // Backspace is taken as cancel before any binding, so it can't be given to an action here.
    if (key == GLFW_KEY_BACKSPACE) {
        menu.waitingForKey = false;
        menu.status = "No key changed";
        return;
    }
    if (!bindableKey(key)) {
        // The wait goes on: waitingForKey is still set, and the next press is tried instead.
        menu.status = keyName(key) + " stays a digit: press another key";
        return;
    }
    menu.waitingForKey = false;
    Controls& controls = gameState.controls;
    // The index is within the table because the defaults line, at kActionCount, never starts a
    // wait, and the mark does not move during one.
    const ActionRow& row = kActionRows[static_cast<size_t>(menu.chosenAction)];
    // Read before bindKey changes the table, since the action that loses the new key is given this
    // one.
    const int old = controls.key(row.action);
    if (old == key) {
        menu.status = std::string(row.name) + " keeps " + keyName(key);
        return;
    }
    Action swapped = row.action;
    std::vector<ConfigValue> lines = {{row.setting, keyName(key)}};
    std::string status = std::string(row.name) + ": " + keyName(key);
    // On a swap both actions have new keys, so both lines go out in one write; with only the
    // first, the file would still name the new key for the other action too.
    if (bindKey(controls, row.action, key, swapped)) {
        lines.push_back({actionRow(swapped).setting, keyName(old)});
        status += " (taken from " + std::string(actionRow(swapped).name) + ", which now has " + keyName(old) + ")";
    }
    gameState.walk = WalkLatch();
    // On failure writeChange has already put its error into the status, which must not be covered
    // by the good news.
    if (writeChange(lines)) menu.status = status;
}

void resetAllKeys() {
    // Only the keys go back; look speed, walk keys and keypad digits are lines of the options
    // screen and stay as chosen.
    gameState.controls.keys = Controls().keys;
    gameState.walk = WalkLatch();
    std::vector<ConfigValue> lines;
    // Every action is written, changed or not, since the file may hold an older key for any of
    // them.
    for (const ActionRow& row : kActionRows) lines.push_back({row.setting, keyName(row.defaultKey)});
    if (writeChange(lines)) gameState.options.status = "Every key is back to its default";
}

// A press on the controls page (or a repeat of Up and Down).
void handleControlsKey(GLFWwindow* window, int key, int action) {
    OptionsMenu& menu = gameState.options;
    if (menu.waitingForKey) {
        // Repeats are swallowed, so that holding the Enter that began the wait does not bind
        // Enter.
        if (action == GLFW_PRESS) takeKey(key);
        return;
    }
    const int rows = controlsLayout(gameState.windowWidth, gameState.windowHeight).rows;
    const auto choose = [&menu](int line) {
        menu.chosenAction = (line % kControlsLineCount + kControlsLineCount) % kControlsLineCount;
    };
    switch (key) {
    case GLFW_KEY_UP: choose(menu.chosenAction - 1); return;
    case GLFW_KEY_DOWN: choose(menu.chosenAction + 1); return;
    case GLFW_KEY_LEFT:
    case GLFW_KEY_RIGHT: choose(menu.chosenAction + (menu.chosenAction < rows ? rows : -rows)); return;
    default: break;
    }
    // Only moving the mark may repeat; what follows changes or closes something and needs a fresh
    // press.
    if (action != GLFW_PRESS) return;
    if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
        if (menu.chosenAction == kActionCount) {
            resetAllKeys();
        } else {
            menu.waitingForKey = true;
            menu.status.clear();
        }
    } else if (key == GLFW_KEY_BACKSPACE) {
        // Returns to the option lines with the screen still open; there a second Backspace closes
        // it.
        menu.controlsPage = false;
        menu.status.clear();
    } else if (key == gameState.controls.key(Action::Options)) {
        closeOptions(window);
    }
}

}  // namespace

void changeOption(GLFWwindow* window, int direction) {
    OptionsMenu& menu = gameState.options;
    const OptionLine line = static_cast<OptionLine>(menu.chosen);
    // There is no value to step here, so Left, Right or a click with any button opens the page.
    if (line == OptionLine::Controls) {
        openControlsPage();
        return;
    }
    OptionValues values = optionValuesOf(gameState);
    // An unchanged value, such as a volume already at its limit, touches neither the game nor the
    // file.
    if (!stepOption(values, line, direction, menu.windowSizes)) return;
    applyOption(window, line, values);
    if (writeChange(optionConfigValues(values, line))) menu.status.clear();
}

// Reads the value back from gameState, so a hotkey must make its change before calling this. It
// does not go through writeChange, and so never adds "apply at start" to the lines.
void keepFileInStep(OptionLine line) {
    std::string error;
    if (!keepConfigValuesInStep(configFilePath, optionConfigValues(optionValuesOf(gameState), line), error))
        sayNotWritten(error);
}

void handleOptionsKey(GLFWwindow* window, int key, int action) {
    // Releases do nothing here.
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    OptionsMenu& menu = gameState.options;
    if (menu.controlsPage) {
        handleControlsKey(window, key, action);
        return;
    }
    switch (key) {
    case GLFW_KEY_UP: chooseLine(menu.chosen - 1); break;
    case GLFW_KEY_DOWN: chooseLine(menu.chosen + 1); break;
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_LEFT:
        // A held key goes on stepping numbers, but an on/off line or a list changes once a press.
        if (action == GLFW_PRESS || optionStepsOnRepeat(static_cast<OptionLine>(menu.chosen)))
            changeOption(window, key == GLFW_KEY_RIGHT ? +1 : -1);
        break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        if (action == GLFW_PRESS && static_cast<OptionLine>(menu.chosen) == OptionLine::Controls) openControlsPage();
        break;
    default:
        // The options key closes the screen, as does Backspace whatever key
        // that is.
        if (action == GLFW_PRESS && (key == gameState.controls.key(Action::Options) || key == GLFW_KEY_BACKSPACE))
            closeOptions(window);
        break;
    }
}

void optionsScroll(double yOffset) {
    OptionsMenu& menu = gameState.options;
    gameState.pausedFrameDue = true;
    if (menu.controlsPage) {
        if (menu.waitingForKey) return;
        // One event moves the mark one line however large its offset; a purely sideways scroll has
        // a yOffset of 0 and moves nothing.
        const int step = yOffset > 0 ? -1 : yOffset < 0 ? 1 : 0;
        menu.chosenAction = ((menu.chosenAction + step) % kControlsLineCount + kControlsLineCount) % kControlsLineCount;
        return;
    }
    if (yOffset > 0) chooseLine(menu.chosen - 1);
    if (yOffset < 0) chooseLine(menu.chosen + 1);
}

void optionsClick(GLFWwindow* window, int button, double x, double y) {
    // Window coordinates to the framebuffer's pixels, y up.
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    // A window without area, as when minimised, would make the divisions below divide by zero.
    if (windowWidth <= 0 || windowHeight <= 0) return;
    // The two sizes differ on high-density displays: with a 1000 x 800 window and a 2000 x 1600
    // framebuffer, a click at (300, 200) becomes (600, 1600 - 400 = 1200).
    const float fx = static_cast<float>(x) * gameState.windowWidth / static_cast<float>(windowWidth);
    const float fy = gameState.windowHeight - static_cast<float>(y) * gameState.windowHeight / static_cast<float>(windowHeight);
    gameState.pausedFrameDue = true;
    OptionsMenu& menu = gameState.options;
    if (menu.controlsPage) {
        // A click on a line chooses it and waits for its key (the defaults
        // line puts them back); a click while waiting cancels.
        if (menu.waitingForKey) {
            menu.waitingForKey = false;
            menu.status = "No key changed";
            return;
        }
        const int line = controlsLineAt(controlsLayout(gameState.windowWidth, gameState.windowHeight), fx, fy);
        if (line < 0) return;
        // Marks the line before acting on it, because takeKey binds whatever chosenAction names.
        menu.chosenAction = line;
        if (line == kActionCount)
            resetAllKeys();
        else
            menu.waitingForKey = true;
        return;
    }
    const int line = optionLineAt(optionsLayout(gameState.windowWidth, gameState.windowHeight), fx, fy);
    if (line < 0) return;
    menu.chosen = line;
    // The left button steps forward and any other steps back; an on/off line flips either way.
    changeOption(window, button == GLFW_MOUSE_BUTTON_LEFT ? +1 : -1);
}
