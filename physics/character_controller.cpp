#include "physics/character_controller.h"

#include <algorithm>
#include <cmath>

namespace {

// Heights compared against the step offset may be off by the skin and by the
// sweep's own precision; anything within this counts as equal.
constexpr float heightTolerance = 0.02f;
// How far past a steep contact the ground probe looks for the face behind it.
constexpr float probeReach = 0.05f;

btVector3 toBullet(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

btVector3 horizontalPart(const btVector3& v, const btVector3& up) { return v - up * v.dot(up); }

// Removes from `motion` what would push into the newest plane, then keeps it
// out of the earlier ones by following the crease with the newest plane.
// Returns zero when the planes leave no way forward.
btVector3 clipToPlanes(const btVector3& motion, const btVector3* planes, int count) {
    const btVector3& newest = planes[count - 1];
    btVector3 clipped = motion;
    float into = clipped.dot(newest);
    if (into < 0.0f) clipped -= newest * into;
    for (int i = 0; i < count - 1; ++i) {
        if (clipped.dot(planes[i]) >= -1e-6f) continue;
        btVector3 crease = newest.cross(planes[i]);
        if (crease.length2() < 1e-10f) return btVector3(0, 0, 0);
        crease.normalize();
        clipped = crease * crease.dot(motion);
        for (int j = 0; j < count - 1; ++j)
            if (j != i && clipped.dot(planes[j]) < -1e-6f) return btVector3(0, 0, 0);
        return clipped;
    }
    return clipped;
}

}  // namespace

CapsuleController::CapsuleController(const CapsuleControllerDesc& description,
                                     btCollisionWorld* queryWorld)
    : desc(description), position(description.position), world(queryWorld) {
    sweepShape = std::make_unique<btCapsuleShape>(desc.radius + desc.contactOffset, desc.height);
}

float CapsuleController::feetHeight(const btVector3& centre) const {
    return centre.dot(toBullet(desc.upDirection)) -
           (desc.height * 0.5f + desc.radius + desc.contactOffset);
}

SweepHit CapsuleController::sweep(const btVector3& from, const btVector3& to) {
    SweepHit out;
    btVector3 motion = to - from;
    if (motion.length2() < 1e-14f) return out;
    ++sweeps;
    btTransform start, end;
    start.setIdentity();
    start.setOrigin(from);
    end.setIdentity();
    end.setOrigin(to);
    btCollisionWorld::ClosestConvexResultCallback result(from, to);
    world->convexSweepTest(sweepShape.get(), start, end, result, 0.0f);
    if (!result.hasHit()) return out;
    out.hit = true;
    out.fraction = result.m_closestHitFraction;
    out.normal = result.m_hitNormalWorld;
    if (out.normal.length2() > 1e-12f) out.normal.normalize();
    if (out.normal.dot(motion) > 0.0f) out.normal = -out.normal;
    out.point = result.m_hitPointWorld;
    return out;
}

void CapsuleController::move(const glm::vec3& displacement, float /*minDistance*/,
                             float /*elapsedSeconds*/) {
    if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) ||
        !std::isfinite(displacement.z))
        return;
    if (displacement == glm::vec3(0.0f)) return;

    const btVector3 up = toBullet(desc.upDirection);
    const btVector3 whole = toBullet(displacement);
    const int pieces = std::max(1, static_cast<int>(std::ceil(whole.length() / maxPiece)));
    const btVector3 piece = whole / static_cast<float>(pieces);
    const bool horizontal = horizontalPart(piece, up).length2() > 1e-12f;

    btVector3 current(static_cast<float>(position.x), static_cast<float>(position.y),
                      static_cast<float>(position.z));
    for (int i = 0; i < pieces; ++i) {
        const btVector3 start = current;
        PieceResult result = tryPiece(start, piece, horizontal ? desc.stepOffset : 0.0f);
        if (!acceptable(start, result)) {
            // Climbing over the obstacle failed: meet it at the current height.
            if (!horizontal) break;
            result = tryPiece(start, piece, 0.0f);
            if (!acceptable(start, result)) break;
        }
        current = result.position;
        hasGround = result.landed;
        groundHeight = result.contactHeight;

        const btVector3 moved = current - start;
        const float progress = horizontal ? horizontalPart(moved, up).length() : moved.length();
        if (progress < 1e-5f) break;
    }
    position = glm::dvec3(current.x(), current.y(), current.z());
}

CapsuleController::PieceResult CapsuleController::tryPiece(const btVector3& start,
                                                            const btVector3& piece, float lift) {
    const btVector3 up = toBullet(desc.upDirection);
    PieceResult result;
    btVector3 at = start;

    // Up: rise by the step offset so low obstacles pass under the capsule; a
    // ceiling shortens the lift.
    if (lift > 0.0f) {
        SweepHit ceiling = sweep(at, at + up * lift);
        if (ceiling.hit) lift = std::max(0.0f, ceiling.fraction * lift - skin);
        at += up * lift;
    }

    // Side.
    at = slide(at, piece);

    // Down: follow ground that lies within lift + step offset below the feet
    // (steps down ledges, follows descending floors); over a deeper drop only
    // undo the lift, so the capsule stays level.  Nothing else pulls it down.
    const float reach = lift + desc.stepOffset + heightTolerance * 0.5f;
    const float axisToFeet = desc.height * 0.5f + desc.radius + desc.contactOffset;
    btCollisionWorld::ClosestRayResultCallback ray(at, at - up * (axisToFeet + reach));
    ++sweeps;
    world->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    const bool groundInReach = ray.hasHit();  // the ray ends `reach` below the feet

    const float drop = groundInReach ? reach : lift;
    if (drop > 0.0f) {
        SweepHit ground = sweep(at, at - up * drop);
        if (ground.hit) {
            at -= up * std::max(0.0f, ground.fraction * drop - skin);
            result.landed = true;
            result.contactHeight = ground.point.dot(up);
            result.landedWalkable = ground.normal.dot(up) >= desc.slopeLimit;
            if (!result.landedWalkable) result.landedWalkable = walkableBelow(at, ground.point);
        } else {
            at -= up * lift;
        }
    }
    result.position = at;
    return result;
}

bool CapsuleController::acceptable(const btVector3& start, const PieceResult& result) const {
    const btVector3 up = toBullet(desc.upDirection);
    const float rise = (result.position - start).dot(up);
    if (rise > desc.stepOffset + heightTolerance) return false;
    if (!result.landed) return true;
    // The contact point, not the centre, tells a step from a ledge the
    // rounded capsule merely perches on.
    const float reference = hasGround ? groundHeight : feetHeight(start);
    if (result.contactHeight - reference > desc.stepOffset + heightTolerance) return false;
    if (rise > heightTolerance && !result.landedWalkable) return false;
    return true;
}

// A steep landing normal is either a steep face or the rounded capsule
// resting on the edge of a step.  Look just past the contact, away from the
// capsule's axis, and judge by the face found there.
bool CapsuleController::walkableBelow(const btVector3& centre, const btVector3& contact) {
    const btVector3 up = toBullet(desc.upDirection);
    btVector3 outward = horizontalPart(contact - centre, up);
    if (outward.length2() > 1e-8f) outward.normalize();
    const btVector3 probe = contact + outward * probeReach;
    btCollisionWorld::ClosestRayResultCallback ray(probe + up * 0.25f, probe - up * 0.25f);
    ++sweeps;
    world->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().dot(up) >= desc.slopeLimit;
}

// Collide and slide: move to each hit less the skin, then go on along the
// planes touched.  Steep planes count as vertical walls, so sliding never
// climbs them.
btVector3 CapsuleController::slide(btVector3 at, const btVector3& motion) {
    const btVector3 up = toBullet(desc.upDirection);
    btVector3 planes[8];
    int planeCount = 0;
    btVector3 remaining = motion;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const float length = remaining.length();
        if (length < 1e-6f) break;
        SweepHit hit = sweep(at, at + remaining);
        if (!hit.hit) {
            at += remaining;
            break;
        }
        const float travel = std::max(0.0f, hit.fraction * length - skin);
        at += remaining * (travel / length);
        remaining *= 1.0f - travel / length;

        btVector3 normal = hit.normal;
        const bool steep = normal.dot(up) < desc.slopeLimit;
        if (steep) {
            btVector3 flat = horizontalPart(normal, up);
            if (flat.length2() > 1e-6f) normal = flat.normalized();
        }
        planes[planeCount++] = normal;
        remaining = clipToPlanes(remaining, planes, planeCount);
        if (steep && remaining.dot(up) > 0.0f) remaining -= up * remaining.dot(up);
        if (remaining.dot(motion) <= 0.0f) break;
    }
    return at;
}
