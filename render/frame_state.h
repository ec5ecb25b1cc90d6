// What a frame is drawn with, as the game itself set it: the rasteriser
// state of F3 and F8, and the lighting program's effect switches and lights.
//
// Built once a frame from the game state and the light lists.  The passes
// that depend on this state, or must put it back, read it here rather than
// ask GL: on a GPU driver each such question can wait for the GPU.
#pragma once

struct GameState;

// The rasteriser state the game sets before a frame is drawn.
struct RasterState {
    bool lines = false;           // polygon mode lines (F3), else filled
    bool faceCulling = false;     // back-face culling is on (F8)
    bool cullFront = false;       // glCullFace(GL_FRONT) rather than GL_BACK
    bool clockwiseFront = false;  // glFrontFace(GL_CW) rather than GL_CCW
};

// The lighting program's effect switches (as its int uniforms hold them) and
// the light slots in use.
struct LightingSetup {
    bool toonShade = false;
    bool toonShadePuz = false;
    bool edge = false;
    bool useBlur = false;
    int pointLights = 0;
    int spotLights = 0;
};

struct FrameState {
    RasterState raster;
    LightingSetup lighting;
};

// The frame's state: the game state's toggles and the current light lists.
FrameState frameStateOf(const GameState& state);
