// Fuzzes the sound-file reader with arbitrary bytes: it must never read
// outside them, and whatever it accepts must be a sound the game can hand
// to OpenAL (1 or 2 channels, a rate in range, whole frames, at most what
// the bytes hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool openEnd : {false, true}) {
        WaveSound sound;
        std::string error;
        bool ok = parseWave(data, size, sound, error, openEnd);
        if (!ok && error.empty()) std::abort();  // a refusal always says why
        if (!ok) {
            if (!sound.samples.empty()) std::abort();
            continue;
        }
        if (sound.channels < 1 || sound.channels > 2) std::abort();
        if (sound.sampleRate < 8000 || sound.sampleRate > 192000) std::abort();
        if (sound.samples.empty() || sound.samples.size() % sound.channels != 0) std::abort();
        if (sound.samples.size() * 2 > size) std::abort();
    }
    return 0;
}
