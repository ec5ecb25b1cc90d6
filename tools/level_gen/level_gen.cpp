#include "tools/level_gen/level_gen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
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
    return names;
}

bool generateLevel(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder + "/textures", error);
    if (error) {
        std::printf("LEVEL GENERATOR ERROR::COULD NOT CREATE %s/textures\n", folder.c_str());
        return false;
    }
    return writeText(folder + "/namesandtextures.obj", levelObjText()) &&
           writeText(folder + "/namesandtextures.mtl", levelMtlText()) && writeLevelTextures(folder + "/textures");
}
