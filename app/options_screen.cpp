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
    menu.applyAtStart = configAppliesAtStart(configFilePath);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    menu.windowSizes = windowSizesFitting(mode ? mode->width : 0, mode ? mode->height : 0);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    gameState.pausedFrameDue = true;
}

void closeOptions(GLFWwindow* window) {
    gameState.options.open = false;
    gameState.pausedFrameDue = gameState.paused;
    if (gameState.paused) return;  // the focus coming back captures the cursor
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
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
        gameState.fullscreen = glfwGetWindowMonitor(window) != nullptr;
        break;
    case OptionLine::Brightness:
        gameState.brightness = static_cast<float>(values.brightness) / 100.0f;
        std::cout << "Brightness: " << gameState.brightness << std::endl;
        break;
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

}  // namespace

void changeOption(GLFWwindow* window, int direction) {
    OptionsMenu& menu = gameState.options;
    const OptionLine line = static_cast<OptionLine>(menu.chosen);
    OptionValues values = optionValuesOf(gameState);
    if (!stepOption(values, line, direction, menu.windowSizes)) return;
    applyOption(window, line, values);

    std::string error;
    if (writeConfigValues(configFilePath, optionConfigValues(values, line), error))
        menu.status.clear();
    else
        sayNotWritten(error);
}

void keepFileInStep(OptionLine line) {
    std::string error;
    if (!keepConfigValuesInStep(configFilePath, optionConfigValues(optionValuesOf(gameState), line), error))
        sayNotWritten(error);
}

void handleOptionsKey(GLFWwindow* window, int key, int action) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    OptionsMenu& menu = gameState.options;
    switch (key) {
    case GLFW_KEY_O:
        if (action == GLFW_PRESS) closeOptions(window);
        break;
    case GLFW_KEY_UP: chooseLine(menu.chosen - 1); break;
    case GLFW_KEY_DOWN: chooseLine(menu.chosen + 1); break;
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_LEFT:
        if (action == GLFW_PRESS || optionStepsOnRepeat(static_cast<OptionLine>(menu.chosen)))
            changeOption(window, key == GLFW_KEY_RIGHT ? +1 : -1);
        break;
    default: break;
    }
}

void optionsScroll(double yOffset) {
    if (yOffset > 0) chooseLine(gameState.options.chosen - 1);
    if (yOffset < 0) chooseLine(gameState.options.chosen + 1);
    gameState.pausedFrameDue = true;
}

void optionsClick(GLFWwindow* window, int button, double x, double y) {
    // Window coordinates to the framebuffer's pixels, y up.
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return;
    const float fx = static_cast<float>(x) * gameState.windowWidth / static_cast<float>(windowWidth);
    const float fy = gameState.windowHeight - static_cast<float>(y) * gameState.windowHeight / static_cast<float>(windowHeight);
    const int line = optionLineAt(optionsLayout(gameState.windowWidth, gameState.windowHeight), fx, fy);
    if (line < 0) return;
    gameState.options.chosen = line;
    changeOption(window, button == GLFW_MOUSE_BUTTON_LEFT ? +1 : -1);
    gameState.pausedFrameDue = true;
}
