#include "scene/visibility_pass.h"

#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/shader.h"
#include "scene/hidden_faces.h"
#include "scene/model.h"
#include "scene/outlines.h"

namespace {

// The pass's own program: the lighting program's positions, the mesh's
// number as the colour.
const char* const kVertexSource = R"(#version 440 core
layout (location = 0) in vec3 aPos;
uniform mat4 viewProjection;
uniform mat4 model;
void main() {
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = viewProjection * world;
}
)";

const char* const kFragmentSource = R"(#version 440 core
uniform uint meshNumber;
out uint number;
void main() {
    number = meshNumber;
}
)";

// Every mesh's outlines in one draw, as lines, each point pulled a little
// toward the eye along its own ray: it stays on the same pixel, and a line
// along a face seen at a slant still passes the depth test against the
// face's centres.  Each point names its mesh and, on a crossing, the other
// mesh; a mesh's place holds the offset a puzzle moved it by and whether it
// is drawn at all (w: 0 drawn where it lies, 1 moved, -1 not drawn).  On a
// mesh closed round solid space an edge whose two faces both turn away from
// the eye lies behind the mesh's own front and is left out: both points of a
// line decide that at the line's middle, alike.  (Every other edge stays: a
// mesh seen through a crack thinner than a pixel shows only where one of its
// edges passes.)
const char* const kOutlineVertexSource = R"(#version 440 core
layout (location = 0) in vec3 aPos;
layout (location = 1) in vec3 middle;
layout (location = 2) in vec3 firstFace;
layout (location = 3) in vec3 secondFace;
layout (location = 4) in uvec2 owners;
layout(std430, binding = 1) readonly buffer Places {
    vec4 places[];
};
uniform mat4 viewProjection;
uniform mat4 model;
uniform vec3 eye;
uniform float pull;
flat out uint meshNumber;

void main() {
    vec4 place = places[owners.x];
    meshNumber = owners.x + 1u;
    bool crossing = owners.y != owners.x;
    bool hidden = place.w < 0.0 || (crossing && (place.w > 0.0 || places[owners.y].w > 0.0));
    if (secondFace != vec3(0.0)) {
        vec3 toEye = eye - (model * vec4(middle + place.xyz, 1.0)).xyz;
        mat3 turn = mat3(model);
        hidden = hidden || (dot(turn * firstFace, toEye) < 0.0 && dot(turn * secondFace, toEye) < 0.0);
    }
    vec3 world = (model * vec4(aPos + place.xyz, 1.0)).xyz;
    if (hidden) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // beyond the far plane: not drawn
        return;
    }
    gl_Position = viewProjection * vec4(eye + (world - eye) * (1.0 - pull), 1.0);
}
)";

// Each line fragment that passes the depth test widens its mesh's box of
// outline pixels (x0, y0, x1, y1; empty to start with): every outline through
// a pixel counts, not only the last one drawn there.  Most fragments fall in
// the box as it already is and leave it alone.
const char* const kOutlineFragmentSource = R"(#version 440 core
layout(early_fragment_tests) in;
flat in uint meshNumber;
layout(std430, binding = 0) buffer Boxes {
    ivec4 boxes[];
};
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    uint i = meshNumber - 1u;
    ivec4 box = boxes[i];  // a value from before another fragment's widening only costs an atomic
    if (pixel.x < box.x) atomicMin(boxes[i].x, pixel.x);
    if (pixel.y < box.y) atomicMin(boxes[i].y, pixel.y);
    if (pixel.x > box.z) atomicMax(boxes[i].z, pixel.x);
    if (pixel.y > box.w) atomicMax(boxes[i].w, pixel.y);
}
)";

// The numbers are read back a band of rows at a time: a whole window's
// would keep 3 MB of memory for the game's whole run.
constexpr int kRowsReadAtOnce = 64;

// How far toward the eye the outlines are drawn, as a part of each point's
// distance.
constexpr float kOutlinePull = 0.01f;

unsigned int linkedOrZero(const char* vertexSource, const char* fragmentSource) {
    const Shader shader = Shader::fromSources(vertexSource, fragmentSource);
    if (shader.linked) return shader.program;
    glDeleteProgram(shader.program);
    return 0;
}

// Widens a rectangle by a run of pixels [first, last] of row y.
inline void widen(PixelRect& rect, int first, int last, int y) {
    rect.x0 = std::min(rect.x0, first);
    rect.x1 = std::max(rect.x1, last);
    rect.y0 = std::min(rect.y0, y);
    rect.y1 = std::max(rect.y1, y);
}

// Calls mark(first, last, y, value) for each run of equal values of each of
// `rows` rows of `values` (the first being row firstRow).  A row holds long
// runs of one value: each run widens its rectangles once.
template <typename Value, typename Mark>
void forEachRun(const Value* values, int width, int firstRow, int rows, Mark mark) {
    for (int y = firstRow; y < firstRow + rows; ++y) {
        const Value* row = values + static_cast<size_t>(y - firstRow) * width;
        for (int x = 0; x < width;) {
            const Value value = row[x];
            const int first = x;
            while (++x < width && row[x] == value) {
            }
            mark(first, x - 1, y, value);
        }
    }
}

// Widens rects by the mesh numbers of `rows` rows starting at row firstRow.
void widenByNumbers(const uint32_t* numbers, int width, int firstRow, int rows, std::vector<PixelRect>& rects) {
    const size_t count = rects.size();
    forEachRun(numbers, width, firstRow, rows, [&](int first, int last, int y, uint32_t number) {
        if (number != 0 && number <= count) widen(rects[number - 1], first, last, y);
    });
}

// Every rectangle empty for a buffer of width x height.
void emptyRects(std::vector<PixelRect>& rects, int width, int height) {
    for (PixelRect& rect : rects) rect = PixelRect{width, height, -1, -1};
}

}  // namespace

void findVisibleRects(const std::vector<uint32_t>& numbers, int width, int height, std::vector<PixelRect>& rects) {
    emptyRects(rects, width, height);
    widenByNumbers(numbers.data(), width, 0, height, rects);
}

void VisibilityPass::setSamples(int samples) { sampleCount = samples > 1 ? samples : 1; }

namespace {

NumbersProgram linkNumbersProgram(const char* vertexSource, const char* fragmentSource) {
    NumbersProgram linked;
    linked.program = linkedOrZero(vertexSource, fragmentSource);
    linked.failed = linked.program == 0;
    if (linked.program != 0) {
        linked.model = glGetUniformLocation(linked.program, "model");
        linked.viewProjection = glGetUniformLocation(linked.program, "viewProjection");
        linked.number = glGetUniformLocation(linked.program, "meshNumber");
        linked.eye = glGetUniformLocation(linked.program, "eye");
        linked.pull = glGetUniformLocation(linked.program, "pull");
    }
    return linked;
}

}  // namespace

bool VisibilityPass::prepare(int width, int height, size_t meshCount) {
    if (numbersProgram.program == 0 && !numbersProgram.failed)
        numbersProgram = linkNumbersProgram(kVertexSource, kFragmentSource);
    if (numbersProgram.program == 0 || width <= 0 || height <= 0) return false;
    if (sampleCount > 1) {
        if (outlineProgram.program == 0 && !outlineProgram.failed)
            outlineProgram = linkNumbersProgram(kOutlineVertexSource, kOutlineFragmentSource);
        if (outlineProgram.program == 0) return false;
        if (boxBuffer == 0) glGenBuffers(1, &boxBuffer);
        if (boxBufferCount != meshCount) {
            glBindBuffer(GL_SHADER_STORAGE_BUFFER, boxBuffer);
            glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(meshCount * sizeof(PixelRect)), nullptr,
                         GL_DYNAMIC_READ);
            glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
            boxBufferCount = meshCount;
        }
    }

    // Two bytes a number while the meshes fit (half the memory of four).
    const bool wideNumbers = meshCount > 0xFFFF;
    if (framebuffer != 0 && width == bufferWidth && height == bufferHeight && wideNumbers == numbersWide)
        return true;
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &numbers);
        glGenRenderbuffers(1, &depth);
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, numbers);
    glTexImage2D(GL_TEXTURE_2D, 0, wideNumbers ? GL_R32UI : GL_R16UI, width, height, 0, GL_RED_INTEGER,
                 GL_UNSIGNED_INT, nullptr);
    numbersWide = wideNumbers;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, numbers, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bufferWidth = complete ? width : 0;
    bufferHeight = complete ? height : 0;
    pixels.resize(complete ? static_cast<size_t>(width) * std::min(height, kRowsReadAtOnce) : 0);
    return complete;
}

void VisibilityPass::drawMeshes(const NumbersProgram& with, const Model& level, const glm::mat4& viewProjection,
                                const glm::mat4& sceneMatrix, const RasterState& raster, const glm::vec3& eye,
                                float hiddenFaceReach) {
    glUseProgram(with.program);
    glUniformMatrix4fv(with.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    HiddenFaces hiddenFaces(hiddenFaceReach, sceneMatrix, eye, raster);  // put back when drawn
    for (size_t i = 0; i < level.meshes.size(); ++i) {
        const Mesh& mesh = level.meshes[i];
        if (mesh.material.opacity < 1 || !mesh.visible || mesh.culled || mesh.vao == 0) continue;
        hiddenFaces.before(mesh);
        const glm::mat4 model = mesh.moved ? glm::translate(sceneMatrix, mesh.offset) : sceneMatrix;
        glUniformMatrix4fv(with.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniform1ui(with.number, static_cast<GLuint>(i + 1));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

namespace {

// A point of the outlines as drawn: where, its line's middle and faces, and
// whose.
struct OutlinePoint {
    glm::vec3 position, middle;
    LineFaces faces;
    uint32_t mesh, partner;  // partner == mesh on the mesh's own edges
};

}  // namespace

void VisibilityPass::prepareOutlines(const Model& level) {
    if (outlinedLevel == &level && outlinedMeshes == level.meshes.size()) return;
    const MeshOutlines outlines = buildOutlines(level.meshes);
    std::vector<OutlinePoint> points;
    outlineStarts.clear();  // the outlines are index-aligned with the meshes
    for (uint32_t mesh = 0; mesh < outlines.meshes.size(); ++mesh) {
        outlineStarts.push_back(static_cast<int>(points.size()));
        const MeshOutline& outline = outlines.meshes[mesh];
        auto add = [&](const OutlineRange& range, uint32_t partner) {
            for (uint32_t k = range.first; k + 1 < range.first + range.count; k += 2) {
                const glm::vec3 middle = (outlines.points[k] + outlines.points[k + 1]) * 0.5f;
                const LineFaces faces = level.meshes[mesh].closedSolid ? outlines.faces[k / 2] : LineFaces();
                points.push_back({outlines.points[k], middle, faces, mesh, partner});
                points.push_back({outlines.points[k + 1], middle, faces, mesh, partner});
            }
        };
        add(outline.edges, mesh);
        for (const Crossing& crossing : outline.crossings) add(crossing.lines, crossing.partner);
    }
    outlineStarts.push_back(static_cast<int>(points.size()));
    outlinedLevel = &level;
    outlinedMeshes = level.meshes.size();
    places.resize(level.meshes.size());
    if (outlineVertexArray == 0) {
        glGenVertexArrays(1, &outlineVertexArray);
        glGenBuffers(1, &outlineBuffer);
        glGenBuffers(1, &placeBuffer);
    }
    glBindVertexArray(outlineVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, outlineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(OutlinePoint)), points.data(),
                 GL_STATIC_DRAW);
    const size_t floats[4] = {offsetof(OutlinePoint, position), offsetof(OutlinePoint, middle),
                              offsetof(OutlinePoint, faces.first), offsetof(OutlinePoint, faces.second)};
    for (GLuint location = 0; location < 4; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, sizeof(OutlinePoint),
                              reinterpret_cast<const void*>(floats[location]));
    }
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 2, GL_UNSIGNED_INT, sizeof(OutlinePoint),
                           reinterpret_cast<const void*>(offsetof(OutlinePoint, mesh)));
    glBindVertexArray(0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, placeBuffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(places.size() * sizeof(glm::vec4)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VisibilityPass::drawOutlines(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix,
                                  const glm::vec3& eye) {
    prepareOutlines(level);
    // Only the drawn meshes' outlines are sent, in runs of neighbours (a
    // mesh outside the view would have its lines dropped one by one).
    drawnFirsts.clear();
    drawnCounts.clear();
    for (size_t i = 0; i < level.meshes.size(); ++i) {
        const Mesh& mesh = level.meshes[i];
        const bool drawn = mesh.material.opacity >= 1 && mesh.visible && !mesh.culled && mesh.vao != 0;
        places[i] = glm::vec4(mesh.moved ? mesh.offset : glm::vec3(0.0f), !drawn ? -1.0f : mesh.moved ? 1.0f : 0.0f);
        const int first = outlineStarts[i], count = outlineStarts[i + 1] - first;
        if (!drawn || count == 0) continue;
        if (!drawnFirsts.empty() && drawnFirsts.back() + drawnCounts.back() == first)
            drawnCounts.back() += count;
        else {
            drawnFirsts.push_back(first);
            drawnCounts.push_back(count);
        }
    }
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, placeBuffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(places.size() * sizeof(glm::vec4)),
                    places.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, boxBuffer);
    const PixelRect nothing{bufferWidth, bufferHeight, -1, -1};  // empty, as emptyRects makes them
    glClearBufferData(GL_SHADER_STORAGE_BUFFER, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, &nothing);
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    glUseProgram(outlineProgram.program);
    glUniformMatrix4fv(outlineProgram.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(outlineProgram.model, 1, GL_FALSE, glm::value_ptr(sceneMatrix));
    glUniform3fv(outlineProgram.eye, 1, glm::value_ptr(eye));
    glUniform1f(outlineProgram.pull, kOutlinePull);
    glBindVertexArray(outlineVertexArray);
    glMultiDrawArrays(GL_LINES, drawnFirsts.data(), drawnCounts.data(), static_cast<GLsizei>(drawnFirsts.size()));
    glBindVertexArray(0);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, 0);
}

void VisibilityPass::widenByOutlineBoxes() {
    boxes.resize(found.rects.size());
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, boxBuffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(boxes.size() * sizeof(PixelRect)),
                       boxes.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    for (size_t i = 0; i < found.rects.size(); ++i) {
        const PixelRect& box = boxes[i];
        if (box.empty()) continue;
        PixelRect& rect = found.rects[i];
        rect = {std::min(rect.x0, box.x0), std::min(rect.y0, box.y0), std::max(rect.x1, box.x1),
                std::max(rect.y1, box.y1)};
    }
}

void VisibilityPass::measure(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix,
                             int width, int height, const RasterState& raster, const glm::vec3& eye,
                             float hiddenFaceReach) {
    found.measured = false;
    if (raster.lines) return;
    // For a multisampled picture the numbers have a pixel more on every
    // side, the view reaching that much further: a mesh seen only there, just
    // past the window's edge, can still cover samples of the window's
    // outermost pixels.
    const int border = sampleCount > 1 ? 1 : 0;
    const int bufferWidth = width + 2 * border, bufferHeight = height + 2 * border;
    if (!prepare(bufferWidth, bufferHeight, level.meshes.size())) return;
    const glm::mat4 widened =
        border == 0 ? viewProjection
                    : glm::scale(glm::mat4(1.0f), glm::vec3(float(width) / bufferWidth,
                                                            float(height) / bufferHeight, 1.0f)) *
                          viewProjection;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, bufferWidth, bufferHeight);
    const GLuint nothing[4] = {0, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, nothing);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    drawMeshes(numbersProgram, level, widened, sceneMatrix, raster, eye, hiddenFaceReach);
    // A mesh thinner than a pixel, a far one or a smoothed edge can cover
    // some of a multisampled pixel's samples but not its centre.  Such a
    // pixel lies on an outline (see outlines.h): drawn as lines where they
    // pass in front of what the centres hold, the outlines give each mesh a
    // box of such pixels.  They are drawn before the numbers are read, so
    // that the driver draws both at one go.
    if (sampleCount > 1) drawOutlines(level, widened, sceneMatrix, eye);
    found.rects.resize(level.meshes.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    emptyRects(found.rects, bufferWidth, bufferHeight);
    for (int firstRow = 0; firstRow < bufferHeight; firstRow += kRowsReadAtOnce) {
        const int rows = std::min(kRowsReadAtOnce, bufferHeight - firstRow);
        glReadPixels(0, firstRow, bufferWidth, rows, GL_RED_INTEGER, GL_UNSIGNED_INT, pixels.data());
        widenByNumbers(pixels.data(), bufferWidth, firstRow, rows, found.rects);
    }
    if (sampleCount > 1) widenByOutlineBoxes();

    for (PixelRect& rect : found.rects) {
        // Back to window pixels; the border's own rows and columns fall on
        // the window's outermost ones.
        if (rect.empty()) {
            rect = PixelRect{width, height, -1, -1};
            continue;
        }
        rect.x0 = std::clamp(rect.x0 - border, 0, width - 1);
        rect.x1 = std::clamp(rect.x1 - border, 0, width - 1);
        rect.y0 = std::clamp(rect.y0 - border, 0, height - 1);
        rect.y1 = std::clamp(rect.y1 - border, 0, height - 1);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);  // on for the whole run
    found.measured = true;
}

void VisibilityPass::release() {
    if (numbersProgram.program != 0) glDeleteProgram(numbersProgram.program);
    if (outlineProgram.program != 0) glDeleteProgram(outlineProgram.program);
    if (boxBuffer != 0) glDeleteBuffers(1, &boxBuffer);
    if (outlineVertexArray != 0) glDeleteVertexArrays(1, &outlineVertexArray);
    if (outlineBuffer != 0) glDeleteBuffers(1, &outlineBuffer);
    if (placeBuffer != 0) glDeleteBuffers(1, &placeBuffer);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (numbers != 0) glDeleteTextures(1, &numbers);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    *this = VisibilityPass();
}
