#include "render/math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

float floatTan(float radians) { return static_cast<float>(std::tan(static_cast<double>(radians))); }

glm::mat4 cameraProjection(float fieldOfViewDegrees, float width, float height) {
    return glm::perspective(fieldOfViewDegrees * kDegToRad, width / height, 0.1f, 200.0f);
}

glm::mat4 screenProjection(float width, float height) {
    return glm::ortho(0.0f, width, 0.0f, height);
}
