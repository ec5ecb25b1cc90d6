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

}  // namespace

void findVisibleRects(const std::vector<uint32_t>& numbers, int width, int height, std::vector<PixelRect>& rects) {
    for (PixelRect& rect : rects) rect = PixelRect{width, height, -1, -1};
    const size_t count = rects.size();
    // A row holds long runs of one number: each run widens its rectangle once.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = numbers.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            const uint32_t number = row[x];
            const int first = x;
            while (++x < width && row[x] == number) {
            }
            if (number == 0 || number > count) continue;
            PixelRect& rect = rects[number - 1];
            rect.x0 = std::min(rect.x0, first);
            rect.x1 = std::max(rect.x1, x - 1);
            rect.y0 = std::min(rect.y0, y);
            rect.y1 = std::max(rect.y1, y);
        }
    }
}

bool VisibilityPass::prepare(int width, int height) {
    if (program == 0 && !programFailed) {
        program = Shader::fromSources(kVertexSource, kFragmentSource).program;
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
            programFailed = true;
        } else {
            modelLocation = glGetUniformLocation(program, "model");
            viewProjectionLocation = glGetUniformLocation(program, "viewProjection");
            numberLocation = glGetUniformLocation(program, "meshNumber");
        }
    }
    if (program == 0 || width <= 0 || height <= 0) return false;

    if (framebuffer != 0 && width == bufferWidth && height == bufferHeight) return true;
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &numbers);
        glGenRenderbuffers(1, &depth);
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, numbers);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, width, height, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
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
    if (complete) pixels.resize(static_cast<size_t>(width) * height);
    return complete;
}

void VisibilityPass::measure(const Model& level, const glm::mat4& viewProjection, const glm::mat4& sceneMatrix,
                             int width, int height, const glm::vec3& eye, float hiddenFaceReach) {
    found.measured = false;
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (polygonMode[0] != GL_FILL || !prepare(width, height)) return;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean blend = glIsEnabled(GL_BLEND);
    GLint currentProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    const GLuint nothing[4] = {0, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, nothing);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glUseProgram(program);
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, glm::value_ptr(viewProjection));
    HiddenFaces hiddenFaces(hiddenFaceReach, sceneMatrix, eye);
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
    glBindVertexArray(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RED_INTEGER, GL_UNSIGNED_INT, pixels.data());

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (blend) glEnable(GL_BLEND);
    glUseProgram(static_cast<GLuint>(currentProgram));

    found.rects.resize(level.meshes.size());
    findVisibleRects(pixels, width, height, found.rects);
    found.measured = true;
}

void VisibilityPass::release() {
    if (program != 0) glDeleteProgram(program);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (numbers != 0) glDeleteTextures(1, &numbers);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    *this = VisibilityPass();
}
