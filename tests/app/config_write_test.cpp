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
        {"blank lines and odd text kept", "\n\nhello there\n  \nvolume = 5 # quiet\n", volume70,
         "\n\nhello there\n  \nvolume = 70\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withConfigValues(c.before, c.values), c.after);
        // What F4 then reads is the new value.
        ConfigSettings settings;
        std::istringstream in(c.after);
        readConfigLines(in, settings);
        if (c.values[0].key == "volume") {
            EXPECT_TRUE(settings.hasVolume);
            EXPECT_EQ(settings.volume, 70);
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
