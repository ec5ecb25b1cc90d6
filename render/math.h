// The game's math conventions on top of GLM: degrees stored, radians at use.
#pragma once

#include <glm/glm.hpp>

// Degrees to radians, as every angle of the game is converted at its use.
constexpr float kDegToRad = 0.017453292f;

// Tangent of a float taken in double precision and rounded back to float.
float floatTan(float radians);

// The camera's perspective: right-handed, depth -1..1, near 0.1, far 200.
glm::mat4 cameraProjection(float fieldOfViewDegrees, float width, float height);

// Distance from the eye to the corners of cameraProjection's near plane:
// nothing farther from the eye than this is cut open by that plane.
float nearPlaneReach(float fieldOfViewDegrees, float width, float height);

// Screen-space projection for text: (0, 0) lower left, one unit per pixel.
glm::mat4 screenProjection(float width, float height);
