/*
 * Runs a fireworks simulation on the GPU and keeps a CPU schedule in step with it. Two buffers
 * alternate: an update captures the source buffer's particles into the target, the render step
 * draws that target, and then the two indices trade places. Setup must come before any drawing,
 * because it allocates both buffers and writes the single launcher that everything grows from.
 * Each update hands one time step and one random vector to both the shader and the schedule, so
 * the two stay matched.
 */
#include "particles/particle_system.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "app/game_state.h"

// Dividing by 16383, about half the largest draw, spans 0 to 2 before the shift. Three draws of
// 16383 give about (-0.5, 0.25, 0).
glm::vec3 particleRandoms(int r1, int r2, int r3) {
    return glm::vec3(r1 / 16383.0f * 0.5f - 1.0f, r2 / 32767.0f * 0.5f, r3 / 16383.0f - 1.0f);
}

// Scaling keeps the high bits of a wider generator: with RAND_MAX 2147483647, a raw 1000000000
// becomes 15258. The product needs long long, since it would overflow a 32-bit int.
int randomDraw() {
    long long raw = std::rand();
    if (RAND_MAX == 32767) return static_cast<int>(raw);
    return static_cast<int>(raw * 32768 / (static_cast<long long>(RAND_MAX) + 1));
}

unsigned int particleSeed(float dtMs, float elapsedMs) {
    // In double: a long first frame (slow start-up) makes the product larger
    // than an int holds, and a float-to-int conversion out of range is undefined.
    double product = std::trunc(std::trunc(static_cast<double>(dtMs)) * elapsedMs);
    // A product of 10000000000 wraps to 1410065408. fmod keeps the sign of its input, so a
    // negative remainder is lifted into range before the cast.
    double wrapped = std::fmod(product, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<unsigned int>(wrapped);
}

Shader makeParticleUpdateShader() {
    Shader update("ps_update_vs.txt", "ps_update_fs.txt", "ps_update_gs.txt", true);
    const char* outputs[4] = {"T", "P", "V", "A"};
    // The output list takes effect only at the next link, so it has to precede glLinkProgram. Its
    // order must match the field order of Particle.
    glTransformFeedbackVaryings(update.program, 4, outputs, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(update.program);
    update.checkErrors(update.program, "PROGRAM");
    return update;
}

bool ParticleSystem::initParticles(const glm::vec3& origin, const Shader& update,
                                   const Shader& render) {
    std::vector<Particle> records(kMaxParticles);  // all zero
    records[0].type = 0.0f;                        // the launcher
    records[0].position = origin;
    records[0].velocity = glm::vec3(0.0f, 0.0001f, 0.0f);
    records[0].age = 1.0f;

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenTransformFeedbacks(2, feedbacks);
    glGenBuffers(2, buffers);
    for (int i = 0; i < 2; ++i) {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedbacks[i]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Particle) * kMaxParticles, records.data(),
                     GL_DYNAMIC_DRAW);
        // The indexed binding is stored in the transform feedback object bound just above, so
        // later updates need to bind only feedbacks[i] to capture into buffers[i].
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[i]);
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    updateShader = update;
    renderShader = render;
    glUseProgram(updateShader.program);
    updateShader.setFloat("launcherDur", kLauncherTickMs);
    updateShader.setFloat("secondaryLauncherDur", kSecondaryFlightMs);
    updateShader.setFloat("shellDur", kShellFlightMs);
    glUseProgram(renderShader.program);
    renderShader.setFloat("partSize", 0.08f);

    glBindVertexArray(0);
    // Must start from the same origin and launcher age (1 ms) as records[0], or the schedule's
    // launches drift from the drawn ones.
    startFireworkSchedule(schedule, origin);
    return true;
}

void ParticleSystem::drawParticles(const glm::mat4& viewProjection, const glm::vec3& eyePosition) {
    float dtMs = gameState.deltaTime * 1000.0f;
    // Added before the update, because the first update's seed is computed from it.
    elapsedMs += dtMs;
    update(dtMs);
    render(viewProjection, eyePosition);
    sourceIndex = targetIndex;
    targetIndex = 1 - targetIndex;
}

void ParticleSystem::drawStill(const glm::mat4& viewProjection, const glm::vec3& eyePosition) {
    if (isFirst) return;
    // render draws the target buffer: the last update's output is the source now.
    std::swap(sourceIndex, targetIndex);
    render(viewProjection, eyePosition);
    std::swap(sourceIndex, targetIndex);
}

void ParticleSystem::update(float dtMs) {
    if (isFirst) std::srand(particleSeed(dtMs, elapsedMs));
    // Separate statements fix the order of the draws; as arguments of one call their order would
    // be unspecified.
    int r1 = randomDraw();
    int r2 = randomDraw();
    int r3 = randomDraw();
    glm::vec3 randoms = particleRandoms(r1, r2, r3);
    advanceFireworkSchedule(schedule, dtMs, randoms);

    glUseProgram(updateShader.program);
    updateShader.setFloat("timeDelta", dtMs);
    updateShader.setVec3("randoms", randoms);

    // Rasterisation stays off until the render step: the update only captures.
    glEnable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[sourceIndex]);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedbacks[targetIndex]);

    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    // Each pointer remembers the buffer bound at this moment, so the layout is set again every
    // frame: the source alternates, and render gives the same vertex array another layout.
    glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, type)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, position)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, velocity)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, age)));

    glBeginTransformFeedback(GL_POINTS);
    if (isFirst) {
        glDrawArrays(GL_POINTS, 0, 1);  // the seed alone: the rest of the buffer is zeros
        isFirst = false;
    } else {
        // Takes the point count from the previous capture, so the CPU never has to know how many
        // particles are alive.
        glDrawTransformFeedback(GL_POINTS, feedbacks[sourceIndex]);
    }
    glEndTransformFeedback();

    for (GLuint a = 0; a < 4; ++a) glDisableVertexAttribArray(a);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glBindVertexArray(0);
}

void ParticleSystem::render(const glm::mat4& viewProjection, const glm::vec3& eyePosition) {
    glUseProgram(renderShader.program);
    renderShader.setVec3("camPos", eyePosition);
    renderShader.setMat4("VP", viewProjection);

    glBindVertexArray(vao);
    // The update leaves discard enabled; without this nothing would reach the screen.
    glDisable(GL_RASTERIZER_DISCARD);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[targetIndex]);
    // The sprites need the position, and the kind and age for colour and fade.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Here attribute 0 is the position, whereas in the update it is the type.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, position)));
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, type)));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, age)));

    glDrawTransformFeedback(GL_POINTS, feedbacks[targetIndex]);

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// The names are zeroed after deletion, which turns a second call into a no-op.
void ParticleSystem::release() {
    if (feedbacks[0] != 0) glDeleteTransformFeedbacks(2, feedbacks);
    if (buffers[0] != 0) glDeleteBuffers(2, buffers);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    feedbacks[0] = feedbacks[1] = 0;
    buffers[0] = buffers[1] = 0;
    vao = 0;
}
