// The sound-file reader: what the writer makes reads back the same, OpenAL
// Soft's extensible header is understood, and every kind of damaged or
// wrong file is refused with its reason instead of being read past its end.
#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "audio/wave_file.h"
#include "support/gl_context.h"

namespace {

// Neighbouring samples differ by 37 (-20000, -19963, ...), so a reader that shifts, swaps or drops
// one cannot return an equal vector. From index 1427 on the value passes 32767 and the cast wraps
// it, which covers both ends of the 16-bit range in long stereo ramps.
WaveSound ramp(int channels, int frames) {
    WaveSound sound;
    sound.channels = channels;
    sound.sampleRate = 22050;
    for (int i = 0; i < channels * frames; ++i) sound.samples.push_back(static_cast<int16_t>(i * 37 - 20000));
    return sound;
}

// WAV numbers are little-endian: 0x7FFFFFFF is stored as FF FF FF 7F. The caller must keep at + 4
// within the vector, since nothing is grown here.
void set32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void set16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The canonical file's header: fmt at 12 (data from 20), data chunk at 36.
std::vector<uint8_t> good() { return waveFileBytes(ramp(1, 100)); }

}  // namespace

TEST(WaveFile, WrittenFilesReadBackTheSame) {
    TempDir dir;
    // Stereo overwrites the mono file. It holds 2000 samples yet must report 1000 frames, as a
    // frame is one sample per channel.
    for (int channels : {1, 2}) {
        WaveSound written = ramp(channels, 1000);
        ASSERT_TRUE(writeWaveFile(dir.file("a.wav"), written));
        WaveSound read;
        std::string error;
        ASSERT_TRUE(readWaveFile(dir.file("a.wav"), read, error)) << error;
        EXPECT_EQ(read.channels, channels);
        EXPECT_EQ(read.sampleRate, 22050);
        EXPECT_EQ(read.samples, written.samples);
        EXPECT_EQ(read.frames(), 1000u);
    }
}

TEST(WaveFile, ExtensiblePcmWithExtraChunksIsRead) {
    // The layout OpenAL Soft's wave writer uses: a 40-byte extensible
    // format, here with an odd-sized chunk (padded) before the data.
    WaveSound sound = ramp(2, 50);
    std::vector<uint8_t> plain = waveFileBytes(sound);
    // The first 12 bytes, RIFF, its size and WAVE, are kept as written; the chunks after them are
    // rebuilt one by one.
    std::vector<uint8_t> bytes(plain.begin(), plain.begin() + 12);
    const uint8_t fmt[8] = {'f', 'm', 't', ' ', 40, 0, 0, 0};
    bytes.insert(bytes.end(), fmt, fmt + 8);
    bytes.insert(bytes.end(), plain.begin() + 20, plain.begin() + 36);  // the 16 plain bytes
    // Offset 20 is the format tag, present only once the 16 plain bytes are in. 0xFFFE marks the
    // extensible layout, so the reader has to find PCM in the extension instead. The 24 bytes
    // added next complete the declared 40.
    set16(bytes, 20, 0xFFFE);
    const uint8_t extension[24] = {22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    bytes.insert(bytes.end(), extension, extension + 24);
    // The size says 3 but the chunk takes 8 + 3 + 1 bytes, because the pad byte is not counted. A
    // reader that skips only 3 would look for the data header one byte early.
    const uint8_t note[12] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.end(), note, note + 12);
    bytes.insert(bytes.end(), plain.begin() + 36, plain.end());
    WaveSound read;
    std::string error;
    ASSERT_TRUE(parseWave(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.samples, sound.samples);
}

TEST(WaveFile, DamagedFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*damage)(std::vector<uint8_t>&);
        const char* error;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "not a WAV file"},
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(10); }, "not a WAV file"},
        {"another format", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "not a WAV file"},
        {"no chunks", [](std::vector<uint8_t>& b) { b.resize(12); }, "no format chunk"},
        {"cut in the format", [](std::vector<uint8_t>& b) { b.resize(30); }, "format chunk cut off"},
        {"format too short", [](std::vector<uint8_t>& b) { set32(b, 16, 8); }, "format chunk too short"},
        {"compressed", [](std::vector<uint8_t>& b) { set16(b, 20, 2); }, "not PCM"},
        {"8-bit", [](std::vector<uint8_t>& b) { set16(b, 34, 8); }, "not 16-bit"},
        {"no channels", [](std::vector<uint8_t>& b) { set16(b, 22, 0); }, "not mono or stereo"},
        {"six channels", [](std::vector<uint8_t>& b) { set16(b, 22, 6); set16(b, 32, 12); }, "not mono or stereo"},
        {"frame size wrong", [](std::vector<uint8_t>& b) { set16(b, 32, 4); }, "not mono or stereo"},
        {"rate 0", [](std::vector<uint8_t>& b) { set32(b, 24, 0); }, "sample rate out of range"},
        {"no data", [](std::vector<uint8_t>& b) { b.resize(36); }, "no data chunk"},
        {"data cut off", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "data cut off"},
        {"data size huge", [](std::vector<uint8_t>& b) { set32(b, 40, 0xFFFFFFF0u); }, "data cut off"},
        {"empty data", [](std::vector<uint8_t>& b) { set32(b, 40, 0); b.resize(44); }, "no samples"},
        {"unknown chunk cut off", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 36, "junk", 4); set32(b, 40, 0x7FFFFFFF); }, "chunk cut off"},
        {"data before format", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 12, "data", 4); }, "data before the format"},
    };
    // Each case damages a fresh 244-byte file: a 44-byte header and 200 bytes of samples. Six
    // channels also gets a matching frame size of 12, leaving the count as the only fault. The
    // huge data size 0xFFFFFFF0 would wrap to 28 if added to offset 44 in 32 bits, and so pass a
    // careless end check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good();
        c.damage(bytes);
        WaveSound read;
        std::string error;
        EXPECT_FALSE(parseWave(bytes.data(), bytes.size(), read, error));
        EXPECT_EQ(error, c.error);
        // A refusal must leave no samples behind, the same rule the fuzz target enforces.
        EXPECT_TRUE(read.samples.empty());
    }
}

TEST(WaveFile, AnOpenEndedDataChunkIsReadOnlyWhenAsked) {
    // A writer stopped before it fixed the header: the data size says more
    // than there is.  The sounds refuse it; a measurement may read it.
    std::vector<uint8_t> bytes = good();
    set32(bytes, 40, 0xFFFFFFFFu);
    WaveSound read;
    std::string error;
    EXPECT_FALSE(parseWave(bytes.data(), bytes.size(), read, error));
    // With the last argument true the size is limited to what is there: 200 bytes after the
    // header, hence 100 mono frames.
    ASSERT_TRUE(parseWave(bytes.data(), bytes.size(), read, error, true)) << error;
    EXPECT_EQ(read.frames(), 100u);
}

TEST(WaveFile, OnlyRegularFilesAreRead) {
    TempDir dir;
    // The owner may read the fifo, so a refusal cannot come from its permissions. If it were not
    // created, its case would test a missing file instead.
    ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {dir.file("missing.wav"), "cannot open"},
        {dir.path, "not a regular file"},
        {dir.file("fifo.wav"), "not a regular file"},  // and the open does not wait for a writer
    };
    for (const Case& c : cases) {
        WaveSound read;
        std::string error;
        EXPECT_FALSE(readWaveFile(c.path, read, error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}
