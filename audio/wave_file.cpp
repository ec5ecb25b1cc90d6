/*
 * Converts between WAV bytes and decoded samples in both directions. Reading loads a regular file
 * whole into memory, then walks its chunks until the first data chunk, which is accepted only
 * after a format chunk has passed its checks. Writing builds the complete file image in memory
 * before the output file is opened. Numbers are taken apart and put together byte by byte, so
 * neither direction depends on the machine's byte order. Failures come back as a false result,
 * with a reason when reading.
 */
#include "audio/wave_file.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The casts come before the shifts so that a top byte of 128 or more does not shift into an int's
// sign bit. The caller must have made sure that four bytes are there.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The tail of the extensible format's sub-format GUID that every standard
// sub-format shares; its first two bytes are the plain format tag (1 = PCM).
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// What the "fmt " chunk says, checked.
bool readFormat(const uint8_t* chunk, uint32_t size, WaveSound& sound, std::string& error) {
    // The plain fields below end at byte 16, so this test must come before they are read.
    if (size < 16) {
        error = "format chunk too short";
        return false;
    }
    uint16_t tag = le16(chunk);
    uint16_t channels = le16(chunk + 2);
    uint32_t rate = le32(chunk + 4);
    uint16_t blockAlign = le16(chunk + 12);
    uint16_t bits = le16(chunk + 14);
    // The extensible tag defers to the sub-format GUID at byte 24: two bytes of tag, then the
    // 14-byte tail, ending at byte 40. Hence the larger minimum size.
    if (tag == 0xFFFE) {
        if (size < 40 || le16(chunk + 24) != 1 || std::memcmp(chunk + 26, kGuidTail, sizeof kGuidTail) != 0) {
            error = "not PCM";
            return false;
        }
    } else if (tag != 1) {
        error = "not PCM";
        return false;
    }
    if (bits != 16) {
        error = "not 16-bit";
        return false;
    }
    // Mono must have 2 bytes a frame and stereo 4; parseWave works out its frame size from the
    // channel count alone and relies on this.
    if (channels < 1 || channels > 2 || blockAlign != channels * 2) {
        error = "not mono or stereo";
        return false;
    }
    if (rate < 8000 || rate > 192000) {
        error = "sample rate out of range";
        return false;
    }
    // Stored only after all checks, so a successful return means a channel count parseWave can
    // divide by.
    sound.channels = channels;
    sound.sampleRate = static_cast<int>(rate);
    return true;
}

}  // namespace

bool parseWave(const uint8_t* bytes, size_t size, WaveSound& sound, std::string& error, bool acceptOpenEnd) {
    sound = WaveSound();
    // The length is tested first, so an empty buffer is refused before any byte is read.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // Chunks follow one another, each padded to an even size; the RIFF size
    // field is not trusted (writers stopped early leave it wrong).
    while (at + 8 <= size) {
        const uint8_t* header = bytes + at;
        uint32_t chunkSize = le32(header + 4);
        // Cannot wrap below zero: the loop condition guarantees the 8 header bytes.
        size_t left = size - at - 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize > left) {
                error = "format chunk cut off";
                return false;
            }
            if (!readFormat(header + 8, chunkSize, sound, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before the format";
                return false;
            }
            size_t dataSize = chunkSize;
            if (chunkSize > left) {
                if (!acceptOpenEnd) {
                    error = "data cut off";
                    return false;
                }
                dataSize = left;
            }
            size_t frameBytes = static_cast<size_t>(sound.channels) * 2;
            // Rounds down to whole frames: 7 bytes of stereo give one frame, and the last 3 bytes
            // are dropped.
            size_t frames = dataSize / frameBytes;
            if (frames == 0) {
                error = "no samples";
                return false;
            }
            sound.samples.resize(frames * sound.channels);
            const uint8_t* data = header + 8;
            for (size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = static_cast<int16_t>(le16(data + 2 * i));
            return true;
        } else if (chunkSize > left) {
            error = "chunk cut off";
            return false;
        }
        // A 5-byte chunk advances 8 + 5 + 1 = 14. Chunks that get here fit the file, so only a
        // missing padding byte can carry the position past the end, by one, and the loop then
        // stops.
        at += 8 + size_t(chunkSize) + (chunkSize & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    // Drops the channels and rate that a format chunk may have set.
    sound = WaveSound();
    return false;
}

bool readWaveFile(const std::string& path, WaveSound& sound, std::string& error, bool acceptOpenEnd) {
    sound = WaveSound();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; only regular
    // files are read at all.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open";
        return false;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the checks apply to the very file that is
    // read.
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (ok && info.st_size > kMaxWaveFileBytes) {
        error = "too large";
        // Reached only when fstat failed.
        ok = false;
    } else if (!ok) {
        error = "cannot open";
    }
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            // End of file and a read error both stop here; parseWave then judges the bytes
            // received.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);  // a file that shrank while read is parsed as it was read
    }
    close(fd);
    return ok && parseWave(bytes.data(), bytes.size(), sound, error, acceptOpenEnd);
}

std::vector<uint8_t> waveFileBytes(const WaveSound& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data header,
    // then the samples. One second of mono at 44100 has 88200 data bytes, giving 88236.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<uint16_t>(sound.channels));
    put32(out, static_cast<uint32_t>(sound.sampleRate));
    put32(out, static_cast<uint32_t>(sound.sampleRate * sound.channels * 2));  // bytes per second
    put16(out, static_cast<uint16_t>(sound.channels * 2));                     // bytes per frame
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : sound.samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

bool writeWaveFile(const std::string& path, const WaveSound& sound) {
    std::vector<uint8_t> bytes = waveFileBytes(sound);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes the file even after a short write, and counts a failed close as failure, since
    // buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}
