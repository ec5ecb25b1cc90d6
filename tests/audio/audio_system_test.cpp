// The audio on real OpenAL Soft, heard through its wave writer: a sound to
// the listener's left is louder on the left, one far away is fainter, mute
// and pause silence everything, a missing or damaged sound is named once
// while the others play, and without a device one line says so and every
// call does nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "audio/audio_system.h"
#include "audio/wave_file.h"
#include "support/gl_context.h"

namespace {

const std::string kSounds = std::string(NUBO_ASSETS_DIR) + "/" + kSoundFolder;

// OpenAL Soft reads its configuration once, at the process's first OpenAL
// call: the wave writer is chosen before any, and every device opened in
// this process writes to this one file (rewritten at each open).  The
// folder goes at the process's end.
struct WaveOutput {
    std::string dir = (std::filesystem::temp_directory_path() / ("nubo-audio-" + std::to_string(getpid()))).string();
    std::string file = dir + "/out.wav";
    WaveOutput() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                               "frequency = 44100\nhrtf = false\nstereo-mode = speakers\n"
                                               "[wave]\nfile = " << file << "\n";
        setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    ~WaveOutput() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const std::string& waveOutput() {
    static const WaveOutput output;
    return output.file;
}

struct Loudness {
    double left = 0, right = 0;  // RMS, 0..1 of full scale
};

Loudness measure(const std::string& path) {
    WaveSound out;
    std::string error;
    EXPECT_TRUE(readWaveFile(path, out, error)) << error;
    EXPECT_EQ(out.channels, 2);
    Loudness loudness;
    double sums[2] = {0, 0};
    for (size_t i = 0; i + 1 < out.samples.size(); i += 2)
        for (int c = 0; c < 2; ++c) sums[c] += std::pow(out.samples[i + c] / 32768.0, 2);
    const double frames = std::max<double>(1, out.frames());
    loudness.left = std::sqrt(sums[0] / frames);
    loudness.right = std::sqrt(sums[1] / frames);
    return loudness;
}

// Opens the audio on the wave writer with the sounds of `folder`, the
// listener at the origin facing -z, runs `play`, lets it sound for half a
// second of real time (the writer keeps the pace of a device), closes and
// measures the file.
template <typename Play>
Loudness record(Play play, const std::string& folder = kSounds) {
    waveOutput();
    AudioSystem system;
    EXPECT_TRUE(openAudio(system, folder));
    setOutputVolume(system, 80, false);
    setListener(system, glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    play(system);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    closeAudio(system);
    return measure(waveOutput());
}

}  // namespace

TEST(Audio, PlacedSoundsPanAndFadeWithDistance) {
    struct Case {
        const char* what;
        glm::vec3 where;
    } cases[] = {{"left", {-3, 0, 0}}, {"right", {3, 0, 0}}, {"ahead", {0, 0, -3}}, {"far ahead", {0, 0, -60}}};
    Loudness heard[4];
    for (int i = 0; i < 4; ++i)
        heard[i] = record([&](AudioSystem& s) { playSound(s, Sound::Wrong, cases[i].where); });
    for (int i = 0; i < 4; ++i) std::printf("%-10s L %.4f R %.4f\n", cases[i].what, heard[i].left, heard[i].right);
    // Full panning: the far channel keeps little more than the room tone.
    EXPECT_GT(heard[0].left, 0.05);
    EXPECT_GT(heard[0].left, 5 * heard[0].right);
    EXPECT_GT(heard[1].right, 5 * heard[1].left);
    EXPECT_NEAR(heard[2].left, heard[2].right, 0.1 * heard[2].left);
    // Sixty units away against three, with a reference distance of six: a tenth.
    EXPECT_LT(heard[3].left, heard[2].left / 5);
    EXPECT_GT(heard[3].left, heard[2].left / 20);
}

TEST(Audio, MuteAndPauseSilenceEverything) {
    Loudness playing = record([](AudioSystem& s) { playSound(s, Sound::Wrong, glm::vec3(0, 0, -3)); });
    Loudness muted = record([](AudioSystem& s) {
        setOutputVolume(s, 80, true);
        playSound(s, Sound::Wrong, glm::vec3(0, 0, -3));
    });
    Loudness paused = record([](AudioSystem& s) {
        setAudioPaused(s, true);
        playSound(s, Sound::Wrong, glm::vec3(0, 0, -3));
    });
    Loudness quieter = record([](AudioSystem& s) {
        setOutputVolume(s, 20, false);
        playSound(s, Sound::Wrong, glm::vec3(0, 0, -3));
    });
    EXPECT_GT(playing.left, 0.05);
    EXPECT_LT(muted.left + muted.right, 1e-4);
    // The room tone may sound for the moment between the open and the pause.
    EXPECT_LT(paused.left + paused.right, 0.002);
    EXPECT_NEAR(quieter.left / playing.left, 0.25, 0.03);  // volume 20 against 80
}

TEST(Audio, AMissingOrDamagedSoundIsNamedOnceAndTheOthersPlay) {
    TempDir dir;
    std::filesystem::copy(kSounds, dir.path);
    std::filesystem::remove(dir.file("step.wav"));
    std::filesystem::resize_file(dir.file("burst.wav"), 1000);
    testing::internal::CaptureStdout();
    Loudness heard = record(
        [](AudioSystem& s) {
            EXPECT_EQ(s.buffers[static_cast<int>(Sound::Step)], 0u);
            EXPECT_EQ(s.buffers[static_cast<int>(Sound::Burst)], 0u);
            playSound(s, Sound::Step, glm::vec3(0));
            playSound(s, Sound::Burst, glm::vec3(0));
            playSound(s, Sound::Wrong, glm::vec3(0, 0, -3));
        },
        dir.path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AUDIO: " + dir.file("step.wav") + " could not be read (cannot open); that sound stays silent\n" +
                  "AUDIO: " + dir.file("burst.wav") + " could not be read (data cut off); that sound stays silent\n");
    EXPECT_GT(heard.left, 0.05);
}

TEST(Audio, WithoutADeviceOneLineAndNothingElse) {
    waveOutput();
    AudioSystem system;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(openAudio(system, kSounds, "no such device"));
    setOutputVolume(system, 80, false);
    setListener(system, glm::vec3(1), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    playSound(system, Sound::Burst, glm::vec3(0));
    setAudioPaused(system, true);
    closeAudio(system);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AUDIO: no audio device could be opened; the game plays silently\n");
    EXPECT_FALSE(audioOpen(system));
}
