/*
 * Builds sounds as buffers of doubles computed sample by sample, then converts them to 16-bit
 * waves. generateSounds walks the file list, synthesizeSound picks the recipe for an index, and
 * toWave scales the result, so a recipe may sum its parts without keeping within full scale. The
 * noise, filter and oscillator helpers carry state from one sample to the next, so a loop must run
 * in order from its first sample. Each recipe creates its own helpers with fixed seeds, so no
 * sound depends on which ones were made before it.
 */
#include "tools/sound_gen/sound_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

constexpr double kRate = kSoundSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// Noise from a fixed seed: xorshift32, in [-1, 1).
struct Noise {
    // Must not start at zero: the shifts and xors would keep it there and next() would return -1
    // for ever.
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A one-pole low-pass: cutoff in Hz.
struct LowPass {
    double coefficient, value = 0;
    // For a positive cutoff this lies between 0 and 1; a higher cutoff brings it nearer 1, so the
    // output follows the input faster.
    explicit LowPass(double cutoff) : coefficient(1.0 - std::exp(-kTwoPi * cutoff / kRate)) {}
    double operator()(double x) { return value += coefficient * (x - value); }
};

// A sine oscillator whose frequency may change sample by sample.
struct Oscillator {
    double phase = 0;
    double operator()(double frequency) {
        double out = std::sin(phase);
        // The phase is accumulated, not computed from the time, so a change of frequency bends the
        // pitch without a jump in the wave. The wrap keeps the phase small.
        phase = std::fmod(phase + kTwoPi * frequency / kRate, kTwoPi);
        return out;
    }
};

std::vector<double> silence(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * kRate), 0.0); }
double timeOf(size_t i) { return static_cast<double>(i) / kRate; }

// A rise over `attack` seconds, then 1; and a fall over the last `release`
// seconds of `length`.
double envelope(double t, double attack, double release, double length) {
    // A zero attack or release skips its ramp and the division with it. With attack 0.002, t =
    // 0.001 gives a rise of 0.5.
    double rise = attack > 0 ? std::min(t / attack, 1.0) : 1.0;
    double fall = release > 0 ? std::clamp((length - t) / release, 0.0, 1.0) : 1.0;
    return rise * fall;
}

// A tone of the first `harmonics` harmonics at 1/k of the fundamental's strength.
double harmonicTone(double f, double t, int harmonics) {
    double sum = 0;
    for (int k = 1; k <= harmonics; ++k) sum += std::sin(kTwoPi * f * k * t) / k;
    return sum;
}

std::vector<double> step() {
    std::vector<double> s = silence(0.18);
    Noise noise{0x5EED0001u};
    LowPass scuff(900), body(300);
    Oscillator thump;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        double f = 55.0 + 55.0 * std::exp(-t * 30.0);  // the heel: 110 Hz falling to 55
        double heel = thump(f) * std::exp(-t * 35.0);
        // The grit decays at 55 against the heel's 35, down to 1/e after about 18 ms instead of
        // 29, so the thump outlasts the scuff.
        double grit = scuff(body(noise.next()) * 0.5 + noise.next() * 0.5) * std::exp(-t * 55.0);
        s[i] = (0.8 * heel + 1.6 * grit) * envelope(t, 0.002, 0.01, 0.18);
    }
    return s;
}

std::vector<double> click() {
    std::vector<double> s = silence(0.04);
    Noise noise{0x5EED0002u};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        // The noise is nearly gone after a few milliseconds and marks only the onset; the 2400 Hz
        // tone carries the rest.
        s[i] = (std::sin(kTwoPi * 2400.0 * t) * std::exp(-t * 150.0) + 0.3 * noise.next() * std::exp(-t * 400.0)) *
               envelope(t, 0.0005, 0.005, 0.04);
    }
    return s;
}

std::vector<double> wrong() {
    std::vector<double> s = silence(0.38);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        // Two low tones a little apart, with their first two overtones: a
        // dull, unresolved "no", all of it below 400 Hz, well under the
        // right code's chord.
        double buzz = 0;
        // The fundamentals, 3 Hz apart, cancel about 0.167 s in and are back in step at 0.333 s,
        // which gives the slow beat. Dividing by k * k weights the partials 1, 1/4 and 1/9.
        for (int k = 1; k <= 3; ++k)
            buzz += (std::sin(kTwoPi * 110.0 * k * t) + std::sin(kTwoPi * 107.0 * k * t)) / (k * k);
        s[i] = buzz * envelope(t, 0.008, 0.08, 0.38);
    }
    return s;
}

std::vector<double> right() {
    std::vector<double> s = silence(1.1);
    const double notes[4] = {523.25, 659.26, 783.99, 1046.50};  // C5 E5 G5 C6: C major
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        double chord = 0;
        for (double f : notes) chord += std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2 * f * t);
        s[i] = chord * std::exp(-t * 2.5) * envelope(t, 0.008, 0.05, 1.1);
    }
    return s;
}

std::vector<double> move() {
    std::vector<double> s = silence(1.8);
    Noise noise{0x5EED0003u};
    LowPass first(180), second(180);
    double brown = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        // A leaky running sum of the noise: the factor below 1 pulls it back towards zero, so it
        // cannot drift away and stays within 10 either way.
        brown = 0.995 * brown + 0.05 * noise.next();
        double rumble = second(first(brown)) * 6.0;
        // The 48 Hz tone swells between 0.6 and 1.4 of its strength seven times a second.
        double grind = std::sin(kTwoPi * 48.0 * t) * (1.0 + 0.4 * std::sin(kTwoPi * 7.0 * t)) * 0.35;
        s[i] = (rumble + grind) * envelope(t, 0.12, 0.5, 1.8);
    }
    return s;
}

std::vector<double> launch() {
    std::vector<double> s = silence(0.9);
    Noise noise{0x5EED0004u};
    LowPass dull(2500);
    Oscillator whistle;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        double x = noise.next();
        // Taking the low-passed noise away from the same sample leaves the part above the cutoff,
        // so both uses need the one stored x.
        double hiss = x - dull(x);
        // Glides from 500 Hz to 1400 Hz over the 0.9 seconds.
        double tone = whistle(500.0 + 900.0 * t / 0.9) * 0.35;
        s[i] = (tone + 0.5 * hiss) * std::exp(-t * 3.5) * envelope(t, 0.03, 0.1, 0.9);
    }
    return s;
}

std::vector<double> burst() {
    std::vector<double> s = silence(1.6);
    // The ticks draw from their own generator, so changing how often they fire leaves the rumble's
    // noise sequence alone.
    Noise noise{0x5EED0005u}, sparks{0x5EED0006u};
    LowPass boom(300), boom2(300);
    double crackle = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        double low = boom2(boom(noise.next())) * 5.0 * std::exp(-t * 6.0) + std::sin(kTwoPi * 50.0 * t) * std::exp(-t * 8.0);
        // Crackles: rare sharp ticks, thinning out as the stars die.
        double chance = t > 0.15 && t < 1.4 ? 0.004 * (1.0 - t / 1.5) : 0.0;
        // The draw is mapped to 0..1 and compared once per sample: the chance is 0.0036 just after
        // 0.15 s and about 0.00027 near 1.4 s.
        if ((sparks.next() + 1.0) * 0.5 < chance) crackle = 0.6 * sparks.next();
        // Halves a tick's level in about 46 samples.
        crackle *= 0.985;
        s[i] = (low + crackle * noise.next()) * envelope(t, 0.003, 0.15, 1.6);
    }
    return s;
}

std::vector<double> fanfare() {
    std::vector<double> s = silence(2.3);
    // The first four notes play in turn; the last four sound together from 0.90 to 2.30, which
    // fills the buffer exactly. A later end would be cut off.
    struct Note {
        double frequency, start, length;
    } notes[] = {{392.00, 0.00, 0.16}, {523.25, 0.18, 0.16}, {659.26, 0.36, 0.16}, {783.99, 0.54, 0.34},
                 {523.25, 0.90, 1.40}, {659.26, 0.90, 1.40}, {783.99, 0.90, 1.40}, {1046.50, 0.90, 1.40}};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = timeOf(i);
        double sum = 0;
        for (const Note& n : notes) {
            double local = t - n.start;
            // Notes are silent outside their span. The envelope is zero at both ends of it, so
            // skipping makes no click.
            if (local < 0 || local > n.length) continue;
            double fade = n.start >= 0.9 ? std::exp(-local * 1.5) : 1.0;  // the last chord dies away
            sum += harmonicTone(n.frequency, local, 6) * fade * envelope(local, 0.015, 0.04, n.length);
        }
        s[i] = sum;
    }
    return s;
}

// A seamless loop: its last sample runs on into its first.
std::vector<double> roomTone() {
    // The extra half second is the material blended into the loop's start.
    const double length = 4.0, overlap = 0.5;
    std::vector<double> raw = silence(length + overlap);
    Noise noise{0x5EED0007u};
    LowPass air(150), air2(150);
    double brown = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = timeOf(i);
        brown = 0.998 * brown + 0.04 * noise.next();
        // The hum has whole cycles in the loop's four seconds.
        raw[i] = air2(air(brown)) * 4.0 + 0.05 * std::sin(kTwoPi * 60.0 * t) + 0.03 * std::sin(kTwoPi * 120.0 * t);
    }
    const size_t n = static_cast<size_t>(length * kRate), fade = static_cast<size_t>(overlap * kRate);
    std::vector<double> loop(raw.begin(), raw.begin() + n);
    for (size_t i = 0; i < fade; ++i) {
        double w = static_cast<double>(i) / fade;
        // At i = 0 this is raw[n], the sample that follows the loop's last one, raw[n - 1]; the
        // weight then moves over to raw[i]. The hum is the same in both because n spans whole
        // cycles.
        loop[i] = raw[i] * w + raw[n + i] * (1.0 - w);
    }
    return loop;
}

// To 16-bit samples with the loudest at `peak` of full scale.
WaveSound toWave(const std::vector<double>& s, double peak) {
    double loudest = 0;
    for (double x : s) loudest = std::max(loudest, std::fabs(x));
    // Silence gets scale 0 instead of a division by zero. With peak 0.9 and a loudest sample of
    // 2.0, that sample lands on 29490.
    double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;
    WaveSound wave;
    wave.channels = 1;
    wave.sampleRate = kSoundSampleRate;
    wave.samples.reserve(s.size());
    for (double x : s)
        wave.samples.push_back(static_cast<int16_t>(std::clamp(std::lround(x * scale), -32767l, 32767l)));
    return wave;
}

}  // namespace

// Since toWave evens out the recipes' own levels, the peaks here set how loud the sounds are
// against each other.
WaveSound synthesizeSound(Sound sound) {
    switch (sound) {
    case Sound::Step: return toWave(step(), 0.9);
    case Sound::Click: return toWave(click(), 0.6);
    case Sound::Wrong: return toWave(wrong(), 0.55);
    case Sound::Right: return toWave(right(), 0.6);
    case Sound::Move: return toWave(move(), 0.7);
    case Sound::Launch: return toWave(launch(), 0.5);
    case Sound::Burst: return toWave(burst(), 0.9);
    case Sound::Fanfare: return toWave(fanfare(), 0.6);
    case Sound::RoomTone: return toWave(roomTone(), 0.5);
    }
    return WaveSound();
}

std::vector<std::string> soundFileNames() { return std::vector<std::string>(kSoundFiles, kSoundFiles + kSoundCount); }

bool generateSounds(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int i = 0; i < kSoundCount; ++i) {
        const std::string path = folder + "/" + kSoundFiles[i];
        // The index serves as both file position and enum value, so kSoundFiles must keep the
        // order of Sound. The first failure ends the run and leaves the files already written in
        // place.
        if (!writeWaveFile(path, synthesizeSound(static_cast<Sound>(i)))) {
            std::printf("SOUND GENERATOR ERROR::COULD NOT WRITE %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
