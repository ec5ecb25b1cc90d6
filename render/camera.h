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
    float lookSensitivity = 0.05f;                // degrees per pixel of cursor movement
    double lastCursorX = 0, lastCursorY = 0;      // cursor position of the previous event
    bool awaitingFirstCursor = true;              // the next cursor event only records the position
    float pitch = 0;                              // degrees, kept within -69..85
    float yaw = -90;                              // degrees, unbounded
    bool locked = false;                          // a puzzle station holds the view

    // Updates forward (unless locked), stores and returns the view matrix.
    glm::mat4 buildViewMatrix();
    void applyMouseLook(double x, double y);
    // Wheel up zooms in (narrower field of view), within 20..55 degrees.
    void applyScroll(double yOffset);
    // Moves the eye directly with W, A, S, D (any combination); not while locked.
    void moveNoClip(GLFWwindow* window);
    // Moves the physics capsule with the first held key of W, S, A, D and
    // puts the eye at the capsule centre.
    void moveWalking(GLFWwindow* window);

    // The key-state-free cores of the two movements, for the frame and tests.
    struct Keys {
        bool w = false, s = false, a = false, d = false;
    };
    void moveNoClip(const Keys& keys, float deltaTime);
    glm::vec3 walkingDisplacement(const Keys& keys, float deltaTime) const;
};

// The one eye.  Written by the movement step, the mouse and scroll callbacks
// and the puzzle stations (which lock it into their views).
extern Camera camera;
