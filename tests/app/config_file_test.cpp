// The settings file: how lines are read, and what F4 does with the file.
#include <climits>
#include <sstream>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "support/gl_context.h"
#include "support/game_records.h"

using namespace std::string_literals;

// Follows settings from text to the running game. configLineValue takes the number out of one
// line, readConfigLines gathers a stream's lines into a ConfigSettings with "has" flags and notes,
// fitWindowToScreen cuts a size down to the screen, and applyConfigFile carries config.txt into
// gameState and the GLFW window and prints the notes. The reading tests are tables that start each
// row with fresh settings. The applying tests need a window, a temporary folder and
// resetGameRecords first, and their steps build on each other, because gameState and the window
// carry over from one applyConfigFile call to the next.
TEST(ConfigFile, LineValues) {
    // Blanks after "= " and a plus sign are accepted and text after the digits is dropped, so "fps
    // =    +42 frames" gives 42. Numbers outside int stop at its limits: 2147483648 is one more
    // than INT_MAX and reads as INT_MAX.
    struct Case {
        const char* line;
        bool hasValue;
        int value;
    } cases[] = {
        {"window_width = 1280", true, 1280},
        {"fps = -5", true, -5},
        {"fps =    +42 frames", true, 42},
        {"window_height = abc", true, 0},
        {"window_width=1280", false, 0},       // no blank after '='
        {"window_width =1280", false, 0},
        {"x = 1 = 2", true, 1},                // the first "= " counts
        {"fps = 99999999999999999999", true, INT_MAX},
        {"fps = -99999999999999999999", true, INT_MIN},
        {"fps = 2147483648", true, INT_MAX},
        {"window_width = ", true, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(configLineValue(c.line, value), c.hasValue) << c.line;
        // Without a value the 0 in the row is only a filler. "window_height = abc" does count as a
        // value and gives 0, so a caller cannot tell a word from a real 0 by this function alone.
        if (c.hasValue) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(ConfigFile, ReadingLines) {
    struct Case {
        // A std::string, because the last row holds a null byte: a plain C string would end there
        // and lose the "fps" behind it.
        std::string text;
        // A side that no line set is 0. A negative side is stored as read and noted, so whoever
        // applies the settings must still check it; one that is too large is stored as
        // kMaxConfigWindowSide.
        int width, height;
        bool hasFps;
        int fps;
        // Notes add up by cause: "window_width = 1280" with "window_height=720" gives two, one for
        // the missing "= " and one for the lone side. The note for text that sets nothing does not
        // come on top of another: empty text gives one, and "fps = 0" also gives one, not two.
        size_t notes;
    } cases[] = {
        {"window_width = 1280\nwindow_height = 720\nfps = 30\n", 1280, 720, true, 30, 0},
        {"fps = 30\r\nwindow_height = 720\r\nwindow_width = 1280\r\n", 1280, 720, true, 30, 0},
        {"fps = 45\n", 0, 0, true, 45, 0},
        {"window_width = 800\nwindow_width = 640\n", 640, 0, false, 0, 1},   // later line wins; one side
        {"window_width window_height = 512\n", 512, 512, false, 0, 0},      // both keys, one value
        {"# window_width = 10\n", 10, 0, false, 0, 1},                      // no comment syntax; one side
        {"fps = 0\n", 0, 0, false, 0, 1},                                  // would stop rendering
        {"fps = none\n", 0, 0, false, 0, 1},                               // reads as 0
        {"fps=30\nwindow_width=1280\n", 0, 0, false, 0, 2},                // no "= ": ignored
        {"fps = -1\n", 0, 0, true, -1, 0},                                 // no cap
        {"window_width = 99999999999\nwindow_height = 720\n", kMaxConfigWindowSide, 720, false, 0, 1},
        {"window_width = -300\n", -300, 0, false, 0, 1},                   // said, not applied
        {"window_width = 1280\nfps = 30\n", 1280, 0, true, 30, 1},         // one side: said, fps kept
        {"window_height = 720\n", 0, 720, false, 0, 1},
        {"window_height = 720\nwindow_width = -5\n", -5, 720, false, 0, 1}, // said once, as not a size
        {"window_width = 1280\nwindow_height=720\n", 1280, 0, false, 0, 2}, // no "= ", so one side
        {"", 0, 0, false, 0, 1},                                           // sets nothing: said
        {"\x01\xff\x7f garbage \x00 fps\n"s, 0, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        ConfigSettings settings;
        std::istringstream in(c.text);
        readConfigLines(in, settings);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.hasFps, c.hasFps);
        // Without a usable fps line the value is left open; the flag alone says whether to use it.
        if (c.hasFps) {
            EXPECT_EQ(settings.fps, c.fps);
        }
        // Counts the notes only; ApplyingTheFile checks the wording of several of them.
        EXPECT_EQ(settings.notes.size(), c.notes);
    }
}

TEST(ConfigFile, QualityLines) {
    struct Case {
        std::string text;
        bool hasQuality;
        Quality quality;
        // visibilityPass starts as true and a refused line leaves it so: "visibility_pass = 2"
        // gives no flag, true and one note.
        bool hasVisibilityPass, visibilityPass;
        size_t notes;
    } cases[] = {
        {"quality = fast\n", true, Quality::Fast, false, true, 0},
        {"quality = auto  \r\n", true, Quality::Auto, false, true, 0},  // blanks around the word
        {"quality = fast\nquality = full\n", true, Quality::Full, false, true, 0},  // later line wins
        {"quality = FAST\n", false, Quality::Full, false, true, 1},
        {"quality = \n", false, Quality::Full, false, true, 1},
        {"quality=fast\n", false, Quality::Full, false, true, 1},
        {"visibility_pass = 0\n", false, Quality::Full, true, false, 0},
        {"visibility_pass = 1\nquality = fast\n", true, Quality::Fast, true, true, 0},
        {"visibility_pass = 2\n", false, Quality::Full, false, true, 1},
        {"visibility_pass = off\n", false, Quality::Full, true, false, 0},  // reads as 0, like the other numbers
    };
    for (const Case& c : cases) {
        ConfigSettings settings;
        std::istringstream in(c.text);
        readConfigLines(in, settings);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settings.hasQuality, c.hasQuality);
        // Compared even when the flag is false, unlike fps above, so the starting value Full is
        // part of what is tested: "quality = FAST" is refused, as case counts, and must leave Full
        // behind.
        EXPECT_EQ(settings.quality, c.quality);
        EXPECT_EQ(settings.hasVisibilityPass, c.hasVisibilityPass);
        EXPECT_EQ(settings.visibilityPass, c.visibilityPass);
        EXPECT_EQ(settings.notes.size(), c.notes);
        // No row names a window side or fps, so a quality or visibility line must not spill into
        // those settings.
        EXPECT_EQ(settings.width, 0);
        EXPECT_FALSE(settings.hasFps);
    }
}

TEST(ConfigFile, VolumeLines) {
    struct Case {
        std::string text;
        bool hasVolume;
        // Both limits, 0 and 100, are accepted. A number outside them is refused instead of being
        // pulled to the nearest limit, so the row with twenty nines sets nothing, where an
        // oversized window_width is reduced and kept.
        int volume;
        size_t notes;
    } cases[] = {
        {"volume = 80\n", true, 80, 0},
        {"volume = 0\nvolume = 100\n", true, 100, 0},  // the later line wins
        {"fps = 30\r\nvolume =   35 %\r\n", true, 35, 0},
        {"volume = 101\n", false, 0, 1},
        {"volume = -1\n", false, 0, 1},
        {"volume = loud\n", false, 0, 1},             // no number: not a silent 0
        {"volume = \n", false, 0, 1},
        {"volume=50\n", false, 0, 1},                 // no "= "
        {"volume = 99999999999999999999\n", false, 0, 1},
        {"volume = 40\nvolume = 400\n", true, 40, 1}, // a bad line keeps the good one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigSettings settings;
        std::istringstream in(c.text);
        readConfigLines(in, settings);
        EXPECT_EQ(settings.hasVolume, c.hasVolume);
        if (c.hasVolume) {
            EXPECT_EQ(settings.volume, c.volume);
        }
        // Must be an ASSERT, as notes[0] is read next and would not exist in an empty list. A
        // wrong count therefore also ends the test before the remaining rows.
        ASSERT_EQ(settings.notes.size(), c.notes);
        if (c.notes == 1) {
            // The same sentence serves a number out of range, a word, an empty value and a missing
            // "= ".
            EXPECT_EQ(settings.notes[0], "CONFIG FILE: volume needs a number from 0 to 100 after \"= \", the volume stays as it is");
        }
    }
}

// The mouse and view keys: values, both limits of each, and bad values, each
// one note with the old value kept.
TEST(ConfigFile, MouseAndViewLines) {
    // The ending shared by every note these three keys give, joined to each expected text below.
    const std::string kept = ", the old value is kept";
    struct Case {
        std::string text;
        // -1 can stand for "not set" because none of the three keys accepts a negative number.
        // These keys are read more strictly than by configLineValue: "150.5" and the row of twenty
        // nines are refused as not whole numbers, while "500 %" and "90 degrees" pass, the number
        // there being followed by a blank.
        int sensitivity;  // -1: not set
        int invert;       // -1: not set
        int fieldOfView;  // -1: not set
        std::string note; // the one note, or none
    } cases[] = {
        {"mouse_sensitivity = 200\n", 200, -1, -1, ""},
        {"mouse_sensitivity = 10\r\n", 10, -1, -1, ""},
        {"mouse_sensitivity = 500 %\n", 500, -1, -1, ""},
        {"mouse_sensitivity = 9\n", -1, -1, -1, "CONFIG FILE: mouse_sensitivity 9 is not from 10 to 500 %" + kept},
        {"mouse_sensitivity = 501\n", -1, -1, -1, "CONFIG FILE: mouse_sensitivity 501 is not from 10 to 500 %" + kept},
        {"mouse_sensitivity = fast\n", -1, -1, -1,
         "CONFIG FILE: mouse_sensitivity \"fast\" is not a whole number" + kept},
        {"mouse_sensitivity = 150.5\n", -1, -1, -1,
         "CONFIG FILE: mouse_sensitivity \"150.5\" is not a whole number" + kept},
        {"mouse_sensitivity=200\n", -1, -1, -1, "CONFIG FILE: no \"= \" after mouse_sensitivity" + kept},
        {"invert_mouse = 1\n", -1, 1, -1, ""},
        {"invert_mouse = 0\n", -1, 0, -1, ""},
        {"invert_mouse = 2\n", -1, -1, -1, "CONFIG FILE: invert_mouse 2 is not 0 or 1" + kept},
        {"invert_mouse = -1\n", -1, -1, -1, "CONFIG FILE: invert_mouse -1 is not 0 or 1" + kept},
        {"invert_mouse = yes\n", -1, -1, -1, "CONFIG FILE: invert_mouse \"yes\" is not a whole number" + kept},
        {"field_of_view = 70\n", -1, -1, 70, ""},
        {"field_of_view = 40\n", -1, -1, 40, ""},
        {"field_of_view = 90 degrees\n", -1, -1, 90, ""},
        {"field_of_view = 39\n", -1, -1, -1, "CONFIG FILE: field_of_view 39 is not from 40 to 90 degrees" + kept},
        {"field_of_view = 91\n", -1, -1, -1, "CONFIG FILE: field_of_view 91 is not from 40 to 90 degrees" + kept},
        {"field_of_view = 99999999999999999999\n", -1, -1, -1,
         "CONFIG FILE: field_of_view \"99999999999999999999\" is not a whole number" + kept},
        {"field_of_view = \n", -1, -1, -1, "CONFIG FILE: field_of_view \"\" is not a whole number" + kept},
        // The later line wins; a bad line keeps the good one before it.
        {"field_of_view = 60\nfield_of_view = 75\n", -1, -1, 75, ""},
        {"field_of_view = 60\nfield_of_view = 120\n", -1, -1, 60,
         "CONFIG FILE: field_of_view 120 is not from 40 to 90 degrees" + kept},
        {"mouse_sensitivity = 150\ninvert_mouse = 1\nfield_of_view = 65\nfps = 30\n", 150, 1, 65, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigSettings settings;
        std::istringstream in(c.text);
        readConfigLines(in, settings);
        // The expected flag comes from the column: -1 wants it false, and the value is then not
        // looked at.
        EXPECT_EQ(settings.hasMouseSensitivity, c.sensitivity >= 0);
        if (c.sensitivity >= 0) {
            EXPECT_EQ(settings.mouseSensitivity, c.sensitivity);
        }
        EXPECT_EQ(settings.hasInvertMouse, c.invert >= 0);
        if (c.invert >= 0) {
            // Turns the column's 0 or 1 into the bool that the settings hold.
            EXPECT_EQ(settings.invertMouse, c.invert == 1);
        }
        EXPECT_EQ(settings.hasFieldOfView, c.fieldOfView >= 0);
        if (c.fieldOfView >= 0) {
            EXPECT_EQ(settings.fieldOfView, c.fieldOfView);
        }
        std::vector<std::string> notes;
        // An empty note in the row means an empty list, so the comparison below checks the number
        // of notes and their wording in one go.
        if (!c.note.empty()) notes.push_back(c.note);
        EXPECT_EQ(settings.notes, notes);
    }
}

TEST(ConfigFile, VeryLongLineIsReadWhole) {
    // The 100000 blanks stand between the value and the line's end. A reader with a fixed line
    // buffer would cut the line there; the width on the second line shows that reading goes on
    // properly after it.
    std::string line = "fps = 75" + std::string(100000, ' ') + "\nwindow_width = 1024\n";
    ConfigSettings settings;
    std::istringstream in(line);
    readConfigLines(in, settings);
    EXPECT_EQ(settings.fps, 75);
    EXPECT_EQ(settings.width, 1024);
}

TEST(ConfigFile, ApplyingTheFile) {
    GlContext gl(640, 480);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    InAssetsDir inDir(dir.path);
    // Gives gameState its starting values, among them the refreshRate of 60 expected after the
    // first call.
    resetGameRecords();

    testing::internal::CaptureStdout();
    // A missing file is reported and changes nothing.
    applyConfigFile(gl.window);  // no config.txt here
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CONFIG FILE ERROR::COULD NOT READ FILE\n");
    EXPECT_EQ(gameState.refreshRate, 60);

    dir.write("config.txt", "fps = 45\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    // Nothing is printed when every line could be used. With fps alone in the file the window must
    // keep its size.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gameState.refreshRate, 45);
    int width = 0, height = 0;
    glfwGetWindowSize(gl.window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // Three lines give two notes. The height of 300 is a good value, but its partner -5 is not a
    // size, so the window is left alone, and the note on the width covers the pair without a
    // second one on a missing side.
    dir.write("config.txt", "fps = 0\nwindow_width = -5\nwindow_height = 300\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CONFIG FILE: fps 0 is not a frame rate, line ignored\n"
              "CONFIG FILE: window_width -5 is not a size, the window stays as it is\n");
    // Still the 45 from the step before: a refused line leaves the running value, it does not go
    // back to 60.
    EXPECT_EQ(gameState.refreshRate, 45);
    glfwGetWindowSize(gl.window, &width, &height);
    EXPECT_EQ(width, 640);

    dir.write("config.txt", "volume = 35\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gameState.volume, 35);
    dir.write("config.txt", "volume = 135\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CONFIG FILE: volume needs a number from 0 to 100 after \"= \", the volume stays as it is\n");
    // 135 was refused, so the 35 applied just before remains.
    EXPECT_EQ(gameState.volume, 35);
    // The mouse and the view: F4 applies them; a bad value keeps the old one.
    gameState.fieldOfView = 41;  // zoomed in
    // field_of_view sets both angles, the normal one and the one in use. The latter was put at 41
    // above and must come out as 70 as well.
    dir.write("config.txt", "mouse_sensitivity = 200\ninvert_mouse = 1\nfield_of_view = 70\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gameState.mouseSensitivity, 200);
    EXPECT_TRUE(gameState.invertMouse);
    EXPECT_EQ(gameState.normalFieldOfView, 70.0f);
    EXPECT_EQ(gameState.fieldOfView, 70.0f);  // the zoom ended
    // Two bad lines of different kinds, a number out of range and a word, each printed in the
    // order of the file.
    dir.write("config.txt", "mouse_sensitivity = 0\nfield_of_view = wide\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CONFIG FILE: mouse_sensitivity 0 is not from 10 to 500 %, the old value is kept\n"
              "CONFIG FILE: field_of_view \"wide\" is not a whole number, the old value is kept\n");
    EXPECT_EQ(gameState.mouseSensitivity, 200);
    EXPECT_EQ(gameState.normalFieldOfView, 70.0f);

    // Each setting stands on its own: the lone width is refused, yet the fps line after it is
    // applied, taking refreshRate from 45 to 50 while the window stays 640 wide.
    dir.write("config.txt", "window_width = 300\nfps = 50\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CONFIG FILE: window_width without window_height, the window stays as it is\n");
    EXPECT_EQ(gameState.refreshRate, 50);
    glfwGetWindowSize(gl.window, &width, &height);
    EXPECT_EQ(width, 640);
}

TEST(ConfigFile, SizesLargerThanTheScreenAreReduced) {
    struct Case {
        int width, height, screenWidth, screenHeight;
        // Each side is limited by itself and the shape is not kept: a width of
        // kMaxConfigWindowSide with a height of 720 on a 1280 x 1024 screen becomes 1280 x 720
        // with one note. Both sides too large give two notes. A screen of 0 x 0 means its size is
        // unknown, and nothing is reduced.
        int fittedWidth, fittedHeight;
        size_t notes;
    } cases[] = {
        {1280, 720, 1280, 1024, 1280, 720, 0},                     // fits exactly
        {kMaxConfigWindowSide, 720, 1280, 1024, 1280, 720, 1},
        {kMaxConfigWindowSide, kMaxConfigWindowSide, 1920, 1080, 1920, 1080, 2},
        {4000, 3000, 0, 0, 4000, 3000, 0},                         // no screen known
        {-5, 0, 1280, 1024, -5, 0, 0},                             // not sizes: left for the caller
    };
    for (const Case& c : cases) {
        ConfigSettings settings;
        settings.width = c.width;
        settings.height = c.height;
        fitWindowToScreen(settings, c.screenWidth, c.screenHeight);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(settings.width, c.fittedWidth);
        EXPECT_EQ(settings.height, c.fittedHeight);
        EXPECT_EQ(settings.notes.size(), c.notes);
    }
    ConfigSettings settings;
    // The height stays unset here, so a single side is fitted too: 5000 on a screen 1280 wide
    // becomes 1280.
    settings.width = 5000;
    fitWindowToScreen(settings, 1280, 1024);
    ASSERT_EQ(settings.notes.size(), 1u);
    EXPECT_EQ(settings.notes[0], "CONFIG FILE: window_width 5000 is larger than the screen, using 1280");
}

TEST(ConfigFile, HugeSizesGiveAWindowNoLargerThanTheScreen) {
    GlContext gl(640, 480);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    InAssetsDir inDir(dir.path);
    resetGameRecords();
    // Must come after the GlContext, because GLFW answers monitor questions only once it is
    // initialised. The pointer is null when there is no monitor, hence the ASSERT before it is
    // used.
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);

    // Both numbers are far beyond int, the height with 100000 digits, so this covers the whole
    // way: reading them without overflow, then cutting them to the screen.
    dir.write("config.txt", "window_width = 99999999999999999999\nwindow_height = " + std::string(100000, '9') + "\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    std::string out = testing::internal::GetCapturedStdout();
    // Looks for the end of the sentence only, as the number named before it is not the one written
    // in the file.
    EXPECT_NE(out.find("is larger than the screen, using " + std::to_string(mode->width)), std::string::npos) << out;
    EXPECT_NE(out.find("is larger than the screen, using " + std::to_string(mode->height)), std::string::npos) << out;
    // The window system may carry out a resize some time after the call, so several rounds of
    // events are handled before the size is read.
    for (int i = 0; i < 20; ++i) glfwPollEvents();
    int width = 0, height = 0;
    glfwGetWindowSize(gl.window, &width, &height);
    // Upper limits instead of exact sizes, since a window manager may grant less than was asked
    // for.
    EXPECT_LE(width, mode->width);
    EXPECT_LE(height, mode->height);
    // Shows that the window was resized at all; without this, one left at 640 x 480 would pass the
    // two checks above. It needs a screen wider than 640.
    EXPECT_GT(width, 640);
}

// The keys the options screen writes: F4 reads them like the others, and a
// bad value is one note and keeps the old one.
TEST(ConfigFile, OptionScreenKeys) {
    struct Case {
        const char* text;
        // Where a flag is false, the value beside it is the starting one: sound on, brightness 0,
        // the others false. "sound_on = yes" is refused and leaves the sound on, whereas
        // "visibility_pass = off" reads as 0.
        bool hasSoundOn, soundOn, hasBrightness;
        int brightness;
        bool hasFullscreen, fullscreen, hasApplyAtStart, applyAtStart;
        size_t notes;
    } cases[] = {
        {"sound_on = 0\nbrightness = 12\nfullscreen = 1\napply_at_start = 1\n", true, false, true, 12, true, true,
         true, true, 0},
        {"sound_on = 1\r\napply_at_start = 0\r\n", true, true, false, 0, false, false, true, false, 0},
        {"brightness = 21\n", false, true, false, 0, false, false, false, false, 1},
        {"brightness = -1\nfullscreen = 2\nsound_on = yes\napply_at_start=1\n", false, true, false, 0, false, false,
         false, false, 4},
        {"# nothing of these\n", false, true, false, 0, false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigSettings settings;
        std::istringstream in(c.text);
        readConfigLines(in, settings);
        EXPECT_EQ(settings.hasSoundOn, c.hasSoundOn);
        // The values are compared whatever the flags say, so a refused number such as brightness
        // 21 must not show up in the settings.
        EXPECT_EQ(settings.soundOn, c.soundOn);
        EXPECT_EQ(settings.hasBrightness, c.hasBrightness);
        EXPECT_EQ(settings.brightness, c.brightness);
        EXPECT_EQ(settings.hasFullscreen, c.hasFullscreen);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
        EXPECT_EQ(settings.hasApplyAtStart, c.hasApplyAtStart);
        EXPECT_EQ(settings.applyAtStart, c.applyAtStart);
        // One note for each bad line: the row with four bad keys gives four. The row with just a
        // "#" line has its one note for setting nothing.
        EXPECT_EQ(settings.notes.size(), c.notes);
    }
}

TEST(ConfigFile, ApplyingTheOptionScreenKeys) {
    GlContext gl(640, 480);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    InAssetsDir inDir(dir.path);
    resetGameRecords();
    // Comes after resetGameRecords, so that the reset cannot undo it.
    gameState.window = gl.window;

    dir.write("config.txt", "sound_on = 0\nbrightness = 5\n");
    // Without an apply_at_start line the answer is no, even though the file holds settings that F4
    // would apply.
    EXPECT_FALSE(configAppliesAtStart("config.txt"));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(applyConfigFile(gl.window).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The sense is turned round: sound_on = 0 becomes muted = true.
    EXPECT_TRUE(gameState.muted);
    // The file counts brightness in hundredths: 5 becomes 5 / 100 = 0.05.
    EXPECT_FLOAT_EQ(gameState.brightness, 0.05f);

    // "fullscreen = 1" goes to full screen, "0" back to the window's size.
    dir.write("config.txt", "fullscreen = 1\napply_at_start = 1\n");
    EXPECT_TRUE(configAppliesAtStart("config.txt"));
    applyConfigFile(gl.window);
    EXPECT_TRUE(gameState.fullscreen);
    // GLFW gives a monitor for a full screen window and null for an ordinary one, so this checks
    // the real window beside the flag in gameState.
    EXPECT_NE(glfwGetWindowMonitor(gl.window), nullptr);
    // The size lines come along with the switch back; the checks below look at the mode and not at
    // the size.
    dir.write("config.txt", "fullscreen = 0\nwindow_width = 800\nwindow_height = 600\n");
    applyConfigFile(gl.window);
    EXPECT_FALSE(gameState.fullscreen);
    EXPECT_EQ(glfwGetWindowMonitor(gl.window), nullptr);
    // gameState is shared with the other tests, and this one has muted the sound and changed the
    // brightness.
    resetGameRecords();
    // A missing file counts as "no" and is not an error here.
    EXPECT_FALSE(configAppliesAtStart("missing.txt"));
}
