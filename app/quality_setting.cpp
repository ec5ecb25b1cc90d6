/*
 * Sets the global picture quality with the values derived from it, and spots a CPU renderer by a
 * substring of its name.
 */
#include "app/quality_setting.h"

#include <cstring>
#include <iostream>

#include "app/game_state.h"
#include "render/shadow_maps.h"

void setQuality(Quality quality) {
    gameState.quality = quality;
    gameState.renderQuality = presetQuality(quality);
    resizeShadowMaps(gameState.renderQuality.shadowMapSize);
    std::cout << qualityMessage(quality) << std::endl;
}

bool isSoftwareRenderer(const char* rendererName) {
    // strstr must not get a null pointer, so no name counts as no match.
    if (rendererName == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(rendererName, name) != nullptr) return true;
    return false;
}
