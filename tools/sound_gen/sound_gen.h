// The sound generator: makes the game's sounds (audio/sounds.h) by
// synthesis (tones, filtered noise, envelopes) and writes them as mono
// 16-bit WAV files.  Deterministic: the same bytes on every run.
#pragma once

#include <string>
#include <vector>

#include "audio/sounds.h"
#include "audio/wave_file.h"

// The samples of one sound, at kSoundSampleRate.
WaveSound synthesizeSound(Sound sound);

// Writes every sound into folder (created if missing) under its name in
// kSoundFiles.  Returns false, after printing the file that failed, when
// one could not be written.
bool generateSounds(const std::string& folder);

// The files generateSounds writes, relative to its folder.
std::vector<std::string> soundFileNames();
