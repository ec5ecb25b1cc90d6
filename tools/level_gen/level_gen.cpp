/*
 * Fills the level folder: creates it, writes the level's OBJ and MTL text with that of the ways
 * appended, then has both texture sets drawn into textures/. The file name list repeats this
 * writing order by hand, so the two must be changed together.
 */
#include "tools/level_gen/level_gen.h"
#include "tools/level_gen/level_ways.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps each newline a single byte on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so the test below also catches late failures such as a full
    // disk.
    out.close();
    if (!out) {
        std::printf("LEVEL GENERATOR ERROR::COULD NOT WRITE %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> levelFileNames() {
    std::vector<std::string> names = {"namesandtextures.obj", "namesandtextures.mtl"};
    for (const std::string& texture : levelTextureNames()) names.push_back("textures/" + texture);
    for (const std::string& texture : wayTextureNames()) names.push_back("textures/" + texture);
    return names;
}

bool generateLevel(const std::string& folder) {
    std::error_code error;
    // The call returns false for a folder that already exists, so the error code is tested
    // instead.
    std::filesystem::create_directories(folder + "/textures", error);
    if (error) {
        std::printf("LEVEL GENERATOR ERROR::COULD NOT CREATE %s/textures\n", folder.c_str());
        return false;
    }
    // The bands and signs follow the level's own objects and materials.
    const std::string objects = levelObjText();
    return writeText(folder + "/namesandtextures.obj", objects + wayObjText(objects)) &&
           writeText(folder + "/namesandtextures.mtl", levelMtlText() + wayMtlText()) &&
           writeLevelTextures(folder + "/textures") && writeWayTextures(folder + "/textures");
}
