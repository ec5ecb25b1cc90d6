// The game's entry: start-up in a fixed order, the frame loop with its
// frame limiter, and shutdown.
#pragma once

#include "render/post_process.h"
#include "render/shader.h"

struct GLFWwindow;

// The long-lived rendering objects built at start-up and kept for the run.
// GL names are plain numbers: they go with the context at exit.
struct GameResources {
    Shader brightnessShader;
    Shader lightingShader;
    Shader spotDepthShader;
    Shader pointDepthShader;
    Shader particleUpdateShader;
    Shader particleRenderShader;
    Shader textShader;
    unsigned int shadowFramebuffer = 0;
    PostProcess post;
};

// The clock and the event poll of the loop; the game uses the window
// library's, tests drive the loop with their own.
struct LoopDriver {
    double (*now)();
    void (*pollEvents)();
};

// Decides whether a pass at time `now` (seconds) renders: sets deltaTime and,
// when the pass renders, lastFrameTime.  A negative frame-rate limit means
// no cap.
bool frameLimiterAllows(float now);

// One rendered frame, from the physics step to the overlay.
void renderFrame(GameResources& game);

// Runs passes until the window is asked to close.  A waiting pass (too early
// for the next frame) neither renders nor polls events.
void runFrameLoop(GLFWwindow* window, GameResources& game, LoopDriver driver);

// Builds the programs and the scene objects in their start-up order; needs
// the window's context to be current and the physics world to exist.
void buildGameResources(GameResources& game);

// The whole program: returns 0 after a normal shutdown and -1 when the
// window or the GL context cannot be had.
int runGame();
