// Footsteps paced by the walking capsule: a step each stride of horizontal
// travel, so that they come faster the faster the eye moves.  Plain logic
// over the eye's positions, frame by frame.
#pragma once

#include <glm/glm.hpp>

constexpr float kStrideLength = 5.0f;   // world units of travel per step: 2.4 steps a second at the full 12
constexpr float kMinWalkSpeed = 1.0f;   // world units a second; slower is standing still
constexpr float kMaxWalkSpeed = 18.0f;  // world units a second; faster is a jump of the eye (a station's
                                        // or a clue's view), not walking

struct FootstepPacer {
    glm::vec3 lastEye{0.0f};  // the eye at the previous frame
    bool known = false;       // lastEye holds a frame's eye
    float travelled = 0;      // world units since the last step
};

// One frame: true when a step sounds now.  `walking`: the capsule carries
// the eye (neither no-clip nor a station's held view).  Standing, flying, a
// jump of the eye and a frame of no time sound nothing and start the next
// walk half a stride from its first step.
bool footstepDue(FootstepPacer& pacer, glm::vec3 eye, float deltaTime, bool walking);
