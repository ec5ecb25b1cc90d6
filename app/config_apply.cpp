// F4: the settings file read and applied to the game and its window.  The
// reading itself (config_file.cpp) needs neither.
#include <fstream>
#include <iostream>

#include <GLFW/glfw3.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "app/quality_setting.h"

std::string configFilePath = "config.txt";

void applyConfigFile(GLFWwindow* window) {
    ConfigSettings settings;
    std::ifstream file;
    file.exceptions(std::ifstream::badbit);
    try {
        file.open(configFilePath);
        if (!file.is_open()) throw std::ios_base::failure("cannot open config.txt");
        readConfigLines(file, settings);
    } catch (const std::ios_base::failure&) {
        std::cout << "CONFIG FILE ERROR::COULD NOT READ FILE" << std::endl;
    }
    // Every frame is drawn at the window's size; one far larger than the
    // screen costs seconds a frame and gigabytes on a software renderer,
    // and cannot be seen whole anyway.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode) fitWindowToScreen(settings, mode->width, mode->height);
    for (const std::string& note : settings.notes) std::cout << note << std::endl;
    if (settings.hasFps) gameState.refreshRate = settings.fps;
    if (settings.hasQuality) setQuality(settings.quality);
    if (settings.hasVisibilityPass) gameState.visibilityPass = settings.visibilityPass;
    if (settings.hasVolume) gameState.volume = settings.volume;
    applyViewSettings(settings);

    // The window library refuses a non-positive size; leave the window alone
    // then rather than depend on that.
    if (settings.width > 0 && settings.height > 0)
        glfwSetWindowMonitor(window, nullptr, 200, 200, settings.width, settings.height,
                             windowRefreshRate(gameState.refreshRate));
}
