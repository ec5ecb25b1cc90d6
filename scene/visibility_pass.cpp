#include "scene/visibility_pass.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/shader.h"
#include "scene/hidden_faces.h"
#include "scene/model.h"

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

// Gathers the numbers of four samples of each pixel (firstSample on, the
// last one repeated past lastSample) into one pixel of a plain buffer.
const char* const kResolveVertexSource = R"(#version 440 core
void main() {
    // One triangle over the whole buffer.
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char* const kResolveFragmentSource = R"(#version 440 core
uniform usampler2DMS numbers;
uniform int firstSample;
uniform int lastSample;
out uvec4 fourSamples;
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    for (int i = 0; i < 4; ++i)
        fourSamples[i] = texelFetch(numbers, pixel, min(firstSample + i, lastSample)).r;
}
)";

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

// Calls mark(first, last, value) for each run of equal values of each row.
// A row holds long runs of one value: each run widens its rectangles once.
template <typename Value, typename Mark>
void forEachRun(const std::vector<Value>& values, int width, int height, Mark mark) {
    for (int y = 0; y < height; ++y) {
        const Value* row = values.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            const Value value = row[x];
            const int first = x;
            while (++x < width && row[x] == value) {
            }
            mark(first, x - 1, y, value);
        }
    }
}

}  // namespace

void emptyRects(std::vector<PixelRect>& rects, int width, int height) {
    for (PixelRect& rect : rects) rect = PixelRect{width, height, -1, -1};
}

void findVisibleRects(const std::vector<uint32_t>& numbers, int width, int height, std::vector<PixelRect>& rects) {
    emptyRects(rects, width, height);
    const size_t count = rects.size();
    forEachRun(numbers, width, height, [&](int first, int last, int y, uint32_t number) {
        if (number != 0 && number <= count) widen(rects[number - 1], first, last, y);
    });
}

namespace {

// Four numbers of a quarter of the word's bits each, lowest first.
template <typename Word>
void widenByFours(const std::vector<Word>& samples, int width, int height, std::vector<PixelRect>& rects) {
    constexpr int kBits = static_cast<int>(sizeof(Word)) * 2;
    constexpr Word kMask = static_cast<Word>((Word(1) << kBits) - 1);
    const size_t count = rects.size();
    forEachRun(samples, width, height, [&](int first, int last, int y, Word four) {
        uint32_t previous = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t number = static_cast<uint32_t>((four >> (kBits * i)) & kMask);
            if (number == previous) continue;  // most pixels: four samples of one mesh
            previous = number;
            if (number != 0 && number <= count) widen(rects[number - 1], first, last, y);
        }
    });
}

}  // namespace

void widenVisibleRects(const std::vector<uint64_t>& samples, int width, int height, std::vector<PixelRect>& rects) {
    widenByFours(samples, width, height, rects);
}

void widenVisibleRects(const std::vector<uint32_t>& samples, int width, int height, std::vector<PixelRect>& rects) {
    widenByFours(samples, width, height, rects);
}

void VisibilityPass::setSamples(int samples) { sampleCount = samples > 1 ? samples : 1; }

bool VisibilityPass::prepare(int width, int height, size_t meshCount) {
    if (program == 0 && !programFailed) {
        program = linkedOrZero(kVertexSource, kFragmentSource);
        programFailed = program == 0;
        if (program != 0) {
            modelLocation = glGetUniformLocation(program, "model");
            viewProjectionLocation = glGetUniformLocation(program, "viewProjection");
            numberLocation = glGetUniformLocation(program, "meshNumber");
        }
    }
    if (program == 0 || width <= 0 || height <= 0) return false;
    // Fewer than 255 meshes: four numbers fit a 32-bit word, and half as
    // much is read back.
    if (sampleCount > 1 && !prepareResolve(width, height, meshCount < 255)) return false;

    if (framebuffer != 0 && width == bufferWidth && height == bufferHeight && sampleCount == bufferSamples)
        return true;
    if (framebuffer != 0) {
        // A texture's target is fixed at its first binding: a new sample
        // count needs new objects.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &numbers);
        glDeleteRenderbuffers(1, &depth);
    }
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &numbers);
    glGenRenderbuffers(1, &depth);
    const GLenum target = sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    const GLenum bindingQuery = sampleCount > 1 ? GL_TEXTURE_BINDING_2D_MULTISAMPLE : GL_TEXTURE_BINDING_2D;
    GLint texture = 0;
    glGetIntegerv(bindingQuery, &texture);
    glBindTexture(target, numbers);
    if (sampleCount > 1) {
        // Fixed sample places, those of a window with this many samples.
        glTexImage2DMultisample(target, sampleCount, GL_R32UI, width, height, GL_TRUE);
    } else {
        glTexImage2D(target, 0, GL_R32UI, width, height, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(target, static_cast<GLuint>(texture));
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount > 1 ? sampleCount : 0, GL_DEPTH_COMPONENT24,
                                     width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, numbers, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bufferWidth = complete ? width : 0;
    bufferHeight = complete ? height : 0;
    bufferSamples = complete ? sampleCount : 0;
    if (complete && sampleCount == 1) pixels.resize(static_cast<size_t>(width) * height);
    return complete;
}

bool VisibilityPass::prepareResolve(int width, int height, bool narrow) {
    if (resolveProgram == 0 && !resolveFailed) {
        resolveProgram = linkedOrZero(kResolveVertexSource, kResolveFragmentSource);
        resolveFailed = resolveProgram == 0;
        if (resolveProgram != 0) {
            firstSampleLocation = glGetUniformLocation(resolveProgram, "firstSample");
            lastSampleLocation = glGetUniformLocation(resolveProgram, "lastSample");
            glGenVertexArrays(1, &emptyVertexArray);
        }
    }
    if (resolveProgram == 0) return false;
    if (resolveFramebuffer != 0 && width == resolvedWidth && height == resolvedHeight && narrow == resolvedNarrow)
        return true;
    if (resolveFramebuffer == 0) {
        glGenFramebuffers(1, &resolveFramebuffer);
        glGenTextures(1, &resolved);
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, resolved);
    if (narrow)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, width, height, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, width, height, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    resolvedWidth = complete ? width : 0;
    resolvedHeight = complete ? height : 0;
    resolvedNarrow = narrow;
    if (complete && narrow) narrowSamplePixels.resize(static_cast<size_t>(width) * height);
    if (complete && !narrow) samplePixels.resize(static_cast<size_t>(width) * height);
    return complete;
}

// Reads the multisampled numbers four samples at a time and widens the
// rectangles with each group.  Leaves the resolve framebuffer bound and unit
// 0 active, with the numbers on its multisample target.
void VisibilityPass::readSamples(int width, int height, const RasterState& raster) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, numbers);
    if (raster.faceCulling) glDisable(GL_CULL_FACE);

    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    glUseProgram(resolveProgram);
    glUniform1i(lastSampleLocation, sampleCount - 1);
    glBindVertexArray(emptyVertexArray);
    emptyRects(found.rects, width, height);
    for (int first = 0; first < sampleCount; first += 4) {
        glUniform1i(firstSampleLocation, first);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (resolvedNarrow) {
            glReadPixels(0, 0, width, height, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, narrowSamplePixels.data());
            widenVisibleRects(narrowSamplePixels, width, height, found.rects);
        } else {
            glReadPixels(0, 0, width, height, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, samplePixels.data());
            widenVisibleRects(samplePixels, width, height, found.rects);
        }
    }
    glBindVertexArray(0);
    if (raster.faceCulling) glEnable(GL_CULL_FACE);
}

void VisibilityPass::measure(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix,
                             int width, int height, const RasterState& raster, const glm::vec3& eye,
                             float hiddenFaceReach) {
    found.measured = false;
    if (raster.lines) return;
    if (sampleCount > 1 && level.meshes.size() >= 0xFFFFu) return;  // numbers beyond 16 bits
    if (!prepare(width, height, level.meshes.size())) return;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    const GLuint nothing[4] = {0, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, nothing);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glUseProgram(program);
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, glm::value_ptr(viewProjection));
    {
        HiddenFaces hiddenFaces(hiddenFaceReach, sceneMatrix, eye, raster);  // put back before the read
        for (size_t i = 0; i < level.meshes.size(); ++i) {
            const Mesh& mesh = level.meshes[i];
            if (mesh.material.opacity < 1 || !mesh.visible || mesh.culled || mesh.vao == 0) continue;
            hiddenFaces.before(mesh);
            const glm::mat4 model = mesh.moved ? glm::translate(sceneMatrix, mesh.offset) : sceneMatrix;
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, glm::value_ptr(model));
            glUniform1ui(numberLocation, static_cast<GLuint>(i + 1));
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        }
    }
    glBindVertexArray(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    found.rects.resize(level.meshes.size());
    if (sampleCount > 1) {
        readSamples(width, height, raster);
    } else {
        glReadPixels(0, 0, width, height, GL_RED_INTEGER, GL_UNSIGNED_INT, pixels.data());
        findVisibleRects(pixels, width, height, found.rects);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);  // on for the whole run
    found.measured = true;
}

void VisibilityPass::release() {
    if (program != 0) glDeleteProgram(program);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (numbers != 0) glDeleteTextures(1, &numbers);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    if (resolveProgram != 0) glDeleteProgram(resolveProgram);
    if (resolveFramebuffer != 0) glDeleteFramebuffers(1, &resolveFramebuffer);
    if (resolved != 0) glDeleteTextures(1, &resolved);
    if (emptyVertexArray != 0) glDeleteVertexArrays(1, &emptyVertexArray);
    *this = VisibilityPass();
}
