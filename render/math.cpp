/*
 * Builds the camera and text projections, and derives the near plane's reach from the same near
 * distance the camera uses.
 */
#include "render/math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

float floatTan(float radians) { return static_cast<float>(std::tan(static_cast<double>(radians))); }

namespace {
constexpr float kCameraNear = 0.1f, kCameraFar = 200.0f;
}

glm::mat4 cameraProjection(float fieldOfViewDegrees, float width, float height) {
    return glm::perspective(fieldOfViewDegrees * kDegToRad, width / height, kCameraNear, kCameraFar);
}

float nearPlaneReach(float fieldOfViewDegrees, float width, float height) {
    const float halfHeight = std::tan(fieldOfViewDegrees * kDegToRad / 2);
    const float halfWidth = height > 0 ? halfHeight * width / height : halfHeight;
    // Distance to a corner by Pythagoras: 90 degrees and a square window make both halves 1,
    // giving 0.1 * sqrt(3), about 0.173.
    return kCameraNear * std::sqrt(1 + halfHeight * halfHeight + halfWidth * halfWidth);
}

glm::mat4 screenProjection(float width, float height) {
    return glm::ortho(0.0f, width, 0.0f, height);
}
