/*
 * Turns what happens in the game into sounds along two routes: hooks called with the event and its
 * place, and a frame step that reads the camera and the fireworks' schedules. Both play through
 * the one global audio, between startGameSound and stopGameSound.
 */
#include "app/sound_events.h"

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "audio/audio_system.h"
#include "physics/movable_meshes.h"
#include "render/camera.h"
#include "scene/model.h"

void startGameSound() {
    openAudio(audio, kSoundFolder);
    // Set even when no device opened: playSound then returns at once.
    puzzleEventHook = soundOfPuzzleEvent;
    meshDisplacedHook = soundOfDisplacedMesh;
}

void stopGameSound() {
    puzzleEventHook = nullptr;
    meshDisplacedHook = nullptr;
    closeAudio(audio);
}

void soundOfPuzzleEvent(PuzzleEvent event, glm::vec3 where) {
    switch (event) {
    case PuzzleEvent::Digit: playSound(audio, Sound::Click, where); break;
    case PuzzleEvent::WrongCode: playSound(audio, Sound::Wrong, where); break;
    case PuzzleEvent::RightCode: playSound(audio, Sound::Right, where); break;
    case PuzzleEvent::Banner: playSound(audio, Sound::Fanfare, where); break;
    }
}

void soundOfDisplacedMesh(const Mesh& mesh) {
    // The bounds leave out the displacement, so it is added: bounds 0 to 2 with offset 5 on an
    // axis give 6.
    playSound(audio, Sound::Move, (mesh.boundsMin + mesh.boundsMax) * 0.5f + mesh.offset);
}

void updateSound(GameResources& game, FrameContext&) {
    // Comes before the frame's sounds, so that a mute already covers them.
    setOutputVolume(audio, gameState.volume, gameState.muted);
    setListener(audio, camera.position, camera.forward, camera.up);
    const bool walking = !gameState.noClip && !camera.locked;
    if (footstepDue(audio.footsteps, camera.position, gameState.deltaTime, walking))
        playSound(audio, Sound::Step, camera.position);
    // Taken once: a frame without the fireworks step (a minimised window)
    // must not play the last ones again.
    for (ParticleSystem& fireworks : game.fireworks) {
        FireworkSchedule& schedule = fireworks.schedule;
        for (int i = 0; i < schedule.eventCount; ++i)
            playSound(audio, schedule.events[i].kind == FireworkEventKind::Launch ? Sound::Launch : Sound::Burst,
                      schedule.events[i].where);
        schedule.eventCount = 0;
    }
}
