// The options screen's logic: how each line steps, what it shows, what the
// settings file gets, the window sizes offered and where a click lands.
#include <sstream>

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/game_state.h"
#include "app/options_menu.h"
#include "support/game_records.h"

// Exercises the option lines as plain data, opening no window. An OptionValues is stepped by
// stepOption, turned into screen text by optionValueText and into settings lines by
// optionConfigValues; one test fills it from the global gameState through optionValuesOf instead.
// Loops reach a line by casting an index below kOptionLineCount to OptionLine, so the expected
// tables and file text depend on that enum's order. The last two tests cover the window sizes that
// stepping walks through, and the layout that optionLineAt searches for a click.
TEST(OptionsMenu, ValuesStepWithinTheirLimits) {
    // Sorted by width, then height. Stepping follows this order: the default 1000 x 800 goes up to
    // 1280 x 720 and down to 800 x 600, and the last entry goes round to the first. A size not in
    // the list moves to its neighbour in the order, so 1100 x 900 steps down to 1000 x 800.
    const std::vector<WindowSize> sizes = {{800, 600}, {1000, 800}, {1280, 720}, {1280, 1024}};
    struct Case {
        OptionLine line;
        // An empty body keeps the default of OptionValues, so those rows also depend on the
        // defaults. The lambdas must capture nothing, or they would not convert to this function
        // pointer.
        void (*set)(OptionValues& v);  // the value before
        int direction;
        // False where a number already stands at its limit, such as volume 100 stepped up. Lists
        // and on/off lines go round instead, so they report a change in either direction.
        bool changes;
        // Volume moves to the next multiple of five rather than by five: 73 goes down to 70 and up
        // to 75, and 3 goes down to 0.
        std::string shown;             // the value after, as the screen shows it
    } cases[] = {
        {OptionLine::Volume, [](OptionValues&) {}, -1, true, "75"},
        {OptionLine::Volume, [](OptionValues& v) { v.volume = 73; }, -1, true, "70"},
        {OptionLine::Volume, [](OptionValues& v) { v.volume = 73; }, +1, true, "75"},
        {OptionLine::Volume, [](OptionValues& v) { v.volume = 100; }, +1, false, "100"},
        {OptionLine::Volume, [](OptionValues& v) { v.volume = 0; }, -1, false, "0"},
        {OptionLine::Volume, [](OptionValues& v) { v.volume = 3; }, -1, true, "0"},
        {OptionLine::Quality, [](OptionValues&) {}, +1, true, "auto"},
        {OptionLine::Quality, [](OptionValues&) {}, -1, true, "fast"},
        {OptionLine::Quality, [](OptionValues& v) { v.quality = Quality::Fast; }, +1, true, "full"},
        {OptionLine::Sound, [](OptionValues&) {}, -1, true, "off"},
        {OptionLine::Sound, [](OptionValues& v) { v.soundOn = false; }, +1, true, "on"},
        {OptionLine::MouseSensitivity, [](OptionValues&) {}, +1, true, "110 %"},
        {OptionLine::MouseSensitivity, [](OptionValues& v) { v.mouseSensitivity = 10; }, -1, false, "10 %"},
        {OptionLine::MouseSensitivity, [](OptionValues& v) { v.mouseSensitivity = 500; }, +1, false, "500 %"},
        {OptionLine::InvertMouse, [](OptionValues&) {}, +1, true, "on"},
        {OptionLine::FieldOfView, [](OptionValues&) {}, +1, true, "60 degrees"},
        {OptionLine::FieldOfView, [](OptionValues& v) { v.fieldOfView = 90; }, +1, false, "90 degrees"},
        {OptionLine::FieldOfView, [](OptionValues& v) { v.fieldOfView = 40; }, -1, false, "40 degrees"},
        {OptionLine::FrameRateCap, [](OptionValues&) {}, +1, true, "120 FPS"},
        {OptionLine::FrameRateCap, [](OptionValues&) {}, -1, true, "30 FPS"},
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = 144; }, +1, true, "none"},
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = -1; }, +1, true, "30 FPS"},  // round
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = 30; }, -1, true, "none"},
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = 45; }, +1, true, "60 FPS"},
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = 45; }, -1, true, "30 FPS"},
        {OptionLine::FrameRateCap, [](OptionValues& v) { v.frameRateCap = -7; }, -1, true, "144 FPS"},
        {OptionLine::FullScreen, [](OptionValues&) {}, +1, true, "on"},
        {OptionLine::WindowSize, [](OptionValues&) {}, +1, true, "1280 x 720"},
        {OptionLine::WindowSize, [](OptionValues&) {}, -1, true, "800 x 600"},
        {OptionLine::WindowSize, [](OptionValues& v) { v.windowSize = {1280, 1024}; }, +1, true, "800 x 600"},
        {OptionLine::WindowSize, [](OptionValues& v) { v.windowSize = {1100, 900}; }, -1, true, "1000 x 800"},
        {OptionLine::Brightness, [](OptionValues&) {}, +1, true, "0.01"},
        {OptionLine::Brightness, [](OptionValues&) {}, -1, false, "0.00"},
        {OptionLine::Brightness, [](OptionValues& v) { v.brightness = 20; }, +1, false, "0.20"},
        {OptionLine::ApplyAtStart, [](OptionValues&) {}, +1, true, "on"},
        {OptionLine::LookSpeed, [](OptionValues&) {}, +1, true, "105 degrees/s"},
        {OptionLine::LookSpeed, [](OptionValues& v) { v.lookSpeed = 360; }, +1, false, "360 degrees/s"},
        {OptionLine::LookSpeed, [](OptionValues& v) { v.lookSpeed = 30; }, -1, false, "30 degrees/s"},
        {OptionLine::WalkKeys, [](OptionValues&) {}, -1, true, "toggle"},
        {OptionLine::KeypadDigits, [](OptionValues&) {}, +1, true, "on"},
        {OptionLine::Controls, [](OptionValues&) {}, +1, false, "Enter"},  // a page, opened by the screen
    };
    for (const Case& c : cases) {
        // New values for each case, so no step carries over into the next row.
        OptionValues values;
        c.set(values);
        // Built before the step, so a failure names the value the case started from.
        SCOPED_TRACE(testing::Message() << optionLabel(c.line) << " from " << optionValueText(values, c.line)
                                        << ", direction " << c.direction);
        // The step changes values in place, so it has to run before the text is read below.
        EXPECT_EQ(stepOption(values, c.line, c.direction, sizes), c.changes);
        // Checked for refused steps too: a false result must also leave the shown value as it was.
        EXPECT_EQ(optionValueText(values, c.line), c.shown);
    }
    // A size is the windowed window's: stepping it leaves full screen.
    OptionValues values;
    values.fullscreen = true;
    EXPECT_TRUE(stepOption(values, OptionLine::WindowSize, +1, sizes));
    EXPECT_FALSE(values.fullscreen);
    EXPECT_FALSE(stepOption(values, OptionLine::WindowSize, +1, {}));  // no sizes known
}

// What each line writes is what F4 reads back as the same value.
TEST(OptionsMenu, FileLinesReadBackAsTheValues) {
    // Each value set here differs from what a fresh game shows, so a line that was dropped on the
    // way could not pass unnoticed.
    OptionValues values;
    values.quality = Quality::Fast;
    values.volume = 35;
    values.soundOn = false;
    values.mouseSensitivity = 250;
    values.invertMouse = true;
    values.fieldOfView = 75;
    // -1 stands for no cap; the screen shows it as "none".
    values.frameRateCap = -1;
    values.fullscreen = true;
    values.windowSize = {1280, 720};
    // Brightness is held in whole hundredths: 7 is 0.07 in the game.
    values.brightness = 7;
    values.lookSpeed = 150;
    values.walkToggles = true;
    values.keypadDigits = true;
    values.applyAtStart = true;
    std::string text;
    // Each pass hands the text so far back in, and a key it does not have yet is added at the end,
    // so the file follows the enum's order. The window size adds two lines and the controls line
    // adds none.
    for (int i = 0; i < kOptionLineCount; ++i)
        text = withConfigValues(text, optionConfigValues(values, static_cast<OptionLine>(i)));
    EXPECT_EQ(text,
              "quality = fast\nvolume = 35\nsound_on = 0\nmouse_sensitivity = 250\ninvert_mouse = 1\n"
              "field_of_view = 75\nfps = -1\nfullscreen = 1\nwindow_width = 1280\nwindow_height = 720\n"
              "brightness = 7\nlook_speed = 150\nwalk_toggles = 1\nkeypad_digits = 1\napply_at_start = 1\n");
    ConfigSettings settings;
    std::istringstream in(text);
    readConfigLines(in, settings);
    EXPECT_TRUE(settings.notes.empty());
    EXPECT_EQ(settings.quality, Quality::Fast);
    EXPECT_EQ(settings.volume, 35);
    // The has flags tell a line that says off from a line that is absent: sound_on = 0 must give
    // hasSoundOn true and soundOn false.
    EXPECT_TRUE(settings.hasSoundOn);
    EXPECT_FALSE(settings.soundOn);
    EXPECT_EQ(settings.mouseSensitivity, 250);
    EXPECT_TRUE(settings.invertMouse);
    EXPECT_EQ(settings.fieldOfView, 75);
    EXPECT_EQ(settings.fps, -1);
    EXPECT_TRUE(settings.hasFullscreen && settings.fullscreen);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_TRUE(settings.hasBrightness);
    EXPECT_EQ(settings.brightness, 7);
    EXPECT_TRUE(settings.hasApplyAtStart && settings.applyAtStart);
    EXPECT_EQ(settings.lookSpeed, 150);
    EXPECT_TRUE(settings.hasWalkToggles && settings.walkToggles);
    EXPECT_TRUE(settings.hasKeypadDigits && settings.keypadDigits);
}

TEST(OptionsMenu, ShowsTheGamesOwnSettings) {
    // gameState is global, and the defaults expected below hold only for a game nothing has
    // touched yet.
    FreshGameRecords fresh;
    OptionValues values = optionValuesOf(gameState);
    // This table and the labels are indexed by OptionLine, so a line added or moved in the enum
    // needs the same change in both. Entries left out at the end would be null pointers.
    const char* defaults[kOptionLineCount] = {"full",  "80",           "on",   "100 %", "off",   "55 degrees",
                                              "60 FPS", "off",         "1000 x 800", "0.00", "90 degrees/s",
                                              "hold",  "off",          "Enter", "off"};
    const char* labels[kOptionLineCount] = {"quality",       "volume",        "sound",         "mouse sensitivity",
                                            "invert mouse",  "field of view", "frame-rate cap", "full screen",
                                            "window size",   "brightness",    "look keys' speed", "walk keys",
                                            "keypad digits", "controls",      "apply at start"};
    for (int i = 0; i < kOptionLineCount; ++i) {
        EXPECT_STREQ(optionLabel(static_cast<OptionLine>(i)), labels[i]);
        EXPECT_EQ(optionValueText(values, static_cast<OptionLine>(i)), defaults[i]) << labels[i];
    }
    // A zoom is not the field of view; F6 three times is 0.03.
    gameState.fieldOfView = 30;
    // The float sum need not be exactly 0.03, so turning it into hundredths has to round; cutting
    // off the fraction could give 2.
    gameState.brightness = 0.01f + 0.01f + 0.01f;
    gameState.refreshRate = -1;
    gameState.muted = true;
    // values is a snapshot, so the changes to gameState show only after it is taken again.
    values = optionValuesOf(gameState);
    EXPECT_EQ(values.fieldOfView, 55);
    EXPECT_EQ(values.brightness, 3);
    EXPECT_EQ(optionValueText(values, OptionLine::FrameRateCap), "none");
    EXPECT_FALSE(values.soundOn);
}

TEST(OptionsMenu, WindowSizesThatFitTheScreen) {
    std::vector<WindowSize> sizes = windowSizesFitting(1280, 1024);
    // An ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front().width, 640);
    EXPECT_EQ(sizes.back().width, 1280);
    // The limit is inclusive: a window exactly as large as the screen is still offered.
    EXPECT_EQ(sizes.back().height, 1024);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_LE(sizes[i].width, 1280);
        EXPECT_LE(sizes[i].height, 1024);
        if (i > 0) {
            // Strictly rising by width, then by height, which rules out duplicates and gives the
            // order that stepping relies on.
            EXPECT_TRUE(sizes[i - 1].width < sizes[i].width ||
                        (sizes[i - 1].width == sizes[i].width && sizes[i - 1].height < sizes[i].height));
        }
    }
    EXPECT_EQ(windowSizesFitting(800, 600).size(), 2u);   // 640 x 480, 800 x 600
    EXPECT_TRUE(windowSizesFitting(600, 400).empty());
    // A screen of 0 x 0 filters nothing out: it yields as many sizes as an enormous one.
    EXPECT_EQ(windowSizesFitting(0, 0).size(), windowSizesFitting(100000, 100000).size());
}

TEST(OptionsMenu, LayoutFitsAndClicksFindTheirLine) {
    for (float height : {800.0f, 1024.0f, 600.0f, 480.0f}) {
        SCOPED_TRACE(height);
        const OptionsLayout layout = optionsLayout(1000, height);
        // y grows upwards from the bottom edge. The 36 pixels kept for the title above its
        // baseline are measured at scale 0.75, hence the division.
        EXPECT_LE(layout.titleBaseline + 36.0f * layout.scale / 0.75f, height);
        EXPECT_GE(layout.footerBaseline - 12.0f * layout.scale, 0.0f);
        EXPECT_GT(layout.valueX, layout.labelX);
        for (int i = 0; i < kOptionLineCount; ++i) {
            // Rows run downwards, so line i lies i row steps below the first baseline.
            const float baseline = layout.firstBaseline - layout.rowStep * i;
            // A click on the text's middle, just above the baseline and just
            // under the capitals, finds the line.
            EXPECT_EQ(optionLineAt(layout, 500, baseline + 12.0f * layout.scale), i);
            EXPECT_EQ(optionLineAt(layout, 500, baseline + 2.0f), i);
            EXPECT_EQ(optionLineAt(layout, 500, baseline + 30.0f * layout.scale), i);
        }
        // Clicks on the title or the footer belong to no line and must give -1, not the nearest
        // row.
        EXPECT_EQ(optionLineAt(layout, 500, layout.titleBaseline + 10.0f), -1);
        EXPECT_EQ(optionLineAt(layout, 500, layout.footerBaseline), -1);
    }
}
