// Fireworks: the random-number rules without GL, and the real transform-
// feedback systems under llvmpipe: the seed frame, the buffer that is drawn,
// a few seconds of fireworks at the game's three origins, and the release.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "particles/particle_system.h"
#include "render/shader.h"
#include "support/gl_context.h"
#include "support/game_records.h"

namespace {

// Game records are process-wide, so the fixture resets them before and after the test; neither an
// earlier test nor a changed frame time can leak in or out.
class Particles : public testing::Test {
protected:
    void SetUp() override {
        resetGameRecords();
        // drawParticles takes no time argument, so the frame length comes from here. At 1/60 s a
        // frame is 16.67 ms, which the expected ages and distances below rely on.
        gameState.deltaTime = 1.0f / 60;
    }
    void TearDown() override { resetGameRecords(); }
};

// The two shared programs, built as start-up builds them.
struct ParticlePrograms {
    Shader update;
    Shader render;
    // Needs a current GL context, so tests create their GlContext first. The members start empty
    // and are assigned in the body, because the shader files have to be looked up after the
    // InAssetsDir exists.
    ParticlePrograms() {
        InAssetsDir assets;
        testing::internal::CaptureStdout();
        update = makeParticleUpdateShader();
        render = Shader("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false);
        // Ends the capture as well as checking it. Shader errors are printed rather than returned,
        // so empty output is the sign that both programs were read and linked.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
};

// Reads count records from the start of the buffer, which must hold at least that many. GL
// finishes pending feedback writes before the read returns, so it can follow a draw directly. The
// array binding is left at 0.
std::vector<Particle> readRecords(unsigned int buffer, int count) {
    std::vector<Particle> records(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Particle) * count, records.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return records;
}

// Records written and vertices fed by one drawParticles call, counted with
// queries (the game itself never asks).
struct FrameCounts {
    GLuint written = 0;
    GLuint submitted = 0;  // fed to the update plus drawn by the render step
};

// Vertices submitted cover both passes: the records fed to the update and the records then drawn.
// When the render step draws what the update wrote, submitted minus written is the number fed. On
// the first frame that is 2 - 1 = 1.
FrameCounts drawCounted(ParticleSystem& system, const glm::mat4& vp, const glm::vec3& eye) {
    GLuint queries[2];
    glGenQueries(2, queries);
    glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, queries[0]);
    glBeginQuery(GL_VERTICES_SUBMITTED_ARB, queries[1]);
    system.drawParticles(vp, eye);
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    FrameCounts counts;
    // Asking for the result waits until the GPU has it, so the counts belong to the call just made
    // and no polling is needed.
    glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &counts.written);
    glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &counts.submitted);
    glDeleteQueries(2, queries);
    return counts;
}

// Counts pixels whose red, green and blue are not all zero; alpha is ignored because the clear
// colour has alpha 1. The box holds inclusive pixel indices as left, bottom, right, top. It stays
// untouched when nothing is lit, so callers check the count first. A box needs a non-zero width,
// since the pixel index is divided by it.
int litPixels(const std::vector<unsigned char>& rgba, glm::vec4* box = nullptr, int width = 0) {
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] == 0) continue;
        ++lit;
        if (box) {
            // Pixel 2003 in a 1000-wide image gives x = 3 and y = 2.
            float x = static_cast<float>((i / 4) % width), y = static_cast<float>((i / 4) / width);
            *box = lit == 1 ? glm::vec4(x, y, x, y)
                            : glm::vec4(std::min(box->x, x), std::min(box->y, y),
                                        std::max(box->z, x), std::max(box->w, y));
        }
    }
    return lit;
}

}  // namespace

TEST_F(Particles, RandomVectorStaysInItsRanges) {
    struct Case {
        int r1, r2, r3;
        glm::vec3 expected;
    } cases[] = {
        {0, 0, 0, glm::vec3(-1.0f, 0.0f, -1.0f)},
        {16383, 32767, 16383, glm::vec3(-0.5f, 0.5f, 0.0f)},
        {32767, 32767, 32767, glm::vec3(0.0f, 0.5f, 1.0f)},
    };
    for (const Case& c : cases) {
        glm::vec3 r = particleRandoms(c.r1, c.r2, c.r3);
        // The cases pin the ranges to x in -1..0, y in 0..0.5 and z in -1..1. The tolerance is
        // needed because 16383 is not quite half of 32767: z comes out near -0.00003 instead of 0.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.expected[i], 1e-4f) << c.r1 << " axis " << i;
    }
    // The C library's generator is brought down to 0..32767 and still spans it.
    std::srand(7);
    // The bounds start at the wrong ends so that the first draw replaces them.
    int lowest = 32767, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        int draw = randomDraw();
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
    }
    EXPECT_GE(lowest, 0);
    // Of 20000 even draws over 32768 values about 61 fall in the lowest 100, and as many in the
    // highest 100, so a generator that spans the range practically cannot miss either end.
    EXPECT_LT(lowest, 100);
    EXPECT_LE(highest, 32767);
    EXPECT_GT(highest, 32667);
}

TEST_F(Particles, SeedIsTheTruncatedProductOfTheFirstFrame) {
    struct Case {
        // On the first frame the elapsed time is the frame's own length, hence equal values in
        // each row.
        float dtMs, elapsedMs;
        unsigned int seed;
    } cases[] = {
        {16.7f, 16.7f, 267},                    // 16 * 16.7
        {1000.0f / 60, 1000.0f / 60, 266},      // 16 * 16.67
        {0.5f, 0.5f, 0},
        {60000.0f, 60000.0f, 3600000000u},      // a minute-long start-up: past int, still exact
        {100000.0f, 100000.0f, 1410065408u},    // 1e10 wrapped to 32 bits
    };
    // The frame time loses its fraction before the multiplication and the product loses its own
    // afterwards. Multiplying first would turn 16.7 into 278 (from 278.89) instead of 267.
    for (const Case& c : cases) EXPECT_EQ(particleSeed(c.dtMs, c.elapsedMs), c.seed) << c.dtMs;
}

TEST_F(Particles, FirstUpdateFeedsTheSeedAloneThenWhatTheLastFrameWrote) {
    GlContext gl(400, 300);
    ASSERT_TRUE(gl.ok());
    ParticlePrograms programs;
    ParticleSystem system;
    glm::vec3 origin(-50.0f, 17.0f, -45.0f);
    EXPECT_TRUE(system.initParticles(origin, programs.update, programs.render));

    // The once-set uniforms.
    struct Uniform {
        unsigned int program;
        const char* name;
        float value;
    } uniforms[] = {{programs.update.program, "launcherDur", 20.0f},
                    {programs.update.program, "secondaryLauncherDur", 1000.0f},
                    {programs.update.program, "shellDur", 2500.0f},
                    {programs.render.program, "partSize", 0.08f}};
    for (const Uniform& u : uniforms) {
        // Starts at 0, which none of the expected values is, so a uniform the program lacks fails
        // the comparison instead of passing on leftover memory.
        float value = 0;
        glGetUniformfv(u.program, glGetUniformLocation(u.program, u.name), &value);
        EXPECT_FLOAT_EQ(value, u.value) << u.name;
    }

    // Both buffers hold the launcher in record 0 and zeros after it.
    for (unsigned int buffer : system.buffers) {
        std::vector<Particle> records = readRecords(buffer, 2);
        EXPECT_EQ(records[0].type, 0.0f);
        EXPECT_EQ(records[0].position, origin);
        EXPECT_EQ(records[0].velocity, glm::vec3(0.0f, 0.0001f, 0.0f));
        EXPECT_EQ(records[0].age, 1.0f);
        EXPECT_EQ(records[1].position, glm::vec3(0.0f));
    }

    glm::mat4 vp = glm::perspective(0.96f, 4.0f / 3.0f, 0.1f, 200.0f) *
                   glm::lookAt(origin + glm::vec3(0, 4, 25), origin + glm::vec3(0, 4, 0), glm::vec3(0, 1, 0));
    glm::vec3 eye = origin + glm::vec3(0, 4, 25);
    // The zero records behind the seed are launchers too: feeding them would
    // write 10000 records.
    FrameCounts first = drawCounted(system, vp, eye);
    EXPECT_EQ(first.written, 1u);
    EXPECT_EQ(first.submitted, 1u + first.written);
    EXPECT_FALSE(system.isFirst);
    // The buffers have swapped: buffer 1, just written, feeds the next update, and buffer 0 will
    // be overwritten by it.
    EXPECT_EQ(system.sourceIndex, 1u);
    EXPECT_EQ(system.targetIndex, 0u);
    Particle launcher = readRecords(system.buffers[1], 1)[0];
    EXPECT_EQ(launcher.type, 0.0f);
    EXPECT_EQ(launcher.position, origin);
    // Ages are in milliseconds: 1 from the seed plus one frame of 16.67 gives 17.67, still below
    // the launcherDur of 20.
    EXPECT_NEAR(launcher.age, 1.0f + 1000.0f / 60, 1e-3f);
    EXPECT_NEAR(system.elapsedMs, 1000.0f / 60, 1e-3f);

    GLuint previous = first.written;
    for (int frame = 2; frame <= 400; ++frame) {
        FrameCounts counts = drawCounted(system, vp, eye);
        // What the update was fed must equal what the frame before wrote, whether the population
        // grew or shrank. A fixed count, or one a frame late, fails as soon as the population
        // changes.
        ASSERT_EQ(counts.submitted - counts.written, previous) << "frame " << frame;
        previous = counts.written;
    }
    EXPECT_GT(previous, 1u);  // shells went up in those 6.7 seconds
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    system.release();
}

TEST_F(Particles, DrawsTheBufferItJustWrote) {
    GlContext gl(1000, 800);
    ASSERT_TRUE(gl.ok());
    ParticlePrograms programs;
    ParticleSystem system;
    system.initParticles(glm::vec3(0.0f), programs.update, programs.render);
    // Replace the seed by a single spark flying right at 30 units per second
    // (half a unit, 50 pixels, per frame).
    Particle spark;
    spark.type = 2.0f;
    spark.position = glm::vec3(-4.0f, 0.0f, 0.0f);
    spark.velocity = glm::vec3(30.0f, 0.0f, 0.0f);
    spark.age = 0.0f;
    // Buffer 0 is the source of the first update, and that update feeds record 0 alone, so
    // overwriting this one record replaces the whole population.
    glBindBuffer(GL_ARRAY_BUFFER, system.buffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Particle), &spark);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // 100 pixels per unit, looking down -z at the origin.
    glm::vec3 eye(0.0f, 0.0f, 10.0f);
    // Ten by eight units on 1000 by 800 pixels, with the world origin at pixel (500, 400). The
    // spark goes from x = -4 to about -2 in four frames and stays in view.
    glm::mat4 vp = glm::ortho(-5.0f, 5.0f, -4.0f, 4.0f, 0.1f, 100.0f) *
                   glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Without the clear, the sprite of the frame before would stay on screen and widen the box
        // measured below.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        system.drawParticles(vp, eye);
        // After the swap the buffer just written is the next source.
        glm::vec3 written = readRecords(system.buffers[system.sourceIndex], 1)[0].position;
        glm::vec3 stale = readRecords(system.buffers[system.targetIndex], 1)[0].position;
        // The two buffers must hold clearly different places, or the pixel check could not tell
        // which one was drawn. About 0.5 is expected.
        ASSERT_GT(written.x - stale.x, 0.3f);

        glm::vec4 box;
        ASSERT_GT(litPixels(readPixels(0, 0, 1000, 800), &box, 1000), 0);
        // The box holds pixel indices, so 1 is added to reach the far edge: a single lit pixel 150
        // has its centre at 150.5.
        glm::vec2 centre((box.x + box.z + 1) * 0.5f, (box.y + box.w + 1) * 0.5f);
        // After the first frame the spark is near x = -3.5, which is pixel 150. Drawing the old
        // buffer would put it at pixel 100, far outside the tolerance.
        EXPECT_NEAR(centre.x, 500.0f + written.x * 100.0f, 1.5f);
        EXPECT_NEAR(centre.y, 400.0f + written.y * 100.0f, 1.5f);
        EXPECT_LT(box.z - box.x, 30.0f);  // one sprite, not a smear over both places
    }
    system.release();
}

TEST_F(Particles, FireworksBurnAroundEachOriginWithinCapacity) {
    GlContext gl(400, 300);
    ASSERT_TRUE(gl.ok());
    ParticlePrograms programs;
    const glm::vec3 origins[3] = {{-50, 17, -45}, {-60, 17, -55}, {-50, 23, -45}};
    std::unique_ptr<ParticleSystem> systems[3];
    for (int i = 0; i < 3; ++i) {
        systems[i] = std::make_unique<ParticleSystem>();
        systems[i]->initParticles(origins[i], programs.update, programs.render);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glm::mat4 projection = glm::perspective(0.96f, 4.0f / 3.0f, 0.1f, 200.0f);

    // Distinct record counts seen per system; a population that stood still would leave a single
    // entry.
    std::set<GLuint> counts[3];
    GLuint most[3] = {0, 0, 0};
    int framesWithSparks[3] = {0, 0, 0};
    for (int frame = 0; frame < 600; ++frame) {  // ten seconds at 60 frames per second
        for (int i = 0; i < 3; ++i) {
            // Each system on its own, seen from 25 units in front of its origin.
            glm::vec3 eye = origins[i] + glm::vec3(0, 4, 25);
            glm::mat4 view = glm::lookAt(eye, origins[i] + glm::vec3(0, 4, 0), glm::vec3(0, 1, 0));
            // Cleared per system, not per frame, so the lit pixels belong to this system alone.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            FrameCounts c = drawCounted(*systems[i], projection * view, eye);
            counts[i].insert(c.written);
            most[i] = std::max(most[i], c.written);
            // Pixels are read back on 40 of the 600 frames to save time. The update and its
            // counts, above this line, still run on all of them.
            if (frame % 15 != 0) continue;
            glm::vec4 box;
            // A frame without lit pixels is allowed, and it leaves the box unset, so the bounds
            // must not be checked.
            if (litPixels(readPixels(0, 0, 400, 300), &box, 400) == 0) continue;
            ++framesWithSparks[i];
            // Everything drawn lies within a few units of the origin: from 6
            // below to 12 above it, 8 to either side.
            glm::vec4 low = projection * view * glm::vec4(origins[i] + glm::vec3(-8, -6, 0), 1);
            glm::vec4 high = projection * view * glm::vec4(origins[i] + glm::vec3(8, 12, 0), 1);
            // Dividing by w gives -1..1, which is then scaled to pixels. With the eye 25 units
            // away, the allowed window is roughly x 108 to 292 and y 35 to 242.
            glm::vec2 lowPx = (glm::vec2(low) / low.w * 0.5f + 0.5f) * glm::vec2(400, 300);
            glm::vec2 highPx = (glm::vec2(high) / high.w * 0.5f + 0.5f) * glm::vec2(400, 300);
            EXPECT_GE(box.x, lowPx.x) << "system " << i << " frame " << frame;
            EXPECT_GE(box.y, lowPx.y) << "system " << i << " frame " << frame;
            EXPECT_LE(box.z, highPx.x) << "system " << i << " frame " << frame;
            EXPECT_LE(box.w, highPx.y) << "system " << i << " frame " << frame;
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("system " + std::to_string(i));
        EXPECT_LE(most[i], static_cast<GLuint>(kMaxParticles));
        EXPECT_GT(most[i], 60u);         // bursts happened
        EXPECT_GT(counts[i].size(), 20u);  // and the population rose and fell
        EXPECT_GT(framesWithSparks[i], 10);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (auto& system : systems) system->release();
}

TEST_F(Particles, ReleaseDeletesItsObjectsWhileTheContextLives) {
    GlContext gl(400, 300);
    ASSERT_TRUE(gl.ok());
    ParticlePrograms programs;
    ParticleSystem system;
    system.initParticles(glm::vec3(1, 2, 3), programs.update, programs.render);
    // Two frames, so that both buffers have served as source and as target before the release.
    system.drawParticles(glm::mat4(1.0f), glm::vec3(0, 0, 5));
    system.drawParticles(glm::mat4(1.0f), glm::vec3(0, 0, 5));
    // The names are copied first, because they are needed to ask GL about the objects once the
    // system has let go of them.
    unsigned int buffers[2] = {system.buffers[0], system.buffers[1]};
    unsigned int feedbacks[2] = {system.feedbacks[0], system.feedbacks[1]};
    unsigned int vao = system.vao;

    system.release();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(glIsBuffer(buffers[i]));
        EXPECT_FALSE(glIsTransformFeedback(feedbacks[i]));
    }
    EXPECT_FALSE(glIsVertexArray(vao));
    system.release();  // a second release finds nothing to delete
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Particles, MissingProgramsReportAndTheFramesGoOn) {
    GlContext gl(400, 300);
    ASSERT_TRUE(gl.ok());
    TempDir empty;  // no shader files here
    // Declared after the temporary directory, so it is destroyed before it and does not outlive
    // the path it was given.
    InAssetsDir inEmpty(empty.path);
    testing::internal::CaptureStdout();
    Shader update = makeParticleUpdateShader();
    Shader render("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false);
    std::string out = testing::internal::GetCapturedStdout();
    // Position 0 means the read error is the first thing printed; the link error naming the update
    // program may come anywhere after it.
    EXPECT_EQ(out.find("SHADER FILE ERROR::COULD NOT READ FILE\n"), 0u);
    EXPECT_NE(out.find("LINKING_ERROR PROGRAM: " + std::to_string(update.program)), std::string::npos);

    ParticleSystem system;
    // Initialisation succeeds even with programs that did not link.
    EXPECT_TRUE(system.initParticles(glm::vec3(0.0f), update, render));
    glClearColor(0, 0, 0, 1);
    for (int frame = 0; frame < 5; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        system.drawParticles(glm::mat4(1.0f), glm::vec3(0, 0, 5));
    }
    EXPECT_EQ(litPixels(readPixels(0, 0, 400, 300)), 0);
    // GL hands out recorded errors one at a time. Draining those left by the frames makes the last
    // check cover the release alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    system.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
