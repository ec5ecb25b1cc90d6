#include "app/input.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <epoxy/gl.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "app/options_screen.h"
#include "app/pause.h"
#include "app/quality_setting.h"
#include "game/puzzle_stations.h"
#include "render/camera.h"
#include "render/post_process.h"
#include "scene/model.h"

void (*puzzleKeyHandler)(int key) = nullptr;

void framebufferSizeCallback(GLFWwindow*, int width, int height) {
    glViewport(0, 0, width, height);
    gameState.windowWidth = static_cast<float>(width);
    gameState.windowHeight = static_cast<float>(height);
    // A still game (paused, or under the options screen) draws its frame anew at the new size.
    if (gameStopped(gameState)) gameState.pausedFrameDue = true;
    std::cout << "framebuffer size " << width << "*" << height << "\n";
}

void cursorPosCallback(GLFWwindow*, double x, double y) {
    // The free cursor of a paused game, or over the options screen, turns nothing.
    if (!gameStopped(gameState)) camera.applyMouseLook(x, y);
}

void scrollCallback(GLFWwindow*, double, double yOffset) {
    if (gameState.options.open)
        optionsScroll(yOffset);
    else
        camera.applyScroll(yOffset);
}

namespace {

// The size and the full-screen flag of the game follow what the window
// became: the window library may refuse a change, and then nothing changed.
void followWindow(GLFWwindow* window) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    gameState.windowWidth = static_cast<float>(width);
    gameState.windowHeight = static_cast<float>(height);
    gameState.fullscreen = glfwGetWindowMonitor(window) != nullptr;
}

// A line a key prints on the console, shown in the window too.
void report(const std::string& line) {
    std::cout << line << std::endl;
    showNotice(gameState, line, gameState.lastFrameTime);
}

void toggleMute() {
    gameState.muted = !gameState.muted;
    report(gameState.muted ? "Sound muted" : "Sound on");
    keepFileInStep(OptionLine::Sound);
}

void printBrightness() {
    std::ostringstream line;
    line << "Brightness: " << gameState.brightness;
    report(line.str());
    keepFileInStep(OptionLine::Brightness);
}

// F4's console lines in the window: the first, and how many more the console has.
void showConfigLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = lines.front();
    if (lines.size() > 1) text += " (and " + std::to_string(lines.size() - 1) + " more on the console)";
    showNotice(gameState, text, gameState.lastFrameTime);
}

}  // namespace

void setFullscreen(GLFWwindow* window, bool fullscreen) {
    if (fullscreen == gameState.fullscreen && (glfwGetWindowMonitor(window) != nullptr) == fullscreen) return;
    const int refresh = windowRefreshRate(gameState.refreshRate);
    if (!fullscreen) {
        glfwSetWindowMonitor(window, nullptr, 150, 200, static_cast<int>(gameState.windowWidth),
                             static_cast<int>(gameState.windowHeight), refresh);
        followWindow(window);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) {
        std::cout << "No monitor to go full screen on" << std::endl;
        return;
    }
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, refresh);
    followWindow(window);
}

void handleKey(GLFWwindow* window, int key, int action, bool escapeHeld) {
    if (gameState.options.open) {
        if (escapeHeld)
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        else
            handleOptionsKey(window, key, action);
        return;
    }
    Action bound = Action::WalkForward;
    const bool isBound = actionOfKey(gameState.controls, key, bound);
    if (isBound && bound == Action::FullScreen && action == GLFW_PRESS) {
        setFullscreen(window, !gameState.fullscreen);
        keepFileInStep(OptionLine::FullScreen);
        return;
    }
    if (escapeHeld) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        return;
    }
    if (action != GLFW_PRESS) return;
    // The keys of walking, looking and the stations go on to the stations,
    // as does every key no action has; the stations act on theirs.
    if (!isBound) {
        if (puzzleKeyHandler) puzzleKeyHandler(key);
        return;
    }

    switch (bound) {
    case Action::FrameRate: gameState.showFrameTime = !gameState.showFrameTime; break;
    case Action::Wireframe: gameState.wireframe = !gameState.wireframe; break;
    case Action::Brighter:
        gameState.brightness = std::min(gameState.brightness + 0.01f, 0.2f);
        printBrightness();
        break;
    case Action::Darker:
        gameState.brightness = std::max(gameState.brightness - 0.01f, 0.0f);
        printBrightness();
        break;
    case Action::Help: gameState.showHelp = !gameState.showHelp; break;
    case Action::Effects:
        rotateEffect();
        showNotice(gameState, effectMessage(), gameState.lastFrameTime);
        break;
    case Action::ApplySettings: showConfigLines(applyConfigFile(window)); break;
    case Action::Culling: gameState.frustumCulling = !gameState.frustumCulling; break;
    case Action::WindowOrdering:
        if (gameState.level) gameState.level->useBsp = !gameState.level->useBsp;
        break;
    case Action::NoClip: gameState.noClip = !gameState.noClip; break;
    case Action::PictureQuality:
        setQuality(nextQuality(gameState.quality));
        showNotice(gameState, qualityMessage(gameState.quality), gameState.lastFrameTime);
        keepFileInStep(OptionLine::Quality);
        break;
    case Action::Options: openOptions(window); break;
    case Action::Hint: showHint(); break;
    case Action::CloseHint: closeHint(); break;
    default:
        // The sound key mutes and unmutes; walking keys latch a walk; like
        // the stations' own keys, they go on to the stations.
        if (bound == Action::Mute) toggleMute();
        pressWalkKey(gameState.walk, gameState.controls, bound);
        if (puzzleKeyHandler) puzzleKeyHandler(key);
        break;
    }
}

void keyCallback(GLFWwindow* window, int key, int, int action, int) {
    handleKey(window, key, action, glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS);
    // What the key changed shows in the paused game's still frame.
    if (gameStopped(gameState)) gameState.pausedFrameDue = true;
}

void focusCallback(GLFWwindow* window, int focused) {
    if (focused)
        resumeGame(window);
    else
        pauseGame(window);
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int) {
    if (action != GLFW_PRESS) return;
    if (gameState.paused) {
        resumeGame(window);
    } else if (gameState.options.open) {
        double x = 0, y = 0;
        glfwGetCursorPos(window, &x, &y);
        optionsClick(window, button, x, y);
    }
}

void refreshCallback(GLFWwindow*) {
    if (gameStopped(gameState)) gameState.pausedFrameDue = true;
}

void installInputCallbacks(GLFWwindow* window) {
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPosCallback(window, cursorPosCallback);
    glfwSetScrollCallback(window, scrollCallback);
    glfwSetKeyCallback(window, keyCallback);
    glfwSetWindowFocusCallback(window, focusCallback);
    glfwSetMouseButtonCallback(window, mouseButtonCallback);
    glfwSetWindowRefreshCallback(window, refreshCallback);
}
