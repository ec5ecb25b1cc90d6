#include "scene/hidden_faces.h"

#include <epoxy/gl.h>

#include "scene/closed_surface.h"
#include "scene/model.h"

HiddenFaces::HiddenFaces(float reach, const glm::mat4& sceneMatrix, const glm::vec3& eye) : reach(reach), eye(eye) {
    if (reach < 0 || sceneMatrix != glm::mat4(1.0f) || glIsEnabled(GL_CULL_FACE)) return;
    GLint polygonMode[2] = {GL_FILL, GL_FILL}, frontFace = GL_CCW;
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    if (polygonMode[0] != GL_FILL || frontFace != GL_CCW) return;
    glGetIntegerv(GL_CULL_FACE_MODE, &savedMode);
    glCullFace(GL_BACK);
    active = true;
}

HiddenFaces::~HiddenFaces() {
    if (!active) return;
    if (culling) glDisable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(savedMode));
}

void HiddenFaces::before(const Mesh& mesh) {
    if (!active) return;
    const glm::vec3 shift = mesh.moved ? mesh.offset : glm::vec3(0.0f);
    const bool hide = mesh.closedSolid && eyeClearOfBox(eye, mesh.boundsMin + shift, mesh.boundsMax + shift, reach);
    if (hide == culling) return;
    if (hide)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    culling = hide;
}
