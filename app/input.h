// The window's input callbacks and the hotkey table.  They run only inside
// the event poll at the end of a rendered frame, or in a paused game's wait
// for events; they never draw.
#pragma once

struct GLFWwindow;

void framebufferSizeCallback(GLFWwindow* window, int width, int height);
void cursorPosCallback(GLFWwindow* window, double x, double y);
void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
// Losing the focus pauses the game, getting it back resumes it.
void focusCallback(GLFWwindow* window, int focused);
// A press of any mouse button in the window resumes a paused game.
void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
// The window must be drawn again (uncovered): a paused game draws its still frame.
void refreshCallback(GLFWwindow* window);

// The key callback's work for one event, with the Escape key's state given:
// Escape is judged by whether it is held, not by which key the event is for.
// While the options screen is open every key but Escape goes to it.
void handleKey(GLFWwindow* window, int key, int action, bool escapeHeld);

// Receives every key press the hotkeys do not use (the puzzle input); set at
// start-up.  Null drops those keys.
extern void (*puzzleKeyHandler)(int key);

// Puts the window in full screen on the primary monitor (as F11) or back in
// windowed mode at (150, 200) with the game's window size; the full-screen
// flag and the size follow what the window became.
void setFullscreen(GLFWwindow* window, bool fullscreen);

// Installs the callbacks and captures the cursor for mouse look.
void installInputCallbacks(GLFWwindow* window);
