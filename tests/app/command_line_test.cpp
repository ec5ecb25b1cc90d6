// The command line (--quality, --data) and the data folder it moves the game
// to, with the settings file left where the game was started.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/frame_loop.h"
#include "support/gl_context.h"

namespace {

// Runs readCommandLine over a table of argument lists, and useDataFolder on temporary folders.
// Each row pairs its arguments with the expected result, parsed fields and console text. The
// folder tests look at two things the whole process shares, the working folder and configFilePath,
// so each first makes a KeepWorkingFolder, whose destructor puts both back even when an ASSERT
// leaves the test early.
struct CommandLineCase {
    std::vector<std::string> args;
    bool ok;
    bool qualityChosen;
    Quality quality;
    std::string dataFolder;
    std::string line;  // the console's line, empty when none
};

// Puts the working folder and the settings file's path back after a test.
struct KeepWorkingFolder {
    // Both values are saved when the object is constructed, so it must be declared before anything
    // changes the folder or the path.
    std::filesystem::path folder = std::filesystem::current_path();
    std::string config = configFilePath;
    ~KeepWorkingFolder() {
        std::filesystem::current_path(folder);
        configFilePath = config;
    }
};

}  // namespace

TEST(CommandLine, ReadsQualityAndDataFolder) {
    // Reading stops at the first bad option, and what came before it stays: "--data a --level b"
    // fails with dataFolder "a", while "--quality best --data a" fails with dataFolder still
    // empty.
    const CommandLineCase cases[] = {
        {{}, true, false, Quality::Full, "", ""},
        {{"--data", "/usr/share/nubo"}, true, false, Quality::Full, "/usr/share/nubo", ""},
        {{"--quality", "fast", "--data", "share/nubo"}, true, true, Quality::Fast, "share/nubo", ""},
        {{"--data", "a", "--quality", "auto"}, true, true, Quality::Auto, "a", ""},
        {{"--notice", "Settings folder not usable (no HOME)", "--data", "a"}, true, false, Quality::Full, "a", ""},
        {{"--data"}, false, false, Quality::Full, "",
         "Unknown option \"--data\" (the game takes --quality full, auto or fast, and --data FOLDER)\n"},
        {{"--data", "a", "--level", "b"}, false, false, Quality::Full, "a",
         "Unknown option \"--level\" (the game takes --quality full, auto or fast, and --data FOLDER)\n"},
        {{"--quality", "best", "--data", "a"}, false, false, Quality::Full, "",
         "Unknown quality \"best\": choose full, auto or fast\n"},
    };
    for (const CommandLineCase& c : cases) {
        std::vector<std::string> storage = c.args;
        // The program name takes argv[0]. It has to go in before the pointers below are taken,
        // since an insertion moves the strings.
        storage.insert(storage.begin(), "nubo");
        std::vector<char*> argv;
        for (std::string& arg : storage) argv.push_back(arg.data());
        CommandLine options;
        // The capture ends before the first EXPECT, so a failure message is not swallowed with the
        // output.
        testing::internal::CaptureStdout();
        const bool ok = readCommandLine(static_cast<int>(argv.size()), argv.data(), options);
        const std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(options.qualityChosen, c.qualityChosen);
        EXPECT_EQ(options.quality, c.quality);
        EXPECT_EQ(options.dataFolder, c.dataFolder);
        // The expected notice comes from the row itself: its second argument if the first is
        // "--notice", otherwise nothing.
        EXPECT_EQ(options.notice, c.args.size() > 1 && c.args[0] == "--notice" ? c.args[1] : "");
        EXPECT_EQ(out, c.line);
    }
}

TEST(DataFolder, GameReadsFromItAndSettingsStayWhereItStarted) {
    KeepWorkingFolder keep;
    TempDir dir;
    std::filesystem::create_directories(dir.file("share/nubo"));
    std::filesystem::create_directories(dir.file("settings"));
    dir.write("share/nubo/basicShader_vs.txt", "installed");
    std::filesystem::current_path(dir.file("settings"));

    // The relative path is resolved from the settings folder made current above.
    ASSERT_TRUE(useDataFolder("../share/nubo"));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.file("share/nubo")));
    EXPECT_TRUE(std::filesystem::exists("basicShader_vs.txt"));
    // A relative path would point into the data folder once the working folder has changed.
    EXPECT_TRUE(std::filesystem::path(configFilePath).is_absolute());
    EXPECT_EQ(std::filesystem::path(configFilePath).filename(), "config.txt");
    // Compares the folders themselves, so a different spelling of the same path passes.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(configFilePath).parent_path(),
                                            dir.file("settings")));
}

TEST(DataFolder, MissingFolderKeepsTheWorkingFolder) {
    KeepWorkingFolder keep;
    TempDir dir;
    std::filesystem::current_path(dir.path);
    const std::string before = configFilePath;

    testing::internal::CaptureStdout();
    EXPECT_FALSE(useDataFolder(dir.file("nowhere")));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Data folder \"" + dir.file("nowhere") + "\" could not be opened ("), std::string::npos)
        << out;
    // The reason between the parentheses is left unchecked.
    EXPECT_NE(out.find("): reading the game's files from the working folder\n"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.path));
    EXPECT_EQ(configFilePath, before);
}
