// The game's own frame on the real level, timed view by view: the start-up
// and the frame code of the game (buildGameResources, renderFrame) in a
// window with the game's hints, the frame limiter off.
//
// Prints, for each view, the median and 90th-percentile wall time of a whole
// frame (renderFrame, swap, glFinish) in units of the empty frame: clear and
// swap of a 1000 x 800 window with 4x multisampling (the window the game had
// before its quality presets), measured in the same run in a window of its
// own; the frame in which a door moves; per-stage times; start-up time to
// the first frame; peak resident memory; and heap allocations (operator
// new) per steady-state frame.  With --quality auto, each view runs the
// game's own loop with the limiter at 60 for four seconds instead: when the
// render scale settles and the frame times after it.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/game_frame_bench
// Optional arguments: frames timed per view (default 60), then "quick" for
// the start view and the stages alone; --quality full, auto or fast (one
// preset a run: start-up and peak memory are the process's); --scale S,
// --samples N and --shadow T time a picture of one's own; --visibility 0 or
// 1 leaves out or keeps the visibility pass.  "startup" instead starts the
// game as a player's start does (its window alone, no wait between the
// stages), then walks the four views a while and prints the start-up time,
// the CPU time it took and the peak resident memory of the game alone.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "app/overlay.h"
#include "app/quality_setting.h"
#include "app/sound_events.h"
#include "game/puzzle_stations.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/math.h"
#include "render/shadow_maps.h"

// ---------------------------------------------------------------------------
// Allocation hook: every operator new of the program is counted.  The GL
// driver allocates with malloc and is not counted; what is left is the
// game's own C++ code (and the standard library it calls).
namespace {
std::atomic<long long> heapAllocations{0};
}

void* operator new(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kWarmUpFrames = 5;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

long peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

// A fixed eye: the camera locked looking along direction, no-clip so that the
// movement step leaves it where it is.
struct View {
    const char* name;
    glm::vec3 position;
    glm::vec3 direction;
};

void placeCamera(const View& view) {
    camera = Camera();
    camera.position = view.position;
    camera.forward = glm::normalize(view.direction);
    camera.locked = true;
    gameState.noClip = true;
}

// CPU seconds of the whole process, llvmpipe's threads included.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Timing {
    double median = 0, p90 = 0;
    double cpuMs = 0;  // process CPU time per frame: less disturbed by other loads than wall time
    long long allocationsPerFrame = 0;
};

// Median and 90th percentile of frame times in milliseconds.
Timing spreadOf(const std::vector<double>& times) {
    Timing timing;
    timing.median = percentile(times, 0.5);
    timing.p90 = percentile(times, 0.9);
    return timing;
}

Timing timeFrames(GLFWwindow* window, GameResources& game, int frames) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        gameState.deltaTime = 1.0f / 60.0f;
        renderFrame(game);
        glfwSwapBuffers(window);
        glFinish();
    }
    std::vector<double> times;
    times.reserve(frames);
    long long allocationsBefore = heapAllocations.load();
    const double cpuBefore = processCpuSeconds();
    for (int i = 0; i < frames; ++i) {
        Clock::time_point start = Clock::now();
        // What the limiter would set with the cap off: the time since the last frame.
        gameState.deltaTime = 1.0f / 60.0f;
        renderFrame(game);
        glfwSwapBuffers(window);
        glFinish();
        times.push_back(msSince(start));
    }
    Timing timing = spreadOf(times);
    timing.cpuMs = (processCpuSeconds() - cpuBefore) * 1000.0 / frames;
    timing.allocationsPerFrame = (heapAllocations.load() - allocationsBefore) / frames;
    return timing;
}

Timing timeEmptyFrames(GLFWwindow* window, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames + kWarmUpFrames; ++i) {
        Clock::time_point start = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
        if (i >= kWarmUpFrames) times.push_back(msSince(start));
    }
    return spreadOf(times);
}

// Frames in which a door moves: the two door meshes go away (as station 3
// does) and come back, one move per frame.  Returns the median and worst.
Timing timeDoorFrames(GLFWwindow* window, GameResources& game, int moves) {
    std::vector<double> times;
    Model& level = game.level;
    for (int i = 0; i < moves; ++i) {
        glm::vec3 offset = i % 2 == 0 ? glm::vec3(0, 0, 90) : glm::vec3(0.0f);
        Clock::time_point start = Clock::now();
        for (uint32_t index : doorMeshes)
            if (index < level.meshes.size()) displaceMesh(level.meshes[index], offset);
        gameState.deltaTime = 1.0f / 60.0f;
        renderFrame(game);
        glfwSwapBuffers(window);
        glFinish();
        times.push_back(msSince(start));
    }
    Timing timing;
    timing.median = percentile(times, 0.5);
    timing.p90 = *std::max_element(times.begin(), times.end());
    return timing;
}

// ---------------------------------------------------------------------------
// Per-stage timings: the game's frame steps one by one, each closed by
// glFinish (wall time) and wrapped in a GL_TIME_ELAPSED query.
struct StageClock {
    GLuint queries[16] = {};
    std::vector<double> wall[16];
    const char* names[16] = {};
    int count = 0;
    int current = 0;
    Clock::time_point start;

    void begin(const char* name) {
        if (queries[0] == 0) glGenQueries(16, queries);
        names[current] = name;
        start = Clock::now();
        glBeginQuery(GL_TIME_ELAPSED, queries[current]);
    }
    std::vector<double> submit[16];
    void end() {
        glEndQuery(GL_TIME_ELAPSED);
        submit[current].push_back(msSince(start));
        glFinish();
        wall[current].push_back(msSince(start));
        ++current;
        count = std::max(count, current);
    }
    // Samples of the scene pass that passed the depth test: divided by the
    // window's samples, how many times each pixel is shaded.
    GLuint samplesPassed = 0;
    std::vector<double> sceneSamples;
    GLuint samplesQuery() {
        if (samplesPassed == 0) glGenQueries(1, &samplesPassed);
        return samplesPassed;
    }
    // Fragment shader runs of the scene pass (pixels shaded), where the
    // driver counts them.
    GLuint invocationsQuery = 0;
    std::vector<double> sceneInvocations;
    void beginInvocations() {
        if (!epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) return;
        if (invocationsQuery == 0) glGenQueries(1, &invocationsQuery);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, invocationsQuery);
    }
    void endInvocations() {
        if (invocationsQuery != 0) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    }
    std::vector<double> gpu[16];
    void collect() {
        if (samplesPassed != 0) {
            GLuint64 samples = 0;
            glGetQueryObjectui64v(samplesPassed, GL_QUERY_RESULT, &samples);
            sceneSamples.push_back(static_cast<double>(samples));
        }
        if (invocationsQuery != 0) {
            GLuint64 runs = 0;
            glGetQueryObjectui64v(invocationsQuery, GL_QUERY_RESULT, &runs);
            sceneInvocations.push_back(static_cast<double>(runs));
        }
        for (int i = 0; i < current; ++i) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &ns);
            gpu[i].push_back(static_cast<double>(ns) / 1e6);
        }
        current = 0;
    }
};

// The game's frame steps, each timed as a stage; the scene step also counts
// its samples and shader runs.
void observeStage(const char* step, bool starting, void* data) {
    StageClock& stages = *static_cast<StageClock*>(data);
    const bool scene = std::string(step) == "scene";
    if (starting) {
        stages.begin(step);
        if (scene) {
            glBeginQuery(GL_SAMPLES_PASSED, stages.samplesQuery());
            stages.beginInvocations();
        }
        return;
    }
    if (scene) {
        stages.endInvocations();
        glEndQuery(GL_SAMPLES_PASSED);
    }
    stages.end();
}

void stagedFrame(GLFWwindow* window, GameResources& game, StageClock& stages) {
    gameState.deltaTime = 1.0f / 60.0f;
    FrameContext frame = frameContextOf(gameState);
    runFrameSteps(game, frame, observeStage, &stages);

    stages.begin("swap");
    glfwSwapBuffers(window);
    stages.end();
    stages.collect();
}

// The game's loop with the limiter at 60 and the "auto" preset, for
// `seconds`: each rendered frame's work (from the limiter letting it
// through to the swap done) and the level of the render scale it ended at.
struct AutoFrame {
    double at, work;  // seconds since the run began
    int level;
};
struct AutoRun {
    GameResources* game = nullptr;
    GLFWwindow* window = nullptr;
    double start = 0, seconds = 0;
    std::vector<AutoFrame> frames;
};
AutoRun* autoRun = nullptr;

void recordAutoFrame() {
    AutoRun& run = *autoRun;
    const double now = glfwGetTime();
    run.frames.push_back({now - run.start, now - gameState.lastFrameTime, run.game->autoQuality.level()});
    if (now - run.start >= run.seconds) glfwSetWindowShouldClose(run.window, GLFW_TRUE);
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The auto preset starts again at full unless `goOn`: then it goes on from
// where the last run left it, as it would when the player walks on.
AutoRun runAuto(GLFWwindow* window, GameResources& game, double seconds, bool goOn = false) {
    AutoRun run;
    run.game = &game;
    run.window = window;
    run.seconds = seconds;
    autoRun = &run;
    gameState.refreshRate = 60;
    if (!goOn) {
        gameState.renderQuality = presetQuality(Quality::Auto);
        game.autoQuality.reset();
    }
    gameState.lastFrameTime = -1;
    run.start = glfwGetTime();
    runFrameLoop(window, game, LoopDriver{glfwGetTime, recordAutoFrame, sleepSeconds});
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    gameState.refreshRate = -1;
    autoRun = nullptr;
    return run;
}

// The visibility pass alone for the view as it is, at one sample a pixel
// and at the preset's samples in turn (so that a passing load weighs on
// both alike): the medians in ms.
struct VisibilityCost {
    double oneSample = 0, preset = 0;
    int samples = 1;
};

VisibilityCost timeVisibility(GameResources& game, int rounds) {
    FrameContext frame = frameContextOf(gameState);
    frame.view = playerView(gameState, camera, frame.parts.offscreen ? frame.quality.scale : 1.0f);
    VisibilityCost cost;
    cost.samples = std::max(frame.quality.samples, 1);
    std::vector<double> times[2];
    // In blocks of a few rounds at each sample count in turn: the pass's
    // buffers differ in size between the two (a border pixel for several
    // samples), and the first round after a switch makes them anew, which
    // no frame of the game does.
    constexpr int kBlock = 5;
    for (int done = 0; done < rounds; done += kBlock)
        for (int k = 0; k < 2; ++k) {
            game.visibility.setSamples(k == 0 ? 1 : cost.samples);
            const int untimed = done == 0 ? kWarmUpFrames : 1, timed = std::min(kBlock, rounds - done);
            for (int i = 0; i < untimed + timed; ++i) {
                const Clock::time_point start = Clock::now();
                game.visibility.measure(game.level, frame.view.viewProjection, glm::mat4(1.0f), frame.view.width,
                                        frame.view.height, frame.state.raster, frame.view.eye, frame.view.nearReach);
                glFinish();
                if (i >= untimed) times[k].push_back(msSince(start));
            }
        }
    cost.oneSample = percentile(times[0], 0.5);
    cost.preset = percentile(times[1], 0.5);
    return cost;
}

void printStages(GLFWwindow* window, GameResources& game, int frames) {
    StageClock stages;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        stagedFrame(window, game, stages);
        if (i + 1 == kWarmUpFrames)
            for (int s = 0; s < 16; ++s) stages.wall[s].clear(), stages.gpu[s].clear(), stages.submit[s].clear();
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const double windowSamples = double(kWidth) * kHeight * std::max(samples, 1);
    std::printf("    scene samples passing the depth test: %.2f per window sample\n",
                percentile(stages.sceneSamples, 0.5) / windowSamples);
    if (!stages.sceneInvocations.empty())
        std::printf("    scene fragment shader runs: %.2f per window pixel\n",
                    percentile(stages.sceneInvocations, 0.5) / (double(kWidth) * kHeight));
    for (int s = 0; s < stages.count; ++s)
        std::printf("    %-16s %7.2f ms wall (glFinish) %7.2f ms of it submitting  %7.2f ms GL_TIME_ELAPSED\n",
                    stages.names[s], percentile(stages.wall[s], 0.5), percentile(stages.submit[s], 0.5),
                    percentile(stages.gpu[s], 0.5));
}

// The game's end, its console lines left out.
void shutDown(GameResources& game, std::streambuf* console) {
    std::cout.rdbuf(nullptr);
    stopGameSound();
    physicsWorld.releasePhysics();
    releaseGameResources(game);
    std::cout.rdbuf(console);
    glfwTerminate();
}

// "startup": the first frame as the game draws it (its steps not waited for
// one by one), then the four views in turn, as a player's first minute
// would pass through them (auto adjusting all along, as it does for a
// player); prints the start-up time, the CPU time the process had used by
// then (its threads and the driver's together) and the peak resident memory.
int startUpAlone(GLFWwindow* window, GameResources& game, const View (&views)[4], Clock::time_point processStart,
                 Quality quality, std::streambuf* console) {
    gameState.deltaTime = 1.0f / 60.0f;
    renderFrame(game);
    glfwSwapBuffers(window);
    glFinish();
    const double startUpMs = msSince(processStart);
    const double cpuSeconds = processCpuSeconds();
    for (const View& view : views) {
        placeCamera(view);
        if (quality == Quality::Auto)
            runAuto(window, game, 2.0, &view != &views[0]);
        else
            timeFrames(window, game, 5);
    }
    std::printf("start-up to the first frame, the game alone: %.0f ms (CPU %.0f ms)\n", startUpMs,
                cpuSeconds * 1000.0);
    std::printf("peak resident memory, the game alone: %ld MB\n", peakResidentMegabytes());
    shutDown(game, console);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point processStart = Clock::now();
    int frames = 60;
    bool quick = false;
    bool startUpOnly = false;  // "startup": the game's start as a player meets it
    int quickView = 0;  // which view "quick" times, 0..3
    Quality quality = Quality::Full;
    RenderQuality custom;  // --scale, --samples, --shadow: a picture of one's own, to choose presets by
    bool customised = false;
    int visibility = -1;  // --visibility 0 or 1; otherwise as the game chooses
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--scale" || arg == "--samples" || arg == "--shadow") && i + 1 < argc) {
            customised = true;
            const double value = std::atof(argv[++i]);
            if (arg == "--scale") custom.scale = static_cast<float>(value);
            if (arg == "--samples") custom.samples = static_cast<int>(value);
            if (arg == "--shadow") custom.shadowMapSize = static_cast<int>(value);
        } else if (arg == "--visibility" && i + 1 < argc) {
            visibility = std::atoi(argv[++i]);
        } else if (arg == "--quality" && i + 1 < argc) {
            if (!parseQuality(argv[++i], quality)) {
                std::cout << "game_frame_bench: --quality takes full, auto or fast\n";
                return 1;
            }
        } else if (arg == "startup") {
            startUpOnly = true;
        } else if (arg == "quick") {
            quick = true;
            if (i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))) quickView = std::atoi(argv[++i]);
        } else {
            frames = std::max(3, std::atoi(arg.c_str()));
        }
    }

    if (chdir(NUBO_ASSETS_DIR) != 0) {
        std::cout << "game_frame_bench: no assets folder " << NUBO_ASSETS_DIR << "\n";
        return 1;
    }
    LevelRead level(kLevelPath);  // as the game reads it: while the windows open
    if (!glfwInit()) {
        std::cout << "game_frame_bench: no window library (run it under Xvfb)\n";
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // The unit: a window with the game's former 4 samples, cleared and swapped.
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* floorWindow = startUpOnly ? nullptr : glfwCreateWindow(kWidth, kHeight, "floor", nullptr, nullptr);
    // The game's window, as the game makes it (NUBO_BENCH_SAMPLES=4 for the
    // former multisampled one).
    hintGameWindow();
    if (const char* samples = std::getenv("NUBO_BENCH_SAMPLES")) glfwWindowHint(GLFW_SAMPLES, std::atoi(samples));
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "Nubo", nullptr, nullptr);
    if (!window || (!floorWindow && !startUpOnly)) {
        std::cout << "game_frame_bench: no OpenGL 4.4 window (run it under Xvfb)\n";
        return 1;
    }
    if (floorWindow) {
        glfwMakeContextCurrent(floorWindow);
        glfwSwapInterval(0);
    }
    gameState.window = window;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);  // the frame limiter is off: nothing may wait for a refresh

    // The game's start-up from the physics world on (runGame's steps).
    const double windowsMs = msSince(processStart);  // both windows: the floor's and the game's
    const long windowsMb = residentMegabytesNow();
    std::streambuf* console = std::cout.rdbuf();
    physicsWorld.initPhysics();
    const double physicsMs = msSince(processStart) - windowsMs;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("OpenGL %s, GLSL %s, renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)), renderer);
    glViewport(0, 0, kWidth, kHeight);
    setInitialGlState();
    gameState.refreshRate = -1;  // no cap
    gameState.visibilityPass = visibility < 0 ? isSoftwareRenderer(renderer) : visibility == 1;
    setQuality(quality);
    if (customised) {
        gameState.renderQuality = custom;
        resizeShadowMaps(custom.shadowMapSize);
    }
    GameResources game;
    game.timeStartUp = !startUpOnly;
    std::cout.rdbuf(nullptr);
    const double beforeResourcesMs = msSince(processStart);
    std::thread sound(startGameSound);  // as the game opens it: beside the resources
    buildGameResources(game, level);
    const double builtMs = msSince(processStart);
    sound.join();
    std::cout.rdbuf(console);
    const double resourcesEndMs = msSince(processStart);

    const PuzzleStation& codeStation = puzzles.stations[0];
    const View views[] = {
        {"start view", camera.position, glm::vec3(0, 0, -1)},
        {"long hall", glm::vec3(46, 12, -1.5f), glm::vec3(1, 0, 0)},
        {"code view (station 0)", codeStation.codeViewPoint, codeStation.codeViewDirection},
        {"north hall", glm::vec3(96, 12, -14), glm::vec3(0, 0, -1)},
    };

    placeCamera(views[0]);
    if (startUpOnly) return startUpAlone(window, game, views, processStart, quality, console);
    StageClock firstFrame;  // the first frame's steps, each waited for
    stagedFrame(window, game, firstFrame);
    const double startUpMs = msSince(processStart);
    std::printf("\nstart-up by stage (ms; each stage waits for its GL work; resident MB after it):\n");
    std::printf("  %-48s %8.1f %6ld\n", "windows and GL contexts (with the bench's own)", windowsMs, windowsMb);
    std::printf("  %-48s %8.1f\n", "physics world", physicsMs);
    std::printf("  %-48s %8.1f\n", "quality setting", beforeResourcesMs - windowsMs - physicsMs);
    for (const StartUpStage& stage : game.startUpStages)
        std::printf("  %-48s %8.1f %6ld\n", stage.name, stage.milliseconds, stage.residentMegabytes);
    std::printf("  %-48s %8.1f\n", "sound, opened beside them: still to wait for", resourcesEndMs - builtMs);
    std::printf("  %-48s %8.1f %6ld\n", "first frame, drawn and finished", startUpMs - resourcesEndMs,
                residentMegabytesNow());
    for (int s = 0; s < firstFrame.count; ++s)
        std::printf("    %-46s %8.1f\n", firstFrame.names[s], firstFrame.wall[s].empty() ? 0.0 : firstFrame.wall[s][0]);

    auto emptyFrames = [&]() {
        glfwMakeContextCurrent(floorWindow);
        const Timing floor = timeEmptyFrames(floorWindow, frames);
        glfwMakeContextCurrent(window);
        return floor;
    };
    const Timing floorBefore = emptyFrames();
    const RenderQuality q = gameState.renderQuality;
    std::printf("\nquality %s: %d x %d window, scene at %.0f %% with %d sample(s), %d shadow maps; "
                "visibility pass %s\n",
                qualityName(quality), kWidth, kHeight, q.scale * 100.0, q.samples, q.shadowMapSize,
                gameState.visibilityPass ? "on" : "off");
    std::printf("frames per view: %d (after %d warm-up frames), frame limiter off\n", frames, kWarmUpFrames);
    std::printf("unit, the empty frame (clear + swap, 1000 x 800, 4x MSAA): median %.1f ms, p90 %.1f ms\n\n",
                floorBefore.median, floorBefore.p90);
    if (quality == Quality::Auto) {
        std::printf("%-24s %12s %14s %14s %12s\n", "view (limiter at 60)", "settled s", "median units",
                    "p90 units", "last level");
        for (const View& view : views) {
            if (quick && &view != &views[std::min(std::max(quickView, 0), 3)]) continue;
            placeCamera(view);
            const AutoRun run = runAuto(window, game, 4.0);
            double settled = 0;
            for (size_t i = 1; i < run.frames.size(); ++i)
                if (run.frames[i].level != run.frames[i - 1].level) settled = run.frames[i].at;
            std::vector<double> after;
            for (const AutoFrame& f : run.frames)
                if (f.at >= std::max(settled, 2.0)) after.push_back(f.work * 1000.0);
            const Timing t = spreadOf(after);
            std::printf("%-24s %12.2f %14.2f %14.2f %12d\n", view.name, settled, t.median / floorBefore.median,
                        t.p90 / floorBefore.median, run.frames.empty() ? -1 : run.frames.back().level);
        }
    } else {
        std::printf("%-24s %10s %10s %10s %10s %12s %14s %24s\n", "view", "median ms", "p90 ms", "units", "p90 units",
                    "CPU ms/frame", "allocs/frame", "visibility 1 / N smp ms");
        for (const View& view : views) {
            if (quick && &view != &views[std::min(std::max(quickView, 0), 3)]) continue;
            placeCamera(view);
            Timing timing = timeFrames(window, game, frames);
            const VisibilityCost visible = timeVisibility(game, frames);
            std::printf("%-24s %10.1f %10.1f %10.2f %10.2f %12.1f %14lld %8.2f / %.2f = x%.2f\n", view.name,
                        timing.median, timing.p90, timing.median / floorBefore.median, timing.p90 / floorBefore.median,
                        timing.cpuMs, timing.allocationsPerFrame, visible.oneSample, visible.preset,
                        visible.preset / visible.oneSample);
        }
    }
    const Timing floorAfter = emptyFrames();
    std::printf("empty frame again:       median %.1f ms, p90 %.1f ms\n", floorAfter.median, floorAfter.p90);

    placeCamera(views[1]);
    const Timing door = quick ? Timing() : timeDoorFrames(window, game, 10);
    std::printf("\nframe in which the doors move (long hall view, 10 moves): median %.1f ms, worst %.1f ms\n",
                door.median, door.p90);
    for (uint32_t index : doorMeshes)
        if (index < game.level.meshes.size()) {
            game.level.meshes[index].moved = false;
            game.level.meshes[index].offset = glm::vec3(0.0f);
        }

    std::printf("start-up to the first frame: %.0f ms\n", startUpMs);
    std::printf("peak resident memory: %ld MB\n", peakResidentMegabytes());

    std::printf("\nstages of one frame (start view, median of %d, each closed by glFinish):\n", frames / 2);
    placeCamera(views[0]);
    printStages(window, game, frames / 2);

    shutDown(game, console);
    return 0;
}
