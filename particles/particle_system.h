// Fireworks: a GPU particle simulation advanced by transform feedback.  The
// update program ages, moves, spawns and drops particles from one buffer into
// the other each frame; the CPU never reads particle data back.  What the
// particles do (launcher, shells, sparks) lives in the ps_update_* programs.
#pragma once

#include <glm/glm.hpp>

#include "particles/firework_schedule.h"
#include "render/shader.h"

// One particle as both programs see it: 32 bytes, no gaps.  The update
// program's transform-feedback outputs "T", "P", "V", "A" write it, in this order.
struct Particle {
    float type = 0;            // T: kind in the integer part (0 = launcher), colour in the fraction
    glm::vec3 position{0.0f};  // P: world units
    glm::vec3 velocity{0.0f};  // V: world units per second
    float age = 0;             // A: milliseconds
};
static_assert(sizeof(Particle) == 32, "the particle record is 32 bytes");

constexpr int kMaxParticles = 10000;  // records per buffer (320000 bytes)

// The random vector of one frame from three draws r1, r2, r3 in 0..32767:
// x in [-1, 0], y in [0, 0.5], z in [-1, 1].
glm::vec3 particleRandoms(int r1, int r2, int r3);

// A draw of the standard generator (rand) brought to 0..32767, whatever
// RAND_MAX the C library has.
int randomDraw();

// The srand seed of a system's first update: the integer part of
// (integer part of dtMs) * elapsedMs, wrapped to 32 bits when it is larger.
unsigned int particleSeed(float dtMs, float elapsedMs);

// Builds the update program from "ps_update_vs.txt", "ps_update_fs.txt" and
// "ps_update_gs.txt" (working directory): compiled, the transform-feedback
// outputs "T", "P", "V", "A" declared interleaved, linked and checked.
Shader makeParticleUpdateShader();

class ParticleSystem {
public:
    unsigned int vao = 0;
    Shader updateShader;           // the shared particleUpdateShader
    Shader renderShader;           // the shared particleRenderShader
    bool isFirst = true;           // no update has run yet: the next one feeds the seed alone
    unsigned int sourceIndex = 0;  // buffer read by the next update
    unsigned int targetIndex = 1;  // buffer written by the next update and drawn after it
    float elapsedMs = 0;           // milliseconds since the first frame
    unsigned int buffers[2] = {0, 0};    // particle records, kMaxParticles each
    unsigned int feedbacks[2] = {0, 0};  // feedbacks[i] captures into buffers[i]
    FireworkSchedule schedule;           // its launches and bursts, followed on the CPU for their sounds

    ParticleSystem() = default;
    // The GL objects are released explicitly (release) while the context
    // lives; copies would share them.
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Creates the buffers and transform-feedback objects with the launcher as
    // the only particle at origin, and sets the once-only uniforms of the two
    // shared programs.  The update program must be linked with the
    // transform-feedback outputs "T", "P", "V", "A" (interleaved).  Returns true.
    bool initParticles(const glm::vec3& origin, const Shader& update, const Shader& render);

    // One frame: advances by gameState.deltaTime, runs the update, draws what
    // it wrote with viewProjection (projection * view) and eyePosition, then
    // swaps the buffers.  Draws with the caller's blend and depth state.
    void drawParticles(const glm::mat4& viewProjection, const glm::vec3& eyePosition);
    // Draws the particles as the last update left them, without advancing
    // them (a paused game); nothing before the first update.
    void drawStill(const glm::mat4& viewProjection, const glm::vec3& eyePosition);

    // Deletes the system's GL objects; call while the GL context still
    // exists.  Safe to call twice; the destructor calls no GL.
    void release();

private:
    void update(float dtMs);
    void render(const glm::mat4& viewProjection, const glm::vec3& eyePosition);
};
