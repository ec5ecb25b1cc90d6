// One rendered frame as named steps, in the order the game runs them.  The
// game's frame (renderFrame), the frame benchmark and the picture tests all
// run these same steps: the frame's drawing sequence is written here once.
//
// A step takes the game's long-lived objects and the frame's context and
// says below what it reads and what GL state it leaves.  The update steps
// (physics, the eye's move) run also while there is nothing to draw into;
// the drawing steps do not.
#pragma once

#include <glm/glm.hpp>

#include "render/frame_state.h"
#include "render/quality.h"

struct GameResources;
struct GameState;
struct VisibleRegions;
struct Camera;

// The eye a frame is drawn from, and the size of what it is drawn into.
struct SceneView {
    glm::mat4 viewProjection = glm::mat4(1.0f);
    glm::vec3 eye = glm::vec3(0.0f);
    int width = 0, height = 0;  // framebuffer pixels; 0 while the window is minimised
    float nearReach = 0;        // eye to the near plane's corners (hidden faces)

    bool empty() const { return width <= 0 || height <= 0; }
};

// The player's view: the camera at the window's size times `scale` and the
// field of view.  An empty window gives an empty view (no projection of a
// 0/0 aspect).  Brings the camera's facing and view matrix up to date.
SceneView playerView(const GameState& state, Camera& camera, float scale = 1.0f);

// Parts of the frame that can be left out.  The game draws them all; the
// picture tests and benchmarks leave out what changes from frame to frame
// (the update, the sparks) or draw the pictures they compare with.
struct FrameParts {
    bool update = true;        // physics step and eye move; without it the caller sets the view
    bool fireworks = true;
    bool regions = true;       // the visibility pass; without it every opaque mesh is drawn whole
    bool fittedCopies = true;  // the lighting program's copies; without them the general program draws
    bool text = true;          // the HUD text (the brightness quad is always drawn)
    // The scene is drawn into the offscreen target at the render scale and
    // then presented in the window; without it, straight into
    // sceneFramebuffer at the window's size.
    bool offscreen = true;
};

// What the steps of one frame share.
struct FrameContext {
    FrameState state;  // toggles, effect switches, lights in use
    SceneView view;    // set by the update step, after the eye moved
    FrameParts parts;
    RenderQuality quality;              // the scene's scale and samples this frame
    int windowWidth = 0, windowHeight = 0;  // the window's framebuffer, pixels
    unsigned int sceneFramebuffer = 0;  // what the scene is drawn into; 0: the window
    int sceneSamples = 0;               // its samples per pixel; 0: as the visibility pass was told
    int firstUnit = 0;  // first texture unit left after the shadow maps
    const VisibleRegions* regions = nullptr;  // measured this frame; null: every mesh whole
    // The game is paused: a still frame, in which no time passes (no physics
    // step, the eye stays, the fireworks are drawn where they are).
    bool paused = false;
};

// The frame's context from the game state: its toggles, quality, window size,
// whether the visibility pass runs and whether the game is paused (the view
// follows in the update).
FrameContext frameContextOf(const GameState& state);

// Update: starts the fixed physics step (it runs on its worker thread while
// the frame is drawn), moves the eye (walking, or flying in no-clip) and
// takes the view from it; in a paused frame only takes the view.  No GL call.
void beginUpdate(GameResources& game, FrameContext& frame);

// Shadow maps: brings the lights' maps up to date (kept while nothing they
// depend on changed) and binds them for the lighting program.  Leaves
// framebuffer 0 bound, the viewport at the map size, the lighting program
// current, the maps on units 0 .. firstUnit - 1 and the last of them active.
void drawShadowMaps(GameResources& game, FrameContext& frame);

// Clear: makes the offscreen target ready (at the view's size, with the
// frame's samples), binds the scene's framebuffer, sets the viewport to the
// view's size and clears colour and depth to the frame's background.
void clearScene(GameResources& game, FrameContext& frame);

// Fireworks: the three particle systems, advanced by deltaTime and drawn (in
// a paused frame drawn as they are).  Leaves blending on and depth writes on.
void drawFireworks(GameResources& game, FrameContext& frame);

// Visibility: where each opaque mesh can be seen is measured (regions).
// Leaves the scene's framebuffer bound, the viewport at the view's size,
// its own program current and unit 0 active.
void measureVisibleRegions(GameResources& game, FrameContext& frame);

// Scene: the effect switches go to the lighting program, then the lit
// level is drawn, opaque meshes (inside their regions when measured) then
// the glass, back to front.  Leaves a lighting program current, the blend
// function (source alpha, one minus source alpha) and unit firstUnit active.
void drawScenePass(GameResources& game, FrameContext& frame);

// Present: resolves and scales the offscreen scene into the window.  Leaves
// the window's framebuffer bound and the viewport at its size.
void presentScene(GameResources& game, FrameContext& frame);

// Overlays: the brightness quad and the HUD text, at the window's size.
// Leaves the text program current.
void drawOverlays(GameResources& game, FrameContext& frame);

// Sound: the listener, footsteps and the fireworks' launches and bursts
// (updateSound, app/sound_events.h).  No GL call.

// Update, end: waits for the physics step (none in a paused frame).  No GL call.
void finishUpdate(GameResources& game, FrameContext& frame);

// The frame, in order.  `draws`: a drawing step, left out while the view is
// empty.  `part`: the part of the frame it draws, when it can be left out.
struct FrameStep {
    const char* name;
    void (*run)(GameResources& game, FrameContext& frame);
    bool draws;
    bool FrameParts::*part;
};
extern const FrameStep kFrameSteps[10];

// Runs every step of the frame in order: the drawing steps only when the
// view is not empty, each part only when frame.parts has it.  `observe`, when given, is called with each step's
// name before (starting true) and after (false) it runs: the benchmark times
// the steps so.
void runFrameSteps(GameResources& game, FrameContext& frame,
                   void (*observe)(const char* step, bool starting, void* data) = nullptr, void* data = nullptr);
