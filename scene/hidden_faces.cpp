/*
 * Switches back-face culling on and off between draws: the constructor decides once whether it
 * may, before() sets it for each mesh, and the destructor undoes it.
 */
#include "scene/hidden_faces.h"

#include <epoxy/gl.h>

#include "scene/closed_surface.h"
#include "scene/model.h"

HiddenFaces::HiddenFaces(float reach, const glm::mat4& sceneMatrix, const glm::vec3& eye, const RasterState& raster)
    : reach(reach), eye(eye), cullFront(raster.cullFront) {
    if (reach < 0 || sceneMatrix != glm::mat4(1.0f) || raster.faceCulling) return;
    if (raster.lines || raster.clockwiseFront) return;
    if (cullFront) glCullFace(GL_BACK);
    active = true;
}

HiddenFaces::~HiddenFaces() {
    if (!active) return;
    if (culling) glDisable(GL_CULL_FACE);
    if (cullFront) glCullFace(GL_FRONT);
}

void HiddenFaces::before(const Mesh& mesh) {
    if (!active) return;
    const glm::vec3 shift = mesh.moved ? mesh.offset : glm::vec3(0.0f);
    const bool hide = mesh.closedSolid && eyeClearOfBox(eye, mesh.boundsMin + shift, mesh.boundsMax + shift, reach);
    // Skips the GL call when nothing changes; culling must match the real state, so no other code
    // may toggle GL_CULL_FACE meanwhile.
    if (hide == culling) return;
    if (hide)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    culling = hide;
}
