// The audio's work in a frame, timed: the fireworks' schedules followed on
// the CPU and the frame's sound step (listener, volume, footsteps, the
// launches and bursts), with a station's click now and then, on real
// OpenAL Soft mixing on its own thread into its wave writer (to /dev/null).
// Prints the median, 99th percentile and worst time of that bookkeeping,
// next to the empty frame (clear and swap of a 1000 x 800 window with 4x
// multisampling, as the game's) measured in the same run, and the heap
// allocations (malloc, calloc, realloc, and so operator new; the game's
// thread only, not the mixer's) per frame.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/audio_bench [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "app/sound_events.h"
#include "audio/audio_system.h"
#include "render/camera.h"

// ---------------------------------------------------------------------------
// Allocation hook: malloc and its kin, counted on the thread that asks for
// counting (OpenAL's mixer thread allocates on its own and is not the frame).
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
thread_local bool countingHere = false;
thread_local long long allocationsHere = 0;
}  // namespace
extern "C" void* malloc(size_t size) {
    if (countingHere) ++allocationsHere;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    if (countingHere) ++allocationsHere;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    if (countingHere) ++allocationsHere;
    return __libc_realloc(p, size);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1000, kHeight = 800;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1))];
}

// OpenAL Soft's wave writer as the device, writing to /dev/null: chosen
// before the first OpenAL call, when the library reads its configuration.
// Returns the configuration file, to be removed once the device is open.
std::string chooseWaveWriter() {
    const std::string conf = "/tmp/nubo-audio-bench-" + std::to_string(getpid()) + ".conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\n"
                           "[wave]\nfile = /dev/null\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return conf;
}

// Clear and swap, as the game's frame floor.
double emptyFrameMs(GLFWwindow* window, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames + 5; ++i) {
        Clock::time_point start = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
        if (i >= 5) times.push_back(msSince(start));
    }
    return percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 6000;
    const std::string conf = chooseWaveWriter();
    if (chdir(NUBO_ASSETS_DIR) != 0) std::printf("cannot enter %s\n", NUBO_ASSETS_DIR);

    double floorMs = -1;
    if (glfwInit()) {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_SAMPLES, 4);
        if (GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "Nubo audio bench", nullptr, nullptr)) {
            glfwMakeContextCurrent(window);
            glfwSwapInterval(0);
            floorMs = emptyFrameMs(window, 60);
        }
    }

    // The hook at work: opening the audio allocates (the sounds, OpenAL's objects).
    countingHere = true;
    startGameSound();
    countingHere = false;
    std::remove(conf.c_str());
    const long long openingAllocations = allocationsHere;
    allocationsHere = 0;
    if (!audioOpen(audio)) return 1;
    GameResources game;  // only the fireworks' schedules are used: no GL object is made
    const glm::vec3 origins[3] = {{-50, 17, -45}, {-60, 17, -55}, {-50, 23, -45}};
    for (int k = 0; k < 3; ++k) startFireworkSchedule(game.fireworks[k].schedule, origins[k]);
    FrameContext frame;
    gameState.deltaTime = 1.0f / 60.0f;

    std::vector<double> times;
    times.reserve(frames);
    long long allocations = 0;
    int steps = 0, fireworkSounds = 0;
    for (int i = 0; i < frames; ++i) {
        // The capsule walks at full speed, turning slowly; a digit every second.
        camera.position += glm::vec3(0.2f, 0, 0);
        camera.forward = glm::normalize(glm::vec3(std::cos(i * 0.01f), 0, std::sin(i * 0.01f)));
        const glm::vec3 randoms(-(i % 97) / 97.0f, (i % 89) / 178.0f, (i % 83) / 41.5f - 1.0f);

        countingHere = true;
        Clock::time_point start = Clock::now();
        for (ParticleSystem& fireworks : game.fireworks)
            advanceFireworkSchedule(fireworks.schedule, gameState.deltaTime * 1000.0f, randoms);
        for (ParticleSystem& fireworks : game.fireworks) fireworkSounds += fireworks.schedule.eventCount;
        const float travelled = audio.footsteps.travelled;
        updateSound(game, frame);
        if (i % 60 == 0) soundOfPuzzleEvent(PuzzleEvent::Digit, camera.position + camera.forward);
        times.push_back(msSince(start));
        countingHere = false;
        if (audio.footsteps.travelled < travelled) ++steps;
        if (i >= 100) allocations += allocationsHere;  // after the warm-up
        allocationsHere = 0;
    }
    stopGameSound();

    const double median = percentile(times, 0.5), p99 = percentile(times, 0.99);
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf("frames: %d at 60 a second (%d footsteps, %d launches and bursts, %d clicks)\n", frames, steps,
                fireworkSounds, (frames + 59) / 60);
    if (floorMs > 0)
        std::printf("empty frame (clear + swap): median %.2f ms\n", floorMs);
    else
        std::printf("empty frame: no display, not measured\n");
    std::printf("audio bookkeeping per frame: median %.4f ms, p99 %.4f ms, worst %.4f ms", median, p99, worst);
    if (floorMs > 0) std::printf(" (median %.5f x the empty frame, worst %.4f x)", median / floorMs, worst / floorMs);
    std::printf("\nheap allocations per frame on the game's thread: %.3f (%lld in %d frames after 100 warm-up;"
                " opening the audio made %lld)\n",
                static_cast<double>(allocations) / (frames - 100), allocations, frames - 100, openingAllocations);
    return 0;
}
