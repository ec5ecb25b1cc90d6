// The game's entry: start-up in a fixed order, the frame loop with its
// frame limiter, and shutdown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/frame_rate_meter.h"
#include "app/frame_steps.h"
#include "app/overlay.h"
#include "particles/particle_system.h"
#include "render/lighting_programs.h"
#include "render/post_process.h"
#include "render/quality.h"
#include "render/scene_target.h"
#include "render/shader.h"
#include "scene/model.h"
#include "scene/visibility_pass.h"
#include "text/text_renderer.h"

struct GLFWwindow;

// One step of building the game's resources and how long it took, for the
// start-up table of the frame benchmark.
struct StartUpStage {
    const char* name;
    double milliseconds;
    long residentMegabytes;  // the process's resident memory after it (timed runs only)
};

// The process's resident memory now, in MB (0 where the system does not say).
long residentMegabytesNow();

// The long-lived rendering objects built at start-up and kept for the run.
// GL names are plain numbers: they go with the context at exit.
struct GameResources {
    Shader brightnessShader;
    Shader lightingShader;
    LightingPrograms lightingPrograms;  // its copies fitted to each kind of mesh
    VisibilityPass visibility;          // where each opaque mesh can be seen
    SceneTarget sceneTarget;            // the offscreen picture of the 3D scene
    DynamicResolution autoQuality;      // the render scale of the "auto" preset
    FrameRateMeter frameRate;           // the frames really drawn, for the line under the cap
    int windowSamples = 1;              // the window's own samples per pixel
    bool windowSceneSaid = false;       // the console was told the scene went into the window
    Shader spotDepthShader;
    Shader pointDepthShader;
    Shader particleUpdateShader;
    Shader particleRenderShader;
    Shader textShader;
    unsigned int shadowFramebuffer = 0;
    PostProcess post;
    Model level;  // empty when the level file cannot be imported
    ParticleSystem fireworks[3];
    OverlayText overlay;  // the HUD's three fonts and its lines
    // Filled by buildGameResources, step by step.  With timeStartUp set
    // first, each step waits for the GL work it queued (glFinish), so that
    // its time is its own; the game leaves it off.
    bool timeStartUp = false;
    std::vector<StartUpStage> startUpStages;
};

// The clock, the event poll and the sleep of the loop; the game uses the
// window library's clock, poll and wait and the system's sleep, tests drive
// the loop with their own.  Without a sleep, waiting passes spin.
struct LoopDriver {
    double (*now)();
    void (*pollEvents)();
    void (*sleep)(double seconds) = nullptr;
    // Blocks until the window has events or the time (seconds) is up, then
    // handles them.  Without it a paused pass sleeps that long and polls.
    void (*waitEvents)(double seconds) = nullptr;
};

// How long a paused pass waits for the window's events, seconds: the
// events (focus, a click, Escape) end the wait at once; the time is only an
// upper bound.
constexpr double kPausedWaitSeconds = 0.5;

// Decides whether a pass at time `now` (seconds since start) renders: sets
// deltaTime and, when the pass renders, lastFrameTime.  A negative
// frame-rate limit means no cap.
bool frameLimiterAllows(double now);

// After a pass the limiter held back: how long the loop may sleep and still
// wake before the next frame is due.  It keeps a 2 ms margin, spun through
// by the passes that follow, because a sleep can overrun by about a
// millisecond; 0 when the frame is due within the margin or there is no cap.
double limiterSleepSeconds();

// One rendered frame, from the physics step to the overlay: the steps of
// frame_steps.h in order.  While the framebuffer is empty (0 pixels wide or
// high) the physics step and the camera go on and nothing is drawn.
void renderFrame(GameResources& game);

// Runs passes until the window is asked to close.  A waiting pass (too early
// for the next frame) neither renders nor polls events; it sleeps through
// most of the wait when the driver has a sleep.  A paused pass draws the
// still frame when one is due and then waits for the window's events; the
// paused time goes to no frame, neither to the limiter nor to the measured
// rate nor to the "auto" quality.
void runFrameLoop(GLFWwindow* window, GameResources& game, LoopDriver driver);

// Where the game finds its level, relative to its working folder.
constexpr const char* kLevelPath = "models/update/NewModel_without_PHYSX/namesandtextures.obj";

// The hints of the game's window, before glfwCreateWindow: a 4.4 core
// context at the settings' refresh rate, and a framebuffer of colour only.
// The scene is drawn into an offscreen picture with its own samples and
// depth; the window's would only take memory (3 MB of depth at 1000 x 800)
// and a clear.
void hintGameWindow();

// The GL state the game sets once at start-up and keeps for the run: depth
// test, multisampling, blending (source alpha, one minus source alpha), the
// clear colour, no texture bound.
void setInitialGlState();

// Builds the programs and the scene objects in their start-up order; needs
// the window's context to be current and the physics world to exist.
void buildGameResources(GameResources& game, const char* levelPath = kLevelPath);
// The same with the level file read (or being read) by `level`, begun before
// the window opened; `level` is used up.
void buildGameResources(GameResources& game, LevelRead& level);

// Deletes the GL objects that are not left to the context (the particle
// buffers); call while the context still exists.
void releaseGameResources(GameResources& game);

// What the command line asks for: --quality full, auto or fast; --data
// FOLDER, where the game's files are (an installed game's share/nubo);
// --notice TEXT, a line the launcher has for the player (why the settings
// folder could not be used), printed at start and shown in the window.
struct CommandLine {
    bool qualityChosen = false;
    Quality quality = Quality::Full;
    std::string dataFolder;  // empty: the working folder
    std::string notice;      // empty: none
};

// How long the launcher's line shows at the bottom of the window, seconds.
constexpr double kLauncherNoticeSeconds = 10.0;

// Reads the arguments (argv[0] is the program).  False, with a console line
// naming it, at an option or value it does not know; what was read before
// stays in `options`.
bool readCommandLine(int argc, char** argv, CommandLine& options);

// Makes `folder` the working folder, where the game reads its shaders, level,
// font and sounds; F4 goes on reading config.txt in the folder the game was
// started in, and nothing is written into `folder`.  False, with a console
// line, when the folder cannot be entered: everything is then read from the
// working folder as before.
bool useDataFolder(const std::string& folder);

// The whole program: returns 0 after a normal shutdown and -1 when the
// window or the GL context cannot be had.
int runGame(int argc = 0, char** argv = nullptr);
