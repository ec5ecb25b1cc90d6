#include "support/game_records.h"

#include "app/game_state.h"
#include "app/input.h"
#include "audio/audio_system.h"
#include "game/puzzle_stations.h"
#include "physics/movable_meshes.h"
#include "render/camera.h"
#include "render/frustum_culler.h"
#include "render/lights.h"
#include "render/shadow_maps.h"

void resetGameRecords() {
    gameState = GameState();
    camera = Camera();
    frustumCuller = FrustumCuller();
    resetPuzzles();
    puzzleKeyHandler = nullptr;
    puzzleEventHook = nullptr;
    meshDisplacedHook = nullptr;
    closeAudio(audio);
    movableMeshes.clear();
    doorMeshes.clear();
    pointLights.clear();
    spotLights.clear();
    shadowMaps = ShadowMaps();
}
