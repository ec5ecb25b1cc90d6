// The game's own start-up on the real level in a 1000 x 800 window, for the
// tests that compare pictures of it, and the comparisons they make.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "game/puzzle_stations.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/math.h"
#include "render/shadow_maps.h"
#include "support/gl_context.h"
#include "support/game_records.h"
#include "app/frame_steps.h"

// The game started on the real level in a window of its own, 1000 x 800
// with `samples` per pixel of the window's framebuffer (0: one); stopped
// when it goes.  Tests that need two windows make two, one after the other.
struct LevelGame {
    static constexpr int kWidth = 1000, kHeight = 800;

    explicit LevelGame(int samples = 0) : context(kWidth, kHeight, false, samples) {
        if (!context.ok()) return;
        resetGameRecords();
        gameState.window = context.window;
        gameState.windowWidth = kWidth;
        gameState.windowHeight = kHeight;
        physicsWorld.releasePhysics();
        physicsWorld.initPhysics();
        setInitialGlState();
        testing::internal::CaptureStdout();
        buildGameResources(game);
        testing::internal::GetCapturedStdout();
    }
    ~LevelGame() {
        if (!context.ok()) return;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_CULL_FACE);
        releaseGameResources(game);
        resetGameRecords();
        physicsWorld.releasePhysics();
    }
    LevelGame(const LevelGame&) = delete;
    LevelGame& operator=(const LevelGame&) = delete;

    // The game's frame from the camera as it stands, without the update, the
    // sparks (they differ from frame to frame) and the HUD text.
    FrameContext frame() const {
        FrameContext frame = frameContextOf(gameState);
        frame.view = playerView(gameState, camera, frame.quality.scale);
        frame.parts.update = frame.parts.fireworks = frame.parts.text = false;
        return frame;
    }

    // Draws the frame with the game's steps; returns the window's picture.
    std::vector<unsigned char> drawPicture(FrameContext frame) {
        runFrameSteps(game, frame);
        glFinish();
        return readPixels(0, 0, kWidth, kHeight);
    }

    GlContext context;
    InAssetsDir assets;  // the level, the shader files and the font
    GameResources game;
};

// The camera placed at a point looking along a direction, locked there.
inline void lookFrom(const glm::vec3& position, const glm::vec3& direction) {
    camera = Camera();
    camera.position = position;
    camera.forward = glm::normalize(direction);
    camera.locked = true;
}

class GameOnTheLevel : public testing::Test {
protected:
    static constexpr int kWidth = LevelGame::kWidth, kHeight = LevelGame::kHeight;

    void SetUp() override {
        if (!context.ok()) return reportMissingGl();
    }

    glm::mat4 viewProjection() const {
        return cameraProjection(gameState.fieldOfView, kWidth, kHeight) * camera.buildViewMatrix();
    }
    FrameContext frame() const { return level.frame(); }
    std::vector<unsigned char> drawPicture(FrameContext frame) { return level.drawPicture(frame); }
    std::vector<unsigned char> drawPicture() { return drawPicture(frame()); }

    LevelGame level;
    GlContext& context = level.context;
    GameResources& game = level.game;
};

// Pixels (RGBA) whose colour differs in any channel.
inline size_t differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++count;
    return count;
}

// Largest difference of one channel between two pictures of the same size.
inline int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}
