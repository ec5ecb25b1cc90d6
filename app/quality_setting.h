// Choosing the picture quality while the game runs (F9, the settings file,
// the command line): the preset, the scene's render scale and samples, and
// the shadow maps' size.
#pragma once

#include "render/quality.h"

// Makes `quality` the game's: what the scene is drawn with from the next
// frame, and shadow maps of its size (made anew when the size changes; needs
// the GL context when lights exist).  Prints the preset's console line.
void setQuality(Quality quality);

// What start-up advises on a renderer without a GPU, on the console and for
// a few seconds in the window.
constexpr const char* kSoftwareRendererHint = "F9 or --quality auto gives a faster picture";
// The same with the picture-quality key bound now (in the window, after the
// settings file may have bound another).
constexpr const char* kSoftwareRendererHintTemplate = "{key_picture} or --quality auto gives a faster picture";

// "llvmpipe", "softpipe" or "swrast" in the renderer's name: GL runs on the
// CPU.
bool isSoftwareRenderer(const char* rendererName);
