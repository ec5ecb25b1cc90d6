#include "render/camera.h"

#include <algorithm>
#include <cmath>

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/game_state.h"
#include "physics/physics_world.h"
#include "render/math.h"

Camera camera;

namespace {

// Field of view limits for the scroll zoom, degrees.  The widest is the
// game's normal view, so zooming out always returns exactly to it.
constexpr float kMinFieldOfView = 20.0f;
constexpr float kMaxFieldOfView = 55.0f;
constexpr float kDegreesPerWheelStep = 2.0f;

float dcos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float dsin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

Camera::Keys heldKeys(GLFWwindow* window) {
    Camera::Keys keys;
    keys.w = glfwGetKey(window, GLFW_KEY_W) == GLFW_PRESS;
    keys.s = glfwGetKey(window, GLFW_KEY_S) == GLFW_PRESS;
    keys.a = glfwGetKey(window, GLFW_KEY_A) == GLFW_PRESS;
    keys.d = glfwGetKey(window, GLFW_KEY_D) == GLFW_PRESS;
    return keys;
}

}  // namespace

glm::mat4 Camera::buildViewMatrix() {
    if (!locked) {
        float y = yaw * kDegToRad;
        float p = pitch * kDegToRad;
        forward = glm::normalize(glm::vec3(dcos(y) * dcos(p), dsin(p), dsin(y) * dcos(p)));
    }
    view = glm::lookAt(position, position + forward, up);
    return view;
}

void Camera::applyMouseLook(double x, double y) {
    if (awaitingFirstCursor) {
        lastCursorX = x;
        lastCursorY = y;
        awaitingFirstCursor = false;
    }
    float xOffset = static_cast<float>(x - lastCursorX) * lookSensitivity;
    float yOffset = static_cast<float>(lastCursorY - y) * lookSensitivity;
    lastCursorX = x;
    lastCursorY = y;
    if (locked) return;

    yaw += xOffset;
    pitch += yOffset;
    if (pitch > 85.0f)
        pitch = 85.0f;
    else if (pitch < -69.0f)
        pitch = -69.0f;
}

void Camera::applyScroll(double yOffset) {
    if (!std::isfinite(yOffset)) return;
    float zoomed = gameState.fieldOfView - static_cast<float>(yOffset) * kDegreesPerWheelStep;
    gameState.fieldOfView = std::clamp(zoomed, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::moveNoClip(const Keys& keys, float deltaTime) {
    if (locked) return;
    float v = walkSpeed * deltaTime;
    glm::vec3 right = glm::normalize(glm::cross(forward, up));
    glm::vec3 ahead(forward.x * v, 0.0f, forward.z * v);
    if (keys.w) position += ahead;
    if (keys.s) position -= ahead;
    if (keys.a) position -= right * v;
    if (keys.d) position += right * v;
}

void Camera::moveNoClip(GLFWwindow* window) { moveNoClip(heldKeys(window), gameState.deltaTime); }

glm::vec3 Camera::walkingDisplacement(const Keys& keys, float deltaTime) const {
    float v = walkSpeed * deltaTime;
    glm::vec3 right = glm::normalize(glm::cross(forward, up));
    if (keys.w) return glm::vec3(forward.x * v, 0.0f, forward.z * v);
    if (keys.s) return glm::vec3(-forward.x * v, 0.0f, -forward.z * v);
    if (keys.a) return -right * v;
    if (keys.d) return right * v;
    return glm::vec3(0.0f);
}

void Camera::moveWalking(GLFWwindow* window) {
    Keys keys = heldKeys(window);
    if (!(keys.w || keys.s || keys.a || keys.d)) return;
    physicsWorld.moveCharacter(walkingDisplacement(keys, gameState.deltaTime), gameState.deltaTime);
    position = physicsWorld.characterPosition();
}
