/*
 * Decides which meshes lie outside the view by testing a sphere around each mesh's box against the
 * frustum. prepareCulling runs the steps in order: setShape and setPose store the angles,
 * distances and axes that sphereOutside reads for cullMeshes.
 */
#include "render/frustum_culler.h"

#include <cmath>

#include <epoxy/gl.h>

#include "app/game_state.h"
#include "render/math.h"
#include "scene/model.h"

FrustumCuller frustumCuller;

void FrustumCuller::setShape(float angleDegrees, float aspectRatio, float nearDistance,
                             float farDistance) {
    aspect = aspectRatio;
    nearDist = nearDistance;
    farDist = farDistance;
    halfAngle = angleDegrees * kDegToRad / 2;
    tanHalf = floatTan(halfAngle);
    // A sphere touching a slanted side plane has its centre radius / cos(half angle) past it,
    // measured along the camera axis; for 45 degrees in all, 1 / cos(22.5) is about 1.082.
    radiusScaleY = 1.0f / static_cast<float>(std::cos(static_cast<double>(halfAngle)));
    float horizontalHalf = static_cast<float>(std::atan(tanHalf * aspect));
    radiusScaleX = 1.0f / static_cast<float>(std::cos(static_cast<double>(horizontalHalf)));
}

void FrustumCuller::setPose(const glm::vec3& eye, const glm::vec3& lookedAt, const glm::vec3& up) {
    origin = eye;
    back = glm::normalize(eye - lookedAt);
    right = glm::normalize(glm::cross(up, back));
    // Unit length without normalising, because back and right are perpendicular unit vectors.
    upAxis = glm::cross(back, right);
}

bool FrustumCuller::sphereOutside(const glm::vec3& centre, float radius) const {
    const glm::vec3 v = centre - origin;
    // Positive ahead of the eye. With near 0.1 and radius 1, a sphere is rejected once its depth
    // falls below -0.9.
    const float depth = glm::dot(v, -back);
    if (depth > farDist + radius || depth < nearDist - radius) return true;

    const float halfWidth = static_cast<float>(depth * tanHalf * aspect);
    const float slantX = radiusScaleX * radius;
    const float x = glm::dot(v, right);
    if (x > halfWidth + slantX || x < -halfWidth - slantX) return true;

    const float halfHeight = static_cast<float>(depth * tanHalf);
    const float slantY = radiusScaleY * radius;
    const float y = glm::dot(v, upAxis);
    return y > halfHeight + slantY || y < -halfHeight - slantY;
}

void FrustumCuller::cullMeshes(Model& model) const {
    for (Mesh& mesh : model.meshes) {
        const glm::vec3 centre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        // Half the box's diagonal, so the sphere encloses all eight corners.
        mesh.culled = sphereOutside(centre, glm::length(mesh.boundsMax - centre));
    }
}

void prepareCulling(Model& level, const glm::vec3& position, const glm::vec3& forward,
                    const glm::vec3& up, float cullNear, float cullFar) {
    if (gameState.frustumCulling) {
        frustumCuller.setShape(45.0f, gameState.windowWidth / gameState.windowHeight, cullNear, cullFar);
        frustumCuller.setPose(position, position + forward, up);
        glEnable(GL_CULL_FACE);
        frustumCuller.cullMeshes(level);
        return;
    }
    glDisable(GL_CULL_FACE);
    // Marks from an earlier frame would otherwise stay set after culling is switched off.
    for (Mesh& mesh : level.meshes) mesh.culled = false;
}
