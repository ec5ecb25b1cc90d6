// The committed sounds must be exactly what the generator writes, and each
// must be a sound the game can play: mono, at the game's rate, not silent,
// within full scale.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "tools/sound_gen/sound_gen.h"

namespace {

const std::string kCommittedSounds = std::string(NUBO_ASSETS_DIR) + "/" + kSoundFolder;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SoundGenerator, RegeneratedSoundsEqualTheCommittedFiles) {
    TempDir dir;
    ASSERT_TRUE(generateSounds(dir.path));
    std::set<std::string> committed;
    for (const auto& entry : std::filesystem::directory_iterator(kCommittedSounds))
        committed.insert(entry.path().filename().string());
    EXPECT_EQ(committed, std::set<std::string>(kSoundFiles, kSoundFiles + kSoundCount));
    for (const std::string& name : soundFileNames()) {
        std::string fresh = readAll(dir.file(name));
        ASSERT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == readAll(kCommittedSounds + "/" + name))
            << name << " differs from the committed sound; run nubo_sound_gen " << kCommittedSounds;
    }
}

TEST(SoundGenerator, EverySoundIsPlayableMono) {
    for (int i = 0; i < kSoundCount; ++i) {
        SCOPED_TRACE(kSoundFiles[i]);
        WaveSound sound;
        std::string error;
        ASSERT_TRUE(readWaveFile(kCommittedSounds + "/" + kSoundFiles[i], sound, error)) << error;
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.sampleRate, kSoundSampleRate);
        int loudest = 0;
        for (int16_t s : sound.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        EXPECT_GT(loudest, 32767 / 3);
        EXPECT_LT(loudest, 32767);
        // Sounds start and end quietly (no click at the edges); the room
        // tone, a loop, runs on from its end into its start.
        const int edge = std::abs(sound.samples.front()) + std::abs(sound.samples.back());
        if (static_cast<Sound>(i) == Sound::RoomTone)
            EXPECT_LT(std::abs(sound.samples.back() - sound.samples.front()), 300);
        else
            EXPECT_LT(edge, 300);
    }
}

TEST(SoundGenerator, UnwritableFolderIsReported) {
    TempDir dir;
    dir.write("blocker", "a file where the sound folder should go");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(generateSounds(dir.file("blocker")));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("SOUND GENERATOR ERROR::COULD NOT WRITE"), std::string::npos);
}
