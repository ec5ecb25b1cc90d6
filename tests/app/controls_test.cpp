// The player's controls: every action's key written to config.txt and read
// back by F4, keys that swap, names that are no key, the texts that name the
// keys bound now, walking without holding a key (on the real physics world)
// and looking with keys.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/config_write.h"
#include "app/controls.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/overlay.h"
#include "app/quality_setting.h"
#include "game/puzzle_stations.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "support/gl_context.h"
#include "support/game_records.h"
#include "tests/physics/physics_fixtures.h"

namespace {

std::vector<int> handedOn;
void recordHandedOn(int key) { handedOn.push_back(key); }

class KeysOnTheWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!gl.ok()) {
            reportMissingGl();
            return;
        }
        resetGameRecords();
        gameState.window = gl.window;
        handedOn.clear();
        puzzleKeyHandler = recordHandedOn;
        configFilePath = dir.file("config.txt");
    }
    void TearDown() override {
        configFilePath = "config.txt";
        resetGameRecords();
    }
    // F4, its console lines.
    std::string applyFile() {
        testing::internal::CaptureStdout();
        applyConfigFile(gl.window);
        return testing::internal::GetCapturedStdout();
    }

    GlContext gl{320, 240};
    TempDir dir;
};

// Every settings name of the file: F4 takes a line for a key when the key's
// name is anywhere in it, so no name may hold another.
const char* const kOtherSettings[] = {"window_width",   "window_height",     "fps",          "quality",
                                      "visibility_pass", "volume",           "mouse_sensitivity",
                                      "invert_mouse",    "field_of_view",    "sound_on",     "brightness",
                                      "fullscreen",      "apply_at_start",   "keypad_digits", "walk_toggles",
                                      "look_speed"};

}  // namespace

TEST(ControlsTable, EveryActionHasARowKeyAndNameOfItsOwn) {
    std::vector<std::string> names(std::begin(kOtherSettings), std::end(kOtherSettings));
    std::set<int> keys;
    for (size_t i = 0; i < kActionRows.size(); ++i) {
        const ActionRow& row = kActionRows[i];
        EXPECT_EQ(static_cast<size_t>(row.action), i) << row.name;
        EXPECT_TRUE(bindableKey(row.defaultKey)) << row.name;
        EXPECT_TRUE(keys.insert(row.defaultKey).second) << row.name << " shares its default key";
        names.push_back(row.setting);
    }
    for (const std::string& a : names)
        for (const std::string& b : names) {
            if (a != b) {
                EXPECT_EQ(a.find(b), std::string::npos) << a << " holds " << b;
            }
        }
    // Every key with a name reads back from it, in any letter case.
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
        const std::string name = keyName(key);
        if (name.compare(0, 4, "Key ") == 0) continue;
        int read = -1;
        EXPECT_TRUE(keyFromName(name, read)) << name;
        EXPECT_EQ(read, key) << name;
        std::string lower;
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(keyFromName(lower, read) && read == key) << lower;
    }
    int key = 0;
    EXPECT_FALSE(keyFromName("", key));
    EXPECT_FALSE(keyFromName("Key 5", key));
    EXPECT_FALSE(keyFromName("Shift", key));
}

// At the default keys the help screen, its block of controls and every
// prompt read as they always have; a rebound key shows in all of them.
TEST(ControlsTable, TextsNameTheKeysBoundNow) {
    Controls controls;
    const std::array<std::string, 11> help = helpLines(controls);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(help[i], kHelpLines[i]);
    const std::vector<std::string> block = controlLines(controls);
    ASSERT_EQ(block.size(), 12u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], kControlLines[i]);
    EXPECT_EQ(soundHelpLine(controls), kSoundHelpLine);
    EXPECT_EQ(optionsHelpLine(controls), kOptionsHelpLine);
    EXPECT_EQ(promptCodeText(controls), kPromptCodeText);
    EXPECT_EQ(promptClueText(controls), kPromptClueText);
    EXPECT_EQ(aimSignText(controls), kAimSignText);
    EXPECT_EQ(stepBackSignText(controls), kStepBackSignText);
    EXPECT_EQ(codeViewSignText(controls), kCodeViewSignText);
    EXPECT_EQ(clueViewSignText(controls), kClueViewSignText);
    EXPECT_EQ(withBoundKeys(kOpenPanelFirstTemplate, controls), kOpenPanelFirstText);
    EXPECT_EQ(withBoundKeys(kSoftwareRendererHintTemplate, controls), kSoftwareRendererHint);

    controls.key(Action::OpenPanel) = GLFW_KEY_F;
    controls.key(Action::Help) = GLFW_KEY_F10;
    controls.key(Action::ConfirmCode) = GLFW_KEY_KP_ENTER;
    controls.key(Action::ClueView) = GLFW_KEY_V;
    EXPECT_EQ(helpLines(controls)[1], "F10 - Help ");
    EXPECT_EQ(helpLines(controls)[2], kHelpLines[2]);
    EXPECT_EQ(controlLines(controls)[5], "F / V - code view / clue view on/off");
    EXPECT_EQ(controlLines(controls)[6], "0-9, Keypad Enter - type a code, confirm it");
    EXPECT_EQ(promptCodeText(controls), "F  open the panel");
    EXPECT_EQ(codeViewSignText(controls), "0-9  type     Keypad Enter  confirm     Space  clear     F  leave");
    EXPECT_EQ(withBoundKeys("press {key_clue_view}; {nothing} {key_clue_view", controls),
              "press V; {nothing} {key_clue_view");
}

// Every action's key through the file: the screen's writer puts the line
// in, F4 reads it back and the key then does the action.
TEST_F(KeysOnTheWindow, EveryBindingIsWrittenAndReadBackByF4) {
    for (const ActionRow& row : kActionRows) {
        SCOPED_TRACE(row.name);
        resetGameRecords();
        gameState.window = gl.window;
        dir.write("config.txt", "fps = 60\n");
        std::string error;
        ASSERT_TRUE(writeConfigValues(configFilePath, {{row.setting, "g"}}, error)) << error;
        const std::string console = applyFile();
        EXPECT_EQ(console, "") << console;
        EXPECT_EQ(gameState.controls.key(row.action), GLFW_KEY_G);
        Action action = Action::WalkForward;
        EXPECT_TRUE(actionOfKey(gameState.controls, GLFW_KEY_G, action) && action == row.action);
        EXPECT_FALSE(actionOfKey(gameState.controls, row.defaultKey, action)) << "the old key still acts";
    }
    // The keypad, walk and look options read back too.
    dir.write("config.txt", "keypad_digits = 1\nwalk_toggles = 1\nlook_speed = 180\n");
    resetGameRecords();
    EXPECT_EQ(applyFile(), "");
    EXPECT_TRUE(gameState.controls.keypadDigits);
    EXPECT_TRUE(gameState.controls.walkToggles);
    EXPECT_EQ(gameState.controls.lookSpeed, 180);
}

// A key another action has: the two swap, said on the console.  A name that
// is no key, a digit and Escape: one line each, naming the line, and the
// key stays.
TEST_F(KeysOnTheWindow, SwapsAndRefusals) {
    dir.write("config.txt", "key_open_panel = C\n");
    EXPECT_EQ(applyFile(), "CONFIG FILE: key_open_panel took C from key_clue_view, which now has E\n");
    EXPECT_EQ(gameState.controls.key(Action::OpenPanel), GLFW_KEY_C);
    EXPECT_EQ(gameState.controls.key(Action::ClueView), GLFW_KEY_E);

    resetGameRecords();
    gameState.window = gl.window;
    dir.write("config.txt",
              "key_hint = Banana\nkey_open_panel = 5\nkey_clue_view = Keypad 3\nkey_options = escape\nkey_mute\n");
    EXPECT_EQ(applyFile(),
              "CONFIG FILE: key_hint \"Banana\" is not a key, line ignored\n"
              "CONFIG FILE: key_open_panel \"5\": the digits stay the digits, line ignored\n"
              "CONFIG FILE: key_clue_view \"Keypad 3\": the digits stay the digits, line ignored\n"
              "CONFIG FILE: key_options \"escape\": Escape stays quit, line ignored\n"
              "CONFIG FILE: no \"= \" after key_mute, line ignored\n");
    const Controls defaults;
    EXPECT_EQ(gameState.controls.keys, defaults.keys);
}

// The keys act where they are bound: the panel's key goes to the stations
// as the open-panel key, the old E goes as a key of no action; F1's help
// moves to F10; the keypad types codes only when asked to.
TEST_F(KeysOnTheWindow, BoundKeysActAndTheOldOnesDoNot) {
    Action swapped = Action::WalkForward;
    EXPECT_FALSE(bindKey(gameState.controls, Action::Help, GLFW_KEY_F10, swapped));
    handleKey(gl.window, GLFW_KEY_F1, GLFW_PRESS, false);
    EXPECT_FALSE(gameState.showHelp);
    handleKey(gl.window, GLFW_KEY_F10, GLFW_PRESS, false);
    EXPECT_TRUE(gameState.showHelp);
    EXPECT_EQ(handedOn, std::vector<int>{GLFW_KEY_F1});  // a key of no action goes on, as always

    // At the stations: the digits typed from the keypad only with the option.
    puzzleKeyHandler = handlePuzzleKey;
    handleKey(gl.window, GLFW_KEY_KP_4, GLFW_PRESS, false);
    EXPECT_EQ(gameState.statusMessage, "");
    gameState.controls.keypadDigits = true;
    for (int key : {GLFW_KEY_KP_4, GLFW_KEY_7, GLFW_KEY_KP_2}) handleKey(gl.window, key, GLFW_PRESS, false);
    EXPECT_EQ(gameState.statusMessage, "472");
    gameState.controls.key(Action::ClearCode) = GLFW_KEY_X;
    handleKey(gl.window, GLFW_KEY_SPACE, GLFW_PRESS, false);
    EXPECT_EQ(gameState.statusMessage, "472");
    handleKey(gl.window, GLFW_KEY_X, GLFW_PRESS, false);
    EXPECT_EQ(gameState.statusMessage, "");
}

TEST(WalkLatch, PressesLatchAndEndTheWalk) {
    Controls holds, toggles;
    toggles.walkToggles = true;
    const std::array<bool, 4> none{}, backHeld{false, true, false, false};
    struct Case {
        const char* name;
        const Controls* controls;
        std::vector<Action> presses;
        std::array<bool, 4> held;
        std::array<bool, 4> ways;  // forward, back, left, right
    } cases[] = {
        {"nothing pressed", &holds, {}, none, {false, false, false, false}},
        {"auto-walk", &holds, {Action::AutoWalk}, none, {true, false, false, false}},
        {"auto-walk twice", &holds, {Action::AutoWalk, Action::AutoWalk}, none, {false, false, false, false}},
        {"auto-walk, then a walk key", &holds, {Action::AutoWalk, Action::WalkLeft}, none, {false, false, false, false}},
        {"auto-walk, another key", &holds, {Action::AutoWalk, Action::Hint}, none, {true, false, false, false}},
        {"holding keys: a press latches nothing", &holds, {Action::WalkBack}, none, {false, false, false, false}},
        {"a held key walks", &holds, {}, backHeld, {false, true, false, false}},
        {"toggling: a press walks", &toggles, {Action::WalkBack}, none, {false, true, false, false}},
        {"toggling: the same key stops", &toggles, {Action::WalkBack, Action::WalkBack}, none,
         {false, false, false, false}},
        {"toggling: another key turns", &toggles, {Action::WalkBack, Action::WalkRight}, none,
         {false, false, false, true}},
        {"toggling: auto-walk ends it", &toggles, {Action::WalkBack, Action::AutoWalk}, none,
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkLatch latch;
        for (Action action : c.presses) pressWalkKey(latch, *c.controls, action);
        EXPECT_EQ(walkWays(latch, c.held), c.ways);
    }
}

TEST(LookKeys, TurnAtTheirSpeedAndStopAtThePitchLimits) {
    float yaw = 0, pitch = 0;
    LookKeys keys;
    keys.right = true;
    keys.up = true;
    lookKeysTurn(keys, 90, 0.5f, yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 45.0f);
    EXPECT_FLOAT_EQ(pitch, 45.0f);
    keys = LookKeys();
    keys.left = keys.right = true;  // both: no turn
    lookKeysTurn(keys, 90, 0.5f, yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 0.0f);
    EXPECT_FLOAT_EQ(pitch, 0.0f);

    Camera eye;
    eye.turn(30.0f, 200.0f);
    EXPECT_FLOAT_EQ(eye.yaw, -60.0f);
    EXPECT_FLOAT_EQ(eye.pitch, 85.0f);
    eye.turn(0.0f, -400.0f);
    EXPECT_FLOAT_EQ(eye.pitch, -69.0f);
}

// The auto-walk key on the real physics world: one press and the capsule
// walks on to the wall ahead and stays there; pressed again, or a walk key,
// or a view taking the eye, and the walk ends.
TEST_F(KeysOnTheWindow, AutoWalkWalksToTheWallAndStops) {
    physicsWorld.releasePhysics();
    physicsWorld.initPhysics();
    LevelActor* actor = physicsWorld.createLevelActor();
    for (const MeshData& mesh : {boxMesh({-100, -1, -100}, {100, 0, 100}), boxMesh({20, 0, -50}, {21, 20, 50})})
        physicsWorld.addLevelMeshShape(actor, mesh.vertices, mesh.indices);
    const auto stand = [] {
        physicsWorld.placeCharacter(glm::dvec3(0, standingCentre(0), 0));
        camera = Camera();
        camera.position = physicsWorld.characterPosition();
        camera.yaw = 0;  // looking along +x, at the wall
        camera.buildViewMatrix();
    };
    const auto walkFrames = [](int frames) {
        gameState.deltaTime = 1.0f / 60.0f;
        for (int i = 0; i < frames; ++i) camera.moveWalking(gameState.window);
        return camera.position;
    };
    const auto press = [this](int key) { handleKey(gl.window, key, GLFW_PRESS, false); };

    stand();
    EXPECT_NEAR(walkFrames(30).x, 0.0f, 1e-4) << "nothing held, nothing latched";
    press(GLFW_KEY_R);
    const float halfSecond = walkFrames(30).x;
    EXPECT_NEAR(halfSecond, 6.0f, 0.1f);  // 12 units a second
    const glm::vec3 atWall = walkFrames(240);
    EXPECT_NEAR(atWall.x, 20.0 - capsuleReach, 0.05);
    EXPECT_NEAR(walkFrames(60).x, atWall.x, 1e-4) << "pushing on at the wall";
    press(GLFW_KEY_R);
    camera.yaw = 180;  // turned round: no walk latched any more
    camera.buildViewMatrix();
    EXPECT_NEAR(walkFrames(30).x, atWall.x, 1e-4);

    // A walk key ends it; so does a view taking the eye.
    stand();
    press(GLFW_KEY_R);
    walkFrames(10);
    press(GLFW_KEY_S);
    const float stopped = camera.position.x;
    EXPECT_GT(stopped, 1.0f);
    EXPECT_EQ(walkFrames(30).x, stopped);
    stand();
    press(GLFW_KEY_R);
    camera.locked = true;
    walkFrames(1);
    camera.locked = false;
    EXPECT_FALSE(gameState.walk.autoWalk);
    physicsWorld.releasePhysics();
}
