// The frame's steps: run one by one as the frame benchmark runs them (each
// observed, closed by glFinish) they give the game's own frame, pixel for
// pixel; the parts a picture test leaves out are left out; an empty window
// draws nothing.
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/frame_steps.h"
#include "support/level_scene.h"

namespace {

struct StepLog {
    std::vector<std::string> started, finished;
};

// What the benchmark does around each step, less the timer queries.
void observeLikeTheBenchmark(const char* step, bool starting, void* data) {
    StepLog& log = *static_cast<StepLog*>(data);
    (starting ? log.started : log.finished).push_back(step);
    if (!starting) glFinish();
}

}  // namespace

using FrameSteps = GameOnTheLevel;

TEST_F(FrameSteps, StepsRunAsTheBenchmarkRunsThemGiveTheGamesFrame) {
    // The long hall, the fireworks behind the eye; no-clip and locked, so
    // that the update leaves the eye where it is.
    camera.position = glm::vec3(46, 12, -1.5f);
    camera.forward = glm::vec3(1, 0, 0);
    camera.locked = true;
    gameState.noClip = true;
    gameState.deltaTime = 1.0f / 60.0f;

    renderFrame(game);
    glFinish();
    const std::vector<unsigned char> games = readPixels(0, 0, kWidth, kHeight);

    StepLog log;
    FrameContext frame = frameContextOf(gameState);
    runFrameSteps(game, frame, observeLikeTheBenchmark, &log);
    const std::vector<unsigned char> benchmarks = readPixels(0, 0, kWidth, kHeight);

    std::vector<std::string> every;
    for (const FrameStep& step : kFrameSteps) every.push_back(step.name);
    EXPECT_EQ(log.started, every);
    EXPECT_EQ(log.finished, every);
    EXPECT_EQ(differingPixels(games, benchmarks), 0u);
    EXPECT_GT(differingPixels(games, std::vector<unsigned char>(games.size(), 0)), games.size() / 8)
        << "the frame shows the level";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameSteps, PartsLeftOutAndAnEmptyWindowSkipTheirSteps) {
    struct Case {
        const char* name;
        void (*change)(FrameContext&);
        std::vector<std::string> run;
    } cases[] = {
        {"the game's frame", [](FrameContext&) {},
         {"update", "shadow maps", "clear", "fireworks", "visibility", "scene", "present", "overlays", "sound",
          "physics wait"}},
        {"a picture test's frame",
         [](FrameContext& f) { f.parts.update = f.parts.fireworks = f.parts.regions = false; },
         {"shadow maps", "clear", "scene", "present", "overlays", "sound"}},
        {"straight into the window", [](FrameContext& f) { f.parts.offscreen = false; },
         {"update", "shadow maps", "clear", "fireworks", "visibility", "scene", "overlays", "sound", "physics wait"}},
        {"an empty window", [](FrameContext& f) { gameState.windowWidth = gameState.windowHeight = 0; (void)f; },
         {"update", "sound", "physics wait"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState.windowWidth = kWidth;
        gameState.windowHeight = kHeight;
        FrameContext frame = frameContextOf(gameState);
        frame.view = playerView(gameState, camera);
        c.change(frame);
        StepLog log;
        runFrameSteps(game, frame, observeLikeTheBenchmark, &log);
        EXPECT_EQ(log.started, c.run);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A multisampled picture the driver cannot make (here: more samples than it
// has) gives way to a one-sample offscreen picture, not the window, which
// has no depth buffer: the frame is the one-sample frame, pixel for pixel.
TEST_F(FrameSteps, APictureTheDriverCannotMakeGivesWayToOneSample) {
    camera.position = glm::vec3(46, 12, -1.5f);
    camera.forward = glm::vec3(1, 0, 0);
    camera.locked = true;
    gameState.noClip = true;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

    auto drawWith = [&](int samples, FrameContext& frame) {
        frame = frameContextOf(gameState);
        frame.parts.update = frame.parts.fireworks = false;
        frame.view = playerView(gameState, camera);
        frame.quality.samples = samples;
        runFrameSteps(game, frame, nullptr, nullptr);
        glFinish();
        return readPixels(0, 0, kWidth, kHeight);
    };
    FrameContext oneSample, tooMany;
    const std::vector<unsigned char> expected = drawWith(1, oneSample);
    const std::vector<unsigned char> drawn = drawWith(maxSamples * 2, tooMany);
    while (glGetError() != GL_NO_ERROR) {
    }  // the driver's refusal of the samples
    EXPECT_TRUE(tooMany.parts.offscreen);
    EXPECT_EQ(tooMany.sceneSamples, 1);
    EXPECT_NE(tooMany.sceneFramebuffer, 0u);
    EXPECT_EQ(differingPixels(expected, drawn), 0u);
}

// A driver that cannot make even a one-sample picture of the scene's size:
// the scene goes into a smaller offscreen picture with a depth buffer of its
// own (the window has none), the frame being that of the same smaller
// picture made at once, pixel for pixel; walls never draw over each other
// in the level file's order.
TEST_F(FrameSteps, APictureRefusedEvenAtOneSampleGivesWayToASmallerOne) {
    camera.position = glm::vec3(46, 12, -1.5f);
    camera.forward = glm::vec3(1, 0, 0);
    camera.locked = true;
    gameState.noClip = true;

    auto drawWith = [&](float scale, int samples, FrameContext& frame) {
        frame = frameContextOf(gameState);
        frame.parts.update = frame.parts.fireworks = false;
        frame.view = playerView(gameState, camera, scale);
        frame.quality.samples = samples;
        frame.quality.scale = scale;
        runFrameSteps(game, frame, nullptr, nullptr);
        glFinish();
        return readPixels(0, 0, kWidth, kHeight);
    };
    FrameContext quarter, refused;
    const std::vector<unsigned char> expected = drawWith(0.25f, 1, quarter);
    ASSERT_EQ(quarter.view.width, kWidth / 4);
    game.sceneTarget.refusedAbove = kWidth / 4;  // 4 and 1 sample, half the size: refused
    const std::vector<unsigned char> drawn = drawWith(1.0f, 4, refused);
    game.sceneTarget.refusedAbove = 0;
    EXPECT_TRUE(refused.parts.offscreen);
    EXPECT_NE(refused.sceneFramebuffer, 0u);
    EXPECT_EQ(refused.view.width, kWidth / 4);
    EXPECT_EQ(refused.view.height, kHeight / 4);
    EXPECT_EQ(differingPixels(expected, drawn), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
