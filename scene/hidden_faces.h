// Leaves out, mesh by mesh, the faces a closed mesh turns away from the eye
// (see closed_surface.h) while the game's own face culling (F8) is off.
//
// Only with filled polygons (lines show every face) and the usual
// counter-clockwise front faces, and only when the meshes are drawn where
// they lie (the scene's matrix is the identity).  Face culling and its mode
// are put back when the object goes.
#pragma once

#include <glm/glm.hpp>

#include "render/frame_state.h"

class Mesh;

class HiddenFaces {
public:
    // reach: distance from the eye to the corners of the near plane, or
    // negative to draw every face.  raster: the frame's rasteriser state,
    // which is put back.
    HiddenFaces(float reach, const glm::mat4& sceneMatrix, const glm::vec3& eye, const RasterState& raster);
    ~HiddenFaces();
    HiddenFaces(const HiddenFaces&) = delete;
    HiddenFaces& operator=(const HiddenFaces&) = delete;

    // Call before drawing each mesh.
    void before(const Mesh& mesh);

private:
    float reach;
    glm::vec3 eye;
    bool active = false, culling = false;
    bool cullFront = false;  // the frame's culled face, put back at the end
};
