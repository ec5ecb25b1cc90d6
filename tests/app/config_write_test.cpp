// Writing settings back into config.txt (the options screen): each key's own
// line rewritten, every other byte kept, through a temporary file that is
// renamed over the old one.
#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/config_write.h"
#include "app/options_menu.h"
#include "support/gl_context.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

}  // namespace

TEST(ConfigWrite, KeyLines) {
    struct Case {
        const char* line;
        bool isKey;
    } cases[] = {
        {"volume = 80", true},
        {"  volume = 80", true},      // leading blanks
        {"\tvolume= 80", true},
        {"volume", true},
        {"volume\r", true},
        {"# volume = 50", false},     // a comment
        {"// volume = 50", false},
        {"volume_max = 3", false},    // a longer name
        {"myvolume = 3", false},
        {"Volume = 3", false},        // names are case-sensitive, as F4 reads them
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isConfigKeyLine(c.line, "volume"), c.isKey) << c.line;
}

TEST(ConfigWrite, RewritesOnlyTheKeysLines) {
    const std::vector<ConfigValue> volume70 = {{"volume", "70"}};
    struct Case {
        const char* name;
        std::string before;
        std::vector<ConfigValue> values;
        std::string after;
    } cases[] = {
        {"present", "window_width = 1000\nvolume = 80\nfps = 60\n", volume70,
         "window_width = 1000\nvolume = 70\nfps = 60\n"},
        {"absent", "window_width = 1000\nfps = 60\n", volume70, "window_width = 1000\nfps = 60\nvolume = 70\n"},
        {"absent, no line end at the end", "fps = 60", volume70, "fps = 60\nvolume = 70\n"},
        {"empty file", "", volume70, "volume = 70\n"},
        {"twice: both lines, so F4 reads it either way", "volume = 10\nfps = 60\nvolume = 20\n", volume70,
         "volume = 70\nfps = 60\nvolume = 70\n"},
        {"in a comment: the comment stays, the line is added", "# volume = 50 was too loud\nfps = 60\n", volume70,
         "# volume = 50 was too loud\nfps = 60\nvolume = 70\n"},
        {"CRLF: the line keeps its end, a new one takes the file's", "fps = 60\r\nvolume = 80\r\n",
         {{"volume", "70"}, {"quality", "fast"}}, "fps = 60\r\nvolume = 70\r\nquality = fast\r\n"},
        {"leading blanks kept, no blank after =", "  volume=80\n", volume70, "  volume = 70\n"},
        {"a longer name is another key", "volume_max = 3\n", volume70, "volume_max = 3\nvolume = 70\n"},
        {"two keys at once", "window_height = 800\nwindow_width = 1000\n",
         {{"window_width", "1280"}, {"window_height", "720"}}, "window_height = 720\nwindow_width = 1280\n"},
        {"a carriage return inside the key's line is part of its old value, as F4 reads it",
         "quality=full\rp5\nfps = 60\n", {{"quality", "fast"}}, "quality = fast\nfps = 60\n"},
        {"blank lines and odd text kept", "\n\nhello there\n  \nvolume = 5 # quiet\n", volume70,
         "\n\nhello there\n  \nvolume = 70\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withConfigValues(c.before, c.values), c.after);
    }
}

namespace {

// What F4 reads of one key the options screen writes, in the words the
// screen writes it; empty when no line set it.
std::string readBack(const ConfigSettings& s, const std::string& key) {
    const auto flag = [](bool has, bool on) { return has ? std::string(on ? "1" : "0") : std::string(); };
    const auto number = [](bool has, int value) { return has ? std::to_string(value) : std::string(); };
    if (key == "window_width") return number(s.width != 0, s.width);
    if (key == "window_height") return number(s.height != 0, s.height);
    if (key == "fps") return number(s.hasFps, s.fps);
    if (key == "quality") return s.hasQuality ? qualityName(s.quality) : std::string();
    if (key == "volume") return number(s.hasVolume, s.volume);
    if (key == "sound_on") return flag(s.hasSoundOn, s.soundOn);
    if (key == "mouse_sensitivity") return number(s.hasMouseSensitivity, s.mouseSensitivity);
    if (key == "invert_mouse") return flag(s.hasInvertMouse, s.invertMouse);
    if (key == "field_of_view") return number(s.hasFieldOfView, s.fieldOfView);
    if (key == "fullscreen") return flag(s.hasFullscreen, s.fullscreen);
    if (key == "brightness") return number(s.hasBrightness, s.brightness);
    if (key == "apply_at_start") return flag(s.hasApplyAtStart, s.applyAtStart);
    if (key == "look_speed") return number(s.hasLookSpeed, s.lookSpeed);
    if (key == "walk_toggles") return flag(s.hasWalkToggles, s.walkToggles);
    if (key == "keypad_digits") return flag(s.hasKeypadDigits, s.keypadDigits);
    std::string bound;
    for (const ConfigSettings::Binding& binding : s.bindings)
        if (actionRow(binding.action).setting == key) bound = keyName(binding.key);
    if (key.compare(0, 4, "key_") == 0) return bound;
    ADD_FAILURE() << "no reading for " << key;
    return std::string();
}

// A value F4 takes for the key, other than the ones the test writes.
std::string oldValue(const std::string& key) {
    if (key == "quality") return "auto";
    if (key == "window_width" || key == "window_height") return "640";
    if (key == "sound_on" || key == "invert_mouse" || key == "apply_at_start") return "1";
    if (key == "fullscreen") return "1";
    if (key == "brightness") return "2";
    if (key == "walk_toggles" || key == "keypad_digits") return "1";
    if (key.compare(0, 4, "key_") == 0) return "G";
    return "50";  // fps, volume, mouse sensitivity, field of view, look speed
}

}  // namespace

// Whatever other lines name a key (F4 takes every line that holds its name,
// the last one winning), what F4 reads after the options screen wrote a
// value is that value, for every key the screen writes.
TEST(ConfigWrite, WhatF4ReadsAfterwardsIsWhatWasWritten) {
    OptionValues values;
    values.quality = Quality::Fast;
    values.volume = 35;
    values.soundOn = false;
    values.mouseSensitivity = 250;
    values.invertMouse = false;
    values.fieldOfView = 75;
    values.frameRateCap = 120;
    values.fullscreen = false;
    values.windowSize = {1280, 720};
    values.brightness = 7;
    values.lookSpeed = 150;
    values.walkToggles = false;
    values.keypadDigits = false;
    values.applyAtStart = false;
    struct Arrangement {
        const char* name;
        // The file's lines for key k holding an old value v.
        std::string (*lines)(const std::string& k, const std::string& v);
    } arrangements[] = {
        {"the key's line before others", [](auto& k, auto& v) { return k + " = " + v + "\nother = 3\n"; }},
        {"the key's line after others", [](auto& k, auto& v) { return "other = 3\n" + k + " = " + v + "\n"; }},
        {"a comment below it", [](auto& k, auto& v) { return k + " = " + v + "\n# " + k + " = " + v + " on the laptop\n"; }},
        {"a longer name below it", [](auto& k, auto& v) { return k + " = " + v + "\n" + k + "_max = " + v + "\n"; }},
        {"twice, a comment between", [](auto& k, auto& v) { return k + " = " + v + "\n# " + k + " = " + v + "\n" + k + " = " + v + "\n"; }},
        {"CRLF, a comment below", [](auto& k, auto& v) { return k + " = " + v + "\r\n# " + k + " = " + v + "\r\n"; }},
        {"only a comment", [](auto& k, auto& v) { return "# " + k + " = " + v + " on the laptop\n"; }},
        {"none", [](auto&, auto&) { return std::string("other = 3\n"); }},
    };
    // Each line of the options screen, then each key of its controls page.
    std::vector<std::vector<ConfigValue>> writes;
    std::vector<std::string> names;
    for (int i = 0; i < kOptionLineCount; ++i) {
        writes.push_back(optionConfigValues(values, static_cast<OptionLine>(i)));
        names.push_back(optionLabel(static_cast<OptionLine>(i)));
    }
    for (const ActionRow& row : kActionRows) {
        writes.push_back({{row.setting, "T"}});
        names.push_back(row.name);
    }
    for (size_t i = 0; i < writes.size(); ++i) {
        const std::vector<ConfigValue>& written = writes[i];
        for (const Arrangement& arrangement : arrangements) {
            std::string before;
            for (const ConfigValue& value : written) before += arrangement.lines(value.key, oldValue(value.key));
            const std::string after = withConfigValues(before, written);
            SCOPED_TRACE(testing::Message() << names[i] << ", " << arrangement.name
                                            << ":\n" << after);
            ConfigSettings settings;
            std::istringstream in(after);
            readConfigLines(in, settings);
            for (const ConfigValue& value : written) {
                EXPECT_EQ(readBack(settings, value.key), value.value) << value.key;
            }
            // The player's comments and other keys stay.
            std::istringstream lines(before);
            for (std::string line; std::getline(lines, line);) {
                const bool others = line.find('#') != std::string::npos || line.find("_max") != std::string::npos ||
                                    line.find("other") != std::string::npos;
                if (others) {
                    EXPECT_NE(after.find(line + "\n"), std::string::npos) << line;
                }
            }
        }
    }
}

TEST(ConfigWrite, WritesTheFileOrSaysWhyNot) {
    TempDir dir;
    const std::string path = dir.file("config.txt");
    std::string error;

    // A missing file is made.
    ASSERT_TRUE(writeConfigValues(path, {{"volume", "70"}}, error)) << error;
    EXPECT_EQ(readFile(path), "volume = 70\n");

    // An existing one keeps its other bytes, its permissions, and no
    // temporary file is left beside it.
    dir.write("config.txt", "# mine\r\nfps = 30\r\nvolume = 80\r\n");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(writeConfigValues(path, {{"volume", "75"}}, error)) << error;
    EXPECT_EQ(readFile(path), "# mine\r\nfps = 30\r\nvolume = 75\r\n");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_FALSE(exists(path + ".tmp"));

    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* reason;
    } cases[] = {
        {"read-only",
         [](const std::string& p) {
             std::ofstream(p) << "volume = 80\n";
             chmod(p.c_str(), 0444);
         },
         "it is read-only"},
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir other;
        const std::string target = other.file("config.txt");
        c.make(target);
        const std::string before = readFile(target);
        error.clear();
        EXPECT_FALSE(writeConfigValues(target, {{"volume", "70"}}, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(readFile(target), before);
        EXPECT_FALSE(exists(target + ".tmp"));
    }

    // A folder that does not exist: no temporary file can be made.
    error.clear();
    EXPECT_FALSE(writeConfigValues(dir.file("missing/config.txt"), {{"volume", "70"}}, error));
    EXPECT_NE(error.find("no temporary file"), std::string::npos) << error;
}

// A config.txt that is a symbolic link (a dotfiles folder, a shared copy):
// the file it names gets the values, in its own folder, with its own
// permissions, and the link stays a link.
TEST(ConfigWrite, WritesThroughALinkToTheFileItNames) {
    struct Case {
        const char* name;
        bool absolute;
        bool dangling;  // the file the link names does not exist yet
    } cases[] = {{"relative link", false, false}, {"absolute link", true, false}, {"dangling link", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        mkdir(dir.file("dotfiles").c_str(), 0755);
        mkdir(dir.file("game").c_str(), 0755);
        const std::string target = dir.file("dotfiles/nubo.txt");
        if (!c.dangling) {
            dir.write("dotfiles/nubo.txt", "fps = 30\nvolume = 80\n");
            chmod(target.c_str(), 0640);
        }
        const std::string link = dir.file("game/config.txt");
        ASSERT_EQ(symlink(c.absolute ? target.c_str() : "../dotfiles/nubo.txt", link.c_str()), 0);

        std::string error;
        ASSERT_TRUE(writeConfigValues(link, {{"volume", "70"}}, error)) << error;
        struct stat status;
        ASSERT_EQ(lstat(link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
        EXPECT_EQ(readFile(target), c.dangling ? "volume = 70\n" : "fps = 30\nvolume = 70\n");
        EXPECT_EQ(readFile(link), readFile(target));
        if (!c.dangling) {
            ASSERT_EQ(stat(target.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0640u);
        }
        EXPECT_FALSE(exists(link + ".tmp"));
        EXPECT_FALSE(exists(target + ".tmp"));
    }
    // A loop of links is refused, and nothing is written.
    TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    ASSERT_EQ(symlink(b.c_str(), a.c_str()), 0);
    ASSERT_EQ(symlink(a.c_str(), b.c_str()), 0);
    std::string error;
    EXPECT_FALSE(writeConfigValues(a, {{"volume", "70"}}, error));
    EXPECT_FALSE(error.empty());
}

// The game killed between writing the temporary file and renaming it: the
// old file is whole, byte for byte, and the next write goes through.
TEST(ConfigWrite, CrashBeforeTheRenameLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.file("config.txt");
    const std::string old = "window_width = 1000\nwindow_height = 800\nfps = 60\nvolume = 80\n";
    dir.write("config.txt", old);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        configBeforeRename = [] { raise(SIGKILL); };
        std::string error;
        writeConfigValues(path, {{"volume", "70"}}, error);
        _exit(0);  // not reached: the kill comes first
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(readFile(path), old);
    // The temporary file was written whole; it is not the settings file.
    EXPECT_EQ(readFile(path + ".tmp"), "window_width = 1000\nwindow_height = 800\nfps = 60\nvolume = 70\n");

    std::string error;
    ASSERT_TRUE(writeConfigValues(path, {{"volume", "65"}}, error)) << error;
    EXPECT_EQ(readFile(path), "window_width = 1000\nwindow_height = 800\nfps = 60\nvolume = 65\n");
    EXPECT_FALSE(exists(path + ".tmp"));
}
