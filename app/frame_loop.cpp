#include "app/frame_loop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

#include "app/config_file.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/overlay.h"
#include "app/pause.h"
#include "app/quality_setting.h"
#include "app/sound_events.h"
#include "game/puzzle_stations.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/frustum_culler.h"
#include "render/lights.h"
#include "render/shadow_maps.h"
#include "render/math.h"

bool frameLimiterAllows(double now) {
    // The difference of two time stamps is small: a float keeps it to well
    // under a microsecond.
    gameState.deltaTime = static_cast<float>(now - gameState.lastFrameTime);
    // A limit of 0 never comes from the settings file; treat it as no cap
    // rather than never render again.
    if (gameState.refreshRate != 0 && 1.0 / gameState.refreshRate > gameState.deltaTime)
        return false;
    gameState.lastFrameTime = now;
    return true;
}

double limiterSleepSeconds() {
    constexpr double kSpinMargin = 0.002;
    if (gameState.refreshRate <= 0) return 0;
    double left = 1.0 / gameState.refreshRate - gameState.deltaTime;
    return left > kSpinMargin ? left - kSpinMargin : 0;
}

void renderFrame(GameResources& game) {
    FrameContext frame = frameContextOf(gameState);
    runFrameSteps(game, frame);
}

namespace {

// The per-pass state the frame takes from the toggles: F3's polygon mode and
// F8's culling for the eye as it is.
void prepareFrame(GameResources& game) {
    glPolygonMode(GL_FRONT_AND_BACK, gameState.wireframe ? GL_LINE : GL_FILL);
    prepareCulling(game.level, camera.position, camera.forward, camera.up, camera.cullNear, camera.cullFar);
}

void waitForEvents(const LoopDriver& driver, double seconds) {
    if (driver.waitEvents != nullptr) {
        driver.waitEvents(seconds);
        return;
    }
    if (driver.sleep != nullptr) driver.sleep(seconds);
    driver.pollEvents();
}

// A pass of the paused game: the still frame when one is due (no time
// passes in it), then a wait for the window's events.
void pausedPass(GLFWwindow* window, GameResources& game, const LoopDriver& driver) {
    if (gameState.pausedFrameDue) {
        gameState.pausedFrameDue = false;
        gameState.deltaTime = 0;
        prepareFrame(game);
        renderFrame(game);
        glfwSwapBuffers(window);
    }
    waitForEvents(driver, kPausedWaitSeconds);
}

}  // namespace

void runFrameLoop(GLFWwindow* window, GameResources& game, LoopDriver driver) {
    Quality qualityBefore = gameState.quality;
    PauseClock pause;
    while (!glfwWindowShouldClose(window)) {
        if (gameStopped(gameState)) {
            pausedPass(window, game, driver);
        } else {
            prepareFrame(game);
            if (!frameLimiterAllows(driver.now())) {
                double idle = limiterSleepSeconds();
                if (driver.sleep != nullptr && idle > 0) driver.sleep(idle);
                continue;
            }

            const double started = gameState.lastFrameTime;
            game.frameRate.frameStarted(started, gameState.measuredRate);
            renderFrame(game);
            glfwSwapBuffers(window);
            if (gameState.noticeWaiting) noticeShown(gameState, driver.now());  // the clock read only then
            if (gameState.quality == Quality::Auto) {
                // The frame's own work, from the limiter letting it through to
                // the picture handed over.
                const double now = driver.now();
                if (game.autoQuality.frameDrawn(now, now - started, gameState.refreshRate))
                    gameState.renderQuality = game.autoQuality.quality();
            }
            driver.pollEvents();
        }
        // The clock is read only when the pause began or ended in this pass's events.
        if (gameStopped(gameState) != pause.paused &&
            followPause(pause, gameState, driver.now()) == PauseChange::Ended)
            game.frameRate.restart();  // the interval across the pause is no frame's
        if (gameState.quality != qualityBefore) {
            game.autoQuality.reset();  // "auto" starts again at full
            qualityBefore = gameState.quality;
        }
    }
}

void hintGameWindow() {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_REFRESH_RATE, gameState.refreshRate);
}

void setInitialGlState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

long residentMegabytesNow() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * sysconf(_SC_PAGESIZE) / (1024 * 1024) : 0;
}

void buildGameResources(GameResources& game, const char* levelPath) {
    LevelRead level(levelPath);
    buildGameResources(game, level);
}

void buildGameResources(GameResources& game, LevelRead& level) {
    game.startUpStages.clear();
    auto mark = std::chrono::steady_clock::now();
    auto stage = [&game, &mark](const char* name) {
        if (game.timeStartUp) glFinish();
        const auto now = std::chrono::steady_clock::now();
        game.startUpStages.push_back({name, std::chrono::duration<double, std::milli>(now - mark).count(),
                                      game.timeStartUp ? residentMegabytesNow() : 0});
        mark = now;
    };

    glGenFramebuffers(1, &game.shadowFramebuffer);
    // A scene drawn straight into the window (without the offscreen picture)
    // has its regions measured with as many samples as the window has; the
    // offscreen picture tells the pass its own each frame.
    GLint windowSamples = 1;
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    game.windowSamples = windowSamples > 1 ? windowSamples : 1;
    game.visibility.setSamples(game.windowSamples);

    // The text first: the window shows how far the loading has come.
    game.textShader = Shader("text_vs.txt", "text_fs.txt");
    game.overlay.frameRate = std::make_unique<TextRenderer>();
    game.overlay.help = std::make_unique<TextRenderer>();
    game.overlay.message = std::make_unique<TextRenderer>();
    constexpr int kLoadingSteps = 3;
    auto showLoading = [&game](int step) {
        if (gameState.window == nullptr) return;
        drawLoadingLine(game.textShader, game.overlay, step, kLoadingSteps);
        glfwSwapBuffers(gameState.window);
    };
    showLoading(1);
    stage("text program and fonts, the loading line");

    createQuad(game.post);
    game.brightnessShader = Shader("brightness_vs.txt", "brightness_fs.txt");
    glUseProgram(game.brightnessShader.program);
    game.brightnessShader.setFloat("brightness", 0.0f);
    stage("brightness program and the full-window quad");

    std::cout << "Loading assets...\n";
    // The lights' shadow maps are made while the level's textures decode:
    // the driver clears their memory (302 MB at 2048 texels), a third of a
    // second of one core that the decoders leave over.
    bool lit = false;
    game.level = Model(
        level,
        [&lit] {
            setupLights();
            lit = true;
        },
        gameState.renderQuality.textureLevelsDropped);
    if (!lit) setupLights();  // a level that could not be read still has its lights
    classifyLevelMeshes(game.level);
    malloc_trim(0);  // what the import and the decoders' threads freed
    stage("level import, textures decoded and uploaded, lights and their shadow maps meanwhile");
    showLoading(2);

    game.lightingShader = makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
    uploadLightUniforms(game.lightingShader);
    game.lightingPrograms.load("basicShader_vs.txt", "basicShader_fs.txt");
    stage("lighting program");
    // The copies the level needs under the effect in use, now: about 2 ms
    // each, and the rooms met later add none.  Another effect's wait for its
    // first frame (F5), which the driver spends compiling for it anyway.
    game.level.prepareLightingPrograms(game.lightingPrograms, game.lightingShader, frameStateOf(gameState).lighting);
    stage("lighting program's fitted copies");
    showLoading(3);  // the depth programs, the fireworks and the first frame with its shadow maps

    game.spotDepthShader = Shader("depth_vs.txt", "depth_fs.txt");
    game.pointDepthShader = Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false);
    stage("depth programs");

    game.particleUpdateShader = makeParticleUpdateShader();
    game.particleRenderShader =
        Shader("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false);
    const glm::vec3 origins[3] = {{-50, 17, -45}, {-60, 17, -55}, {-50, 23, -45}};
    for (int i = 0; i < 3; ++i)
        game.fireworks[i].initParticles(origins[i], game.particleUpdateShader, game.particleRenderShader);
    stage("fireworks: programs and buffers");
}

void releaseGameResources(GameResources& game) {
    releaseLights();
    game.lightingPrograms.release();
    game.visibility.release();
    game.sceneTarget.release();
    for (ParticleSystem& fireworks : game.fireworks) fireworks.release();
}

namespace {

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void printGlfwError(int code, const char* description) {
    std::cout << "GLFW error " << code << ": " << description << std::endl;
}

}  // namespace

bool readCommandLine(int argc, char** argv, CommandLine& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quality" && i + 1 < argc) {
            const std::string name = argv[++i];
            if (!parseQuality(name, options.quality)) {
                std::cout << "Unknown quality \"" << name << "\": choose full, auto or fast" << std::endl;
                return false;
            }
            options.qualityChosen = true;
        } else if (option == "--data" && i + 1 < argc) {
            options.dataFolder = argv[++i];
        } else if (option == "--notice" && i + 1 < argc) {
            options.notice = argv[++i];
        } else {
            std::cout << "Unknown option \"" << option
                      << "\" (the game takes --quality full, auto or fast, and --data FOLDER)" << std::endl;
            return false;
        }
    }
    return true;
}

bool useDataFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path started = std::filesystem::current_path(error);
    if (!error) std::filesystem::current_path(folder, error);
    if (error) {
        std::cout << "Data folder \"" << folder << "\" could not be opened (" << error.message()
                  << "): reading the game's files from the working folder" << std::endl;
        return false;
    }
    configFilePath = (started / "config.txt").string();
    return true;
}

int runGame(int argc, char** argv) {
    CommandLine options;
    // A mistyped option is said and left out: the game plays with what it understood.
    readCommandLine(argc, argv, options);
    if (!options.notice.empty()) std::cout << options.notice << std::endl;
    if (!options.dataFolder.empty()) useDataFolder(options.dataFolder);
    // The level file and its textures are read while the window opens.
    LevelRead level(kLevelPath);

    glfwSetErrorCallback(printGlfwError);
    if (!glfwInit()) {
        std::cout << "failed to initialize GLFW.\n";
        return -1;
    }
    hintGameWindow();
    GLFWwindow* window =
        glfwCreateWindow(static_cast<int>(gameState.windowWidth),
                         static_cast<int>(gameState.windowHeight), "Nubo", nullptr, nullptr);
    if (!window) return -1;
    gameState.window = window;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    // libepoxy resolves entry points lazily; a context below 3.0 is refused.
    if (epoxy_gl_version() < 30) {
        std::cout << "failed to initialize OpenGL\n";
        return -1;
    }

    physicsWorld.initPhysics();
    std::printf("OpenGL %s, GLSL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    gameState.visibilityPass = isSoftwareRenderer(renderer);
    if (gameState.visibilityPass)
        std::cout << "Software renderer (" << renderer << "): " << kSoftwareRendererHint << std::endl;
    if (options.qualityChosen) setQuality(options.quality);

    glViewport(0, 0, static_cast<int>(gameState.windowWidth), static_cast<int>(gameState.windowHeight));
    setInitialGlState();
    installInputCallbacks(window);
    puzzleKeyHandler = handlePuzzleKey;

    GameResources game;
    // The sound device and the sounds (about 0.1 s) open beside the level's
    // loading; both are ready before the first frame.
    std::thread sound(startGameSound);
    buildGameResources(game, level);
    sound.join();
    // Only a file that asks for it with "apply_at_start = 1" (the options
    // screen's last line) is applied at start-up, as F4 would; the command
    // line's quality still has the last word.
    if (configAppliesAtStart(configFilePath)) {
        applyConfigFile(window);
        if (options.qualityChosen && gameState.quality != options.quality) setQuality(options.quality);
    }
    const char* notices = std::getenv("NUBO_NOTICES");
    if (notices != nullptr && std::string(notices) == "0") gameState.notices = false;
    if (isSoftwareRenderer(renderer))
        showNotice(gameState, withBoundKeys(kSoftwareRendererHintTemplate, gameState.controls), glfwGetTime(),
                   kStartHintSeconds);
    // The launcher's word comes before the hint (which the console keeps).
    if (!options.notice.empty()) showNotice(gameState, options.notice, glfwGetTime(), kLauncherNoticeSeconds);

    runFrameLoop(window, game, LoopDriver{glfwGetTime, glfwPollEvents, sleepFor, glfwWaitEventsTimeout});

    stopGameSound();
    physicsWorld.releasePhysics();
    std::cout << "PHYSX Removed.\n";
    releaseGameResources(game);
    glfwTerminate();
    return 0;
}
