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
// The numbers are drawn with as many samples per pixel as the picture they
// serve, and a pixel counts for every mesh that is in front at any of its
// samples: a thin post, a wire or a far edge can cover samples of a pixel
// without covering its centre, and its smoothed edge must still be drawn.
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

// The same for a buffer that holds four samples' numbers per pixel (16 bits
// each in a 64-bit word, or 8 bits each in a 32-bit word, lowest first): a
// pixel counts for every mesh among its four.  Widens the rectangles
// already in rects (start from emptyRects).
void widenVisibleRects(const std::vector<uint64_t>& samples, int width, int height, std::vector<PixelRect>& rects);
void widenVisibleRects(const std::vector<uint32_t>& samples, int width, int height, std::vector<PixelRect>& rects);

// Sets every rectangle empty for a buffer of width x height.
void emptyRects(std::vector<PixelRect>& rects, int width, int height);

// The rectangles the scene pass reads, index-aligned with the model's meshes.
struct VisibleRegions {
    bool measured = false;  // false: draw every mesh whole
    std::vector<PixelRect> rects;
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
    // face culling as raster says, its own program current and texture unit
    // 0 active.
    void measure(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix, int width,
                 int height, const RasterState& raster, const glm::vec3& eye = glm::vec3(0.0f),
                 float hiddenFaceReach = -1);

    const VisibleRegions& regions() const { return found; }

    // The samples per pixel of the picture the scene pass draws (1 or more).
    // Multisampled numbers hold 16 bits: a level of 65535 meshes or more is
    // then drawn whole.
    void setSamples(int samples);
    int samples() const { return sampleCount; }

    // Deletes the GL objects (tests that build several contexts).
    void release();

private:
    bool prepare(int width, int height, size_t meshCount);
    bool prepareResolve(int width, int height, bool narrow);
    void readSamples(int width, int height, const RasterState& raster);

    unsigned int program = 0;
    bool programFailed = false;
    int modelLocation = -1, viewProjectionLocation = -1, numberLocation = -1;
    unsigned int framebuffer = 0, numbers = 0, depth = 0;
    int bufferWidth = 0, bufferHeight = 0, bufferSamples = 0;
    int sampleCount = 1;
    std::vector<uint32_t> pixels;

    // Multisampled numbers are gathered four samples a pixel into a plain
    // buffer, which is read back.
    unsigned int resolveProgram = 0, resolveFramebuffer = 0, resolved = 0, emptyVertexArray = 0;
    bool resolveFailed = false;
    int firstSampleLocation = -1, lastSampleLocation = -1;
    int resolvedWidth = 0, resolvedHeight = 0;
    bool resolvedNarrow = false;           // 8-bit numbers (fewer than 255 meshes)
    std::vector<uint64_t> samplePixels;
    std::vector<uint32_t> narrowSamplePixels;

    VisibleRegions found;
};
