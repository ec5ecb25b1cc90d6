// Fuzzes the settings-file reader with arbitrary file contents: it must
// never crash, and whatever it accepts must be a size the window can take.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/config_file.h"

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
    return 0;
}
