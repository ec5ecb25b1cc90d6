/*
 * Adds up horizontal distance frame by frame and signals a step when a stride is full.
 */
#include "audio/footsteps.h"

#include <cmath>

bool footstepDue(FootstepPacer& pacer, glm::vec3 eye, float deltaTime, bool walking) {
    const glm::vec3 last = pacer.lastEye;
    const bool known = pacer.known;
    pacer.lastEye = eye;
    pacer.known = true;
    float distance = std::hypot(eye.x - last.x, eye.z - last.z);
    float speed = deltaTime > 0 ? distance / deltaTime : 0;
    // The negated range makes a NaN speed reset too.
    if (!known || !walking || !(speed >= kMinWalkSpeed && speed <= kMaxWalkSpeed)) {
        pacer.travelled = kStrideLength * 0.5f;
        return false;
    }
    pacer.travelled += distance;
    if (pacer.travelled < kStrideLength) return false;
    // Keeps the overshoot: 5.2 leaves 0.2.
    pacer.travelled = std::fmod(pacer.travelled, kStrideLength);
    return true;
}
