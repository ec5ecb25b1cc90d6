// The window's input callbacks and the hotkey table.  They run only inside
// the event poll at the end of a rendered frame; they never draw.
#pragma once

struct GLFWwindow;

void framebufferSizeCallback(GLFWwindow* window, int width, int height);
void cursorPosCallback(GLFWwindow* window, double x, double y);
void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// The key callback's work for one event, with the Escape key's state given:
// Escape is judged by whether it is held, not by which key the event is for.
void handleKey(GLFWwindow* window, int key, int action, bool escapeHeld);

// Receives every key press the hotkeys do not use (the puzzle input); set at
// start-up.  Null drops those keys.
extern void (*puzzleKeyHandler)(int key);

// Installs the four callbacks and captures the cursor for mouse look.
void installInputCallbacks(GLFWwindow* window);
