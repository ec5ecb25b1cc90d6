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

LookTurn mouseLookTurn(double dx, double dy, float degreesPerPixel, int sensitivityPercent, bool invert) {
    const float perPixel = degreesPerPixel * static_cast<float>(sensitivityPercent) / 100.0f;
    const float up = static_cast<float>(-dy) * perPixel;
    return LookTurn{static_cast<float>(dx) * perPixel, invert ? -up : up};
}

float zoomedFieldOfView(float current, double steps, float normal) {
    if (!std::isfinite(steps)) return current;
    float zoomed = current - static_cast<float>(steps) * kDegreesPerWheelStep;
    return std::clamp(zoomed, kMinFieldOfView, normal);
}

void Camera::applyMouseLook(double x, double y) {
    if (awaitingFirstCursor) {
        lastCursorX = x;
        lastCursorY = y;
        awaitingFirstCursor = false;
    }
    LookTurn turn = mouseLookTurn(x - lastCursorX, y - lastCursorY, lookSensitivity, gameState.mouseSensitivity,
                                  gameState.invertMouse);
    lastCursorX = x;
    lastCursorY = y;
    if (locked) return;

    yaw += turn.yaw;
    pitch += turn.pitch;
    if (pitch > 85.0f)
        pitch = 85.0f;
    else if (pitch < -69.0f)
        pitch = -69.0f;
}

void Camera::applyScroll(double yOffset) {
    gameState.fieldOfView = zoomedFieldOfView(gameState.fieldOfView, yOffset, gameState.normalFieldOfView);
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
