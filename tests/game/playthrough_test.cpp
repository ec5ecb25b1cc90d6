// A whole game, start to banner: the game's start-up (level import included),
// the real physics and the walking controller, the keys through the puzzle
// handler.  The walk runs the frame's movement step (physics step, walking
// move with W held; the window library offers no way to hold a key, so the
// test passes the held key itself); whole frames are rendered only where a
// view's picture is checked.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "app/quality_setting.h"
#include "game/level_codes.h"
#include "game/puzzle_stations.h"
#include "game/station_rule.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/math.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "support/game_records.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kWidth = 1000, kHeight = 800;
const std::string kLevelFolder = "models/update/NewModel_without_PHYSX";

class Playthrough : public testing::Test {
protected:
    void SetUp() override {
        if (!context.ok()) return reportMissingGl();
        resetGameRecords();
        gameState.window = context.window;
        gameState.showFrameTime = false;
        physicsWorld.releasePhysics();  // a fresh world: the capsule at the start
        physicsWorld.initPhysics();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        buildGameResources(game);  // the game's start-up: programs, level import, fireworks, text
        classifyLevelMeshes(game.level);
        // NUBO_SCREENSHOT_QUALITY=fast: the screenshots at the fast preset.
        const char* quality = std::getenv("NUBO_SCREENSHOT_QUALITY");
        Quality preset = Quality::Full;
        if (quality && parseQuality(quality, preset)) setQuality(preset);
    }
    void TearDown() override {
        if (!context.ok()) return;
        releaseGameResources(game);
        resetGameRecords();
        physicsWorld.releasePhysics();
    }

    // One frame of walking with W held toward a point: the frame starts the
    // physics step, moves the capsule and puts the eye on it, then waits for
    // the step.
    void walkFrame(float seconds) {
        gameState.deltaTime = seconds;
        physicsWorld.beginStep();
        Camera::Keys keys;
        keys.w = true;
        physicsWorld.moveCharacter(camera.walkingDisplacement(keys, seconds), seconds);
        camera.position = physicsWorld.characterPosition();
        physicsWorld.endStep();
    }

    // Walks toward (x, z), steering every frame like a player, until there
    // or until the capsule stops making way.  Returns where the eye stopped.
    glm::vec3 walkTo(glm::vec2 target) {
        int stuckFrames = 0;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            glm::vec2 here(camera.position.x, camera.position.z);
            glm::vec2 way = target - here;
            float distance = glm::length(way);
            if (distance < 0.01f) break;
            camera.locked = false;
            camera.pitch = 0.0f;
            camera.yaw = std::atan2(way.y, way.x) / kDegToRad;
            camera.buildViewMatrix();
            walkFrame(std::min(kFrameSeconds, distance / camera.walkSpeed));
            float moved = glm::length(glm::vec2(camera.position.x, camera.position.z) - here);
            stuckFrames = moved < 1e-3f ? stuckFrames + 1 : 0;
            if (stuckFrames > 20) break;
        }
        return camera.position;
    }

    void walkRoute(const std::vector<glm::vec2>& points) {
        for (glm::vec2 p : points) {
            glm::vec3 end = walkTo(p);
            ASSERT_NEAR(end.x, p.x, 0.05f) << "stopped on the way to (" << p.x << ", " << p.y << ") at height " << end.y;
            ASSERT_NEAR(end.z, p.y, 0.05f) << "stopped on the way to (" << p.x << ", " << p.y << ") at height " << end.y;
            ASSERT_NEAR(end.y, 12.0f, 0.05f);
        }
    }

    // Before a station is solved its obstacle stops the walk; the eye keeps
    // its height (nothing climbed).
    void expectBlocked(glm::vec2 from, glm::vec2 toward, float stopX, float stopZ, const char* what) {
        walkRoute({from});
        glm::vec3 end = walkTo(toward);
        EXPECT_NEAR(end.x, stopX, 0.3f) << what;
        EXPECT_NEAR(end.z, stopZ, 0.3f) << what;
        EXPECT_NEAR(end.y, 12.0f, 0.05f) << what;
    }

    void look(float yaw, float pitch) {
        camera.yaw = yaw;
        camera.pitch = pitch;
        camera.buildViewMatrix();
    }

    static void press(int key) { handlePuzzleKey(key); }

    // Renders the scene as the frame's scene pass does and checks that the
    // picture's texture shows where its quad projects: sample points across
    // the picture must carry the texel colour on screen.
    void expectPictureShown(const std::string& meshName, const std::string& textureName, const char* shotName) {
        int index = -1;
        for (size_t i = 0; i < game.level.meshes.size(); ++i)
            if (game.level.meshes[i].name == meshName) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << meshName;

        // A frame as the game renders it; no movement key is held, so the
        // eye stays in the view.
        renderFrame(game);
        glm::mat4 viewProjection = cameraProjection(55.0f, kWidth, kHeight) * camera.view;
        std::vector<unsigned char> screen = readPixels(0, 0, kWidth, kHeight);
        saveShot(screen, shotName);

        int w = 0, h = 0, channels = 0;
        unsigned char* image = stbi_load((kLevelFolder + "/textures/" + textureName).c_str(), &w, &h, &channels, 3);
        ASSERT_NE(image, nullptr) << textureName;
        const std::vector<Vertex>& q = game.level.meshes[index].vertices;
        int samples = 0, matches = 0;
        for (float u = 0.04f; u < 1.0f; u += 0.04f)
            for (float v = 0.04f; v < 1.0f; v += 0.04f) {
                glm::vec3 world = q[0].position + (q[1].position - q[0].position) * u + (q[3].position - q[0].position) * v;
                glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
                int sx = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * kWidth);
                int sy = static_cast<int>((clip.y / clip.w + 1.0f) * 0.5f * kHeight);  // rows from the bottom
                ASSERT_TRUE(sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight) << meshName << " off screen";
                const unsigned char* texel = image + (static_cast<size_t>((1.0f - v) * h) * w + static_cast<size_t>(u * w)) * 3;
                const unsigned char* pixel = &screen[(static_cast<size_t>(sy) * kWidth + sx) * 4];
                ++samples;
                if (std::abs(texel[0] - pixel[0]) < 48 && std::abs(texel[1] - pixel[1]) < 48 &&
                    std::abs(texel[2] - pixel[2]) < 48)
                    ++matches;
            }
        stbi_image_free(image);
        EXPECT_GE(matches, samples * 85 / 100) << meshName << ": " << matches << " of " << samples << " samples";
    }

    // Screenshots go to NUBO_SCREENSHOT_DIR when it is set.
    static void saveShot(const std::vector<unsigned char>& rgba, const char* name) {
        const char* dir = std::getenv("NUBO_SCREENSHOT_DIR");
        if (!dir) return;
        std::vector<unsigned char> flipped(rgba.size());
        size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, flipped.begin() + (kHeight - 1 - y) * row);
        stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), kWidth, kHeight, 4, flipped.data(),
                       static_cast<int>(row));
    }

    // Where a player looks to use a key, the prompt beside the crosshair
    // says so (a picture of it with NUBO_SCREENSHOT_DIR).
    void expectPrompt(bool clue, const char* shot) {
        const StationSign sign = stationSign(puzzles, camera.position, camera.forward);
        EXPECT_EQ(sign.kind, StationSignKind::Keys) << shot;
        if (clue) {
            EXPECT_EQ(sign.keys.clue, ClueKeyAction::OpenClueView) << shot;
        } else {
            EXPECT_EQ(sign.keys.code, CodeKeyAction::OpenCodeView) << shot;
        }
        if (std::getenv("NUBO_SCREENSHOT_DIR")) {
            renderFrame(game);
            saveShot(readPixels(0, 0, kWidth, kHeight), (std::string(shot) + "_prompt").c_str());
        }
    }

    // A screenshot of what the eye sees from where it stands, looking so,
    // when screenshots are asked for: the clues that are not pictures.
    void shootView(float yaw, float pitch, const char* name) {
        if (!std::getenv("NUBO_SCREENSHOT_DIR")) return;
        look(yaw, pitch);
        renderFrame(game);
        saveShot(readPixels(0, 0, kWidth, kHeight), name);
    }

    void openClue(float yaw, float pitch, const char* picture, const char* texture, const char* shot) {
        glm::vec3 standing = camera.position;
        look(yaw, pitch);
        expectPrompt(true, shot);
        press(GLFW_KEY_C);
        ASSERT_TRUE(puzzles.clueViewActive) << picture;
        expectPictureShown(picture, texture, shot);
        press(GLFW_KEY_C);
        EXPECT_FALSE(puzzles.clueViewActive);
        EXPECT_EQ(camera.position, standing);
    }

    void solveHere(size_t station, float yaw, float pitch, const char* shot) {
        glm::vec3 standing = camera.position;
        look(yaw, pitch);
        expectPrompt(false, shot);
        press(GLFW_KEY_E);
        ASSERT_TRUE(puzzles.codeViewActive) << "station " << station;
        EXPECT_EQ(camera.position, puzzles.stations[station].codeViewPoint);
        expectPictureShown("Panel_Station" + std::to_string(station), "panel_s" + std::to_string(station) + ".png",
                           shot);
        for (const char* c = kStationCodes[station]; *c; ++c) press(GLFW_KEY_0 + (*c - '0'));
        if (std::getenv("NUBO_SCREENSHOT_DIR")) {  // the typed digits over the panel
            renderFrame(game);
            saveShot(readPixels(0, 0, kWidth, kHeight), (std::string(shot) + "_typed").c_str());
        }
        press(GLFW_KEY_ENTER);
        ASSERT_TRUE(puzzles.stations[station].solved) << "station " << station;
        EXPECT_EQ(gameState.codeSign, CodeSign::Right);
        gameState.codeSign = CodeSign::None;  // the test's clock stands still: the sign's second ends here
        EXPECT_FALSE(camera.locked);
        EXPECT_EQ(camera.position, standing);
    }

    void expectDisplaced(MeshList list, uint32_t k, glm::vec3 offset) {
        const std::vector<uint32_t>& indices = list == MeshList::Marked ? movableMeshes : doorMeshes;
        const Mesh& m = game.level.meshes[indices[k]];
        EXPECT_TRUE(m.moved) << m.name;
        EXPECT_EQ(m.offset, offset) << m.name;
    }

    GlContext context{kWidth, kHeight};
    InAssetsDir assets;
    GameResources game;  // after the context: its members go first
};

TEST_F(Playthrough, FromTheStartThroughEveryStationToTheBanner) {
    const glm::vec3 away(0, 0, 90), up(0, 20, 0), down(0, -1, 0);

    // Station 0: the vault seen through the peephole.
    walkRoute({{-14, 9}});
    openClue(8.75f, 17.02f, "Clue_Vault_Code", "clue_s0_vault.png", "clue0_vault");
    expectBlocked({-10, -8}, {2, -8}, -7.0f, -8.0f, "portcullis");
    walkRoute({{-10, -8}, {-14, 9}});
    solveHere(0, 90.0f, 20.99f, "code0");
    expectDisplaced(MeshList::Marked, 2, up);
    expectDisplaced(MeshList::Marked, 7, away);
    expectDisplaced(MeshList::Marked, 8, away);

    // Station 1: the lamps of room C.
    walkRoute({{-10, -8}, {2, -8}, {2, -3}});
    expectBlocked({6, 4}, {6, 12}, 6.0f, 6.1f, "door of room C");
    walkRoute({{2, -3}});
    shootView(-50.0f, 3.0f, "clue1_lamps");
    solveHere(1, -17.24f, 29.96f, "code1");
    expectDisplaced(MeshList::Marked, 1, away);

    // Station 2: the board in room 4, through the clue view.
    walkRoute({{6, 4}, {6, 12}, {20, 11}});
    shootView(138.0f, 8.5f, "clue2_legend");
    openClue(1.82f, 2.06f, "Clue_Room4_Board", "clue_s2_board.png", "clue2_board");
    expectBlocked({38, 14}, {52, 14}, 42.4f, 14.0f, "crates");
    walkRoute({{20, 11}});
    solveHere(2, 51.34f, 15.70f, "code2");
    expectDisplaced(MeshList::Marked, 0, away);
    expectDisplaced(MeshList::Marked, 4, away);

    // Station 3: the clock.
    walkRoute({{38, 14}, {52, 14}, {60, 11}});
    expectBlocked({65, 12}, {65, -2}, 65.0f, 9.5f, "bar and great doors");
    walkRoute({{60, 11}});
    shootView(14.0f, 17.0f, "clue3_clock");
    solveHere(3, 46.17f, 26.79f, "code3");
    expectDisplaced(MeshList::Marked, 3, away);
    expectDisplaced(MeshList::Door, 0, away);
    expectDisplaced(MeshList::Door, 1, away);

    // Station 4: the dice.
    walkRoute({{65, 10}});
    shootView(-90.0f, 2.0f, "junction_long_hall");  // through the great doors: the three ways on
    walkRoute({{65, -2}, {95, -3}, {104, 6}});
    walkRoute({{95, -3}});
    expectBlocked({79, 1}, {79, 11}, 79.0f, 5.9f, "barrier into room 5");
    expectBlocked({90, -5}, {90, -16}, 90.0f, -8.9f, "barrier into the north hall");
    walkRoute({{95, -3}, {104, 6}});
    shootView(77.0f, -38.0f, "clue4_dice");
    solveHere(4, 26.70f, 4.88f, "code4");
    expectDisplaced(MeshList::Marked, 5, down);
    expectDisplaced(MeshList::Marked, 6, down);

    // Station 5: the sequence, past the lowered barrier.
    walkRoute({{95, -3}, {79, 1}, {79, 11}, {86, 11}});
    solveHere(5, 127.22f, 4.06f, "code5");

    // Station 6: three booths, their clues in turn, then the code.
    walkRoute({{79, 11}, {79, 1}, {90, -5}, {90, -16}, {88, -16}});
    openClue(-160.17f, 25.81f, "Clue_BoothA_Digit", "clue_s6_a.png", "clue6_a");
    walkRoute({{90, -35}, {73.5f, -38}, {73.5f, -44}});
    openClue(-64.89f, 20.95f, "Clue_BoothB_Digit", "clue_s6_b.png", "clue6_b");
    walkRoute({{73.5f, -38}, {95, -35}, {119, -35}, {119, -41.8f}});
    openClue(180.0f, 25.53f, "Clue_BoothC_Digit", "clue_s6_c.png", "clue6_c");
    walkRoute({{119, -35}, {82, -35}, {82, -40}});
    EXPECT_EQ(gameState.bannerMessage, "");
    solveHere(6, -159.96f, -0.96f, "code6");
    EXPECT_EQ(gameState.bannerMessage, "YOU WON...but you will stay here");
    for (size_t k = 0; k < 7; ++k) EXPECT_TRUE(puzzles.stations[k].solved);
}

}  // namespace
