/*
 * Turns cursor, key and wheel input into the eye's direction, position and field of view. The
 * mouse and the look keys both end in turn, which changes only yaw and pitch; forward follows at
 * the next buildViewMatrix, so the movement code steers by the last view built. No-clip writes
 * position directly, while walking sends a displacement to the physics capsule and copies its
 * centre back.
 */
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

bool held(GLFWwindow* window, Action action) {
    return glfwGetKey(window, gameState.controls.key(action)) == GLFW_PRESS;
}

// The ways to move: the walk keys held, or latched by the auto-walk key or
// toggling walk keys.  A view that holds the eye ends the latched walk.
Camera::Keys wayKeys(GLFWwindow* window, bool locked) {
    // Cleared before walkWays reads the latch, so a walk latched earlier adds nothing to this
    // frame's ways.
    if (locked) gameState.walk = WalkLatch();
    const std::array<bool, 4> ways =
        walkWays(gameState.walk, {held(window, Action::WalkForward), held(window, Action::WalkBack),
                                  held(window, Action::WalkLeft), held(window, Action::WalkRight)});
    Camera::Keys keys;
    keys.w = ways[0];
    keys.s = ways[1];
    keys.a = ways[2];
    keys.d = ways[3];
    return keys;
}

}  // namespace

glm::mat4 Camera::buildViewMatrix() {
    if (!locked) {
        float y = yaw * kDegToRad;
        float p = pitch * kDegToRad;
        // Yaw turns about the vertical and pitch tilts: yaw -90, pitch 0 gives about (0, 0, -1),
        // and yaw 0 looks along +x.
        forward = glm::normalize(glm::vec3(dcos(y) * dcos(p), dsin(p), dsin(y) * dcos(p)));
    }
    view = glm::lookAt(position, position + forward, up);
    return view;
}

// At 0.05 degrees and 100 %, a motion of (10, -4) turns 0.5 degrees right and 0.2 up, or 0.2 down
// when inverted.
LookTurn mouseLookTurn(double dx, double dy, float degreesPerPixel, int sensitivityPercent, bool invert) {
    const float perPixel = degreesPerPixel * static_cast<float>(sensitivityPercent) / 100.0f;
    const float up = static_cast<float>(-dy) * perPixel;
    return LookTurn{static_cast<float>(dx) * perPixel, invert ? -up : up};
}

float zoomedFieldOfView(float current, double steps, float normal) {
    // std::clamp lets a NaN through, and it would then stay in the field of view. `normal` must
    // not be below kMinFieldOfView, as std::clamp needs ordered bounds.
    if (!std::isfinite(steps)) return current;
    float zoomed = current - static_cast<float>(steps) * kDegreesPerWheelStep;
    return std::clamp(zoomed, kMinFieldOfView, normal);
}

void Camera::applyMouseLook(double x, double y) {
    // Makes the first difference 0; otherwise the view would jump by the cursor's distance from
    // (0, 0).
    if (awaitingFirstCursor) {
        lastCursorX = x;
        lastCursorY = y;
        awaitingFirstCursor = false;
    }
    const LookTurn moved = mouseLookTurn(x - lastCursorX, y - lastCursorY, lookSensitivity,
                                         gameState.mouseSensitivity, gameState.invertMouse);
    // Recorded even while locked, so unlocking does not turn the eye by all the motion made
    // meanwhile.
    lastCursorX = x;
    lastCursorY = y;
    if (locked) return;

    turn(moved.yaw, moved.pitch);
}

void Camera::turn(float yawDegrees, float pitchDegrees) {
    yaw += yawDegrees;
    // Short of 90 degrees either way, forward cannot become parallel to up, which would leave the
    // cross products without a direction.
    pitch = std::clamp(pitch + pitchDegrees, -69.0f, 85.0f);
}

void Camera::turnWithLookKeys(GLFWwindow* window) {
    if (locked) return;
    LookKeys keys;
    keys.left = held(window, Action::LookLeft);
    keys.right = held(window, Action::LookRight);
    keys.up = held(window, Action::LookUp);
    keys.down = held(window, Action::LookDown);
    float yawDegrees = 0, pitchDegrees = 0;
    lookKeysTurn(keys, gameState.controls.lookSpeed, gameState.deltaTime, yawDegrees, pitchDegrees);
    turn(yawDegrees, pitchDegrees);
}

void Camera::applyScroll(double yOffset) {
    gameState.fieldOfView = zoomedFieldOfView(gameState.fieldOfView, yOffset, gameState.normalFieldOfView);
}

void Camera::moveNoClip(const Keys& keys, float deltaTime) {
    if (locked) return;
    float v = walkSpeed * deltaTime;
    glm::vec3 right = glm::normalize(glm::cross(forward, up));
    // Not renormalised after dropping y: at pitch 60 the step ahead is half as long (cos 60 =
    // 0.5), while sideways steps keep full length.
    glm::vec3 ahead(forward.x * v, 0.0f, forward.z * v);
    if (keys.w) position += ahead;
    if (keys.s) position -= ahead;
    if (keys.a) position -= right * v;
    if (keys.d) position += right * v;
}

void Camera::moveNoClip(GLFWwindow* window) { moveNoClip(wayKeys(window, locked), gameState.deltaTime); }

// Tests the keys in order, so W with D gives W's step alone, where moveNoClip would add both.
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
    Keys keys = wayKeys(window, locked);
    if (!(keys.w || keys.s || keys.a || keys.d)) return;
    physicsWorld.moveCharacter(walkingDisplacement(keys, gameState.deltaTime), gameState.deltaTime);
    // Read back rather than summed here, so the eye ends where the physics put the capsule.
    position = physicsWorld.characterPosition();
}
