// One frame of the lighting test scene (floor, box, glass pane) at the game's
// window size and sample count, drawn by the game's own frame steps (shadow
// maps, clear, visibility, scene, overlays; no fireworks): the whole frame,
// the shadow passes alone, each effect state, and an empty frame as the floor.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/frame_bench
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "render/lights.h"
#include "render/math.h"
#include "render/post_process.h"
#include "render/shader.h"
#include "render/shadow_maps.h"
#include "tests/render/lighting_fixture.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

// The window, programs and scene, built once for all benchmarks.
struct Bench {
    GLFWwindow* window = nullptr;
    GameResources game;  // the fixture scene as the game's level, its programs
    Shader& lighting = game.lightingShader;
    Shader& spotDepth = game.spotDepthShader;
    Shader& pointDepth = game.pointDepthShader;
    Model& model = game.level;
    unsigned int& framebuffer = game.shadowFramebuffer;
    Shader fragDepthCulled, fragDepthAllFaces;

    bool open() {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_SAMPLES, 4);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(kWidth, kHeight, "frame-bench", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glfwSwapInterval(0);

        char folder[] = "/tmp/nubo-frame-bench-XXXXXX";
        if (!mkdtemp(folder)) return false;
        const std::string dir = folder;
        // For comparison, the distance / far_plane written as gl_FragDepth:
        // with the game's per-face culling (culled_gs) and without (all_gs).
        std::ofstream(dir + "/culled_gs.txt") << R"(#version 440 core
layout (triangles) in;
layout (triangle_strip, max_vertices = 18) out;
uniform mat4 shadowMatrices[6];
out vec4 FragPos;
void main() {
    for (int face = 0; face < 6; ++face) {
        vec4 c[3];
        for (int i = 0; i < 3; ++i) c[i] = shadowMatrices[face] * gl_in[i].gl_Position;
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis)
            outside = outside || (c[0][axis] > c[0].w && c[1][axis] > c[1].w && c[2][axis] > c[2].w)
                              || (c[0][axis] < -c[0].w && c[1][axis] < -c[1].w && c[2][axis] < -c[2].w);
        if (outside) continue;
        for (int i = 0; i < 3; ++i) {
            gl_Layer = face;
            FragPos = gl_in[i].gl_Position;
            gl_Position = c[i];
            EmitVertex();
        }
        EndPrimitive();
    }
}
)";
        std::ofstream(dir + "/all_gs.txt") << R"(#version 440 core
layout (triangles) in;
layout (triangle_strip, max_vertices = 18) out;
uniform mat4 shadowMatrices[6];
out vec4 FragPos;
void main() {
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            gl_Layer = face;
            FragPos = gl_in[i].gl_Position;
            gl_Position = shadowMatrices[face] * FragPos;
            EmitVertex();
        }
        EndPrimitive();
    }
}
)";
        std::ofstream(dir + "/fd_fs.txt") << R"(#version 440 core
in vec4 FragPos;
uniform vec3 lightPos;
uniform float far_plane;
void main() { gl_FragDepth = length(FragPos.xyz - lightPos) / far_plane; }
)";
        if (chdir(NUBO_ASSETS_DIR) != 0) return false;
        lighting = makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
        game.lightingPrograms.load("basicShader_vs.txt", "basicShader_fs.txt");
        spotDepth = Shader("depth_vs.txt", "depth_fs.txt");
        pointDepth = Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false);
        fragDepthCulled = Shader("omni_depth_vs.txt", (dir + "/fd_fs.txt").c_str(),
                                 (dir + "/culled_gs.txt").c_str(), false);
        fragDepthAllFaces = Shader("omni_depth_vs.txt", (dir + "/fd_fs.txt").c_str(),
                                   (dir + "/all_gs.txt").c_str(), false);
        game.brightnessShader = Shader("brightness_vs.txt", "brightness_fs.txt");
        lighting_fixture::build(model, dir);
        std::remove((dir + "/culled_gs.txt").c_str());
        std::remove((dir + "/all_gs.txt").c_str());
        std::remove((dir + "/fd_fs.txt").c_str());
        std::remove((dir + "/checker.png").c_str());
        rmdir(folder);

        createQuad(game.post);
        glGenFramebuffers(1, &framebuffer);
        game.visibility.setSamples(4);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return true;
    }

    // The game's light count is three; the first stands over the fixture.
    void setLights(int count) {
        releaseLights();
        const glm::vec3 positions[3] = {lighting_fixture::kLightPosition, {-10, 8, 6}, {10, 8, -8}};
        for (int i = 0; i < count; ++i) addPointLight(positions[i], glm::vec3(0.2f), glm::vec3(1.0f), glm::vec3(1.0f));
        uploadLightUniforms(lighting);
    }

    // The first frames after a change compile shader variants and touch
    // fresh texture memory; they are not what a running game pays.
    void warmUp() {
        for (int i = 0; i < 3; ++i) frame();
    }

    // The fixture's eye at the window's size.
    FrameContext context() const {
        FrameContext frame = frameContextOf(gameState);
        frame.view.viewProjection = lighting_fixture::viewProjection(static_cast<float>(kWidth) / kHeight);
        frame.view.eye = lighting_fixture::kEye;
        frame.view.width = frame.windowWidth = kWidth;
        frame.view.height = frame.windowHeight = kHeight;
        frame.view.nearReach = nearPlaneReach(60.0f, kWidth, kHeight);
        frame.parts.update = frame.parts.fireworks = frame.parts.text = false;
        return frame;
    }

    // The game's frame steps for this scene, without the update, the
    // fireworks and the HUD text.
    void frame() {
        FrameContext frame = context();
        runFrameSteps(game, frame);
        glfwSwapBuffers(window);
        glFinish();
    }
};

// CPU seconds of the whole process (llvmpipe's threads included): the work
// a frame costs, less disturbed by other loads on the machine than wall time.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs frames and reports their process CPU time per frame in ms.
void timeFrames(benchmark::State& state, Bench& b) {
    const double start = processCpuSeconds();
    for (auto _ : state) b.frame();
    state.counters["process_cpu_ms"] = (processCpuSeconds() - start) * 1000.0 / state.iterations();
}

Bench& bench() {
    static Bench instance;
    return instance;
}

void setEffect(int state) {
    gameState = GameState();
    std::streambuf* console = std::cout.rdbuf(nullptr);
    for (int i = 0; i < state; ++i) rotateEffect();
    std::cout.rdbuf(console);
}

// Whole frame with 1 or 3 point lights (shadow cube maps re-rendered).
void BM_FixtureFrame(benchmark::State& state) {
    Bench& b = bench();
    b.setLights(static_cast<int>(state.range(0)));
    setEffect(0);
    b.warmUp();
    timeFrames(state, b);
}
BENCHMARK(BM_FixtureFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frame with one light in each effect state: 0 plain, 1 toon,
// 2 silhouette, 3 Sobel, 4 blur.
void BM_FixtureFrameEffect(benchmark::State& state) {
    Bench& b = bench();
    b.setLights(1);
    setEffect(static_cast<int>(state.range(0)));
    b.warmUp();
    timeFrames(state, b);
    setEffect(0);
}
BENCHMARK(BM_FixtureFrameEffect)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The point-light shadow pass alone for one light: 0 the game's depth
// programs (window depth, faces culled per triangle), 1 gl_FragDepth with
// the same culling, 2 gl_FragDepth sending every triangle to all six faces.
void BM_PointShadowPass(benchmark::State& state) {
    Bench& b = bench();
    b.setLights(1);
    const Shader* programs[] = {&b.pointDepth, &b.fragDepthCulled, &b.fragDepthAllFaces};
    const Shader& program = *programs[state.range(0)];
    b.warmUp();
    for (auto _ : state) {
        renderShadowMaps(b.spotDepth, program, b.model, b.framebuffer, RasterState());
        glFinish();
    }
}
BENCHMARK(BM_PointShadowPass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clear and swap at the same size and sample count: the floor.
void BM_EmptyFrame(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(b.window);
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!bench().open()) {
        std::cout << "frame_bench: no OpenGL 4.4 window (run it under Xvfb)\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    releaseLights();
    glfwTerminate();
    return 0;
}
