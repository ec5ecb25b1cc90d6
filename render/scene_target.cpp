/*
 * Holds an offscreen framebuffer with colour and depth renderbuffers, and copies its colour into
 * the window. prepare records the size, the sample count and whether a second, single-sampled
 * framebuffer is needed; present reads that record, so prepare must have succeeded first, with the
 * same window size. A failed prepare zeroes the record, and release returns the object to its
 * default state. The calls need a current GL context.
 */
#include "render/scene_target.h"

#include <initializer_list>

#include <epoxy/gl.h>

namespace {

// A renderbuffer of this format and samples (0: single-sampled) attached to
// the bound framebuffer.  False when the driver refused the storage (more
// samples or a larger size than it has): the renderbuffer then keeps the
// storage it had, which would still make a complete framebuffer.
bool attachStorage(unsigned int& buffer, int samples, GLenum format, GLenum attachment, int width, int height) {
    if (buffer == 0) glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    // One sample is asked for as 0, which GL takes as single-sampled storage.
    const int asked = samples > 1 ? samples : 0;
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    GLint madeWidth = 0, madeHeight = 0, madeSamples = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &madeWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &madeHeight);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &madeSamples);
    // The size must match exactly, but a driver may round samples up: 3 asked and 4 made passes.
    return madeWidth == width && madeHeight == height && madeSamples >= asked;
}

}  // namespace

bool SceneTarget::prepare(int width, int height, int samples, int windowWidth, int windowHeight) {
    if (width <= 0 || height <= 0) return false;
    if (samples < 1) samples = 1;
    if (refusedAbove > 0 && (width > refusedAbove || height > refusedAbove)) {
        // With the record zeroed, no later call can match the early return below and pass off old
        // storage as ready.
        currentWidth = currentHeight = currentSamples = 0;
        resolving = false;
        return false;
    }
    // In a 1280 x 720 window, a 960 x 540 picture with 4 samples needs the resolve step; with 1
    // sample, or at 1280 x 720, it does not.
    const bool resolve = samples > 1 && (width != windowWidth || height != windowHeight);
    // The window size counts only through resolve, so resizing the window around an unchanged
    // picture usually allocates nothing.
    if (drawFramebuffer != 0 && width == currentWidth && height == currentHeight && samples == currentSamples &&
        resolve == resolving)
        return true;
    if (drawFramebuffer == 0) glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    const bool colorMade = attachStorage(color, samples, GL_RGBA8, GL_COLOR_ATTACHMENT0, width, height);
    const bool depthMade = attachStorage(depth, samples, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, width, height);
    bool complete = colorMade && depthMade && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && resolve) {
        if (resolveFramebuffer == 0) glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        complete = attachStorage(resolveColor, 1, GL_RGBA8, GL_COLOR_ATTACHMENT0, width, height) &&
                   glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    } else if (resolveColor != 0) {
        // A picture the window's size is resolved as it is shown.
        glDeleteRenderbuffers(1, &resolveColor);
        // Deleting leaves the old name in the variable; 0 makes attachStorage generate a new one
        // next time.
        resolveColor = 0;
    }
    resolving = complete && resolve;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    currentWidth = complete ? width : 0;
    currentHeight = complete ? height : 0;
    currentSamples = complete ? samples : 0;
    return complete;
}

void SceneTarget::present(int windowWidth, int windowHeight) const {
    const bool sameSize = currentWidth == windowWidth && currentHeight == windowHeight;
    unsigned int source = drawFramebuffer;
    if (resolving && !sameSize) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        // GL rejects a multisampled blit whose rectangles differ in size, so this one keeps the
        // size and the next one scales.
        glBlitFramebuffer(0, 0, currentWidth, currentHeight, 0, 0, currentWidth, currentHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolveFramebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, currentWidth, currentHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

// The final assignment zeroes every name, so a second release deletes nothing and prepare can
// start afresh. It also resets refusedAbove to 0.
void SceneTarget::release() {
    if (drawFramebuffer != 0) glDeleteFramebuffers(1, &drawFramebuffer);
    if (resolveFramebuffer != 0) glDeleteFramebuffers(1, &resolveFramebuffer);
    for (unsigned int* buffer : {&color, &depth, &resolveColor})
        if (*buffer != 0) glDeleteRenderbuffers(1, buffer);
    *this = SceneTarget();
}
