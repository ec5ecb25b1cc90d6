// The offscreen picture the 3D scene is drawn into: the window's size times
// the render scale, with the chosen samples per pixel.  Each frame it is
// resolved and scaled into the window, where the brightness quad and the
// HUD are then drawn at the window's own size, so text stays sharp at any
// scale.
#pragma once

class SceneTarget {
public:
    // Makes the target width x height with `samples` per pixel, to be shown
    // in a window of windowWidth x windowHeight, allocating only when one of
    // them changed.  False (and nothing to draw into) when the framebuffer
    // cannot be had.
    bool prepare(int width, int height, int samples, int windowWidth, int windowHeight);

    unsigned int framebuffer() const { return drawFramebuffer; }
    int width() const { return currentWidth; }
    int height() const { return currentHeight; }
    int samples() const { return currentSamples; }
    // Whether the picture goes through the resolve picture when shown.
    bool resolves() const { return resolving; }

    // Resolves the samples and scales the picture into the window's
    // framebuffer (0) of windowWidth x windowHeight.  Leaves framebuffer 0
    // bound and the viewport at the window's size.
    void present(int windowWidth, int windowHeight) const;

    // Deletes the GL objects (tests that build several contexts, shutdown).
    void release();

    // 0: pictures are made as the driver makes them.  Else a picture with
    // a side larger than this is refused, as a driver short of memory
    // refuses it (tests of what the frame does then).
    int refusedAbove = 0;

private:
    unsigned int drawFramebuffer = 0, color = 0, depth = 0;
    // A multisampled picture of another size than the window's is resolved
    // here first (a resolve cannot scale); made only while one is.
    unsigned int resolveFramebuffer = 0, resolveColor = 0;
    int currentWidth = 0, currentHeight = 0, currentSamples = 0;
    bool resolving = false;
};
