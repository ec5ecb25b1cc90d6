// The game's sound files: plain PCM WAV, 16-bit, mono or stereo.  The
// reader checks every size field against the file before it trusts it, so a
// damaged or cut-off file is refused with a reason rather than read past its
// end; the writer is what the sound generator (tools/sound_gen) uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decoded samples, interleaved by channel.
struct WaveSound {
    int channels = 0;              // 1 or 2
    int sampleRate = 0;            // frames per second
    std::vector<int16_t> samples;  // channels * frames values
    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Largest file the reader takes, bytes: the longest game sound is a few
// seconds; anything far larger is not one of them.
constexpr long long kMaxWaveFileBytes = 64ll << 20;

// Reads a RIFF/WAVE file of 16-bit PCM (format 1, or the extensible format
// with the PCM sub-format, as OpenAL Soft's wave writer makes).  Paths that
// are not regular files, files over kMaxWaveFileBytes, and any header or
// chunk that does not fit the file are refused: returns false and says why
// in `error` (a short phrase without the path).  A data chunk whose size
// field is larger than what follows it (a writer stopped before it fixed
// the header, as a killed OpenAL wave writer leaves it) is read up to the
// file's end only when `acceptOpenEnd` is set.
bool readWaveFile(const std::string& path, WaveSound& sound, std::string& error, bool acceptOpenEnd = false);

// The same from bytes in memory (the fuzzer's and the tests' entry).
bool parseWave(const uint8_t* bytes, size_t size, WaveSound& sound, std::string& error, bool acceptOpenEnd = false);

// The bytes of a canonical 44-byte-header PCM WAV file of the sound.
std::vector<uint8_t> waveFileBytes(const WaveSound& sound);

// Writes waveFileBytes to path; false when the file cannot be written.
bool writeWaveFile(const std::string& path, const WaveSound& sound);
