// View-frustum culling: marks the level meshes whose bounding sphere lies
// wholly outside a viewing frustum built from the camera (F8).
#pragma once

#include <glm/glm.hpp>

class Model;

// The culling frustum in the camera's own axes.  Its shape is its own
// (45 degrees, far 10), not the projection's.
class FrustumCuller {
public:
    glm::vec3 right = glm::vec3(1, 0, 0);   // camera right axis (unit)
    glm::vec3 upAxis = glm::vec3(0, 1, 0);  // camera up axis (unit)
    glm::vec3 back = glm::vec3(0, 0, 1);    // negated viewing direction (unit)
    glm::vec3 origin = glm::vec3(0.0f);     // eye position
    float nearDist = 0.1f;                  // world units
    float farDist = 10.0f;                  // world units
    float aspect = 1.25f;                   // width / height of the cross-section
    float halfAngle = 0;                    // half the vertical opening, radians
    double tanHalf = 0;                     // float tangent of halfAngle, widened
    float radiusScaleX = 1;                 // 1 / cos of the horizontal half angle
    float radiusScaleY = 1;                 // 1 / cos(halfAngle)

    void setShape(float angleDegrees, float aspectRatio, float nearDistance, float farDistance);
    void setPose(const glm::vec3& eye, const glm::vec3& lookedAt, const glm::vec3& up);
    // True when the sphere lies wholly outside: beyond far, before near, or
    // past a side plane (the sides widened by the sphere's slanted radius).
    bool sphereOutside(const glm::vec3& centre, float radius) const;
    // Writes culled of every mesh from the sphere around its box (a moved
    // mesh is tested where it was imported).
    void cullMeshes(Model& model) const;
};

// The one culler; only the frame's culling step writes it.
extern FrustumCuller frustumCuller;

// The culling step at the top of each frame.  With gameState.frustumCulling
// on: shapes the frustum (45 degrees, the window's aspect, cullNear..cullFar),
// places it at the eye, turns on back-face culling and marks the level's
// meshes.  Off: back-face culling off and every mark cleared.
void prepareCulling(Model& level, const glm::vec3& position, const glm::vec3& forward,
                    const glm::vec3& up, float cullNear, float cullFar);
