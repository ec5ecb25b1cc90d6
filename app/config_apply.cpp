// F4: the settings file read and applied to the game and its window.  The
// reading itself (config_file.cpp) needs neither.
#include <filesystem>
#include <fstream>
#include <iostream>

#include <GLFW/glfw3.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/quality_setting.h"

std::string configFilePath = "config.txt";

namespace {

// Reads the file into settings; false when it cannot be opened or read
// (what was read before a read error is in settings).
bool readConfigFile(const std::string& path, ConfigSettings& settings) {
    std::ifstream file;
    file.exceptions(std::ifstream::badbit);
    try {
        file.open(path);
        if (!file.is_open()) throw std::ios_base::failure("cannot open config.txt");
        readConfigLines(file, settings);
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> applyConfigFile(GLFWwindow* window) {
    std::vector<std::string> printed;
    const auto print = [&printed](const std::string& line) {
        std::cout << line << std::endl;
        printed.push_back(line);
    };
    ConfigSettings settings;
    if (!readConfigFile(configFilePath, settings)) print("CONFIG FILE ERROR::COULD NOT READ FILE");
    // Every frame is drawn at the window's size; one far larger than the
    // screen costs seconds a frame and gigabytes on a software renderer,
    // and cannot be seen whole anyway.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode) fitWindowToScreen(settings, mode->width, mode->height);
    for (const std::string& note : settings.notes) print(note);
    if (settings.hasFps) gameState.refreshRate = settings.fps;
    if (settings.hasQuality) {
        setQuality(settings.quality);
        printed.push_back(qualityMessage(settings.quality));
    }
    if (settings.hasVisibilityPass) gameState.visibilityPass = settings.visibilityPass;
    if (settings.hasVolume) gameState.volume = settings.volume;
    if (settings.hasSoundOn) gameState.muted = !settings.soundOn;
    if (settings.hasBrightness) gameState.brightness = static_cast<float>(settings.brightness) / 100.0f;
    applyViewSettings(settings);
    for (const std::string& line : applyControlSettings(settings)) print(line);

    if (settings.hasFullscreen && settings.fullscreen) {
        setFullscreen(window, true);
        return printed;
    }
    // The window library refuses a non-positive size; leave the window alone
    // then rather than depend on that.
    if (settings.width > 0 && settings.height > 0) {
        glfwSetWindowMonitor(window, nullptr, 200, 200, settings.width, settings.height,
                             windowRefreshRate(gameState.refreshRate));
        // Said in so many words, the window is no longer full screen; without
        // the line the flag stays as it was (F11 then goes windowed again).
        if (settings.hasFullscreen) gameState.fullscreen = false;
    } else if (settings.hasFullscreen) {
        setFullscreen(window, false);
    }
    return printed;
}

bool configAppliesAtStart(const std::string& path) {
    // Only a regular file is looked into: a pipe or a device would block or
    // never end, and start-up must not wait on either.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    ConfigSettings settings;
    readConfigFile(path, settings);
    return settings.hasApplyAtStart && settings.applyAtStart;
}
