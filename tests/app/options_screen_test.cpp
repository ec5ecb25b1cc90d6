// The options screen on a real window: O opens it and time stands still,
// its keys go to it and nowhere else, each change applies at once and is
// written into the settings file, a file that cannot be written is said and
// the change still holds; and the notices the keys show in the window.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/frame_steps.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/options_screen.h"
#include "app/pause.h"
#include "render/quality.h"
#include "support/gl_context.h"
#include "support/game_records.h"

namespace {

std::vector<int> stationKeys;
void recordStationKey(int key) { stationKeys.push_back(key); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsScreen : public testing::Test {
protected:
    void SetUp() override {
        if (!gl.ok()) {
            reportMissingGl();
            return;
        }
        resetGameRecords();
        gameState.window = gl.window;
        gameState.lastFrameTime = 10.0;
        stationKeys.clear();
        puzzleKeyHandler = recordStationKey;
        configFilePath = dir.file("config.txt");
    }
    void TearDown() override {
        configFilePath = "config.txt";
        resetGameRecords();
    }
    void press(int key) { handleKey(gl.window, key, GLFW_PRESS, false); }

    GlContext gl{320, 240};
    TempDir dir;
};

}  // namespace

TEST_F(OptionsScreen, KeysGoToTheScreenAndChangesAreWritten) {
    const std::string before = "# my settings\r\nwindow_width = 1000\r\nwindow_height = 800\r\nfps = 60\r\nvolume = 80\r\n";
    dir.write("config.txt", before);
    press(GLFW_KEY_O);
    ASSERT_TRUE(gameState.options.open);
    EXPECT_TRUE(gameStopped(gameState));
    EXPECT_TRUE(frameContextOf(gameState).paused);  // a still frame: no physics, no walk, fireworks held
    EXPECT_EQ(glfwGetInputMode(gl.window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);  // free for clicks

    // Nothing behind the screen hears its keys: no digit reaches a
    // station, no toggle moves, F11 stays windowed.
    const GameState toggles = gameState;
    for (int key : {GLFW_KEY_1, GLFW_KEY_E, GLFW_KEY_ENTER, GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F6,
                    GLFW_KEY_F8, GLFW_KEY_F9, GLFW_KEY_F11, GLFW_KEY_Q, GLFW_KEY_M, GLFW_KEY_H})
        press(key);
    EXPECT_TRUE(stationKeys.empty());
    EXPECT_EQ(gameState.showHelp, toggles.showHelp);
    EXPECT_EQ(gameState.showFrameTime, toggles.showFrameTime);
    EXPECT_EQ(gameState.wireframe, toggles.wireframe);
    EXPECT_EQ(gameState.brightness, toggles.brightness);
    EXPECT_EQ(gameState.quality, toggles.quality);
    EXPECT_FALSE(gameState.fullscreen);
    EXPECT_FALSE(gameState.noClip);
    EXPECT_FALSE(gameState.muted);
    EXPECT_EQ(readFile(configFilePath), before);  // nothing changed, nothing written

    // Down to the volume, Left twice: 70 in the game and in the file, the
    // file's other bytes as they were.  The first change also turns "apply
    // at start" on, so that the next start keeps it.
    press(GLFW_KEY_DOWN);
    EXPECT_EQ(gameState.options.chosen, 1);
    press(GLFW_KEY_LEFT);
    handleKey(gl.window, GLFW_KEY_LEFT, GLFW_REPEAT, false);  // held: a repeat steps too
    EXPECT_EQ(gameState.volume, 70);
    EXPECT_EQ(readFile(configFilePath), "# my settings\r\nwindow_width = 1000\r\nwindow_height = 800\r\nfps = "
                                        "60\r\nvolume = 70\r\napply_at_start = 1\r\n");
    EXPECT_TRUE(gameState.options.applyAtStart);
    handleKey(gl.window, GLFW_KEY_LEFT, GLFW_RELEASE, false);
    EXPECT_EQ(gameState.volume, 70);

    // Up from the first line goes round to the last: "apply at start",
    // which the player may turn off again; it then stays off.
    press(GLFW_KEY_UP);
    press(GLFW_KEY_UP);
    EXPECT_EQ(gameState.options.chosen, kOptionLineCount - 1);
    press(GLFW_KEY_RIGHT);
    EXPECT_FALSE(gameState.options.applyAtStart);
    EXPECT_FALSE(configAppliesAtStart(configFilePath));
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_RIGHT);  // the quality: one more change
    EXPECT_FALSE(configAppliesAtStart(configFilePath));
    gameState.options.chosen = kOptionLineCount - 1;
    press(GLFW_KEY_RIGHT);
    EXPECT_TRUE(configAppliesAtStart(configFilePath));

    // The frame-rate cap and the mouse, as F4 would set them.
    gameState.options.chosen = static_cast<int>(OptionLine::FrameRateCap);
    press(GLFW_KEY_RIGHT);
    EXPECT_EQ(gameState.refreshRate, 120);
    gameState.options.chosen = static_cast<int>(OptionLine::FieldOfView);
    gameState.fieldOfView = 30;  // zoomed
    press(GLFW_KEY_RIGHT);
    EXPECT_EQ(gameState.normalFieldOfView, 60.0f);
    EXPECT_EQ(gameState.fieldOfView, 60.0f);
    const std::string written = readFile(configFilePath);
    EXPECT_NE(written.find("fps = 120\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("field_of_view = 60\r\n"), std::string::npos) << written;

    // O closes it: the cursor is captured again and time goes on.
    press(GLFW_KEY_O);
    EXPECT_FALSE(gameState.options.open);
    EXPECT_FALSE(gameStopped(gameState));
    press(GLFW_KEY_1);
    EXPECT_EQ(stationKeys, std::vector<int>{GLFW_KEY_1});

    // F4 reads back what the screen wrote.
    resetGameRecords();
    configFilePath = dir.file("config.txt");
    applyConfigFile(gl.window);
    EXPECT_EQ(gameState.volume, 70);
    EXPECT_EQ(gameState.refreshRate, 120);
    EXPECT_EQ(gameState.normalFieldOfView, 60.0f);
}

TEST_F(OptionsScreen, EscapeStillQuits) {
    press(GLFW_KEY_O);
    handleKey(gl.window, GLFW_KEY_ESCAPE, GLFW_PRESS, true);
    EXPECT_TRUE(glfwWindowShouldClose(gl.window));
}

// A settings file that cannot be written: one line on the console and on
// the screen, and the change holds for this run.
TEST_F(OptionsScreen, AFileThatCannotBeWrittenIsSaid) {
    mkdir(configFilePath.c_str(), 0755);
    press(GLFW_KEY_O);
    press(GLFW_KEY_DOWN);
    testing::internal::CaptureStdout();
    press(GLFW_KEY_LEFT);
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string line =
        "OPTIONS: config.txt could not be written (it is a folder); the change holds until the game ends";
    EXPECT_EQ(console, line + "\n");
    EXPECT_EQ(gameState.volume, 75);
    EXPECT_EQ(gameState.options.status, line);
    EXPECT_EQ(gameState.noticeMessage, line);
}

// What F4, F5, F6/F7, F9 and M print shows in the window for two seconds
// from the frame it was pressed after.
TEST_F(OptionsScreen, KeysReportInTheWindowToo) {
    struct Case {
        int key;
        std::string notice;
    } cases[] = {
        {GLFW_KEY_F9, qualityMessage(Quality::Auto)},
        {GLFW_KEY_M, "Sound muted"},
        {GLFW_KEY_M, "Sound on"},
        {GLFW_KEY_F5, "Toonshade activated "},
        {GLFW_KEY_F6, "Brightness: 0.01"},
        {GLFW_KEY_F7, "Brightness: 0"},
        {GLFW_KEY_F4, "CONFIG FILE ERROR::COULD NOT READ FILE"},  // no file in the folder
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        press(c.key);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gameState.noticeMessage, c.notice) << c.key;
        EXPECT_NE(console.find(c.notice + "\n"), std::string::npos) << console;
        EXPECT_EQ(gameState.noticeUntil, 10.0 + kNoticeSeconds);
    }
    // More than one line from F4: the first, and how many more.
    dir.write("config.txt", "fps = 0\nvolume = 300\n");
    testing::internal::CaptureStdout();
    press(GLFW_KEY_F4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gameState.noticeMessage, "CONFIG FILE: fps 0 is not a frame rate, line ignored (and 1 more on the console)");
}

// Time stands still while the screen is open, as in the pause: the time
// it was open goes to no frame and the notice keeps the rest of its time.
TEST_F(OptionsScreen, TimeStandsStillWhileOpen) {
    PauseClock clock;
    showNotice(gameState, "Sound muted", 10.0);
    press(GLFW_KEY_O);
    EXPECT_EQ(followPause(clock, gameState, 11.0), PauseChange::Began);
    // Losing the focus meanwhile changes nothing for the clock.
    gameState.paused = true;
    EXPECT_EQ(followPause(clock, gameState, 12.0), PauseChange::None);
    gameState.paused = false;
    press(GLFW_KEY_O);
    EXPECT_EQ(followPause(clock, gameState, 15.0), PauseChange::Ended);
    EXPECT_EQ(gameState.lastFrameTime, 14.0);
    EXPECT_EQ(gameState.noticeUntil, 16.0);
}

// The wheel chooses lines; a click on a line chooses it and steps it, the
// left button forward and the others back; a click between lines does
// nothing.  Cursor positions are the window's (origin top-left), the
// screen's layout the framebuffer's.
TEST_F(OptionsScreen, WheelAndClicks) {
    press(GLFW_KEY_O);
    scrollCallback(gl.window, 0, -1);
    scrollCallback(gl.window, 0, -1);
    EXPECT_EQ(gameState.options.chosen, 2);
    scrollCallback(gl.window, 0, 1);
    EXPECT_EQ(gameState.options.chosen, 1);
    EXPECT_EQ(gameState.fieldOfView, 55.0f);  // no zoom behind the screen

    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(gl.window, &windowWidth, &windowHeight);
    const OptionsLayout layout = optionsLayout(gameState.windowWidth, gameState.windowHeight);
    const auto windowY = [&](float framebufferY) {
        return (gameState.windowHeight - framebufferY) * windowHeight / gameState.windowHeight;
    };
    const double x = windowWidth / 2.0;
    const float soundMiddle = layout.firstBaseline - layout.rowStep * static_cast<int>(OptionLine::Sound) + 10.0f;
    optionsClick(gl.window, GLFW_MOUSE_BUTTON_LEFT, x, windowY(soundMiddle));
    EXPECT_EQ(gameState.options.chosen, static_cast<int>(OptionLine::Sound));
    EXPECT_TRUE(gameState.muted);
    EXPECT_EQ(readFile(configFilePath), "sound_on = 0\napply_at_start = 1\n");
    const float volumeMiddle = layout.firstBaseline - layout.rowStep * static_cast<int>(OptionLine::Volume) + 10.0f;
    optionsClick(gl.window, GLFW_MOUSE_BUTTON_RIGHT, x, windowY(volumeMiddle));
    EXPECT_EQ(gameState.volume, 75);
    optionsClick(gl.window, GLFW_MOUSE_BUTTON_LEFT, x, windowY(layout.titleBaseline + 20.0f));
    EXPECT_EQ(gameState.volume, 75);
    EXPECT_EQ(gameState.options.chosen, static_cast<int>(OptionLine::Volume));
    EXPECT_EQ(readFile(configFilePath), "sound_on = 0\napply_at_start = 1\nvolume = 75\n");
}

// Holding Left or Right: numbers go on stepping with the key's repeats, but
// an on/off line or a list changes once a press (a repeat would flip the
// sound, the window mode or the quality back and forth, rewriting the file
// each time).
TEST_F(OptionsScreen, RepeatsStepNumbersOnly) {
    struct Case {
        OptionLine line;
        std::string (*value)();
        std::string afterPressAndRepeats;
    } cases[] = {
        {OptionLine::Volume, [] { return std::to_string(gameState.volume); }, "90"},
        {OptionLine::Brightness, [] { return std::to_string(std::lround(gameState.brightness * 100)); }, "2"},
        {OptionLine::Sound, [] { return std::string(gameState.muted ? "muted" : "on"); }, "muted"},
        {OptionLine::InvertMouse, [] { return std::string(gameState.invertMouse ? "inverted" : "plain"); },
         "inverted"},
        {OptionLine::Quality, [] { return std::string(qualityName(gameState.quality)); }, "auto"},
        {OptionLine::FrameRateCap, [] { return std::to_string(gameState.refreshRate); }, "120"},
        {OptionLine::FullScreen, [] { return std::string(gameState.fullscreen ? "full screen" : "window"); },
         "full screen"},
        // On since the first change above: one press turns it off.
        {OptionLine::ApplyAtStart, [] { return std::string(gameState.options.applyAtStart ? "on" : "off"); },
         "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(optionLabel(c.line));
        press(GLFW_KEY_O);
        gameState.options.chosen = static_cast<int>(c.line);
        // One repeat is enough to tell: every flip or round of a list
        // taken twice lands elsewhere than taken once.
        press(GLFW_KEY_RIGHT);
        handleKey(gl.window, GLFW_KEY_RIGHT, GLFW_REPEAT, false);
        handleKey(gl.window, GLFW_KEY_RIGHT, GLFW_RELEASE, false);
        EXPECT_EQ(c.value(), c.afterPressAndRepeats);
        press(GLFW_KEY_O);
        if (gameState.fullscreen) setFullscreen(gl.window, false);
    }
}

// The settings file says what the player last saw, whatever the order of
// the screen's changes and the keys: full screen on through the screen, off
// with F11, then a window size: F4 gives that window, not full screen.
TEST_F(OptionsScreen, TheFileFollowsTheKeysAfterTheScreen) {
    const auto fileSays = [this] {
        ConfigSettings settings;
        std::istringstream in(readFile(configFilePath));
        readConfigLines(in, settings);
        return settings;
    };
    press(GLFW_KEY_O);
    gameState.options.chosen = static_cast<int>(OptionLine::FullScreen);
    press(GLFW_KEY_RIGHT);
    ASSERT_TRUE(gameState.fullscreen);
    EXPECT_TRUE(fileSays().fullscreen);
    press(GLFW_KEY_O);
    press(GLFW_KEY_F11);
    ASSERT_FALSE(gameState.fullscreen);
    EXPECT_FALSE(fileSays().fullscreen) << readFile(configFilePath);

    // Full screen again with F11, then a size on the screen.
    press(GLFW_KEY_F11);
    ASSERT_TRUE(gameState.fullscreen);
    EXPECT_TRUE(fileSays().fullscreen);
    press(GLFW_KEY_O);
    gameState.options.chosen = static_cast<int>(OptionLine::WindowSize);
    press(GLFW_KEY_LEFT);
    press(GLFW_KEY_O);
    ASSERT_FALSE(gameState.fullscreen);
    const int width = static_cast<int>(gameState.windowWidth), height = static_cast<int>(gameState.windowHeight);
    EXPECT_FALSE(fileSays().fullscreen) << readFile(configFilePath);
    press(GLFW_KEY_F4);
    EXPECT_FALSE(gameState.fullscreen);
    EXPECT_EQ(static_cast<int>(gameState.windowWidth), width);
    EXPECT_EQ(static_cast<int>(gameState.windowHeight), height);
}

// F9, M, F6 and F7 keep a line the file already has for their setting in
// step; a file without one is left as it is (the keys save nothing there).
TEST_F(OptionsScreen, KeysKeepTheFilesOwnLinesInStep) {
    dir.write("config.txt", "fps = 60\n");
    for (int key : {GLFW_KEY_F9, GLFW_KEY_M, GLFW_KEY_F6, GLFW_KEY_F11, GLFW_KEY_F11}) press(key);
    EXPECT_EQ(readFile(configFilePath), "fps = 60\n");

    resetGameRecords();
    gameState.window = gl.window;
    dir.write("config.txt", "quality = full\r\nsound_on = 1\r\nbrightness = 0\r\nfps = 60\r\n");
    for (int key : {GLFW_KEY_F9, GLFW_KEY_M, GLFW_KEY_F6, GLFW_KEY_F6, GLFW_KEY_F6, GLFW_KEY_F7}) press(key);
    EXPECT_EQ(readFile(configFilePath), "quality = auto\r\nsound_on = 0\r\nbrightness = 2\r\nfps = 60\r\n");
}

// The controls page: the controls line opens it; choose an action, Enter,
// then the new key.  A key another action has swaps the two, and the page
// says so; Backspace cancels the wait, a digit is refused; the last line
// puts every key back.  Each change goes into the file, F4 reads it back.
TEST_F(OptionsScreen, ControlsPageBindsSwapsAndPutsBack) {
    press(GLFW_KEY_O);
    gameState.options.chosen = static_cast<int>(OptionLine::Controls);
    press(GLFW_KEY_ENTER);
    ASSERT_TRUE(gameState.options.controlsPage);
    for (int i = 0; i < static_cast<int>(Action::OpenPanel); ++i) press(GLFW_KEY_DOWN);
    press(GLFW_KEY_ENTER);
    EXPECT_TRUE(gameState.options.waitingForKey);
    press(GLFW_KEY_5);  // the digits stay the digits
    EXPECT_TRUE(gameState.options.waitingForKey);
    EXPECT_EQ(gameState.options.status, "5 stays a digit: press another key");
    press(GLFW_KEY_F);
    EXPECT_FALSE(gameState.options.waitingForKey);
    EXPECT_EQ(gameState.controls.key(Action::OpenPanel), GLFW_KEY_F);
    EXPECT_EQ(readFile(configFilePath), "key_open_panel = F\napply_at_start = 1\n");

    // C is the clue view's: the two swap.
    press(GLFW_KEY_ENTER);
    press(GLFW_KEY_C);
    EXPECT_EQ(gameState.controls.key(Action::OpenPanel), GLFW_KEY_C);
    EXPECT_EQ(gameState.controls.key(Action::ClueView), GLFW_KEY_F);
    EXPECT_EQ(gameState.options.status, "open the panel: C (taken from clue view, which now has F)");
    EXPECT_EQ(readFile(configFilePath), "key_open_panel = C\napply_at_start = 1\nkey_clue_view = F\n");

    // Backspace cancels a wait; Backspace again leaves the page; O closes.
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_ENTER);
    press(GLFW_KEY_BACKSPACE);
    EXPECT_FALSE(gameState.options.waitingForKey);
    EXPECT_EQ(gameState.controls.key(Action::ClueView), GLFW_KEY_F);
    EXPECT_EQ(gameState.options.status, "No key changed");
    press(GLFW_KEY_BACKSPACE);
    EXPECT_FALSE(gameState.options.controlsPage);
    EXPECT_TRUE(gameState.options.open);
    press(GLFW_KEY_O);
    EXPECT_FALSE(gameState.options.open);

    // F4 in a fresh game reads the keys back; the new panel key reaches the
    // stations as the panel's.
    resetGameRecords();
    gameState.window = gl.window;
    configFilePath = dir.file("config.txt");
    applyConfigFile(gl.window);
    EXPECT_EQ(gameState.controls.key(Action::OpenPanel), GLFW_KEY_C);
    EXPECT_EQ(gameState.controls.key(Action::ClueView), GLFW_KEY_F);

    // The last line: every key back to its default, in the file too.
    press(GLFW_KEY_O);
    gameState.options.chosen = static_cast<int>(OptionLine::Controls);
    press(GLFW_KEY_RIGHT);
    press(GLFW_KEY_UP);  // round to the last line
    EXPECT_EQ(gameState.options.chosenAction, kActionCount);
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(gameState.controls.keys, Controls().keys);
    EXPECT_EQ(gameState.options.status, "Every key is back to its default");
    ConfigSettings settings;
    std::istringstream in(readFile(configFilePath));
    readConfigLines(in, settings);
    EXPECT_EQ(settings.bindings.size(), static_cast<size_t>(kActionCount));
    for (const ConfigSettings::Binding& binding : settings.bindings)
        EXPECT_EQ(binding.key, actionRow(binding.action).defaultKey) << actionRow(binding.action).name;
}
