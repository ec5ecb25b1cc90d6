/*
 * Plays the game's sounds through OpenAL, with one buffer per sound, a fixed set of voices shared
 * by the short sounds, and a separate looping source for the room tone. openAudio decodes the
 * files, opens the device and fills the buffers; playSound then picks a voice, attaches the
 * buffer, places it and starts it. All of them work on the AudioSystem passed in, and a null
 * context there marks silence: the listener, volume, play and pause calls then return without
 * touching OpenAL.
 */
#include "audio/audio_system.h"

#include <cstdio>
#include <iostream>

#include <AL/al.h>
#include <fcntl.h>
#include <unistd.h>

#include "audio/wave_file.h"

AudioSystem audio;

// Gives the gain, the reference distance and whether the sound sits at the listener. With the
// inverse distance model and rolloff 1, strength beyond the reference is gain * reference /
// distance: a Click 12 units away plays at 0.7 * 6 / 12 = 0.35, and within 6 units at the full
// 0.7.
SoundPlacement soundPlacement(Sound sound) {
    switch (sound) {
    case Sound::Step: return {1.0f, 1, true};
    case Sound::Click: return {0.7f, 6, false};
    case Sound::Wrong: return {0.8f, 6, false};
    case Sound::Right: return {0.9f, 6, false};
    // The obstacles are large: full strength within ten units of their middle.
    case Sound::Move: return {1.0f, 10, false};
    // Fireworks are loud where they burst and 50 to 100 units from the
    // halls: heard from inside at 4 to 8 % of their strength.
    case Sound::Launch: return {0.6f, 3, false};
    case Sound::Burst: return {1.0f, 4, false};
    case Sound::Fanfare: return {0.9f, 1, true};
    // Under everything, about -50 dBFS at the default volume.
    case Sound::RoomTone: return {0.035f, 1, true};
    }
    return {};
}

namespace {

// The sound libraries explain a missing device at length on the error
// stream (ALSA's configuration search, OpenAL's backend list); the game says
// it in one line.  The stream is closed to them only for the open itself.
ALCdevice* openDeviceQuietly(const char* deviceName) {
    // Sends out what is already buffered before the descriptor changes, or the game's own earlier
    // messages would be lost.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only with a saved copy in hand, since the stream could not be put back otherwise.
    // The descriptor belongs to the whole process, so other threads' errors vanish too for this
    // moment.
    if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(deviceName);
    // Flushed while still redirected, so that leftover library text does not reach the real
    // stream.
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (nowhere >= 0) close(nowhere);
    return device;
}

// Each sound decoded into memory; the bad ones named on the console.
void decodeSounds(const std::string& folder, WaveSound (&sounds)[kSoundCount]) {
    for (int i = 0; i < kSoundCount; ++i) {
        const std::string path = folder + "/" + kSoundFiles[i];
        std::string error;
        if (!readWaveFile(path, sounds[i], error)) {
            std::cout << "AUDIO: " << path << " could not be read (" << error << "); that sound stays silent"
                      << std::endl;
        } else if (sounds[i].channels != 1) {
            std::cout << "AUDIO: " << path << " is not mono; that sound stays silent" << std::endl;
            // Emptied so that openAudio makes no buffer for it; the upload there assumes mono
            // 16-bit samples.
            sounds[i] = WaveSound();
        }
    }
}

void placeSource(unsigned int source, Sound sound, glm::vec3 where) {
    const SoundPlacement placement = soundPlacement(sound);
    alSourcei(source, AL_SOURCE_RELATIVE, placement.atListener ? AL_TRUE : AL_FALSE);
    // A relative source's position counts from the listener, so zero keeps it at the ear wherever
    // the camera goes.
    if (placement.atListener) where = glm::vec3(0.0f);
    alSource3f(source, AL_POSITION, where.x, where.y, where.z);
    alSourcef(source, AL_REFERENCE_DISTANCE, placement.reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source, AL_GAIN, placement.gain);
}

// A voice that is not playing, from nextVoice on; the one at nextVoice
// (the longest ago started, as they are taken in turn) when all are.
unsigned int freeVoice(AudioSystem& system) {
    // A paused voice counts as taken, as it still has sound left to play. With nextVoice 3, voice
    // 3 playing and voice 4 stopped, voice 4 is returned and the next search starts after it,
    // wrapping at kVoiceCount.
    for (int k = 0; k < kVoiceCount; ++k) {
        int index = (system.nextVoice + k) % kVoiceCount;
        ALint state = AL_STOPPED;
        alGetSourcei(system.voices[index], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            system.nextVoice = (index + 1) % kVoiceCount;
            return system.voices[index];
        }
    }
    unsigned int voice = system.voices[system.nextVoice];
    system.nextVoice = (system.nextVoice + 1) % kVoiceCount;
    // The caller attaches a new buffer next, which OpenAL refuses on a playing or paused source.
    alSourceStop(voice);
    return voice;
}

}  // namespace

bool audioOpen(const AudioSystem& system) { return system.context != nullptr; }

bool openAudio(AudioSystem& system, const std::string& folder, const char* deviceName) {
    // Lets go of an earlier device first, so opening again leaks nothing.
    closeAudio(system);
    // Decoded before the device is asked for, so that a bad file is named
    // on any machine.
    WaveSound sounds[kSoundCount];
    decodeSounds(folder, sounds);

    system.device = openDeviceQuietly(deviceName);
    if (system.device != nullptr) {
        system.context = alcCreateContext(system.device, nullptr);
        // A context that cannot be made current is given up along with its device, so the failure
        // ends in the same silent path as a missing device.
        if (system.context == nullptr || !alcMakeContextCurrent(system.context)) {
            if (system.context) alcDestroyContext(system.context);
            system.context = nullptr;
            alcCloseDevice(system.device);
            system.device = nullptr;
        }
    }
    if (system.device == nullptr) {
        std::cout << "AUDIO: no audio device could be opened; the game plays silently" << std::endl;
        return false;
    }

    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    for (int i = 0; i < kSoundCount; ++i) {
        if (sounds[i].samples.empty()) continue;
        alGenBuffers(1, &system.buffers[i]);
        // The size is in bytes, not samples. OpenAL copies the data, so the local sounds may go
        // when this function returns.
        alBufferData(system.buffers[i], AL_FORMAT_MONO16, sounds[i].samples.data(),
                     static_cast<ALsizei>(sounds[i].samples.size() * sizeof(int16_t)), sounds[i].sampleRate);
    }
    alGenSources(kVoiceCount, system.voices);
    alGenSources(1, &system.roomTone);
    // Only reported: the audio still counts as open.
    if (alGetError() != AL_NO_ERROR) std::cout << "AUDIO: the sound library refused a buffer or a voice" << std::endl;

    const unsigned int tone = system.buffers[static_cast<int>(Sound::RoomTone)];
    if (tone != 0) {
        placeSource(system.roomTone, Sound::RoomTone, glm::vec3(0.0f));
        alSourcei(system.roomTone, AL_BUFFER, static_cast<ALint>(tone));
        alSourcei(system.roomTone, AL_LOOPING, AL_TRUE);
        alSourcePlay(system.roomTone);
    }
    return true;
}

void closeAudio(AudioSystem& system) {
    if (system.context != nullptr) {
        alSourceStopv(kVoiceCount, system.voices);
        alSourceStop(system.roomTone);
        // Sources go before buffers, because OpenAL will not delete a buffer that a source still
        // holds.
        alDeleteSources(kVoiceCount, system.voices);
        alDeleteSources(1, &system.roomTone);
        for (unsigned int& buffer : system.buffers)
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        // A context must not be current when it is destroyed, and the device can close only after
        // its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(system.context);
    }
    if (system.device != nullptr) alcCloseDevice(system.device);
    // Back to a fresh state, so no handle of the closed device is used again.
    system = AudioSystem();
}

void setListener(AudioSystem& system, glm::vec3 eye, glm::vec3 forward, glm::vec3 up) {
    if (!audioOpen(system)) return;
    const float orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, eye.x, eye.y, eye.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void setOutputVolume(AudioSystem& system, int volume, bool muted) {
    if (!audioOpen(system)) return;
    float gain = muted ? 0.0f : static_cast<float>(volume) / 100.0f;
    // Called every frame, so an unchanged gain is not sent again; volume 80 gives 0.8, and muted
    // gives 0 whatever the volume.
    if (gain == system.appliedGain) return;
    alListenerf(AL_GAIN, gain);
    system.appliedGain = gain;
}

void playSound(AudioSystem& system, Sound sound, glm::vec3 where) {
    // A sound asked for during a pause is dropped, not kept for later.
    if (!audioOpen(system) || system.paused) return;
    const unsigned int buffer = system.buffers[static_cast<int>(sound)];
    if (buffer == 0) return;
    unsigned int voice = freeVoice(system);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    placeSource(voice, sound, where);
    alSourcePlay(voice);
}

void setAudioPaused(AudioSystem& system, bool paused) {
    if (!audioOpen(system) || system.paused == paused) return;
    system.paused = paused;
    unsigned int all[kVoiceCount + 1];
    int count = 0;
    for (unsigned int voice : system.voices) all[count++] = voice;
    all[count++] = system.roomTone;
    for (int i = 0; i < count; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(all[i], AL_SOURCE_STATE, &state);
        // Only playing sources are paused and only paused ones resumed: alSourcePlay on a stopped
        // voice would start its finished sound from the beginning.
        if (paused && state == AL_PLAYING) alSourcePause(all[i]);
        if (!paused && state == AL_PAUSED) alSourcePlay(all[i]);
    }
}
