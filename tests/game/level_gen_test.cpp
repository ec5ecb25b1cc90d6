// The committed level must be exactly what the generator writes: a change to
// the generator (or to the codes) without regenerating, or a hand edit of the
// committed files, fails here.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "tools/level_gen/level_gen.h"

namespace {

const std::string kCommittedLevel = std::string(NUBO_ASSETS_DIR) + "/models/update/NewModel_without_PHYSX";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(LevelGenerator, RegeneratedLevelEqualsTheCommittedFiles) {
    TempDir dir;
    ASSERT_TRUE(generateLevel(dir.path));
    for (const std::string& name : levelFileNames()) {
        std::string fresh = readAll(dir.file(name));
        ASSERT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == readAll(kCommittedLevel + "/" + name))
            << name << " differs from the committed level; run nubo_level_gen " << kCommittedLevel;
    }
}

TEST(LevelGenerator, CommittedFolderHoldsOnlyGeneratedFiles) {
    std::set<std::string> expected;
    for (const std::string& name : levelFileNames()) expected.insert(name);
    EXPECT_EQ(expected.size(), 41u);  // model, materials, 38 textures and the signs' atlas
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCommittedLevel))
        if (entry.is_regular_file())
            found.insert(std::filesystem::relative(entry.path(), kCommittedLevel).generic_string());
    EXPECT_EQ(found, expected);
}

TEST(LevelGenerator, UnwritableFolderIsReported) {
    TempDir dir;
    dir.write("blocker", "a file where the level folder should go");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(generateLevel(dir.file("blocker")));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("LEVEL GENERATOR ERROR::COULD NOT CREATE"), std::string::npos);
}
