// The game's sounds: one list shared by the game, which loads them at
// start-up, and the sound generator (tools/sound_gen), which makes them.
#pragma once

enum class Sound : int {
    Step,      // a footstep of the walking capsule
    Click,     // a digit typed at a station
    Wrong,     // Enter on a wrong code: a short low tone
    Right,     // Enter on the right code: a clear chord
    Move,      // an obstacle moving out of the way
    Launch,    // a firework shell going up
    Burst,     // a shell bursting
    Fanfare,   // the end banner
    RoomTone,  // the quiet loop under everything
};
constexpr int kSoundCount = 9;

// File names, by Sound, in the folder kSoundFolder of the working folder.
constexpr const char* kSoundFiles[kSoundCount] = {
    "step.wav", "click.wav", "wrong.wav", "right.wav", "move.wav",
    "launch.wav", "burst.wav", "fanfare.wav", "room_tone.wav",
};
constexpr const char* kSoundFolder = "sounds";

// Every sound is mono 16-bit PCM at this rate: OpenAL places only mono
// sounds in space.
constexpr int kSoundSampleRate = 44100;
