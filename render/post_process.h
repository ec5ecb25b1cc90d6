// Screen effects: the full-screen brightness quad, and the rotation of the
// lighting program's shading effects (toon, silhouette, Sobel, blur).
#pragma once

#include "render/frame_state.h"

class Shader;

struct PostProcess {
    unsigned int quadVAO = 0;  // with quadEBO recorded in it
    unsigned int quadVBO = 0;  // four corners, three floats each
    unsigned int quadEBO = 0;  // two triangles
};

// Builds the quad's GL objects.  Needs a current context.
void createQuad(PostProcess& post);
// Sets the four effect switches as int uniforms of a lighting program (made
// current by the call), as the frame's state says.
void uploadEffectSwitches(const Shader& lightingShader, const LightingSetup& switches);
// Blends the brightness quad over the frame.
void drawBrightnessOverlay(const PostProcess& post, const Shader& brightnessShader);
// Advances plain -> toon -> silhouette -> Sobel -> blur -> plain and prints
// the message of the state entered.
void rotateEffect();
// The message the last rotation printed ("" before the first).
const char* effectMessage();
