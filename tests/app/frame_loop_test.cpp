// The frame limiter and the loop: waiting passes render nothing and poll no
// events; every rendered frame polls once.
#include <algorithm>
#include <cmath>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/pause.h"
#include "physics/physics_engine.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "support/gl_context.h"
#include "support/game_records.h"

TEST(FrameLimiter, DecidesWhichPassesRender) {
    struct Pass {
        int refreshRate;
        double now;
        bool renders;
        double lastAfter;
    } passes[] = {
        {60, 0.5, true, 0.5},      // first pass: lastFrameTime starts at -1
        {60, 0.51, false, 0.5},    // too early for 60 per second
        {60, 0.517, true, 0.517},
        {30, 0.54, false, 0.517},  // 23 ms < 1/30 s
        {30, 0.551, true, 0.551},
        {-1, 0.5511, true, 0.5511},  // negative: no cap
        {0, 0.5512, true, 0.5512},   // zero never freezes the game
    };
    gameState = GameState();
    for (const Pass& p : passes) {
        gameState.refreshRate = p.refreshRate;
        double before = gameState.lastFrameTime;
        EXPECT_EQ(frameLimiterAllows(p.now), p.renders) << p.now;
        EXPECT_FLOAT_EQ(gameState.deltaTime, static_cast<float>(p.now - before));
        EXPECT_DOUBLE_EQ(gameState.lastFrameTime, p.lastAfter);
    }
}

// Hours into a game the 60 fps cap still lets a frame through every 1/60 s:
// one second of passes 10 microseconds apart, from the start of play and from
// 20 000 s and 70 000 s (5.5 and 19.4 hours) in.
TEST(FrameLimiter, KeepsItsPaceAfterHoursOfPlay) {
    constexpr double kPassStep = 1e-5;  // seconds
    constexpr double kFrame = 1.0 / 60;
    for (double start : {0.5, 20000.0, 70000.0}) {
        SCOPED_TRACE(start);
        gameState = GameState();
        int frames = 0;
        double last = 0, shortest = 1, longest = 0;  // seconds between frames
        for (int i = 0; i <= 100000; ++i) {
            const double now = start + i * kPassStep;
            if (!frameLimiterAllows(now)) continue;
            if (frames++ > 0) {
                shortest = std::min(shortest, now - last);
                longest = std::max(longest, now - last);
            }
            last = now;
        }
        EXPECT_EQ(frames, 60);
        EXPECT_GE(shortest, kFrame - 1e-9);
        EXPECT_LT(longest, kFrame + kPassStep + 1e-9);  // the first pass at or after 1/60 s
    }
}

// A held-back pass may sleep through the time left but the last 2 ms.
TEST(FrameLimiter, SleepsThroughAllButTheLastTwoMilliseconds) {
    struct Case {
        int refreshRate;
        float deltaTime;
        double sleep;
    } cases[] = {
        {60, 0.001f, 1.0 / 60 - 0.003},
        {30, 0.0f, 1.0 / 30 - 0.002},
        {60, 0.015f, 0},  // 1.7 ms left: spun
        {60, 0.02f, 0},   // late already
        {-1, 0.001f, 0},  // no cap: never held back
        {0, 0.001f, 0},
    };
    for (const Case& c : cases) {
        gameState = GameState();
        gameState.refreshRate = c.refreshRate;
        gameState.deltaTime = c.deltaTime;
        EXPECT_NEAR(limiterSleepSeconds(), c.sleep, 1e-6) << c.refreshRate << " fps, " << c.deltaTime << " s";
    }
}

namespace {

// A scripted clock: each pass reads the next time; after the last one the
// window is asked to close.
std::vector<double> times;
size_t nextTime = 0;
int polls = 0;
double scriptedNow() {
    double t = times[nextTime++];
    if (nextTime == times.size()) glfwSetWindowShouldClose(gameState.window, GLFW_TRUE);
    return t;
}
void countPoll() { ++polls; }
std::vector<double> sleeps;
void recordSleep(double seconds) { sleeps.push_back(seconds); }

}  // namespace

// A small window with the game's programs and no level; the scripted clock
// drives the real loop.
class FrameLoop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        resetGameRecords();
        gameState.window = gl.window;
        gameState.windowWidth = 200;
        gameState.windowHeight = 160;
        camera.buildViewMatrix();  // looking down -Z from (-23, 12, 3)
        physicsWorld.initPhysics();
        testing::internal::CaptureStdout();
        buildGameResources(game, "no-such-level.obj");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        physicsWorld.releasePhysics();
        releaseGameResources(game);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void run(std::vector<double> passTimes, void (*sleep)(double) = nullptr) {
        times = std::move(passTimes);
        nextTime = 0;
        polls = 0;
        sleeps.clear();
        glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
        runFrameLoop(gl.window, game, LoopDriver{scriptedNow, countPoll, sleep});
    }
    GlContext gl{200, 160};
    InAssetsDir assets;
    GameResources game;
};

TEST_F(FrameLoop, WaitingPassesPollNoEvents) {
    // Renders at 1.0, 1.02 and 1.04; the passes between wait.
    run({1.0, 1.001, 1.01, 1.016, 1.02, 1.03, 1.04});
    EXPECT_EQ(nextTime, times.size());
    EXPECT_EQ(polls, 3);
    EXPECT_DOUBLE_EQ(gameState.lastFrameTime, 1.04);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameLoop, WaitingPassesSleepUntilTwoMillisecondsBeforeTheFrame) {
    // Renders at 1.0 and 1.02; at 1.001 the pass sleeps, at 1.0155 it spins.
    run({1.0, 1.001, 1.0155, 1.02}, recordSleep);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], 1.0 / 60 - 0.001 - 0.002, 1e-5);
    EXPECT_EQ(polls, 2);
    EXPECT_DOUBLE_EQ(gameState.lastFrameTime, 1.02);
}

namespace {

// The window's focus, scripted: lost in one poll, back after some paused
// waits.  A query counts what is drawn from the pause to the first wait
// (the still frame) and from there to the last wait (nothing).
int pollThatLosesFocus = 0;  // 1-based; 0: never
int waitsUntilFocus = 0;     // 0: never
int waits = 0;
std::vector<double> waitSeconds;
GLuint drawnQuery = 0;
GLuint stillFramePrimitives = 0, laterPrimitives = 0;
bool pausedAtFirstWait = false, cursorFreeWhilePaused = false;

GLuint endDrawnQuery() {
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(drawnQuery, GL_QUERY_RESULT, &primitives);
    return primitives;
}
void pollAndLoseFocus() {
    if (++polls != pollThatLosesFocus) return;
    focusCallback(gameState.window, GLFW_FALSE);
    if (drawnQuery != 0) glBeginQuery(GL_PRIMITIVES_GENERATED, drawnQuery);
}
void waitAndRegainFocus(double seconds) {
    waitSeconds.push_back(seconds);
    if (++waits == 1) {
        pausedAtFirstWait = gameState.paused;
        cursorFreeWhilePaused = glfwGetInputMode(gameState.window, GLFW_CURSOR) == GLFW_CURSOR_NORMAL;
        stillFramePrimitives = endDrawnQuery();
        glBeginQuery(GL_PRIMITIVES_GENERATED, drawnQuery);
    }
    if (waits == waitsUntilFocus) {
        laterPrimitives = endDrawnQuery();
        focusCallback(gameState.window, GLFW_TRUE);
    }
}

}  // namespace

// Focus lost after the frame at 1.02, back 60 s later.  While paused the loop
// draws one still frame and waits (no physics step, no clock reading, no
// spinning); the frame after the pause moves time on by one frame only.
TEST_F(FrameLoop, APauseStopsTimeAndTheFrameAfterItDoesNotJump) {
    pollThatLosesFocus = 2;
    waitsUntilFocus = 3;
    waits = 0;
    waitSeconds.clear();
    glGenQueries(1, &drawnQuery);
    const unsigned long stepsBefore = physicsWorld.scene->stepsRun;
    times = {1.0, 1.02, /* pause */ 1.025, /* focus back */ 61.025, 61.03, 61.04};
    nextTime = 0;
    polls = 0;
    glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
    runFrameLoop(gl.window, game, LoopDriver{scriptedNow, pollAndLoseFocus, nullptr, waitAndRegainFocus});
    glDeleteQueries(1, &drawnQuery);
    drawnQuery = 0;

    EXPECT_EQ(nextTime, times.size());
    EXPECT_TRUE(pausedAtFirstWait);
    EXPECT_GT(stillFramePrimitives, 0u) << "no still frame when the pause began";
    EXPECT_EQ(laterPrimitives, 0u) << "frames drawn while paused";
    EXPECT_TRUE(cursorFreeWhilePaused);
    EXPECT_EQ(waitSeconds, std::vector<double>(3, kPausedWaitSeconds));
    EXPECT_EQ(polls, 3);  // frames at 1.0, 1.02 and 61.04
    EXPECT_EQ(physicsWorld.scene->stepsRun - stepsBefore, 3u);
    // The pause (1.025 to 61.025) moved the last frame from 1.02 to 61.02:
    // 61.03 is too early for the cap, 61.04 is drawn 20 ms after it.
    EXPECT_DOUBLE_EQ(gameState.lastFrameTime, 61.04);
    EXPECT_NEAR(gameState.deltaTime, 0.02, 1e-6);
    // The fireworks moved 2 s (from the clock's -1 start) + 20 ms + 20 ms.
    EXPECT_NEAR(game.fireworks[0].elapsedMs, 2040.0f, 0.01f);
    // The frame-rate meter opened a new second at the first frame after it.
    EXPECT_DOUBLE_EQ(game.frameRate.secondStart, 61.04);
    EXPECT_EQ(game.frameRate.intervals, 0);
    EXPECT_FALSE(gameState.paused);
    EXPECT_TRUE(camera.awaitingFirstCursor);
    EXPECT_EQ(glfwGetInputMode(gl.window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {
// Escape in each wait; after a few unanswered ones the test gives up.
void waitAndPressEscape(double) {
    ++waits;
    handleKey(gameState.window, GLFW_KEY_ESCAPE, GLFW_PRESS, true);
    if (waits == 5) glfwSetWindowShouldClose(gameState.window, GLFW_TRUE);
}
}  // namespace

TEST_F(FrameLoop, EscapeQuitsAPausedGame) {
    pollThatLosesFocus = 1;
    waits = 0;
    times = {1.0, 1.01, 99.0};  // 99 is never read: the clock closes no window
    nextTime = 0;
    polls = 0;
    glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
    runFrameLoop(gl.window, game, LoopDriver{scriptedNow, pollAndLoseFocus, nullptr, waitAndPressEscape});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(nextTime, 2u);
    EXPECT_TRUE(gameState.paused);
}

TEST(PauseClock, ThePausedTimeGoesToNoFrame) {
    struct Step {
        bool paused;     // gameState.paused when followPause is called
        double now;
        PauseChange change;
        double lastFrameAfter;
    } steps[] = {
        {false, 5.0, PauseChange::None, 4.99},
        {true, 5.004, PauseChange::Began, 4.99},
        {true, 30.0, PauseChange::None, 4.99},    // still paused: nothing moves
        {false, 65.004, PauseChange::Ended, 64.99},  // 60 s paused
        {false, 65.01, PauseChange::None, 64.99},
        {true, 66.0, PauseChange::Began, 64.99},
        {false, 66.5, PauseChange::Ended, 65.49},
    };
    resetGameRecords();
    gameState.lastFrameTime = 4.99;
    // A hint shown until 10.99 and Enter's sign until 5.49: the pauses
    // do not eat their time.
    gameState.hintUntil = 10.99;
    gameState.codeSignUntil = 5.49;
    PauseClock clock;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        gameState.paused = s.paused;
        EXPECT_EQ(followPause(clock, gameState, s.now), s.change);
        EXPECT_NEAR(gameState.lastFrameTime, s.lastFrameAfter, 1e-9);
        EXPECT_NEAR(gameState.hintUntil - gameState.lastFrameTime, 6.0, 1e-9);
        EXPECT_NEAR(gameState.codeSignUntil - gameState.lastFrameTime, 0.5, 1e-9);
    }
    // The limiter sees 20 ms of play from the last frame to one at 65.51.
    EXPECT_TRUE(frameLimiterAllows(65.51));
    EXPECT_NEAR(gameState.deltaTime, 0.02f, 1e-5f);
    resetGameRecords();
}

TEST_F(FrameLoop, F8SwitchesCullingFromTheNextFrame) {
    // Two hidden meshes (nothing to draw): one 5 units ahead, one 5 behind.
    for (float z : {-2.0f, 8.0f}) {
        Mesh mesh;
        mesh.visible = false;
        mesh.boundsMin = glm::vec3(-23.5f, 11.5f, z - 0.5f);
        mesh.boundsMax = glm::vec3(-22.5f, 12.5f, z + 0.5f);
        game.level.meshes.push_back(mesh);
    }

    gameState.frustumCulling = true;
    run({1.0});
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(game.level.meshes[0].culled);
    EXPECT_TRUE(game.level.meshes[1].culled);

    gameState.frustumCulling = false;
    run({2.0});
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(game.level.meshes[1].culled);
}

namespace {

// Whether a mat4 uniform of a program holds only finite numbers.
bool matrixUniformIsFinite(GLuint program, const char* name) {
    float m[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, name), m);
    return std::all_of(m, m + 16, [](float x) { return std::isfinite(x); });
}

}  // namespace

// A minimised window can have a 0 x 0 framebuffer.  The game goes on (the
// event poll, the physics step a frame) and draws nothing; no NaN matrix
// reaches the programs.
TEST_F(FrameLoop, EmptyFramebufferDrawsNothingAndTheGameGoesOn) {
    // A colour the game never draws, in both buffers of the window.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(gl.window);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    framebufferSizeCallback(gl.window, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "framebuffer size 0*0\n");
    const unsigned long stepsBefore = physicsWorld.scene->stepsRun;

    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    run({1.0, 1.001, 1.02, 1.04, 1.06});
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);

    EXPECT_EQ(polls, 4);
    EXPECT_EQ(physicsWorld.scene->stepsRun - stepsBefore, 4u);
    EXPECT_EQ(primitives, 0u);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<unsigned char> pixels = readPixels(0, 0, 200, 160);
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        changed += pixels[i] != 255 || pixels[i + 1] != 0 || pixels[i + 2] != 255;
    EXPECT_EQ(changed, 0) << "pixels drawn over";
    EXPECT_TRUE(matrixUniformIsFinite(game.particleRenderShader.program, "VP"));
    EXPECT_TRUE(matrixUniformIsFinite(game.textShader.program, "projection"));
    EXPECT_TRUE(std::isfinite(camera.position.x + camera.position.y + camera.position.z));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
