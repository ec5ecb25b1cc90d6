// The level's materials.  Every one is distinct in the colours, shininess
// and diffuse/specular/normal maps, because the import merges materials
// equal in those and keeps the first one's opacity: glass must never equal
// an opaque material.  Every material writes Ka 0 0 0 and an explicit Kd
// (the importer's default diffuse is 0.6 grey).
#include <sstream>
#include <string>
#include <vector>

#include "tools/level_gen/level_gen.h"

namespace {

// One newmtl block. Colours and opacity are kept as ready-made text, so they reach the file
// exactly as typed, with no number formatting in between. An empty map name means that the
// material has no such map.
struct Material {
    std::string name;
    std::string kd, ks, ke;  // "r g b"
    int ns;
    std::string d;
    // Normal and height maps are independent of each other: wall_brick has both, wall_plaster only
    // a normal map.
    std::string mapKd, mapKs, norm, mapBump;  // texture names without folder and ".png"
};

// Turns one value into a grey triple: "0.3" gives "0.3 0.3 0.3".
std::string all(const std::string& v) { return v + " " + v + " " + v; }

// Builds the table in the order in which the blocks are written. Names are tied to other sources
// by plain strings: the geometry's usemtl names must match the first column, and a map name needs
// an entry of the same name in textureMakers(). The compiler checks neither.
std::vector<Material> materials() {
    const std::string white = "1 1 1";
    // Columns: name, Kd, Ks, Ke, Ns, d, then the maps map_Kd, map_Ks, norm and map_bump. Textured
    // rows use white, which leaves the picture's colours as drawn; untextured rows carry their
    // colour in Kd. The two glasses differ only in Kd and opacity, so with equal Kd the import
    // would merge them and the screen would get 0.4 instead of 0.3. Likewise only the diffuse map
    // keeps booth_panels apart from wall_panels.
    std::vector<Material> m = {
        {"floor_parquet", white, all("0.15"), all("0.3"), 16, "1", "floor_parquet", "", "", ""},
        {"floor_tiles", white, all("0.2"), all("0.3"), 24, "1", "floor_tiles", "", "", ""},
        {"floor_metal", white, all("0.5"), all("0.3"), 48, "1", "floor_metal", "floor_metal_spec", "", ""},
        {"ceiling", white, all("0.05"), all("0.3"), 8, "1", "ceiling", "", "", ""},
        {"wall_plaster", white, all("0.1"), all("0.3"), 12, "1", "wall_plaster", "", "wall_plaster_n", ""},
        {"wall_brick", white, all("0.1"), all("0.3"), 10, "1", "wall_brick", "", "wall_brick_n", "wall_brick_h"},
        {"wall_panels", white, all("0.6"), all("0.3"), 64, "1", "wall_panels", "wall_panels_spec", "", ""},
        {"booth_panels", white, all("0.6"), all("0.3"), 64, "1", "booth_panels", "wall_panels_spec", "", ""},
        {"grass", white, all("0"), all("0.25"), 4, "1", "grass", "", "", ""},
        {"hedge", white, all("0"), all("0.2"), 4, "1", "hedge", "", "", ""},
        {"stone_trim", "0.55 0.53 0.5", all("0.2"), "0.15 0.15 0.14", 16, "1", "", "", "", ""},
        {"glass_window", "0.6 0.8 0.85", all("1"), all("0"), 128, "0.4", "", "", "", ""},
        {"glass_screen", "0.45 0.6 0.95", all("1"), all("0"), 128, "0.3", "", "", "", ""},
        {"gate_portcullis", white, all("0.6"), all("0.2"), 64, "1", "portcullis", "", "", ""},
        {"door_wood", white, all("0.2"), all("0.3"), 20, "1", "door_wood", "", "", ""},
        {"door_great", white, all("0.3"), all("0.3"), 32, "1", "door_great", "", "", ""},
        {"crate", white, all("0.1"), all("0.3"), 8, "1", "crate_eye", "", "", ""},
        {"iron_bar", "0.3 0.3 0.32", all("0.8"), all("0.1"), 64, "1", "", "", "", ""},
        {"barrier_hazard", white, all("0.2"), all("0.4"), 16, "1", "hazard", "", "", ""},
        {"lamp_yellow", "1 0.9 0.5", all("0.5"), "1 0.85 0.4", 32, "1", "", "", "", ""},
        {"lamp_red", "1 0.3 0.25", all("0.5"), "0.95 0.12 0.1", 32, "1", "", "", "", ""},
        {"lamp_blue", "0.3 0.45 1", all("0.5"), "0.15 0.3 1", 32, "1", "", "", "", ""},
        {"peephole", white, all("0.5"), all("0.8"), 32, "1", "peephole", "", "", ""},
        {"die_red", white, all("0.4"), all("0.5"), 32, "1", "die_red", "", "", ""},
        {"die_blue", white, all("0.4"), all("0.5"), 32, "1", "die_blue", "", "", ""},
        {"brass", "0.8 0.62 0.25", "0.9 0.8 0.5", "0.2 0.15 0.05", 64, "1", "", "", "", ""},
        {"launch_pad", "0.25 0.25 0.28", all("0.3"), all("0.1"), 16, "1", "", "", "", ""},
        {"tree", "0.2 0.45 0.2", all("0"), "0.08 0.18 0.08", 4, "1", "", "", "", ""},
    };
    // Pictures: fully self-lit, so they read the same in a dark booth and
    // next to a light.
    for (const char* picture : {"panel_s0", "panel_s1", "panel_s2", "panel_s3", "panel_s4", "panel_s5", "panel_s6",
                                "clue_s0_vault", "clue_s2_board", "clue_s2_legend", "clue_s6_a", "clue_s6_b", "clue_s6_c", "clock",
                                "sign_help"})
        m.push_back({picture, white, all("0"), all("1"), 1, "1", picture, "", "", ""});
    return m;
}

}  // namespace

// Each block opens with newmtl because the statements after it belong to the material named last.
std::string levelMtlText() {
    std::ostringstream out;
    for (const Material& m : materials()) {
        out << "newmtl " << m.name << "\n";
        out << "Ka 0 0 0\n";
        out << "Kd " << m.kd << "\n";
        out << "Ks " << m.ks << "\n";
        out << "Ke " << m.ke << "\n";
        out << "Ns " << m.ns << "\n";
        out << "d " << m.d << "\n";
        // Map paths are relative to the .mtl file, beside which generateLevel creates textures/.
        // Empty names are skipped, so that no line points at "textures/.png": wall_brick gets
        // map_Kd, norm and map_bump but no map_Ks.
        if (!m.mapKd.empty()) out << "map_Kd textures/" << m.mapKd << ".png\n";
        if (!m.mapKs.empty()) out << "map_Ks textures/" << m.mapKs << ".png\n";
        if (!m.norm.empty()) out << "norm textures/" << m.norm << ".png\n";
        if (!m.mapBump.empty()) out << "map_bump textures/" << m.mapBump << ".png\n";
        out << "\n";
    }
    return out.str();
}
