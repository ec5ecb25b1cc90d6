#include "render/frame_state.h"

#include <algorithm>

#include "app/game_state.h"
#include "render/lights.h"

namespace {

// Slots in use from 0, ended by the first light whose attenuation terms are
// all 0: the rule the lighting program applies to the uniforms it was given.
template <typename Light>
int lightsInUse(const std::vector<Light>& lights, int slots) {
    const int count = std::min(static_cast<int>(lights.size()), slots);
    for (int i = 0; i < count; ++i)
        if (!(lights[i].constant + lights[i].linear + lights[i].quadratic > 0)) return i;
    return count;
}

}  // namespace

FrameState frameStateOf(const GameState& state) {
    FrameState frame;
    frame.raster.lines = state.wireframe;
    frame.raster.faceCulling = state.frustumCulling;
    frame.lighting.toonShade = state.toonShade;
    frame.lighting.toonShadePuz = state.toonShadePuz;
    frame.lighting.edge = state.edge;
    frame.lighting.useBlur = state.useBlur;
    frame.lighting.pointLights = lightsInUse(pointLights, kMaxPointLights);
    frame.lighting.spotLights = lightsInUse(spotLights, kMaxSpotLights);
    return frame;
}
