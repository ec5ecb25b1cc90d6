// The hotkey table: press-only toggles, Escape judged by its held state,
// F11, the brightness steps, the effect rotation and the hand-over of other
// keys to the puzzle input.
#include <algorithm>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/input.h"
#include "game/puzzle_stations.h"
#include "render/camera.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "support/game_records.h"

namespace {

std::vector<int> puzzleKeys;
void recordPuzzleKey(int key) { puzzleKeys.push_back(key); }

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        resetGameRecords();
        gameState.window = gl.window;
        puzzleKeys.clear();
        puzzleKeyHandler = recordPuzzleKey;
    }
    void TearDown() override { resetGameRecords(); }
    GlContext gl{320, 240};
};

}  // namespace

TEST_F(InputTest, TogglesActOnPressOnly) {
    struct Case {
        int key;
        bool GameState::*flag;
    } cases[] = {
        {GLFW_KEY_F1, &GameState::showHelp},     {GLFW_KEY_F2, &GameState::showFrameTime},
        {GLFW_KEY_F3, &GameState::wireframe},    {GLFW_KEY_F8, &GameState::frustumCulling},
        {GLFW_KEY_Q, &GameState::noClip},
    };
    for (const Case& c : cases) {
        bool start = gameState.*c.flag;
        handleKey(gl.window, c.key, GLFW_RELEASE, false);
        handleKey(gl.window, c.key, GLFW_REPEAT, false);
        EXPECT_EQ(gameState.*c.flag, start) << c.key;
        handleKey(gl.window, c.key, GLFW_PRESS, false);
        EXPECT_EQ(gameState.*c.flag, !start) << c.key;
        handleKey(gl.window, c.key, GLFW_REPEAT, false);  // holding the key: still one toggle
        EXPECT_EQ(gameState.*c.flag, !start) << c.key;
    }
    EXPECT_TRUE(puzzleKeys.empty());
    EXPECT_FALSE(glfwWindowShouldClose(gl.window));
}

TEST_F(InputTest, EscapeIsJudgedByItsStateForEveryEvent) {
    // Any event while Escape is held closes, whatever its key or action...
    handleKey(gl.window, GLFW_KEY_A, GLFW_RELEASE, true);
    EXPECT_TRUE(glfwWindowShouldClose(gl.window));
    glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
    // ...and the Escape press itself does nothing else when Escape is not held.
    handleKey(gl.window, GLFW_KEY_ESCAPE, GLFW_PRESS, false);
    EXPECT_FALSE(glfwWindowShouldClose(gl.window));
    EXPECT_EQ(puzzleKeys, std::vector<int>{GLFW_KEY_ESCAPE});
    // An F11 press is handled before the Escape test.
    handleKey(gl.window, GLFW_KEY_F11, GLFW_PRESS, true);
    EXPECT_FALSE(glfwWindowShouldClose(gl.window));
    EXPECT_TRUE(gameState.fullscreen);
    handleKey(gl.window, GLFW_KEY_F11, GLFW_PRESS, false);
    EXPECT_FALSE(gameState.fullscreen);
}

// F11 to the monitor and back at a capped, an uncapped (-1) and a negative
// frame rate, from a small window: the window changes each time, and the
// game's size and full-screen flag are the window's.
TEST_F(InputTest, F11GoesFullScreenAndBackAtEveryFrameRate) {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    for (int rate : {60, -1, -5}) {
        SCOPED_TRACE(rate);
        glfwSetWindowSize(gl.window, 320, 240);
        gameState.windowWidth = 320;
        gameState.windowHeight = 240;
        gameState.refreshRate = rate;
        for (bool full : {true, false}) {
            handleKey(gl.window, GLFW_KEY_F11, GLFW_PRESS, false);
            EXPECT_EQ(glfwGetWindowMonitor(gl.window) != nullptr, full);
            EXPECT_EQ(gameState.fullscreen, full);
            int width = 0, height = 0;
            glfwGetFramebufferSize(gl.window, &width, &height);
            EXPECT_EQ(width, mode->width);
            EXPECT_EQ(height, mode->height);
            EXPECT_EQ(gameState.windowWidth, static_cast<float>(width));
            EXPECT_EQ(gameState.windowHeight, static_cast<float>(height));
        }
    }
}

TEST_F(InputTest, OtherKeyPressesGoToThePuzzles) {
    handleKey(gl.window, GLFW_KEY_5, GLFW_PRESS, false);
    handleKey(gl.window, GLFW_KEY_5, GLFW_RELEASE, false);
    handleKey(gl.window, GLFW_KEY_5, GLFW_REPEAT, false);
    handleKey(gl.window, GLFW_KEY_ENTER, GLFW_PRESS, false);
    handleKey(gl.window, GLFW_KEY_W, GLFW_PRESS, false);
    EXPECT_EQ(puzzleKeys, (std::vector<int>{GLFW_KEY_5, GLFW_KEY_ENTER, GLFW_KEY_W}));
}

TEST_F(InputTest, MMutesAndUnmutesAndStillReachesThePuzzles) {
    testing::internal::CaptureStdout();
    handleKey(gl.window, GLFW_KEY_M, GLFW_PRESS, false);
    EXPECT_TRUE(gameState.muted);
    handleKey(gl.window, GLFW_KEY_M, GLFW_REPEAT, false);  // held: still muted
    EXPECT_TRUE(gameState.muted);
    handleKey(gl.window, GLFW_KEY_M, GLFW_PRESS, false);
    EXPECT_FALSE(gameState.muted);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound muted\nSound on\n");
    EXPECT_EQ(puzzleKeys, (std::vector<int>{GLFW_KEY_M, GLFW_KEY_M}));
}

TEST_F(InputTest, BrightnessStepsAndLimits) {
    testing::internal::CaptureStdout();
    handleKey(gl.window, GLFW_KEY_F7, GLFW_PRESS, false);
    for (int i = 0; i < 25; ++i) handleKey(gl.window, GLFW_KEY_F6, GLFW_PRESS, false);
    std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "Brightness: 0\n";
    const char* rising[] = {"0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.07",
                            "0.08", "0.09", "0.1",  "0.11", "0.12", "0.13", "0.14",
                            "0.15", "0.16", "0.17", "0.18", "0.19", "0.2"};
    for (const char* value : rising) expected += std::string("Brightness: ") + value + "\n";
    for (int i = 0; i < 5; ++i) expected += "Brightness: 0.2\n";
    EXPECT_EQ(out, expected);
    EXPECT_FLOAT_EQ(gameState.brightness, 0.2f);
}

TEST_F(InputTest, EffectRotationPrintsItsFiveMessagesAndWraps) {
    struct State {
        const char* message;
        bool normal, toon, toonPuz, edge, blur;
    } states[] = {
        {"Toonshade activated \n", false, true, false, false, false},
        {"Silhouette detection activated \n", false, true, true, false, false},
        {"Sobel shader activated \n", false, false, false, true, false},
        {"Blur shader activated \n", false, false, false, false, true},
        {"Changed back to normal \n", true, false, false, false, false},
    };
    for (const State& s : states) {
        testing::internal::CaptureStdout();
        handleKey(gl.window, GLFW_KEY_F5, GLFW_PRESS, false);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.message);
        EXPECT_EQ(gameState.effectNormal, s.normal);
        EXPECT_EQ(gameState.toonShade, s.toon);
        EXPECT_EQ(gameState.toonShadePuz, s.toonPuz);
        EXPECT_EQ(gameState.edge, s.edge);
        EXPECT_EQ(gameState.useBlur, s.blur);
    }
}

TEST_F(InputTest, ResizeUpdatesTheStateAndPrints) {
    testing::internal::CaptureStdout();
    framebufferSizeCallback(gl.window, 1280, 720);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "framebuffer size 1280*720\n");
    EXPECT_EQ(gameState.windowWidth, 1280.0f);
    EXPECT_EQ(gameState.windowHeight, 720.0f);
}

TEST_F(InputTest, BSwitchesTheWindowOrderingOfTheLevel) {
    handleKey(gl.window, GLFW_KEY_B, GLFW_PRESS, false);  // no level yet: nothing happens
    Model level;
    gameState.level = &level;
    handleKey(gl.window, GLFW_KEY_B, GLFW_PRESS, false);
    EXPECT_FALSE(level.useBsp);
    handleKey(gl.window, GLFW_KEY_B, GLFW_RELEASE, false);
    EXPECT_FALSE(level.useBsp);
    handleKey(gl.window, GLFW_KEY_B, GLFW_PRESS, false);
    EXPECT_TRUE(level.useBsp);
    EXPECT_TRUE(puzzleKeys.empty());
    gameState.level = nullptr;
}

// Losing the focus pauses and frees the cursor; the free cursor turns
// nothing; focus back or a button press resumes, captures the cursor, and
// the first cursor event after it only records where the cursor is.
TEST_F(InputTest, FocusPausesAndTheResumeDoesNotTurnTheEye) {
    struct Resume {
        const char* name;
        void (*resume)(GLFWwindow* window);
    } resumes[] = {
        {"focus back", [](GLFWwindow* w) { focusCallback(w, GLFW_TRUE); }},
        {"a click", [](GLFWwindow* w) {
             mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);  // a release alone: still paused
             EXPECT_TRUE(gameState.paused);
             mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
         }},
    };
    for (const Resume& r : resumes) {
        SCOPED_TRACE(r.name);
        cursorPosCallback(gl.window, 100, 100);  // the camera knows the cursor
        const float yaw = camera.yaw, pitch = camera.pitch;
        focusCallback(gl.window, GLFW_FALSE);
        EXPECT_TRUE(gameState.paused);
        EXPECT_TRUE(gameState.pausedFrameDue);
        EXPECT_EQ(glfwGetInputMode(gl.window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        cursorPosCallback(gl.window, 900, -400);  // the player moves the free cursor away
        EXPECT_EQ(camera.yaw, yaw);

        r.resume(gl.window);
        EXPECT_FALSE(gameState.paused);
        EXPECT_EQ(glfwGetInputMode(gl.window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
        cursorPosCallback(gl.window, 5000, 3000);  // wherever the captured cursor starts
        EXPECT_EQ(camera.yaw, yaw);
        EXPECT_EQ(camera.pitch, pitch);
        cursorPosCallback(gl.window, 5020, 3000);  // then 20 pixels: 1 degree
        EXPECT_FLOAT_EQ(camera.yaw, yaw + 1.0f);
    }
    // A click in a game that runs changes nothing.
    mouseButtonCallback(gl.window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_FALSE(gameState.paused);
    EXPECT_FALSE(camera.awaitingFirstCursor);
}

// A paused game draws its still frame again when the window was uncovered,
// resized or a key changed something; a game that runs draws anyway.
TEST_F(InputTest, APausedGameRedrawsWhenItsWindowNeedsIt) {
    struct Case {
        const char* name;
        void (*event)(GLFWwindow* window);
    } cases[] = {
        {"uncovered", [](GLFWwindow* w) { refreshCallback(w); }},
        {"resized", [](GLFWwindow* w) { framebufferSizeCallback(w, 320, 240); }},
        {"F1", [](GLFWwindow* w) { keyCallback(w, GLFW_KEY_F1, 0, GLFW_PRESS, 0); }},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState.paused = false;
        gameState.pausedFrameDue = false;
        c.event(gl.window);
        EXPECT_FALSE(gameState.pausedFrameDue);
        gameState.paused = true;
        c.event(gl.window);
        EXPECT_TRUE(gameState.pausedFrameDue);
    }
    testing::internal::GetCapturedStdout();
}

// H is a hotkey: a press shows the next hint (press only, not a held key's
// repeats) and the key does not reach the stations, so the typed digits stay.
TEST_F(InputTest, HShowsTheNextHintAndKeepsTheTypedDigits) {
    gameState.statusMessage = "47";
    testing::internal::CaptureStdout();
    handleKey(gl.window, GLFW_KEY_H, GLFW_PRESS, false);
    handleKey(gl.window, GLFW_KEY_H, GLFW_REPEAT, false);
    handleKey(gl.window, GLFW_KEY_H, GLFW_RELEASE, false);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.rfind("Hint 1/3: ", 0), 0u) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    EXPECT_EQ(gameState.hintMessage, console.substr(0, console.size() - 1) + "   (H: next hint, X: close)");
    EXPECT_EQ(gameState.statusMessage, "47");
    EXPECT_TRUE(puzzleKeys.empty());
    // X closes it, and is a hotkey too.
    handleKey(gl.window, GLFW_KEY_X, GLFW_PRESS, false);
    EXPECT_FALSE(hintOnScreen());
    EXPECT_EQ(gameState.statusMessage, "47");
    EXPECT_TRUE(puzzleKeys.empty());
}
