// Where each opaque mesh of the level can be seen, found before the lit scene
// pass so that it shades only there.
//
// With multisampling, Mesa's llvmpipe runs the fragment shader for every
// pixel a triangle covers, also where the depth test then throws the result
// away (without multisampling it skips those).  Looking down a hall, the
// lit pass would shade two or three layers of hidden walls and floors.  This
// pass draws the opaque meshes once with a program that writes only the
// mesh's number into a one-sample buffer, reads the numbers back and gives
// each mesh the rectangle of pixels where it is in front; the scene pass
// then draws each mesh clipped to its rectangle grown by a margin and leaves
// out meshes seen nowhere.
//
// For a multisampled picture a pixel must also count for every mesh in front
// at any of its samples: a thin post, a wire or a far edge can cover samples
// of a pixel without covering its centre, and its smoothed edge must still be
// drawn.  Such a pixel lies on one of the mesh's edges, so the pass then
// draws the meshes' edges as lines too: each line fragment in front of what
// the pixel's centre holds widens its mesh's rectangle, in a buffer of
// rectangles on the GL side.  (Drawing the numbers with the picture's own
// samples and reading them all back cost three times the one-sample pass.)
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/frame_state.h"

class Model;

// A rectangle of window pixels, inclusive; empty when x1 < x0.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

// Pixels around a mesh's rectangle that it is still drawn in.
constexpr int kVisibleMargin = 2;

// Sets rects[i] to the pixels of a buffer of mesh numbers (0 = nothing,
// n = meshes[n - 1], rows from the bottom) that hold mesh i; numbers beyond
// rects.size() are ignored.
void findVisibleRects(const std::vector<uint32_t>& numbers, int width, int height, std::vector<PixelRect>& rects);

// The rectangles the scene pass reads, index-aligned with the model's meshes.
struct VisibleRegions {
    bool measured = false;  // false: draw every mesh whole
    std::vector<PixelRect> rects;
};

// A program that draws the meshes by number, and where its uniforms are.
struct NumbersProgram {
    unsigned int program = 0;
    bool failed = false;
    int model = -1, viewProjection = -1, number = -1, eye = -1, pull = -1;
};

class VisibilityPass {
public:
    // Measures the regions for this view: the model's opaque meshes that are
    // shown and not culled, placed by the scene matrix and their puzzle
    // offsets, in a window of width x height.  Leaves regions unmeasured
    // (every mesh drawn whole) when the program or buffer cannot be had or
    // the frame draws lines (raster.lines).  With a hiddenFaceReach of 0 or
    // more, closed meshes are drawn without the faces they turn away from
    // the eye, as in the scene pass (HiddenFaces).  Leaves the window
    // framebuffer bound, the viewport at (0, 0, width, height), blending on,
    // face culling as raster says and its own program current.
    void measure(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix, int width,
                 int height, const RasterState& raster, const glm::vec3& eye = glm::vec3(0.0f),
                 float hiddenFaceReach = -1);

    const VisibleRegions& regions() const { return found; }

    // The samples per pixel of the picture the scene pass draws (1 or more).
    void setSamples(int samples);
    int samples() const { return sampleCount; }

    // Deletes the GL objects (tests that build several contexts).
    void release();

private:
    bool prepare(int width, int height, size_t meshCount);
    void drawMeshes(const NumbersProgram& with, const Model& level, const glm::mat4& viewProjection,
                    const glm::mat4& sceneMatrix, const RasterState& raster, const glm::vec3& eye,
                    float hiddenFaceReach);
    void prepareOutlines(const Model& level);
    void drawOutlines(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix,
                      const glm::vec3& eye);
    void widenByOutlineBoxes();

    NumbersProgram numbersProgram, outlineProgram;
    unsigned int framebuffer = 0, numbers = 0, depth = 0;
    int bufferWidth = 0, bufferHeight = 0;
    int sampleCount = 1;
    bool numbersWide = false;      // four bytes a number (more meshes than two bytes hold)
    std::vector<uint32_t> pixels;  // a band of rows of numbers, as read back

    // Each mesh's box of the pixels its outlines pass in front at, made on
    // the GL side and read back beside the numbers (a copy kept for it).
    unsigned int boxBuffer = 0;
    size_t boxBufferCount = 0;
    std::vector<PixelRect> boxes;
    // The level's outlines, made when first needed (and again for a level
    // with another count of meshes).
    const Model* outlinedLevel = nullptr;
    size_t outlinedMeshes = 0;
    std::vector<int> outlineStarts;  // mesh i's points: [outlineStarts[i], outlineStarts[i + 1])
    std::vector<int> drawnFirsts, drawnCounts;  // the runs drawn this frame (keep their capacity)
    unsigned int outlineVertexArray = 0, outlineBuffer = 0;
    // Each mesh's offset and whether it is drawn, sent each frame.
    std::vector<glm::vec4> places;
    unsigned int placeBuffer = 0;

    VisibleRegions found;
};
