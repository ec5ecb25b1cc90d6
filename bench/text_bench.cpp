// Cost of the HUD text and the fireworks per frame on the real driver.
// Needs a display (run under xvfb-run); each iteration ends with glFinish so
// the time includes the driver's work, not only the submission.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "app/overlay.h"
#include "particles/particle_system.h"
#include "render/shader.h"
#include "text/text_renderer.h"

namespace {

// One hidden 1000 x 800 window with the game's context, in the assets folder.
struct BenchGl {
    // Null means the window could not be made. The benchmarks below test it before their first GL
    // call and skip themselves.
    GLFWwindow* window = nullptr;
    Shader textShader;
    OverlayText overlay;  // the HUD's three renderers, as the game has them

    BenchGl() {
        // The folder is changed first, because the shaders below are opened by bare file names
        // relative to it.
        if (chdir(NUBO_ASSETS_DIR) != 0 || !glfwInit()) return;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(1000, 800, "nubo-bench", nullptr, nullptr);
        if (!window) return;
        glfwMakeContextCurrent(window);
        glViewport(0, 0, 1000, 800);
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // GL objects can only be made once a context is current, so the shader and the text
        // renderers are set up here and not earlier.
        textShader = Shader("text_vs.txt", "text_fs.txt");
        glUseProgram(textShader.program);
        // One unit is one pixel of the 1000 x 800 window, with the origin at the bottom left: x =
        // 100 lands at 2 * 100 / 1000 - 1 = -0.8 in clip space.
        textShader.setMat4("projection", glm::ortho(0.0f, 1000.0f, 0.0f, 800.0f, -1.0f, 1.0f));
        overlay.frameRate = std::make_unique<TextRenderer>();
        overlay.help = std::make_unique<TextRenderer>();
        overlay.message = std::make_unique<TextRenderer>();
    }
};

// The static is built on the first call and shared afterwards. The library may enter a benchmark
// function several times while it settles the iteration count, and none of those entries opens
// another window.
BenchGl& gl() {
    static BenchGl instance;
    return instance;
}

// Twenty characters, the three spaces included.
const char* kTwentyGlyphs = "Nubo puzzle 1234 ABC";

void BM_RenderText20Glyphs(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    for (auto _ : state) {
        g.overlay.frameRate->renderText(g.textShader, kTwentyGlyphs, 100.0f, 100.0f, 1.0f, glm::vec3(1.0f));
        glFinish();
    }
}
BENCHMARK(BM_RenderText20Glyphs)->Unit(benchmark::kMicrosecond);

// The same string drawn the straightforward way, one 96-byte buffer update
// and one draw per glyph, for comparison.
void drawUpdatingPerGlyph(BenchGl& g, TextRenderer& t, const char* text) {
    glUseProgram(g.textShader.program);
    g.textShader.setVec3("textColor", glm::vec3(1.0f));
    glBindVertexArray(t.vao);
    float pen = 100.0f;
    for (const char* c = text; *c; ++c) {
        GlyphQuad quad;
        const Glyph& glyph = t.glyphs[*c];
        // The returned pen is where the next glyph starts, so the glyphs have to be placed in
        // string order.
        pen = placeGlyph(glyph, pen, 100.0f, 1.0f, quad);
        glBindTexture(GL_TEXTURE_2D, glyph.textureId);
        glBindBuffer(GL_ARRAY_BUFFER, t.vbo);
        // Each glyph overwrites the same 96 bytes, 16 for each of the 6 vertices drawn, so its
        // draw has to be issued before the next update.
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), &quad);
        // Unbinding here does not disturb the draw: the vertex array object remembers the buffer
        // its attributes read from.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glBindVertexArray(0);
}

void BM_RenderText20GlyphsUpdatePerGlyph(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    // Built before the loop, so its set-up is not part of the measured time.
    TextRenderer t;  // its own buffer, 96 bytes as the per-glyph way needs
    for (auto _ : state) {
        drawUpdatingPerGlyph(g, t, kTwentyGlyphs);
        glFinish();
    }
}
BENCHMARK(BM_RenderText20GlyphsUpdatePerGlyph)->Unit(benchmark::kMicrosecond);

// A frame's worth of queued fill work before the text, as in the game where
// the overlay comes after the scene: 20 blended full-screen quads.
struct BusyScene {
    Shader program;
    unsigned int vao = 0, vbo = 0;
    // Compiles a shader, so a BusyScene may only be made after gl() has returned with a window.
    BusyScene() : program("brightness_vs.txt", "brightness_fs.txt") {
        // The order suits a triangle strip: bottom left, bottom right, top left, top right give
        // two triangles that together fill clip space.
        const float corners[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // The stride of 12 bytes is three floats. The call records the buffer bound at this
        // moment, so vbo must be bound before it.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindVertexArray(0);
    }
    void draw() const {
        glUseProgram(program.program);
        program.setFloat("brightness", 0.01f);
        glBindVertexArray(vao);
        for (int i = 0; i < 20; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
    }
};

// The baseline for the two benchmarks after it: their time less this one is what the text adds
// behind a busy scene.
void BM_SceneOnly(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    BusyScene scene;
    for (auto _ : state) {
        scene.draw();
        glFinish();
    }
}
BENCHMARK(BM_SceneOnly)->Unit(benchmark::kMicrosecond);

void BM_SceneThenText20Glyphs(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    BusyScene scene;
    for (auto _ : state) {
        scene.draw();
        // There is no glFinish between scene and text, so the text is submitted while the scene's
        // work may still be queued.
        g.overlay.frameRate->renderText(g.textShader, kTwentyGlyphs, 100.0f, 100.0f, 1.0f, glm::vec3(1.0f));
        glFinish();
    }
}
BENCHMARK(BM_SceneThenText20Glyphs)->Unit(benchmark::kMicrosecond);

// Rewriting a buffer that queued draws still read can make a driver wait or copy, a cost that an
// idle pipeline may hide.
void BM_SceneThenText20GlyphsUpdatePerGlyph(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    BusyScene scene;
    TextRenderer t;
    for (auto _ : state) {
        scene.draw();
        drawUpdatingPerGlyph(g, t, kTwentyGlyphs);
        glFinish();
    }
}
BENCHMARK(BM_SceneThenText20GlyphsUpdatePerGlyph)->Unit(benchmark::kMicrosecond);

void BM_OverlayWithHelpScreen(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    // drawOverlay is passed only the shader and the renderers, so what is to be shown is set in
    // the global gameState.
    gameState.showHelp = true;
    gameState.statusMessage = "4711";
    for (auto _ : state) {
        drawOverlay(g.textShader, g.overlay);
        glFinish();
    }
    // Back to the defaults, or the help screen and the digits would stay set for whatever runs
    // next in this process.
    gameState = GameState();
}
BENCHMARK(BM_OverlayWithHelpScreen)->Unit(benchmark::kMicrosecond);

// The game's three fireworks, after ten seconds of warm-up, seen from 30
// units away.
void BM_ThreeFireworksFrame(benchmark::State& state) {
    BenchGl& g = gl();
    if (!g.window) return state.SkipWithError("no GL context (run under xvfb-run)");
    Shader update = makeParticleUpdateShader();
    Shader render("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false);
    const glm::vec3 origins[3] = {{-50, 17, -45}, {-60, 17, -55}, {-50, 23, -45}};
    ParticleSystem systems[3];
    for (int i = 0; i < 3; ++i) systems[i].initParticles(origins[i], update, render);
    glm::vec3 eye(-30, 19, -28);
    // The factor turns 55 degrees into about 0.96 radians, and 1.25 is the window's 1000 / 800.
    glm::mat4 vp = glm::perspective(55 * 0.017453292f, 1.25f, 0.1f, 200.0f) *
                   glm::lookAt(eye, glm::vec3(-53, 24, -50), glm::vec3(0, 1, 0));
    // A fixed step in place of a measured one: 600 warm-up frames of 1/60 s make the ten seconds,
    // however fast they are drawn.
    gameState.deltaTime = 1.0f / 60;
    for (int frame = 0; frame < 600; ++frame)
        for (auto& s : systems) s.drawParticles(vp, eye);
    // Drains the warm-up's queued work, which would otherwise be charged to the first timed
    // iteration.
    glFinish();
    for (auto _ : state) {
        // The clear lies inside the loop, so its cost counts towards the frame.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (auto& s : systems) s.drawParticles(vp, eye);
        glFinish();
    }
    for (auto& s : systems) s.release();
    gameState = GameState();
}
BENCHMARK(BM_ThreeFireworksFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
