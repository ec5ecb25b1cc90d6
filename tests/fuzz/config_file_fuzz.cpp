// Fuzzes the settings-file reader with arbitrary file contents: it must
// never crash, and whatever it accepts must be a size the window can take.
// And the writer: whatever the file held, what F4 reads after the options
// screen wrote its values is those values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/config_file.h"
#include "app/config_write.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    // The whole file, as F4 reads it.
    std::istringstream in(text);
    ConfigSettings settings;
    readConfigLines(in, settings);
    if (settings.width > kMaxConfigWindowSide || settings.height > kMaxConfigWindowSide) std::abort();
    if (settings.hasFps && settings.fps == 0) std::abort();
    if (settings.hasVolume && (settings.volume < 0 || settings.volume > 100)) std::abort();

    // Each line on its own, as the value parser sees it.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int value = 0;
        bool found = configLineValue(line, value);
        if (found != (line.find("= ") != std::string::npos)) std::abort();
    }

    const std::vector<ConfigValue> written = {
        {"window_width", "1280"}, {"window_height", "720"}, {"fps", "120"},           {"quality", "fast"},
        {"volume", "35"},         {"sound_on", "0"},        {"mouse_sensitivity", "250"}, {"invert_mouse", "1"},
        {"field_of_view", "75"},  {"fullscreen", "0"},      {"brightness", "7"},      {"apply_at_start", "1"},
    };
    std::istringstream after(withConfigValues(text, written));
    ConfigSettings read;
    readConfigLines(after, read);
    if (read.width != 1280 || read.height != 720 || !read.hasFps || read.fps != 120 || !read.hasQuality ||
        read.quality != Quality::Fast || read.volume != 35 || !read.hasSoundOn || read.soundOn ||
        read.mouseSensitivity != 250 || !read.invertMouse || read.fieldOfView != 75 || !read.hasFullscreen ||
        read.fullscreen || read.brightness != 7 || !read.applyAtStart)
        std::abort();
    return 0;
}
