// The level's geometry as OBJ text: one `o` object per mesh, one `usemtl`
// right after it, every face its own four v, four vt and one vn line.
//
// Why so strict: the importer names a mesh after its `o` line, starts a new
// mesh (named after the material) at a second `usemtl`, merges repeated
// names and never merges face corners.  One box per object gives 24
// vertices, well under the 100 that still get a collision shape; a window is
// one four-corner face, exactly what the transparent-quad ordering needs.
//
// Coordinates: world units, y up, x east, z south; floors are walked at
// y 3.9, walls reach to 24.  Every lintel over a walkway starts at y 21.5:
// the capsule's top (20.1 with its skin) rises by the step offset (1) while
// it walks, and a lintel lower than 21.1 would stop it under the doorway.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/level_gen/level_clues.h"
#include "tools/level_gen/level_gen.h"
#include "tools/level_gen/obj_text.h"

namespace {

using V3 = ObjPoint;
using V2 = ObjUv;

struct Box {
    double x0, x1, y0, y1, z0, z1;
};

// How a box's faces are mapped.
enum class UvMode {
    World8,   // world-scaled, one repeat per 8 units (structure)
    World2,   // world-scaled, one repeat per 2 units (hazard stripes)
    Face,     // 0..1 on every face (gates, doors, crates)
    Atlas,    // one cell of an atlas per face (dice, eye-pieces)
};

struct UvRect {
    double u0, v0, u1, v1;
};

class ObjWriter {
public:
    ObjWriter() { out.line("mtllib namesandtextures.mtl"); }

    void object(const std::string& name, const std::string& material) { out.object(name, material); }
    void face(const std::array<V3, 4>& corners, const std::array<V2, 4>& uvs, V3 normal) {
        out.face(corners, uvs, normal);
    }

    // Six faces, +z, -z, +x, -x, +y, -y, each counter-clockwise seen from
    // outside, corners bottom-left, bottom-right, top-right, top-left as a
    // viewer in front of the face sees them (top faces: north is up).
    // cells, for UvMode::Atlas, in the same face order.
    void box(const Box& b, UvMode mode, const std::array<UvRect, 6>& cells = {}) {
        const double x0 = b.x0, x1 = b.x1, y0 = b.y0, y1 = b.y1, z0 = b.z0, z1 = b.z1;
        const std::array<std::array<V3, 4>, 6> faces = {{
            {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
            {{{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}},
            {{{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}},
            {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}},
            {{{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}},
            {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
        }};
        const std::array<V3, 6> normals = {{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};
        for (int f = 0; f < 6; ++f) {
            std::array<V2, 4> uvs;
            if (mode == UvMode::World8 || mode == UvMode::World2) {
                double s = mode == UvMode::World8 ? 8.0 : 2.0;
                for (int i = 0; i < 4; ++i) uvs[i] = worldUv(f, faces[f][i], s);
            } else {
                UvRect r = mode == UvMode::Face ? UvRect{0, 0, 1, 1} : cells[f];
                uvs = {{{r.u0, r.v0}, {r.u1, r.v0}, {r.u1, r.v1}, {r.u0, r.v1}}};
            }
            face(faces[f], uvs, normals[f]);
        }
    }

    // One four-corner picture or window, v0..v3 as given, UV 0..1.
    void quad(const std::array<V3, 4>& c) {
        V3 e1{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
        V3 e2{c[3].x - c[0].x, c[3].y - c[0].y, c[3].z - c[0].z};
        V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        face(c, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, V3{n.x / len, n.y / len, n.z / len});
    }

    std::string text() const { return out.text(); }

private:
    // u to the viewer's right, v up; top faces u = x, v = -z.
    static V2 worldUv(int faceIndex, const V3& p, double s) {
        switch (faceIndex) {
            case 0: return {p.x / s, p.y / s};
            case 1: return {-p.x / s, p.y / s};
            case 2: return {-p.z / s, p.y / s};
            case 3: return {p.z / s, p.y / s};
            case 4: return {p.x / s, -p.z / s};
            default: return {p.x / s, p.z / s};
        }
    }

    ObjText out;
};

void box(ObjWriter& w, const std::string& name, const std::string& material, const Box& b,
         UvMode mode = UvMode::World8) {
    w.object(name, material);
    w.box(b, mode);
}

void quad(ObjWriter& w, const std::string& name, const std::string& material, const std::array<V3, 4>& c) {
    w.object(name, material);
    w.quad(c);
}

// Atlas cell n (row-major from the top-left) of a cols x rows atlas, in OBJ
// UVs (v = 1 at the image top).
UvRect atlasCell(int n, int cols, int rows) {
    int col = n % cols, row = n / cols;
    return UvRect{double(col) / cols, 1.0 - double(row + 1) / rows, double(col + 1) / cols, 1.0 - double(row) / rows};
}

// A die: pips per face in the order +z, -z, +x, -x, +y, -y.
void die(ObjWriter& w, const std::string& name, const std::string& material, const Box& b,
         const std::array<int, 6>& pips) {
    std::array<UvRect, 6> cells;
    for (int f = 0; f < 6; ++f) cells[f] = atlasCell(pips[f] - 1, 4, 2);
    w.object(name, material);
    w.box(b, UvMode::Atlas, cells);
}

void peephole(ObjWriter& w, const std::string& name, const Box& b, int cell) {
    UvRect r = atlasCell(cell, 4, 1);
    w.object(name, "peephole");
    w.box(b, UvMode::Atlas, {r, r, r, r, r, r});
}

// The clue meshes of stations 1, 2 and 4: room C's lamps (their colours
// count for station 1), the legend of symbols on the west gallery's south
// wall, passed on the way to station 2's panel and far from the board it
// reads, and the two dice lying on station 4's digits, red first.
void stationClueMeshes(ObjWriter& w) {
    const StationClues clues = stationClues();
    int n = 0;
    for (const LampClue& lamp : clues.lamps) {
        const char* material = lamp.colour == LampColour::Yellow ? "lamp_yellow"
                               : lamp.colour == LampColour::Red  ? "lamp_red"
                                                                 : "lamp_blue";
        box(w, "Lamp_RoomC_" + std::to_string(++n), material,
            {lamp.x0, lamp.x1, lamp.y0, lamp.y1, lamp.z0, lamp.z1});
    }
    quad(w, "Clue_GalleryW_Legend", "clue_s2_legend",
         {{{16, 11, 19.97}, {4, 11, 19.97}, {4, 17, 19.97}, {16, 17, 19.97}}});
    die(w, "Die_Red", "die_red", {101, 105, 3.9, 7.9, 12, 16}, clues.redDie);
    die(w, "Die_Blue", "die_blue", {107, 111, 3.9, 7.9, 13, 17}, clues.blueDie);
}

// The chandelier over the start (-20, 3): nine boxes, all above y 21 so the
// capsule (top 20.1) passes beneath; no collision (216 vertices).
void chandelier(ObjWriter& w) {
    w.object("Chandelier_StartHall", "brass");
    const Box parts[] = {
        {-20.15, -19.85, 22.2, 24, 2.85, 3.15},  // rod from the ceiling
        {-20.8, -19.2, 21.6, 22.2, 2.2, 3.8},    // hub
        {-22.3, -17.7, 21.8, 22, 2.9, 3.1},      // arm west-east
        {-20.1, -19.9, 21.8, 22, 0.7, 5.3},      // arm north-south
        {-22.3, -21.7, 21, 21.8, 2.7, 3.3},      // cup west
        {-18.3, -17.7, 21, 21.8, 2.7, 3.3},      // cup east
        {-20.3, -19.7, 21, 21.8, 0.7, 1.3},      // cup north
        {-20.3, -19.7, 21, 21.8, 4.7, 5.3},      // cup south
        {-20.3, -19.7, 21, 21.6, 2.7, 3.3},      // finial under the hub
    };
    for (const Box& b : parts) w.box(b, UvMode::World8);
}

// A courtyard tree of six boxes in a 6 x 6 footprint centred on (cx, cz),
// 3.9..20.5 high; decoration only (144 vertices, no collision).
void tree(ObjWriter& w, const std::string& name, double cx, double cz) {
    w.object(name, "tree");
    const double parts[6][3] = {
        // half width, bottom, top
        {0.9, 3.9, 4.5},    // root flare
        {0.5, 3.9, 10.5},   // trunk
        {3.0, 10.5, 14},    // lower canopy
        {2.4, 14, 17},      // middle canopy
        {1.6, 17, 19.5},    // upper canopy
        {0.8, 19.5, 20.5},  // crown
    };
    for (const auto& p : parts) w.box(Box{cx - p[0], cx + p[0], p[1], p[2], cz - p[0], cz + p[0]}, UvMode::World8);
}

}  // namespace

std::string levelObjText() {
    ObjWriter w;

    // Start hall (interior x -34..-6, z -12..20): the start, station 0, the
    // help sign, the glass screen, two windows onto the courtyard.
    box(w, "Floor_StartHall", "floor_parquet", {-35, -5, 2.9, 3.9, -13, 21});
    box(w, "Ceiling_StartHall", "ceiling", {-35, -5, 24, 25, -13, 21});
    box(w, "Wall_StartHall_W_south", "wall_plaster", {-35, -34, 3.9, 24, -3, 21});
    box(w, "Wall_StartHall_W_north", "wall_plaster", {-35, -34, 3.9, 24, -13, -11});
    box(w, "Wall_StartHall_W_sill", "wall_plaster", {-35, -34, 3.9, 6.5, -11, -3});
    box(w, "Wall_StartHall_W_lintel", "wall_plaster", {-35, -34, 21.5, 24, -11, -3});
    box(w, "Wall_StartHall_N_east", "wall_plaster", {-19, -6, 3.9, 24, -13, -12});
    box(w, "Wall_StartHall_N_sill", "wall_plaster", {-34, -19, 3.9, 6.5, -13, -12});
    box(w, "Wall_StartHall_N_transom", "stone_trim", {-34, -19, 17, 17.5, -13, -12});
    box(w, "Wall_StartHall_N_lintel", "wall_plaster", {-34, -19, 21.5, 24, -13, -12});
    box(w, "Wall_StartHall_E_north", "wall_plaster", {-6, -5, 3.9, 24, -13, -11});
    box(w, "Wall_StartHall_E_south", "wall_plaster", {-6, -5, 3.9, 24, -5, 21});
    box(w, "Wall_StartHall_S", "wall_plaster", {-34, -6, 3.9, 24, 20, 21});
    box(w, "Plinth_Screen", "stone_trim", {-26.5, -25.5, 3.9, 6, -12, -1});
    chandelier(w);

    // Passage to room C and the sealed vault beside it.
    box(w, "Floor_Passage", "floor_tiles", {-5, -1, 2.9, 3.9, -12, -4});
    box(w, "Ceiling_Passage", "ceiling", {-5, -1, 24, 25, -12, -4});
    box(w, "Floor_Vault", "floor_tiles", {-5, -1, 2.9, 3.9, 4, 13});
    box(w, "Ceiling_Vault", "ceiling", {-5, -1, 24, 25, 4, 13});
    box(w, "Wall_Passage_N", "wall_plaster", {-5, -1, 3.9, 24, -12, -11});
    box(w, "Wall_Passage_S", "wall_plaster", {-5, -1, 3.9, 24, -5, -4});
    box(w, "Wall_Vault_N", "wall_plaster", {-5, -1, 3.9, 24, 4, 5});
    box(w, "Wall_Vault_S", "wall_plaster", {-5, -1, 3.9, 24, 12, 13});

    // Room C (x 0..13, z -15..7): station 1 and its lamps.
    box(w, "Floor_RoomC", "floor_tiles", {-1, 14, 2.9, 3.9, -16, 7});
    box(w, "Ceiling_RoomC", "ceiling", {-1, 14, 24, 25, -16, 7});
    box(w, "Wall_RoomC_W_north", "wall_plaster", {-1, 0, 3.9, 24, -16, -11});
    box(w, "Wall_RoomC_W_south", "wall_plaster", {-1, 0, 3.9, 24, -5, 21});
    box(w, "Wall_RoomC_N", "wall_plaster", {-1, 14, 3.9, 24, -16, -15});
    box(w, "Wall_RoomC_E", "wall_plaster", {13, 14, 3.9, 24, -16, 8});
    box(w, "Wall_RoomC_S_west", "wall_plaster", {0, 3, 3.9, 24, 7, 8});
    box(w, "Wall_RoomC_S_east", "wall_plaster", {9, 13, 3.9, 24, 7, 8});
    box(w, "Wall_RoomC_S_lintel", "wall_plaster", {3, 9, 21.5, 24, 7, 8});

    // The gallery (z 8..20), west part, east part and room 5, with the cross
    // walls between them.
    box(w, "Floor_Gallery", "floor_parquet", {-1, 97, 2.9, 3.9, 7, 21});
    box(w, "Ceiling_Gallery", "ceiling", {-1, 97, 24, 25, 7, 21});
    box(w, "Wall_GalleryW_N", "wall_brick", {13, 44, 3.9, 24, 7, 8});
    box(w, "Wall_GalleryW_S", "wall_brick", {0, 44, 3.9, 24, 20, 21});
    box(w, "Wall_Cross1_north", "wall_brick", {44, 45, 3.9, 24, -11, 10});
    box(w, "Wall_Cross1_south", "wall_brick", {44, 45, 3.9, 24, 18, 21});
    box(w, "Wall_Cross1_lintel", "wall_brick", {44, 45, 21.5, 24, 10, 18});
    box(w, "Wall_GalleryE_N_west", "wall_brick", {45, 60, 3.9, 24, 7, 8});
    box(w, "Wall_GalleryE_N_east", "wall_brick", {70, 72, 3.9, 24, 7, 8});
    box(w, "Wall_GalleryE_N_lintel", "wall_brick", {60, 70, 21.5, 24, 7, 8});
    box(w, "Wall_GalleryE_S", "wall_brick", {45, 72, 3.9, 24, 20, 21});
    box(w, "Wall_Cross2", "wall_brick", {72, 73, 3.9, 24, 7, 21});
    box(w, "Wall_Room5_N_west", "wall_panels", {73, 76, 3.9, 24, 7, 8});
    box(w, "Wall_Room5_N_east", "wall_panels", {82, 97, 3.9, 24, 7, 8});
    box(w, "Wall_Room5_N_lintel", "wall_panels", {76, 82, 21.5, 24, 7, 8});
    box(w, "Wall_Room5_S", "wall_panels", {73, 97, 3.9, 24, 20, 21});
    box(w, "Wall_Cross3_north", "wall_panels", {97, 98, 3.9, 24, -11, -8});
    box(w, "Wall_Cross3_south", "wall_panels", {97, 98, 3.9, 24, 2, 21});
    box(w, "Wall_Cross3_lintel", "wall_panels", {97, 98, 21.5, 24, -8, 2});

    // Long hall (x 45..97, z -10..7) and room 4 (x 98..114, z -10..20).
    box(w, "Floor_LongHall", "floor_metal", {44, 97, 2.9, 3.9, -11, 7});
    box(w, "Ceiling_LongHall", "ceiling", {44, 97, 24, 25, -11, 7});
    box(w, "Wall_North_west", "wall_panels", {44, 86, 3.9, 24, -11, -10});
    box(w, "Wall_North_east", "wall_panels", {94, 122, 3.9, 24, -11, -10});
    box(w, "Wall_North_lintel", "wall_panels", {86, 94, 21.5, 24, -11, -10});
    box(w, "Floor_Room4", "floor_metal", {97, 115, 2.9, 3.9, -11, 21});
    box(w, "Ceiling_Room4", "ceiling", {97, 115, 24, 25, -11, 21});
    box(w, "Wall_Room4_E", "wall_panels", {114, 115, 3.9, 24, -11, 21});
    box(w, "Wall_Room4_S", "wall_panels", {97, 115, 3.9, 24, 20, 21});

    // North hall (x 71..121, z -58..-11) with the three sealed booths.
    box(w, "Floor_NorthHall", "floor_metal", {70, 122, 2.9, 3.9, -59, -11});
    box(w, "Ceiling_NorthHall", "ceiling", {70, 122, 24, 25, -59, -11});
    box(w, "Wall_NorthHall_W", "wall_panels", {70, 71, 3.9, 24, -59, -10});
    box(w, "Wall_NorthHall_N", "wall_panels", {70, 122, 3.9, 24, -59, -58});
    box(w, "Wall_NorthHall_E", "wall_panels", {121, 122, 3.9, 24, -59, -10});
    box(w, "Wall_BoothA_S", "booth_panels", {71, 82, 3.9, 24, -20.2, -19.2});
    box(w, "Wall_BoothA_E", "booth_panels", {81, 82, 3.9, 24, -30.5, -20.2});
    box(w, "Wall_BoothA_N", "booth_panels", {71, 81, 3.9, 24, -30.5, -29.5});
    box(w, "Wall_BoothB_W", "booth_panels", {76.1, 77.1, 3.9, 24, -58, -46});
    box(w, "Wall_BoothB_S", "booth_panels", {76.1, 87, 3.9, 24, -46, -45});
    box(w, "Wall_BoothB_E", "booth_panels", {86, 87, 3.9, 24, -58, -46});
    box(w, "Wall_BoothC_W", "booth_panels", {100, 101, 3.9, 24, -45.5, -38.1});
    box(w, "Wall_BoothC_E", "booth_panels", {111.69, 112.69, 3.9, 24, -45.5, -38.1});
    box(w, "Wall_BoothC_N", "booth_panels", {101, 111.69, 3.9, 24, -45.5, -44.5});
    box(w, "Wall_BoothC_S", "booth_panels", {101, 111.69, 3.9, 24, -39.1, -38.1});

    // The courtyard outside the windows: never entered, no ceiling, the
    // fireworks' stage.
    box(w, "Floor_Courtyard_N", "grass", {-72, -5, 2.9, 3.9, -68, -13});
    box(w, "Floor_Courtyard_W", "grass", {-72, -35, 2.9, 3.9, -13, 2});
    box(w, "Wall_Courtyard_N", "hedge", {-73, -4, 3.9, 24, -69, -68});
    box(w, "Wall_Courtyard_W", "hedge", {-73, -72, 3.9, 24, -68, 3});
    box(w, "Wall_Courtyard_S", "hedge", {-72, -35, 3.9, 24, 2, 3});
    box(w, "Wall_Courtyard_E", "hedge", {-5, -4, 3.9, 24, -68, -13});
    box(w, "LaunchPad_1", "launch_pad", {-51, -49, 3.9, 4.5, -46, -44});
    box(w, "LaunchPad_2", "launch_pad", {-61, -59, 3.9, 4.5, -56, -54});
    tree(w, "Tree_1", -15, -45);
    tree(w, "Tree_2", -66, -25);
    tree(w, "Tree_3", -30, -62);
    tree(w, "Tree_4", -64, -6);

    // Transparent quads.  Vertex 0 gives the ordering plane, vertex 0 and the
    // first later vertex with another z the footprint.  The north panes run
    // 0.02 in z so that they have a real footprint; the screen (x -26) is the
    // last constant-x quad and cuts both north panes.
    quad(w, "Glass_West", "glass_window", {{{-34.5, 6.5, -3}, {-34.5, 6.5, -11}, {-34.5, 21.5, -11}, {-34.5, 21.5, -3}}});
    quad(w, "Glass_North_low", "glass_window",
         {{{-34, 6.5, -12.5}, {-19, 6.5, -12.48}, {-19, 17, -12.48}, {-34, 17, -12.5}}});
    quad(w, "Glass_North_high", "glass_window",
         {{{-34, 17.5, -12.5}, {-19, 17.5, -12.48}, {-19, 21.5, -12.48}, {-34, 21.5, -12.5}}});
    quad(w, "Glass_Screen", "glass_screen", {{{-26, 6, -1}, {-26, 6, -11.5}, {-26, 18, -11.5}, {-26, 18, -1}}});

    // Station panels, 0.03 in front of their walls, facing the code viewpoint.
    quad(w, "Panel_Station0", "panel_s0",
         {{{-12.2, 13.95, 19.97}, {-15.8, 13.95, 19.97}, {-15.8, 16.65, 19.97}, {-12.2, 16.65, 19.97}}});
    quad(w, "Panel_Station1", "panel_s1",
         {{{12.97, 13.25, -7.8}, {12.97, 13.25, -1.8}, {12.97, 17.75, -1.8}, {12.97, 17.75, -7.8}}});
    quad(w, "Panel_Station2", "panel_s2",
         {{{26.5, 11.93, 19.97}, {21.5, 11.93, 19.97}, {21.5, 15.68, 19.97}, {26.5, 15.68, 19.97}}});
    quad(w, "Panel_Station3", "panel_s3",
         {{{67.3, 13.62, 19.97}, {62.3, 13.62, 19.97}, {62.3, 17.38, 19.97}, {67.3, 17.38, 19.97}}});
    quad(w, "Panel_Station4", "panel_s4",
         {{{113.97, 10.25, 5.63}, {113.97, 10.25, 11.63}, {113.97, 14.75, 11.63}, {113.97, 14.75, 5.63}}});
    quad(w, "Panel_Station5", "panel_s5",
         {{{85.39, 10.3, 19.97}, {79.79, 10.3, 19.97}, {79.79, 14.5, 19.97}, {85.39, 14.5, 19.97}}});
    quad(w, "Panel_Station6", "panel_s6",
         {{{71.03, 10.37, -40.57}, {71.03, 10.37, -44.57}, {71.03, 13.37, -44.57}, {71.03, 13.37, -40.57}}});

    // Clue pictures, seen from the clue viewpoints.
    quad(w, "Clue_Vault_Code", "clue_s0_vault",
         {{{-4.8, 14.03, 5.03}, {-1.2, 14.03, 5.03}, {-1.2, 16.73, 5.03}, {-4.8, 16.73, 5.03}}});
    quad(w, "Clue_Room4_Board", "clue_s2_board",
         {{{98.03, 12.8, 18.92}, {98.03, 12.8, 8.92}, {98.03, 17.8, 8.92}, {98.03, 17.8, 18.92}}});
    quad(w, "Clue_BoothA_Digit", "clue_s6_a",
         {{{76, 17.55, -29.47}, {80, 17.55, -29.47}, {80, 21.55, -29.47}, {76, 21.55, -29.47}}});
    quad(w, "Clue_BoothC_Digit", "clue_s6_c",
         {{{101.03, 13.4, -39.7}, {101.03, 13.4, -43.7}, {101.03, 17.4, -43.7}, {101.03, 17.4, -39.7}}});
    quad(w, "Clue_BoothB_Digit", "clue_s6_b",
         {{{83.35, 13.58, -50.12}, {80.63, 13.58, -47.2}, {80.63, 17.58, -47.2}, {83.35, 17.58, -50.12}}});
    quad(w, "Clock_GalleryE", "clock",
         {{{71.97, 13.5, 11.5}, {71.97, 13.5, 16.5}, {71.97, 18.5, 16.5}, {71.97, 18.5, 11.5}}});
    quad(w, "Sign_Help", "sign_help",
         {{{-17, 10.5, -11.97}, {-9, 10.5, -11.97}, {-9, 14.5, -11.97}, {-17, 14.5, -11.97}}});

    // Eye-pieces on the outside of the sealed rooms: looking at one opens
    // the clue view behind it.
    peephole(w, "Peephole_Vault", {-6.6, -6, 14.68, 16.08, 9.98, 11.38}, 0);
    // The booths' eye-pieces are larger than the vault's: they hang higher
    // and are looked for from across the hall.
    peephole(w, "Peephole_A", {73.87, 76.07, 17.6, 19.8, -19.2, -18.6}, 1);
    peephole(w, "Peephole_B", {75.5, 76.1, 14.6, 16.8, -53.85, -51.65}, 2);
    peephole(w, "Peephole_C", {112.69, 113.29, 14.63, 16.83, -42.9, -40.7}, 3);

    // Station 1's lamps in three colours, the station 2 legend, station 4's
    // dice: all as the clues derive them from the codes.
    stationClueMeshes(w);

    // Marked meshes, in the order the stations name them (#0 .. #8), then
    // the two great door leaves.  Nothing else carries these names.
    box(w, "PHYSX_MOVE_0_CrateNorth", "crate", {43.5, 45.5, 3.9, 11, 10, 14}, UvMode::Face);
    box(w, "PHYSX_MOVE_1_DoorRoomC", "door_wood", {3, 9, 3.9, 21.5, 7.2, 7.8}, UvMode::Face);
    box(w, "PHYSX_MOVE_2_Portcullis", "gate_portcullis", {-5.9, -5.1, 3.9, 24, -11, -5}, UvMode::Face);
    box(w, "PHYSX_MOVE_3_DoorBar", "iron_bar", {59.5, 70.5, 11, 12, 7.8, 8.4});
    box(w, "PHYSX_MOVE_4_CrateSouth", "crate", {43.5, 45.5, 3.9, 11, 14, 18}, UvMode::Face);
    box(w, "PHYSX_MOVE_5_BarrierRoom5", "barrier_hazard", {76, 82, 3.9, 6, 7, 8}, UvMode::World2);
    box(w, "PHYSX_MOVE_6_BarrierNorthHall", "barrier_hazard", {86, 94, 3.9, 6, -11, -10}, UvMode::World2);
    box(w, "PHYSX_MOVE_7_LeafNorth", "door_wood", {-0.8, -0.2, 3.9, 24, -11, -8}, UvMode::Face);
    box(w, "PHYSX_MOVE_8_LeafSouth", "door_wood", {-0.8, -0.2, 3.9, 24, -8, -5}, UvMode::Face);
    box(w, "Cube.007", "door_great", {60, 65, 3.9, 21.5, 7.2, 7.8}, UvMode::Face);
    box(w, "Cube.018", "door_great", {65, 70, 3.9, 21.5, 7.2, 7.8}, UvMode::Face);

    return w.text();
}
