// Positional sound on OpenAL Soft.  The listener is the eye (set once a
// frame); one-shot sounds play where their events happen, fainter with
// distance, on a small pool of voices; the room tone loops under them.
// Mixing runs on OpenAL's own thread: what the game does here is
// bookkeeping (positions, triggers), with no heap allocation once open.
//
// Without an audio device the record stays closed and every call below
// does nothing: the game plays silently.
#pragma once

#include <string>

#include <AL/alc.h>
#include <glm/glm.hpp>

#include "audio/footsteps.h"
#include "audio/sounds.h"

constexpr int kVoiceCount = 24;  // one-shot sounds at once; the oldest is cut when all play

// How a sound is placed.  Distances in world units: within `reference` a
// sound is at full strength, beyond it it falls as reference / distance
// (OpenAL's clamped inverse model with a roll-off factor of 1).
struct SoundPlacement {
    float gain = 1;       // 0..1
    float reference = 6;  // world units
    bool atListener = false;  // heard from the eye itself, whatever its position (steps, fanfare)
};

// The placement of each sound, by Sound.
SoundPlacement soundPlacement(Sound sound);

struct AudioSystem {
    ALCdevice* device = nullptr;    // null: no device, the game plays silently
    ALCcontext* context = nullptr;
    unsigned int buffers[kSoundCount] = {};  // per Sound; 0 when its file could not be read
    unsigned int voices[kVoiceCount] = {};   // sources for one-shot sounds
    unsigned int roomTone = 0;               // the looping source of the room tone
    int nextVoice = 0;                       // where the search for a free voice starts
    float appliedGain = -1;                  // listener gain last set; -1 before the first
    bool paused = false;                     // setAudioPaused: every voice is held
    FootstepPacer footsteps;                 // the player's steps, paced by the frame's sound step
};

// The one audio system.  Opened at start-up (startGameSound), written by
// the frame's sound step and the sound events; closed before exit.
extern AudioSystem audio;

// Reads and decodes every sound in `folder`, then opens `deviceName` (null:
// the system's default device) and starts the room tone.  A sound file that
// is missing or damaged prints one line naming it and stays silent; with no
// device one line says the game plays silently.  Returns whether a device
// is open.
bool openAudio(AudioSystem& system, const std::string& folder, const char* deviceName = nullptr);

// Stops every sound and releases the device; the record is closed after.
void closeAudio(AudioSystem& system);

bool audioOpen(const AudioSystem& system);

// The listener: the eye's position and facing (forward and up, world units).
void setListener(AudioSystem& system, glm::vec3 eye, glm::vec3 forward, glm::vec3 up);

// The master volume, 0..100 as in the settings file, 0 when muted.  Sets
// the listener's gain only when it changed.
void setOutputVolume(AudioSystem& system, int volume, bool muted);

// Plays a sound once at `where` (ignored for sounds heard at the listener).
// Nothing plays while paused or for a sound whose file could not be read.
void playSound(AudioSystem& system, Sound sound, glm::vec3 where);

// Holds every playing sound (the room tone too) and keeps new ones from
// starting; false lets the held ones go on where they stopped.  For the
// game's pause (the window losing focus), which calls it when it has one.
void setAudioPaused(AudioSystem& system, bool paused);
