// The options screen in the game (O): opening and closing it, its keys,
// wheel and clicks, and each change applied at once (as the matching key
// or F4 would) and written into the settings file.  What it shows and how
// values step is app/options_menu.h.
#pragma once

#include "app/options_menu.h"

struct GLFWwindow;

// Opens the screen: time stands still, the cursor is freed for clicks, the
// first line is marked; "apply at start" is read from the settings file and
// the window sizes from the primary monitor.
void openOptions(GLFWwindow* window);

// Closes it: the cursor is captured again (its first move turns nothing)
// and the game goes on where it stood.
void closeOptions(GLFWwindow* window);

// A key while the screen is open (press or repeat): Up and Down choose a
// line, Left and Right change its value (their repeats only a number's), O
// closes.  Every other key does nothing.
void handleOptionsKey(GLFWwindow* window, int key, int action);

// The wheel while the screen is open: up chooses the line above, down the
// one below.
void optionsScroll(double yOffset);

// A mouse button pressed while the screen is open, the cursor at (x, y) in
// window coordinates (origin top-left): the line under it is chosen and
// stepped, the left button forward, any other back.
void optionsClick(GLFWwindow* window, int button, double x, double y);

// Steps the chosen line's value by direction (+1 or -1), applies it to the
// game and writes it into the settings file.  A file that cannot be written
// is said on the console and on the screen; the value holds for this run.
void changeOption(GLFWwindow* window, int direction);

// A key outside the screen changed the setting of `line` (F9, M, F6, F7,
// F11): a settings file that already names the setting's keys gets the new
// value, so that it says what the player sees; a file that does not is left
// as it is.  A file that cannot be written is said as above.
void keepFileInStep(OptionLine line);
