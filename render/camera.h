// The player's eye: position, viewing direction from yaw and pitch, mouse
// look, the scroll zoom, and the two ways of moving (walking and no-clip).
#pragma once

#include <glm/glm.hpp>

#include "physics/physics_world.h"

struct GLFWwindow;

struct Camera {
    float cullNear = 0.1f;                        // culling frustum near distance
    float cullFar = 10.0f;                        // culling frustum far distance (not the projection's 200)
    glm::vec3 position = kPlayerStart;            // eye, world units
    glm::vec3 forward = glm::vec3(0, 1, 0);       // unit view direction; derived from yaw/pitch unless locked
    glm::vec3 up = glm::vec3(0, 1, 0);            // world up; never changes
    glm::mat4 view = glm::mat4(1.0f);             // last view matrix built
    float walkSpeed = 12;                         // world units per second
    float lookSensitivity = 0.05f;                // degrees per pixel of cursor movement at 100 %
    double lastCursorX = 0, lastCursorY = 0;      // cursor position of the previous event
    bool awaitingFirstCursor = true;              // the next cursor event only records the position
    float pitch = 0;                              // degrees, kept within -69..85
    float yaw = -90;                              // degrees, unbounded
    bool locked = false;                          // a puzzle station holds the view

    // Updates forward (unless locked), stores and returns the view matrix.
    glm::mat4 buildViewMatrix();
    // Turns by the cursor's motion since the last event, as mouseLookTurn
    // says with gameState's sensitivity and inversion.
    void applyMouseLook(double x, double y);
    // Turns the eye by yaw and pitch degrees (positive: right, up), the
    // pitch kept within -69..85 as the mouse keeps it.
    void turn(float yawDegrees, float pitchDegrees);
    // Turns by the look keys held this frame, at gameState's look speed;
    // not while locked.
    void turnWithLookKeys(GLFWwindow* window);
    // Wheel up zooms in (narrower field of view), from gameState's normal
    // field of view down to 20 degrees.
    void applyScroll(double yOffset);
    // Moves the eye directly with the walk keys (W, A, S, D unless bound
    // otherwise; any combination); not while locked.
    void moveNoClip(GLFWwindow* window);
    // Moves the physics capsule with the first of forward, back, left and
    // right that is held (or latched by the auto-walk key or toggling walk
    // keys) and puts the eye at the capsule centre.  A locked eye (a
    // station's view) ends a latched walk.
    void moveWalking(GLFWwindow* window);

    // The key-state-free cores of the two movements, for the frame and tests.
    struct Keys {
        bool w = false, s = false, a = false, d = false;
    };
    void moveNoClip(const Keys& keys, float deltaTime);
    glm::vec3 walkingDisplacement(const Keys& keys, float deltaTime) const;
};

// Degrees the eye turns for a cursor motion.
struct LookTurn {
    float yaw;    // positive: to the right
    float pitch;  // positive: up
};

// The turn for a cursor motion of (dx, dy) pixels (y grows downward, so a
// negative dy is the mouse pushed forward): `degreesPerPixel` times
// `sensitivityPercent` / 100 on both axes; pushing the mouse forward looks
// up, or down when `invert`.
LookTurn mouseLookTurn(double dx, double dy, float degreesPerPixel, int sensitivityPercent, bool invert);

// Narrowest view the wheel zooms to, vertical degrees.
constexpr float kMinFieldOfView = 20.0f;

// The field of view after `steps` wheel steps (up is positive, 2 degrees a
// step narrower) from `current`, kept between kMinFieldOfView and `normal`
// (the view without zoom): zooming out always returns exactly to it.
// A step that is not a number changes nothing.
float zoomedFieldOfView(float current, double steps, float normal);

// The one eye.  Written by the movement step, the mouse and scroll callbacks
// and the puzzle stations (which lock it into their views).
extern Camera camera;
