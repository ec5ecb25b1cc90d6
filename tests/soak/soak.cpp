// Soak run of the game: the real start-up and frame loop in a small window
// with the frame limiter off, for many rendered frames, while real key
// presses and mouse motion (through the X server's XTEST extension) walk,
// fly, turn the view, and flip every toggle the help screen lists.  The GL
// context is a debug context; every GL error it reports is counted.
//
// Passes when no GL error was reported and the resident memory after the
// last frame is within the allowed growth of the memory after the warm-up
// frames.  Prints the figures either way.
//
// Usage: nubo_soak [frames 20000] [warm-up frames 500] [window side 160]
//                  [allowed growth, per cent 5] [shadow map texels 64]
// Runs in the assets folder; needs an X display with XTEST (Xvfb has it).
//
// The shadow passes draw the level six times per point light into 2048 x
// 2048 maps, which on a software renderer costs over 400 ms a frame whatever
// the window's size.  The soak re-specifies the maps at a small size after
// start-up (0 keeps the game's): every pass, draw and binding of the real
// frame still runs, in a small fraction of the time.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/sound_events.h"
#include "game/puzzle_stations.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/shadow_maps.h"

// Last: Xlib's macros (None among them) would clash with the game's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct SoakRun {
    long frames = 20000;
    long warmUpFrames = 500;
    int side = 160;
    double allowedGrowthPercent = 5.0;
    int shadowTexels = 64;

    long rendered = 0;
    double clock = 0.0;  // seconds of game time: 1/60 per pass, whatever the real speed
    long glErrors = 0;
    long residentAfterWarmUp = 0;  // bytes
    long residentAtEnd = 0;        // bytes
    Display* display = nullptr;
    GLFWwindow* window = nullptr;
    int heldKey = 0;  // key symbol held down by the driver, 0 for none
};

SoakRun run;

long residentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

void GLAPIENTRY countGlError(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei,
                             const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH) return;
    if (++run.glErrors <= 10)
        std::printf("GL ERROR (frame %ld, id %u): %s\n", run.rendered, id, message);
}

// Gives every shadow map the same format at texels x texels.
void shrinkShadowMaps(int texels) {
    for (unsigned int cube : shadowMaps.pointDepthCubemaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
        for (GLenum face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, texels, texels, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    for (unsigned int map : shadowMaps.spotDepthMaps) {
        glBindTexture(GL_TEXTURE_2D, map);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, texels, texels, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

double soakClock() {
    run.clock += 1.0 / 60.0;
    return run.clock;
}

void sendKey(KeySym symbol, bool down) {
    KeyCode code = XKeysymToKeycode(run.display, symbol);
    if (code) XTestFakeKeyEvent(run.display, code, down ? True : False, CurrentTime);
}

void tapKey(KeySym symbol) {
    sendKey(symbol, true);
    sendKey(symbol, false);
}

// What the player does before frame n: a movement key held for 150 frames
// at a time (W, D, S, A in turn), the view turning all the time, and now and
// then a hotkey, a station key or a digit.
void playFrame(long n) {
    static const KeySym movement[] = {XK_w, XK_d, XK_s, XK_a};
    if (n % 150 == 0) {
        if (run.heldKey) sendKey(static_cast<KeySym>(run.heldKey), false);
        run.heldKey = static_cast<int>(movement[(n / 150) % 4]);
        sendKey(static_cast<KeySym>(run.heldKey), true);
    }
    // Wide slow circles of the view, a little up and down.
    int dy = (n / 400) % 2 ? 2 : -2;
    XTestFakeRelativeMotionEvent(run.display, 9, dy, CurrentTime);

    // Toggles in pairs so that most frames are drawn in the normal state;
    // every key of the help screen except F4 and F11 (they change the
    // window) and Escape.
    // During the warm-up F5 goes once round the five effects, so the
    // lighting program's copies for each are built before memory is taken.
    if (n < run.warmUpFrames && n % 40 == 20 && n / 40 < 5) tapKey(XK_F5);

    static const KeySym toggles[] = {XK_F1, XK_F2, XK_F3, XK_F5, XK_F6, XK_F7, XK_F8, XK_b, XK_q,
                                     XK_e, XK_c, XK_4, XK_7, XK_Return, XK_space};
    const long toggleCount = sizeof(toggles) / sizeof(toggles[0]);
    if (n % 37 == 0) tapKey(toggles[(n / 37) % toggleCount]);
    if (n % 37 == 5 && (n / 37) % toggleCount < 9) tapKey(toggles[(n / 37) % toggleCount]);
    XFlush(run.display);
}

void pollAndPlay() {
    glfwPollEvents();
    ++run.rendered;
    if (run.rendered == run.warmUpFrames) run.residentAfterWarmUp = residentBytes();
    if (run.rendered >= run.frames) {
        run.residentAtEnd = residentBytes();
        glfwSetWindowShouldClose(run.window, GLFW_TRUE);
        return;
    }
    playFrame(run.rendered);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) run.frames = std::atol(argv[1]);
    if (argc > 2) run.warmUpFrames = std::atol(argv[2]);
    if (argc > 3) run.side = std::atoi(argv[3]);
    if (argc > 4) run.allowedGrowthPercent = std::atof(argv[4]);
    if (argc > 5) run.shadowTexels = std::atoi(argv[5]);
    if (run.frames <= run.warmUpFrames || run.warmUpFrames < 1 || run.side < 16) {
        std::printf("usage: nubo_soak [frames > warm-up] [warm-up frames >= 1] [window side >= 16] [growth %%] "
                    "[shadow map texels, 0 = the game's]\n");
        return 2;
    }

    if (!glfwInit()) {
        std::printf("failed to initialize GLFW.\n");
        return 2;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    run.window = glfwCreateWindow(run.side, run.side * 4 / 5, "Nubo soak", nullptr, nullptr);
    if (!run.window) {
        std::printf("no window\n");
        return 2;
    }
    // A connection of the driver's own: its fake events go through the
    // server like a player's.
    run.display = XOpenDisplay(nullptr);
    if (!run.display) {
        std::printf("no X display\n");
        return 2;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(run.display, &eventBase, &errorBase, &major, &minor)) {
        std::printf("the display has no XTEST extension\n");
        return 2;
    }
    glfwMakeContextCurrent(run.window);
    glfwSwapInterval(0);
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(countGlError, nullptr);

    // The game's own start-up after the context, in its order.
    int width = 0, height = 0;
    glfwGetFramebufferSize(run.window, &width, &height);
    gameState.window = run.window;
    gameState.windowWidth = static_cast<float>(width);
    gameState.windowHeight = static_cast<float>(height);
    physicsWorld.initPhysics();
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    installInputCallbacks(run.window);
    puzzleKeyHandler = handlePuzzleKey;
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    GameResources game;
    buildGameResources(game);
    // The sound on a real OpenAL device with its mixer running: the wave
    // writer, into /dev/null (a soak machine has no sound card).
    const std::string audioConf = "/tmp/nubo-soak-" + std::to_string(getpid()) + ".conf";
    std::ofstream(audioConf) << "[general]\ndrivers = wave\n[wave]\nfile = /dev/null\n";
    setenv("ALSOFT_CONF", audioConf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    startGameSound();
    std::remove(audioConf.c_str());
    if (run.shadowTexels > 0) shrinkShadowMaps(run.shadowTexels);
    gameState.refreshRate = -1;  // no cap: every pass renders
    glfwFocusWindow(run.window);

    const glm::vec3 startPosition = camera.position;
    const float startYaw = camera.yaw;
    const double started = glfwGetTime();
    playFrame(0);
    runFrameLoop(run.window, game, LoopDriver{soakClock, pollAndPlay});
    const double seconds = glfwGetTime() - started;
    if (run.heldKey) sendKey(static_cast<KeySym>(run.heldKey), false);
    XFlush(run.display);

    const bool moved = camera.position != startPosition && camera.yaw != startYaw;
    stopGameSound();
    physicsWorld.releasePhysics();
    releaseGameResources(game);
    glfwTerminate();
    XCloseDisplay(run.display);

    double growth = 100.0 * (static_cast<double>(run.residentAtEnd) - run.residentAfterWarmUp) /
                    static_cast<double>(run.residentAfterWarmUp);
    std::printf("SOAK: %ld frames in %.1f s (%.2f ms a frame) at %dx%d, shadow maps %s\n", run.rendered,
                seconds, 1000.0 * seconds / static_cast<double>(run.rendered), width, height,
                run.shadowTexels > 0 ? (std::to_string(run.shadowTexels) + " texels").c_str() : "as in the game");
    std::printf("SOAK: resident memory after %ld frames %.1f MB, after %ld frames %.1f MB (%+.2f %%, allowed %.1f %%)\n",
                run.warmUpFrames, run.residentAfterWarmUp / 1048576.0, run.rendered,
                run.residentAtEnd / 1048576.0, growth, run.allowedGrowthPercent);
    std::printf("SOAK: GL errors %ld; the player %s\n", run.glErrors,
                moved ? "walked and turned" : "did NOT move or turn (no input reached the game)");
    bool pass = run.glErrors == 0 && growth <= run.allowedGrowthPercent && moved;
    std::printf("SOAK: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
