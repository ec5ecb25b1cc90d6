// The fireworks' launches and bursts followed on the CPU match what the
// update program does on the GPU: frame by frame, the shells the schedule
// holds are the shells in the particle buffer (read back here, never by the
// game), and a shell leaves the schedule with a burst in the frame its
// sparks appear.
#include <algorithm>
#include <cmath>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "particles/particle_system.h"
#include "support/game_records.h"
#include "support/gl_context.h"

namespace {

// The records the last update wrote (the buffer the next one reads).
std::vector<Particle> writtenRecords(ParticleSystem& system, GLuint query) {
    GLuint written = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &written);
    std::vector<Particle> records(written);
    glBindBuffer(GL_ARRAY_BUFFER, system.buffers[system.sourceIndex]);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Particle) * written, records.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return records;
}

bool byAge(const FireworkShell& a, const FireworkShell& b) { return a.age < b.age; }

}  // namespace

TEST(FireworkSchedule, FollowsTheShaderShellForShell) {
    FreshGameRecords records;
    GlContext gl(200, 150);
    if (!gl.ok()) return reportMissingGl();
    InAssetsDir assets;
    Shader update = makeParticleUpdateShader();
    Shader render("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false);
    ParticleSystem systems[2];
    const glm::vec3 origins[2] = {{-50, 17, -45}, {-60, 17, -55}};  // two of the game's
    for (int k = 0; k < 2; ++k) systems[k].initParticles(origins[k], update, render);

    // Frame times as a loaded machine gives them, a stall past the
    // program's 100 ms step among them.
    const float frameMs[] = {16.7f, 33.3f, 77.0f, 16.7f, 140.0f, 50.0f, 8.0f};
    GLuint query;
    glGenQueries(1, &query);
    int launches = 0, bursts = 0;
    for (int frame = 0; frame < 700; ++frame) {
        gameState.deltaTime = frameMs[frame % 7] / 1000.0f;
        for (int k = 0; k < 2; ++k) {
            ParticleSystem& system = systems[k];
            glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
            system.drawParticles(glm::mat4(1.0f), glm::vec3(0.0f));
            glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);

            std::vector<FireworkShell> gpu;
            bool sparksBorn = false;
            for (const Particle& p : writtenRecords(system, query)) {
                if (std::floor(p.type) == 1.0f) gpu.push_back({p.position, p.velocity, p.age});
                // A fresh spark: at most this frame's step old (they start at or below 0).
                if (std::floor(p.type) == 2.0f && p.age <= 0.0f && p.velocity != glm::vec3(0.0f)) sparksBorn = true;
            }
            const FireworkSchedule& schedule = system.schedule;
            std::vector<FireworkShell> cpu(schedule.shells, schedule.shells + schedule.shellCount);
            std::sort(gpu.begin(), gpu.end(), byAge);
            std::sort(cpu.begin(), cpu.end(), byAge);
            SCOPED_TRACE("frame " + std::to_string(frame) + ", system " + std::to_string(k));
            ASSERT_EQ(cpu.size(), gpu.size());
            for (size_t i = 0; i < cpu.size(); ++i) {
                EXPECT_EQ(cpu[i].age, gpu[i].age);
                EXPECT_LT(glm::length(cpu[i].position - gpu[i].position), 1e-3f);
            }
            bool burst = false;
            for (int e = 0; e < schedule.eventCount; ++e) {
                const FireworkEvent& event = schedule.events[e];
                if (event.kind == FireworkEventKind::Launch) {
                    ++launches;
                    EXPECT_EQ(event.where, origins[k]);
                } else {
                    ++bursts;
                    burst = true;
                    EXPECT_GT(event.where.y, origins[k].y + 3.0f) << "bursts high above the launcher";
                }
            }
            // A burst's sparks are born in its frame (a willow's wait a little).
            if (burst) {
                EXPECT_TRUE(sparksBorn);
            }
        }
    }
    glDeleteQueries(1, &query);
    for (ParticleSystem& system : systems) system.release();
    // About 35 s of fireworks: a launch every 0.7 to 4 s from each.
    EXPECT_GE(launches, 18);
    EXPECT_GE(bursts, launches - 4);
}
