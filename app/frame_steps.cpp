#include "app/frame_steps.h"

#include <algorithm>
#include <iostream>

#include <epoxy/gl.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "app/overlay.h"
#include "app/sound_events.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/math.h"
#include "render/post_process.h"
#include "render/shadow_maps.h"

SceneView playerView(const GameState& state, Camera& camera, float scale) {
    SceneView view;
    view.eye = camera.position;
    view.width = scaledSide(static_cast<int>(state.windowWidth), scale);
    view.height = scaledSide(static_cast<int>(state.windowHeight), scale);
    if (view.empty()) return view;
    view.viewProjection =
        cameraProjection(state.fieldOfView, state.windowWidth, state.windowHeight) * camera.buildViewMatrix();
    view.nearReach = nearPlaneReach(state.fieldOfView, state.windowWidth, state.windowHeight);
    return view;
}

FrameContext frameContextOf(const GameState& state) {
    FrameContext frame;
    frame.state = frameStateOf(state);
    frame.quality = state.renderQuality;
    frame.windowWidth = static_cast<int>(state.windowWidth);
    frame.windowHeight = static_cast<int>(state.windowHeight);
    frame.parts.regions = state.visibilityPass;
    frame.paused = gameStopped(state);
    return frame;
}

void beginUpdate(GameResources&, FrameContext& frame) {
    if (!frame.paused) {
        physicsWorld.beginStep();
        camera.turnWithLookKeys(gameState.window);
        if (gameState.noClip)
            camera.moveNoClip(gameState.window);
        else
            camera.moveWalking(gameState.window);
    }
    frame.view = playerView(gameState, camera, frame.parts.offscreen ? frame.quality.scale : 1.0f);
}

void drawShadowMaps(GameResources& game, FrameContext& frame) {
    renderShadowMaps(game.spotDepthShader, game.pointDepthShader, game.level, game.shadowFramebuffer,
                     frame.state.raster);
    frame.firstUnit = bindShadowMaps(game.lightingShader);
}

void clearScene(GameResources& game, FrameContext& frame) {
    game.level.fitTextures(frame.quality.textureLevelsDropped);
    if (frame.parts.offscreen) {
        // A picture the driver cannot make (its memory) gives way to one
        // sample, then to one sample at half the size, a quarter, down to a
        // sixteenth, scaled into the window as the fast preset's is: each has
        // a depth buffer of its own, which the window has not.
        bool ready = game.sceneTarget.prepare(frame.view.width, frame.view.height, frame.quality.samples,
                                              frame.windowWidth, frame.windowHeight);
        if (!ready && frame.quality.samples > 1)
            ready = game.sceneTarget.prepare(frame.view.width, frame.view.height, 1, frame.windowWidth,
                                             frame.windowHeight);
        for (int halved = 1; !ready && halved <= 4; ++halved) {
            const int width = std::max(1, frame.view.width >> halved), height = std::max(1, frame.view.height >> halved);
            ready = game.sceneTarget.prepare(width, height, 1, frame.windowWidth, frame.windowHeight);
            if (ready) {
                frame.view.width = width;
                frame.view.height = height;
            }
        }
        if (ready) {
            frame.sceneFramebuffer = game.sceneTarget.framebuffer();
            frame.sceneSamples = game.sceneTarget.samples();
        } else {
            // No offscreen picture to be had at all: straight into the
            // window, whose lack of depth is said once.
            if (!game.windowSceneSaid)
                std::cout << "The driver made no picture for the scene: drawn into the window, without depth"
                          << std::endl;
            game.windowSceneSaid = true;
            frame.parts.offscreen = false;
            frame.sceneFramebuffer = 0;
            frame.sceneSamples = 0;
            frame.view.width = frame.windowWidth;
            frame.view.height = frame.windowHeight;
        }
    }
    // Cleared once, after the shadow passes (which draw only into their own
    // framebuffer): a clear before them would be overwritten unseen, and at
    // 4x multisampling each clear costs a renderer without a GPU about 8 ms.
    glBindFramebuffer(GL_FRAMEBUFFER, frame.sceneFramebuffer);
    glViewport(0, 0, frame.view.width, frame.view.height);
    glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void drawFireworks(GameResources& game, FrameContext& frame) {
    for (ParticleSystem& fireworks : game.fireworks) {
        if (frame.paused)
            fireworks.drawStill(frame.view.viewProjection, frame.view.eye);
        else
            fireworks.drawParticles(frame.view.viewProjection, frame.view.eye);
    }
}

void measureVisibleRegions(GameResources& game, FrameContext& frame) {
    if (frame.sceneSamples > 0) game.visibility.setSamples(frame.sceneSamples);
    game.visibility.measure(game.level, frame.view.viewProjection, glm::mat4(1.0f), frame.view.width,
                            frame.view.height, frame.state.raster, frame.view.eye, frame.view.nearReach);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.sceneFramebuffer);
    frame.regions = &game.visibility.regions();
}

void drawScenePass(GameResources& game, FrameContext& frame) {
    uploadEffectSwitches(game.lightingShader, frame.state.lighting);
    ScenePassHelp help;
    help.programs = frame.parts.fittedCopies ? &game.lightingPrograms : nullptr;
    help.regions = frame.regions;
    help.hiddenFaceReach = frame.view.nearReach;
    help.frame = frame.state;
    game.level.drawScene(game.lightingShader, frame.view.viewProjection, frame.view.eye, glm::mat4(1.0f),
                         frame.firstUnit, help);
}

void presentScene(GameResources& game, FrameContext& frame) {
    game.sceneTarget.present(frame.windowWidth, frame.windowHeight);
}

void drawOverlays(GameResources& game, FrameContext& frame) {
    // Over a presented scene the window has no depth of its own to test.
    if (frame.parts.offscreen) glDisable(GL_DEPTH_TEST);
    drawBrightnessOverlay(game.post, game.brightnessShader);
    if (frame.parts.text) drawOverlay(game.textShader, game.overlay);
    if (frame.parts.offscreen) glEnable(GL_DEPTH_TEST);
}

void finishUpdate(GameResources&, FrameContext& frame) {
    if (!frame.paused) physicsWorld.endStep();
}

const FrameStep kFrameSteps[10] = {
    {"update", beginUpdate, false, &FrameParts::update},
    {"shadow maps", drawShadowMaps, true, nullptr},
    {"clear", clearScene, true, nullptr},
    {"fireworks", drawFireworks, true, &FrameParts::fireworks},
    {"visibility", measureVisibleRegions, true, &FrameParts::regions},
    {"scene", drawScenePass, true, nullptr},
    {"present", presentScene, true, &FrameParts::offscreen},
    {"overlays", drawOverlays, true, nullptr},
    {"sound", updateSound, false, nullptr},  // app/sound_events.h
    {"physics wait", finishUpdate, false, &FrameParts::update},
};

void runFrameSteps(GameResources& game, FrameContext& frame, void (*observe)(const char*, bool, void*),
                   void* data) {
    for (const FrameStep& step : kFrameSteps) {
        // A minimised window can have a 0 x 0 framebuffer: nothing to draw
        // into, while the game goes on.
        if (step.draws && frame.view.empty()) continue;
        if (step.part != nullptr && !(frame.parts.*step.part)) continue;
        if (observe != nullptr) observe(step.name, true, data);
        step.run(game, frame);
        if (observe != nullptr) observe(step.name, false, data);
    }
}
