// The settings file: how lines are read, and what F4 does with the file.
#include <climits>
#include <sstream>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "support/gl_context.h"

using namespace std::string_literals;

TEST(ConfigFile, LineValues) {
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
        if (c.hasValue) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(ConfigFile, ReadingLines) {
    struct Case {
        std::string text;
        int width, height;
        bool hasFps;
        int fps;
        size_t notes;
    } cases[] = {
        {"window_width = 1280\nwindow_height = 720\nfps = 30\n", 1280, 720, true, 30, 0},
        {"fps = 30\r\nwindow_height = 720\r\nwindow_width = 1280\r\n", 1280, 720, true, 30, 0},
        {"fps = 45\n", 0, 0, true, 45, 0},
        {"window_width = 800\nwindow_width = 640\n", 640, 0, false, 0, 0},   // later line wins
        {"window_width window_height = 512\n", 512, 512, false, 0, 0},      // both keys, one value
        {"# window_width = 10\n", 10, 0, false, 0, 0},                      // no comment syntax
        {"fps = 0\n", 0, 0, false, 0, 1},                                  // would stop rendering
        {"fps = none\n", 0, 0, false, 0, 1},                               // reads as 0
        {"fps=30\nwindow_width=1280\n", 0, 0, false, 0, 2},                // no "= ": ignored
        {"fps = -1\n", 0, 0, true, -1, 0},                                 // no cap
        {"window_width = 99999999999\nwindow_height = 720\n", kMaxConfigWindowSide, 720, false, 0, 1},
        {"window_width = -300\n", -300, 0, false, 0, 0},
        {"", 0, 0, false, 0, 0},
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
        if (c.hasFps) {
            EXPECT_EQ(settings.fps, c.fps);
        }
        EXPECT_EQ(settings.notes.size(), c.notes);
    }
}

TEST(ConfigFile, VeryLongLineIsReadWhole) {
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
    gameState = GameState();

    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);  // no config.txt here
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CONFIG FILE ERROR::COULD NOT READ FILE\n");
    EXPECT_EQ(gameState.refreshRate, 60);

    dir.write("config.txt", "fps = 45\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gameState.refreshRate, 45);
    int width = 0, height = 0;
    glfwGetWindowSize(gl.window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    dir.write("config.txt", "fps = 0\nwindow_width = -5\nwindow_height = 300\n");
    testing::internal::CaptureStdout();
    applyConfigFile(gl.window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CONFIG FILE: fps 0 is not a frame rate, line ignored\n");
    EXPECT_EQ(gameState.refreshRate, 45);
    glfwGetWindowSize(gl.window, &width, &height);
    EXPECT_EQ(width, 640);
}
