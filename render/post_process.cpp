/*
 * Draws the brightness quad over the frame and steps the game state through the lighting effects.
 * The rotation only changes flags in gameState and remembers its message; the flags reach a
 * lighting program when uploadEffectSwitches is called with a LightingSetup. The quad has to be
 * created once before the overlay is drawn.
 */
#include "render/post_process.h"

#include <iostream>

#include <epoxy/gl.h>

#include "app/game_state.h"
#include "render/shader.h"

void createQuad(PostProcess& post) {
    static const float corners[] = {
        1.0f, 1.0f, 0.0f,    // top right
        1.0f, -1.0f, 0.0f,   // bottom right
        -1.0f, -1.0f, 0.0f,  // bottom left
        -1.0f, 1.0f, 0.0f,   // top left
    };
    // Two triangles that share the diagonal from bottom right to top left.
    static const unsigned int indices[] = {0, 1, 3, 1, 2, 3};
    glGenVertexArrays(1, &post.quadVAO);
    glGenBuffers(1, &post.quadVBO);
    glGenBuffers(1, &post.quadEBO);
    glBindVertexArray(post.quadVAO);
    glBindBuffer(GL_ARRAY_BUFFER, post.quadVBO);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // The bound vertex array records this binding, so the element buffer must not be unbound
    // before the vertex array is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, post.quadEBO);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void uploadEffectSwitches(const Shader& lightingShader, const LightingSetup& switches) {
    glUseProgram(lightingShader.program);
    lightingShader.setInt("toonShade", switches.toonShade ? 1 : 0);
    lightingShader.setInt("toonShadePuz", switches.toonShadePuz ? 1 : 0);
    lightingShader.setInt("edge", switches.edge ? 1 : 0);
    lightingShader.setInt("useBlur", switches.useBlur ? 1 : 0);
}

void drawBrightnessOverlay(const PostProcess& post, const Shader& brightnessShader) {
    glUseProgram(brightnessShader.program);
    brightnessShader.setFloat("brightness", gameState.brightness);
    // Sets only the blend factors; blending itself has to be enabled already.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // At brightness 0 the blend leaves every pixel exactly as it was, and a
    // full-screen blended quad at 4x multisampling costs a renderer without a
    // GPU over 10 ms: skip the draw, keep the state it would leave.
    if (gameState.brightness == 0.0f) return;
    glBindVertexArray(post.quadVAO);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

namespace {

// The effect state the rotation entered last, and its message.
const char* lastEffectMessage = "";

}  // namespace

const char* effectMessage() { return lastEffectMessage; }

// The first matching branch wins, so each one leaves the flags that lead to the next. Toon and
// silhouette both keep toonShade on and differ only in toonShadePuz. The last branch takes blur,
// and also a state with no flag set, back to plain.
void rotateEffect() {
    GameState& s = gameState;
    const char* message;
    if (s.effectNormal) {
        s.toonShade = true;
        s.toonShadePuz = false;
        s.effectNormal = false;
        message = "Toonshade activated ";
    } else if (s.toonShade && !s.toonShadePuz) {
        s.toonShadePuz = true;
        message = "Silhouette detection activated ";
    } else if (s.toonShade && s.toonShadePuz) {
        s.edge = true;
        s.toonShade = false;
        s.toonShadePuz = false;
        message = "Sobel shader activated ";
    } else if (s.edge) {
        s.useBlur = true;
        s.edge = false;
        message = "Blur shader activated ";
    } else {
        s.useBlur = false;
        s.effectNormal = true;
        message = "Changed back to normal ";
    }
    std::cout << message << std::endl;
    // Every message is a string literal, so the stored pointer stays valid after the function
    // returns.
    lastEffectMessage = message;
}
