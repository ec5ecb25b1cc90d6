// The committed level, imported by the game's own import code: the names,
// sizes and materials the game relies on, the transparency tree, the way the
// stations gate the level, and what each view shows.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "game/level_codes.h"
#include "game/puzzle_stations.h"
#include "level_checks.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "tools/level_gen/level_ways.h"

using namespace level_checks;

namespace {

// Imports the level once for the whole suite, then measures that one model from several sides:
// mesh names and boxes, the glass tree, which points can be walked to at each stage, and what the
// viewpoints see. Checks of the progress through the level drive the real puzzle keys and then
// read the moved flags and offsets left on the meshes. Those flags, the puzzle state and the
// camera are shared, so they are put back between tests and between stages. The path is relative:
// the import runs with the assets folder in place, while tests that open files themselves prefix
// NUBO_ASSETS_DIR.
const char* kLevelPath = "models/update/NewModel_without_PHYSX/namesandtextures.obj";

// The bands of the six wings and the signs' object, after the level's own.
constexpr size_t kWayObjects = 7;

// Holds the imported model as suite-wide state, since importing it for every test would be
// wasteful. Tests may change only what undoDisplacements, resetPuzzles and a fresh Camera restore;
// any other edit to a mesh would leak into the tests that follow.
class LevelValidation : public testing::Test {
protected:
    // The order matters. The GL context comes first, and without it the function leaves level and
    // importLog null. Physics is started before the import, whose meshes carry collision shapes.
    // Output is captured around both the import and the classification, so importLog holds the
    // messages of both for the tests that search it.
    static void SetUpTestSuite() {
        context = new GlContext();
        if (!context->ok()) return;
        InAssetsDir assets;
        physicsWorld.initPhysics();
        testing::internal::CaptureStdout();
        level = new Model(kLevelPath);
        classifyLevelMeshes(*level);
        importLog = new std::string(testing::internal::GetCapturedStdout());
    }
    // Also runs when no context could be made; level and importLog are then null and deleting them
    // does nothing. The model goes before the physics is released and before the GL context is
    // destroyed, the reverse of the set-up. Clearing gameState.level keeps the global from
    // pointing at the deleted model while the puzzles are reset.
    static void TearDownTestSuite() {
        delete level;
        level = nullptr;
        gameState.level = nullptr;
        resetPuzzles();
        camera = Camera();
        if (context->ok()) physicsWorld.releasePhysics();
        delete context;
        delete importLog;
    }
    // The early return must come first: without a context level is null and undoDisplacements
    // would dereference it.
    void SetUp() override {
        if (!context->ok()) return reportMissingGl();
        undoDisplacements();
        resetPuzzles();
        camera = Camera();
    }
    // GoogleTest calls this even after SetUp has skipped or failed, hence the test for a null
    // level.
    void TearDown() override {
        if (level) undoDisplacements();
    }

    // Resets the two fields through which stations and tests displace a mesh. It does not touch
    // the puzzle state, so a stage loop that solves stations has to call resetPuzzles as well.
    static void undoDisplacements() {
        for (Mesh& mesh : level->meshes) {
            mesh.moved = false;
            mesh.offset = glm::vec3(0.0f);
        }
    }
    static const std::vector<Mesh>& meshes() { return level->meshes; }
    // A missing name is reported without ending the test: meshIndex gives a negative index, which
    // is clamped to 0, and the caller goes on with the first mesh. Later failures in the same test
    // may then be about that wrong mesh.
    static const Mesh& mesh(const std::string& name) {
        int i = meshIndex(meshes(), name);
        EXPECT_GE(i, 0) << name;
        return meshes()[std::max(i, 0)];
    }
    // Solves stations 0..count-1 through the keys, from a point in front of
    // each panel; only the drawing offsets count for the checks below.
    static void solveStations(size_t count) {
        // Solving always begins at station 0, so a caller that wants a given stage must start from
        // reset puzzles. A count of 0 does nothing, which is stage 0. The camera stays at the last
        // station solved.
        for (size_t k = 0; k < count; ++k) {
            const PuzzleStation& s = puzzles.stations[k];
            // Steps back 5 units from the code viewpoint against its view direction, so the panel
            // lies straight ahead when E is pressed.
            camera.position = s.codeViewPoint - s.codeViewDirection * 5.0f;
            camera.forward = s.codeViewDirection;
            handlePuzzleKey(GLFW_KEY_E);
            // GLFW numbers its digit keys consecutively, so a code character '7' becomes
            // GLFW_KEY_0 + 7, which is GLFW_KEY_7. The codes must therefore hold digits only.
            for (const char* c = kStationCodes[k]; *c; ++c) handlePuzzleKey(GLFW_KEY_0 + (*c - '0'));
            handlePuzzleKey(GLFW_KEY_ENTER);
            // A fatal assertion in a helper returns from the helper alone. The remaining stations
            // stay unsolved, but the calling test carries on and may report further failures that
            // stem from this one.
            ASSERT_TRUE(puzzles.stations[k].solved) << k;
        }
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite. Tests only
    // borrow them.
    static GlContext* context;
    static Model* level;
    static std::string* importLog;
};

// Calling rfind with position 0 can match only at the start of the name, so it serves as a prefix
// test. These meshes are spread over whole wings, which makes one box around them useless for
// distance checks; quadBounds measures them piece by piece instead.
bool isWayDecoration(const Mesh& m) { return m.name.rfind("Band_", 0) == 0 || m.name == "Signs_Ways"; }

// The bounds of each four-corner face of a mesh written one quad a face.
std::vector<Aabb> quadBounds(const Mesh& m) {
    std::vector<Aabb> quads;
    // Relies on the four corners of a face being stored one after another. Writing the limit as i
    // + 3 < size keeps an empty mesh from wrapping the unsigned size below zero, and a trailing
    // group of fewer than four vertices is left out.
    for (size_t i = 0; i + 3 < m.vertices.size(); i += 4) {
        // The box starts inside out, so the first corner replaces both limits.
        Aabb b{glm::vec3(1e9f), glm::vec3(-1e9f)};
        for (size_t k = i; k < i + 4; ++k) {
            b.min = glm::min(b.min, m.vertices[k].position);
            b.max = glm::max(b.max, m.vertices[k].position);
        }
        quads.push_back(b);
    }
    return quads;
}

GlContext* LevelValidation::context = nullptr;
Model* LevelValidation::level = nullptr;
std::string* LevelValidation::importLog = nullptr;

// ---- Import structure --------------------------------------------------------

TEST_F(LevelValidation, MarkedAndDoorMeshesComeInStationOrderWithTheirBoxes) {
    // The position in the array is part of the expectation: entry k must be entry k of the
    // classified list. The marked meshes therefore have to come in the order of the number in
    // their names, 0 to 8, even though that is not their order along the walk.
    struct Expected {
        const char* name;
        Aabb box;
    } marked[] = {
        {"PHYSX_MOVE_0_CrateNorth", {{43.5f, 3.9f, 10}, {45.5f, 11, 14}}},
        {"PHYSX_MOVE_1_DoorRoomC", {{3, 3.9f, 7.2f}, {9, 21.5f, 7.8f}}},
        {"PHYSX_MOVE_2_Portcullis", {{-5.9f, 3.9f, -11}, {-5.1f, 24, -5}}},
        {"PHYSX_MOVE_3_DoorBar", {{59.5f, 11, 7.8f}, {70.5f, 12, 8.4f}}},
        {"PHYSX_MOVE_4_CrateSouth", {{43.5f, 3.9f, 14}, {45.5f, 11, 18}}},
        {"PHYSX_MOVE_5_BarrierRoom5", {{76, 3.9f, 7}, {82, 6, 8}}},
        {"PHYSX_MOVE_6_BarrierNorthHall", {{86, 3.9f, -11}, {94, 6, -10}}},
        {"PHYSX_MOVE_7_LeafNorth", {{-0.8f, 3.9f, -11}, {-0.2f, 24, -8}}},
        {"PHYSX_MOVE_8_LeafSouth", {{-0.8f, 3.9f, -8}, {-0.2f, 24, -5}}},
    }, doors[] = {
        {"Cube.007", {{60, 3.9f, 7.2f}, {65, 21.5f, 7.8f}}},
        {"Cube.018", {{65, 3.9f, 7.2f}, {70, 21.5f, 7.8f}}},
    };
    // The size is asserted first so that expected[k] stays inside its array. That assertion leaves
    // only this lambda, so a wrong list of marked meshes does not keep the doors from being
    // checked. The 24 vertices are six faces of four corners, unshared.
    auto check = [&](const std::vector<uint32_t>& list, const Expected* expected, size_t count) {
        ASSERT_EQ(list.size(), count);
        for (size_t k = 0; k < count; ++k) {
            const Mesh& m = meshes()[list[k]];
            EXPECT_EQ(m.name, expected[k].name);
            EXPECT_EQ(m.vertices.size(), 24u) << m.name;
            EXPECT_NE(m.collisionShape, nullptr) << m.name;
            Aabb b = boundsOf(m);
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(b.min[a], expected[k].box.min[a], 1e-4f) << m.name;
                EXPECT_NEAR(b.max[a], expected[k].box.max[a], 1e-4f) << m.name;
            }
        }
    };
    check(movableMeshes, marked, 9);
    check(doorMeshes, doors, 2);
    EXPECT_EQ(importLog->find("LEVEL ERROR"), std::string::npos);
}

TEST_F(LevelValidation, MeshNamesMatchTheObjectLinesOneToOne) {
    std::ifstream obj(std::string(NUBO_ASSETS_DIR) + "/" + kLevelPath);
    std::vector<std::string> objects;
    for (std::string line; std::getline(obj, line);) {
        ASSERT_NE(line.rfind("g ", 0), 0u) << "group lines rename meshes: " << line;
        // Drops the two characters "o " and keeps the rest of the line, so a trailing space or
        // carriage return would count as part of the name.
        if (line.rfind("o ", 0) == 0) objects.push_back(line.substr(2));
    }
    // 134 objects and 7 way objects make 141. An unreadable file yields no lines and fails here as
    // well, with a count of 0.
    ASSERT_EQ(objects.size(), 134u + kWayObjects);
    ASSERT_EQ(meshes().size(), objects.size() + 2);  // and the two pieces the window cut adds
    std::set<std::string> seen;
    for (size_t i = 0; i < meshes().size(); ++i) {
        const std::string& name = meshes()[i].name;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        // Names must be unique because meshes are looked up by name throughout these tests; with
        // two of the same name, a lookup could not tell which one was meant.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
        // Only the first 141 of the 143 meshes have an object line to compare with. The last two
        // are the window pieces, which are appended so that the earlier indices still follow the
        // file.
        if (i < objects.size()) {
            EXPECT_EQ(name, objects[i]);
        }
    }
}

TEST_F(LevelValidation, SolidsCollideAndOnlyDecorationsAreLarge) {
    // Vertex counts of the decorations, as multiples of a box's 24: 9 x 24 = 216 and 6 x 24 = 144.
    // They have no collision shape, so nothing stops the player from walking through them; the
    // branch below makes sure they hang overhead or stand in the courtyard.
    const std::map<std::string, size_t> large = {
        {"Chandelier_StartHall", 216}, {"Tree_1", 144}, {"Tree_2", 144}, {"Tree_3", 144}, {"Tree_4", 144}};
    for (const Mesh& m : meshes()) {
        if (isWayDecoration(m)) continue;  // checked on their own below
        auto it = large.find(m.name);
        if (it != large.end()) {
            EXPECT_EQ(m.vertices.size(), it->second) << m.name;
            EXPECT_EQ(m.collisionShape, nullptr) << m.name;
            Aabb b = boundsOf(m);
            if (m.name == "Chandelier_StartHall") {
                EXPECT_GE(b.min.y, 21.0f);  // above the capsule's top (20.1 with its skin)
            } else {
                // Compares only x and z, as height does not matter here. The point (-50, -40),
                // which the progression test expects to be unreachable at all stages, lies in this
                // rectangle.
                bool inCourtyard = b.min.x >= -72 && b.max.x <= -5 && b.min.z >= -68 && b.max.z <= 2;
                EXPECT_TRUE(inCourtyard) << m.name;
            }
            continue;
        }
        // Everything else is a box of 24 vertices or a picture/window of 4.
        EXPECT_TRUE(m.vertices.size() == 24 || m.vertices.size() == 4) << m.name << " " << m.vertices.size();
    }
}

TEST_F(LevelValidation, OnlyTheGlassQuadsAreTransparent) {
    std::map<std::string, float> transparent;
    for (const Mesh& m : meshes())
        if (m.material.opacity < 1.0f) {
            // Keyed by name, so two glass meshes with the same name would collapse into one entry
            // and fail the size check below.
            transparent[m.name] = m.material.opacity;
            EXPECT_EQ(m.vertices.size(), 4u) << m.name;
        }
    const std::map<std::string, float> expected = {
        {"Glass_West", 0.4f},       {"Glass_North_low", 0.4f},       {"Glass_North_high", 0.4f},
        {"Glass_Screen", 0.3f},     {"Glass_North_low-clone", 0.4f}, {"Glass_North_high-clone", 0.4f}};
    // Equal sizes rule out extra glass. A missing pane is caught by the loop: operator[] then
    // inserts an opacity of 0, which is not near 0.3 or 0.4.
    ASSERT_EQ(transparent.size(), expected.size());
    for (const auto& [name, opacity] : expected) EXPECT_NEAR(transparent[name], opacity, 1e-6f) << name;
}

TEST_F(LevelValidation, MaterialsStayDistinctAndTexturesLoadAsRgb) {
    EXPECT_EQ(level->materials.size(), 43u + 7u);  // none merged into another; the bands' six and the signs'
    // Fits the 41 files the generator writes: without the model and the materials file, 38
    // textures and the signs' atlas remain.
    EXPECT_EQ(level->textures.size(), 39u);
    for (const TextureRef& t : level->textures) {
        EXPECT_EQ(t.channels, 3) << t.fileName;
        EXPECT_EQ(t.fileName.find(' '), std::string::npos) << t.fileName;
        EXPECT_EQ(t.fileName.find('\\'), std::string::npos) << t.fileName;
        // Opens the file by the name stored in the material, so on a case-sensitive file system a
        // difference in upper and lower case fails here too.
        EXPECT_TRUE(std::ifstream(std::string(NUBO_ASSETS_DIR) + "/models/update/NewModel_without_PHYSX/" + t.fileName).good())
            << t.fileName;
    }
    EXPECT_EQ(importLog->find("Texture failed to load"), std::string::npos) << *importLog;
    EXPECT_EQ(importLog->find("Unsupported Texture format!"), std::string::npos) << *importLog;
    EXPECT_EQ(importLog->find("ERROR::ASSIMP"), std::string::npos) << *importLog;

    // Pictures are fully self-lit with their own image; walls keep a base glow.
    const Mesh& panel = mesh("Panel_Station0");
    EXPECT_EQ(panel.material.emissive, glm::vec3(1.0f));
    // Must stop the test on failure, because the next line uses the value as an index and a
    // negative one means there is no texture.
    ASSERT_GE(panel.material.diffuseTexture, 0);
    EXPECT_EQ(level->textures[panel.material.diffuseTexture].fileName, "textures/panel_s0.png");
    const Mesh& brick = mesh("Wall_GalleryW_N");
    EXPECT_GE(brick.material.normalTexture, 0);
    EXPECT_GE(brick.material.heightTexture, 0);
    EXPECT_NEAR(brick.material.emissive.r, 0.3f, 1e-6f);
}

TEST_F(LevelValidation, PicturesShowTheirTopLeftTexelAtTheTopLeft) {
    // The texel row the game uploads first (v 0 after the importer's flip) is
    // the image's top row; the corner that appears top-left on screen from
    // the viewpoint must carry uv (0, 0).
    struct View {
        const char* picture;
        glm::vec3 eye, direction;
    } views[] = {
        {"Clue_Vault_Code", {-3.09f, 15.38f, 10.68f}, {0, 0, -1}},
        {"Clue_Room4_Board", {111.72f, 15.3f, 13.92f}, {-1, 0, 0}},
        {"Clue_BoothB_Digit", {77.6f, 15.7f, -52.75f}, {0.73f, -0.02f, 0.68f}},
        {"Panel_Station6", {75.9478f, 11.873806f, -42.572964f}, {-1, 0, 0}},
    };
    for (const View& v : views) {
        const Mesh& m = mesh(v.picture);
        size_t topLeft = 0;
        float best = 1e9f;
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            glm::vec2 s = toScreen(v.eye, v.direction, m.vertices[i].position);
            // Screen y grows downwards, so the top-left corner has the smallest x + y. For
            // Panel_Station6, seen at about x 187 to 812 and y 166 to 635, the sums are 353 top
            // left, 978 top right, 822 bottom left and 1447 bottom right.
            if (s.x + s.y < best) {
                best = s.x + s.y;
                topLeft = i;
            }
        }
        EXPECT_NEAR(m.vertices[topLeft].uv.x, 0.0f, 1e-5f) << v.picture;
        EXPECT_NEAR(m.vertices[topLeft].uv.y, 0.0f, 1e-5f) << v.picture;
    }
}

// ---- Transparency tree -----------------------------------------------------

size_t countNodes(const BspNode* node) {
    // A null child counts 0, so an empty tree gives 0 and a leaf gives 1.
    return node ? 1 + countNodes(node->front.get()) + countNodes(node->back.get()) : 0;
}

TEST_F(LevelValidation, WindowsAreCutByTheScreenAndAllSixEnterTheTree) {
    EXPECT_EQ(importLog->find("SHOULD NOT HAPPEN!!"), std::string::npos);
    std::vector<std::string> splitters;
    for (unsigned i : level->splitterQuads) splitters.push_back(meshes()[i].name);
    // The root was taken out of the list: the screen, the last splitter.
    EXPECT_EQ(splitters, (std::vector<std::string>{"Glass_West"}));
    ASSERT_NE(level->bspRoot, nullptr);
    EXPECT_EQ(meshes()[level->bspRoot->mesh].name, "Glass_Screen");
    // Six nodes for four panes in the file: the screen and Glass_West are whole, while the low and
    // high north windows count twice after the cut.
    EXPECT_EQ(countNodes(level->bspRoot.get()), 6u);

    // The cut's two pieces come last, after every object of the file.
    ASSERT_GE(meshes().size(), 2u);
    EXPECT_EQ(meshes()[meshes().size() - 2].name, "Glass_North_low-clone");
    EXPECT_EQ(meshes()[meshes().size() - 1].name, "Glass_North_high-clone");
    for (const char* name : {"Glass_North_low", "Glass_North_high"}) {
        Aabb whole = boundsOf(mesh(name)), piece = boundsOf(mesh(std::string(name) + "-clone"));
        // The original mesh keeps the part from x -34 to -26 and its clone takes -26 to -19. Both
        // must end exactly at the screen's cut, or a gap or an overlap would show.
        EXPECT_FLOAT_EQ(whole.min.x, -34.0f);
        EXPECT_FLOAT_EQ(whole.max.x, -26.0f);
        EXPECT_FLOAT_EQ(piece.min.x, -26.0f);
        EXPECT_FLOAT_EQ(piece.max.x, -19.0f);
        // The tilt of 0.02 in z gives both parts a real footprint.
        const Mesh& m = mesh(name);
        EXPECT_FLOAT_EQ(m.segX0, -34.0f);
        EXPECT_FLOAT_EQ(m.segZ0, -12.5f);
        EXPECT_FLOAT_EQ(m.segX1, -26.0f);
        // The window rises 0.02 in z over its 15 units of x. At the cut, 8 units along, that gives
        // -12.5 + 0.02 * 8 / 15 = -12.4893.
        EXPECT_NEAR(m.segZ1, -12.4893f, 1e-3f);
    }
}

TEST_F(LevelValidation, GlassIsDrawnFarToNearFromTheStartAndFromBehindTheScreen) {
    auto order = [&](float x, float z) {
        std::vector<std::string> names;
        // The visitor receives mesh indices in drawing order, farthest first, so that blending
        // works on what is already drawn behind.
        level->visitTransparent(x, z, [&](unsigned i) { names.push_back(meshes()[i].name); });
        return names;
    };
    // The eye at x -23 is east of the cut at x -26. The panes on the far, western side are drawn
    // first, then the screen, then the two clones on the eye's own side.
    EXPECT_EQ(order(-23, 3), (std::vector<std::string>{"Glass_West", "Glass_North_high", "Glass_North_low",
                                                        "Glass_Screen", "Glass_North_high-clone",
                                                        "Glass_North_low-clone"}));
    // From x -30 the eye is on the other side, so the two clones become the far ones and must
    // precede the screen. The order within each side is left open.
    std::vector<std::string> west = order(-30, -3);
    ASSERT_EQ(west.size(), 6u);
    auto at = [&](const std::string& n) { return std::find(west.begin(), west.end(), n) - west.begin(); };
    EXPECT_LT(at("Glass_North_low-clone"), at("Glass_Screen"));
    EXPECT_LT(at("Glass_North_high-clone"), at("Glass_Screen"));
}

// ---- Progression --------------------------------------------------------------

TEST_F(LevelValidation, EachStationOpensTheWayToTheNextAndNoFurther) {
    // Capsule radius 0.95 must not get through (no gap of 1.9 around any
    // obstacle), 1.3 must get to the next standing point.
    struct Stage {
        // Points on the floor as (x, z). Stage k is the level with stations 0 to k-1 solved; the
        // next station's standing point must then be reachable, and the one after it must not.
        std::vector<glm::vec2> reachable, unreachable;
    } stages[] = {
        {{{-14, 9}}, {{2, -3}}},
        {{{2, -3}}, {{20, 11}}},
        {{{20, 11}}, {{60, 11}}},
        {{{60, 11}}, {{104, 6}}},
        {{{104, 6}}, {{86, 11}, {90, -20}}},
        {{{86, 11}, {82, -40}, {88, -16}, {73.5f, -44}, {119, -41.8f}}, {}},
    };
    const std::vector<glm::vec2> never = {{-50, -40}, {-3, 8}, {76, -25}, {82, -52}, {106, -42}};
    for (size_t stage = 0; stage < 6; ++stage) {
        if (stage > 0) solveStations(stage) ;
        // Two radii make both claims strict. If a body of radius 0.95 cannot pass, a larger one
        // cannot either, and if one of 1.3 can pass, the player's capsule has room to spare. Both
        // are built after solving, so that they take in the obstacles' new places.
        Reach tight(meshes(), 0.95f, {-23, 3}), wide(meshes(), 1.3f, {-23, 3});
        for (glm::vec2 p : stages[stage].reachable)
            EXPECT_TRUE(wide.reaches(p)) << "stage " << stage << ": (" << p.x << ", " << p.y << ")";
        for (glm::vec2 p : stages[stage].unreachable)
            EXPECT_FALSE(tight.reaches(p)) << "stage " << stage << ": (" << p.x << ", " << p.y << ")";
        for (glm::vec2 p : never)
            EXPECT_FALSE(tight.reaches(p)) << "stage " << stage << ": (" << p.x << ", " << p.y << ")";
        undoDisplacements();
        // Needed before the next round, since solveStations starts again from station 0.
        resetPuzzles();
    }
}

TEST_F(LevelValidation, EachObstacleGroupAloneClosesItsWay) {
    // With every marked and door mesh gone the way between the two points is
    // open (so nothing else closes it); with one group back, that group alone
    // cuts the level between them.
    struct Group {
        // Members of a group are put back together because they close the way only as a pair, such
        // as the two leaves or the two crates. The door bar and the two Cube doors are separate
        // groups over the same pair of points, so each has to block alone.
        std::vector<std::string> names;
        glm::vec2 from, to;
    } groups[] = {
        {{"PHYSX_MOVE_2_Portcullis"}, {-14, 9}, {2, -3}},
        {{"PHYSX_MOVE_7_LeafNorth", "PHYSX_MOVE_8_LeafSouth"}, {-14, 9}, {2, -3}},
        {{"PHYSX_MOVE_1_DoorRoomC"}, {2, -3}, {20, 11}},
        {{"PHYSX_MOVE_0_CrateNorth", "PHYSX_MOVE_4_CrateSouth"}, {20, 11}, {60, 11}},
        {{"PHYSX_MOVE_3_DoorBar"}, {60, 11}, {65, -2}},
        {{"Cube.007", "Cube.018"}, {60, 11}, {65, -2}},
        {{"PHYSX_MOVE_5_BarrierRoom5"}, {79, 1}, {86, 11}},
        {{"PHYSX_MOVE_6_BarrierNorthHall"}, {90, -5}, {90, -20}},
    };
    for (const Group& g : groups) {
        for (const std::vector<uint32_t>* list : {&movableMeshes, &doorMeshes})
            for (uint32_t i : *list) {
                level->meshes[i].moved = true;
                // Moves obstacles far outside the tested area: even one starting at z -11 ends at
                // z 79, while the points tested here reach no further than z 11.
                level->meshes[i].offset = glm::vec3(0, 0, 90);
            }
        EXPECT_TRUE(Reach(meshes(), 0.95f, g.from).reaches(g.to)) << g.names[0] << ": closed with every obstacle gone";
        // Only the moved flag is cleared; the offset of 90 stays until undoDisplacements. The
        // check thus relies on Reach ignoring the offset of a mesh that is not marked as moved.
        for (Mesh& m : level->meshes)
            if (std::find(g.names.begin(), g.names.end(), m.name) != g.names.end()) m.moved = false;
        EXPECT_FALSE(Reach(meshes(), 0.95f, g.from).reaches(g.to)) << g.names[0];
        undoDisplacements();
    }
}

// ---- Finding the way -----------------------------------------------------------

// Each wing has its own colour band along its walls: a decoration without
// collision, flat against the walls, from the floor to under the pictures.
TEST_F(LevelValidation, EachWingHasItsOwnBandAlongItsWalls) {
    std::vector<Aabb> walls;
    for (const Mesh& m : meshes())
        if (m.name.rfind("Wall_", 0) == 0) walls.push_back(boundsOf(m));
    // Colours are compared exactly here, unlike the tolerant checks against the wing's list, so
    // two wings with slightly different colours still count as distinct.
    std::set<std::vector<float>> colours;
    for (const Wing& wing : wings()) {
        SCOPED_TRACE(wing.name);
        const Mesh& band = mesh(wing.object);
        EXPECT_GE(band.vertices.size(), 100u);  // no collision shape: the walls alone stop the capsule
        EXPECT_EQ(band.collisionShape, nullptr);
        EXPECT_NEAR(band.material.diffuse.r, wing.r, 1e-4);
        EXPECT_NEAR(band.material.diffuse.g, wing.g, 1e-4);
        EXPECT_NEAR(band.material.diffuse.b, wing.b, 1e-4);
        EXPECT_TRUE(colours.insert({band.material.diffuse.r, band.material.diffuse.g, band.material.diffuse.b}).second)
            << "the same colour as another wing";
        std::vector<int> inRoom(wing.rooms.size(), 0);
        for (const Aabb& quad : quadBounds(band)) {
            EXPECT_NEAR(quad.min.y, kBandBottom, 1e-4);
            EXPECT_LE(quad.max.y, kBandTop + 1e-4);
            EXPECT_GE(quad.max.y, 6.5f - 1e-4);  // up to the band's top, or a sill's
            const glm::vec3 centre = (quad.min + quad.max) * 0.5f;
            float nearest = 1e9f;
            // Measures from the centre of the piece to the nearest wall box, whichever wall that
            // is. With no wall meshes the distance would stay 1e9 and fail.
            for (const Aabb& wall : walls) nearest = std::min(nearest, pointDistance(wall, centre));
            EXPECT_LE(nearest, 0.05f) << "a band piece away from every wall at " << centre.x << ", " << centre.z;
            for (size_t r = 0; r < wing.rooms.size(); ++r) {
                const std::vector<double>& room = wing.rooms[r];
                // A room is given as x from, x to, z from, z to. The margin of 0.1 takes in pieces
                // lying right on the room's edge; a piece between two adjoining rooms may count
                // for both.
                if (centre.x > room[0] - 0.1 && centre.x < room[1] + 0.1 && centre.z > room[2] - 0.1 &&
                    centre.z < room[3] + 0.1)
                    ++inRoom[r];
            }
        }
        for (size_t r = 0; r < wing.rooms.size(); ++r) EXPECT_GE(inRoom[r], 4) << "room " << r << " has no band";
    }
}

// Every sign stands where the list says, and points along a walkable route:
// from where its reader stands, 3 units in front of it, three steps the way
// its arrow points shorten the walk to each station it names (to that
// station's standing point, with the stations before it solved) by at least
// one.  The eye-piece signs lead to where the last station's clues are
// taken, or stand right under their eye-piece.
TEST_F(LevelValidation, SignsPointAlongWalkableRoutesToTheStationsTheyName) {
    // Indexed by station number, as floor points (x, z). The sign's station list indexes this
    // array directly, and a sign's clue number indexes the two arrays below.
    const glm::vec2 standing[7] = {{-14, 9}, {2, -3}, {20, 11}, {60, 11}, {104, 6}, {86, 11}, {82, -40}};
    const glm::vec2 eyePoints[3] = {{88, -16}, {73.5f, -44}, {119, -41.8f}};
    const char* eyePieces[3] = {"Peephole_A", "Peephole_B", "Peephole_C"};
    const std::vector<WaySign>& signs = waySigns();
    const Mesh& board = mesh("Signs_Ways");
    // Sign n owns vertices n * 16 to n * 16 + 15, so the mesh must follow the order of waySigns.
    // The assertion also protects the indexing in the loop.
    ASSERT_EQ(board.vertices.size(), signs.size() * 16);  // four quads a sign
    EXPECT_EQ(board.collisionShape, nullptr);

    // Both are in the floor plane, with the second component holding z. The arrow is a unit
    // direction, or zero for a sign that points up.
    struct Reading {
        glm::vec2 stand, arrow;
    };
    std::vector<Reading> readings;
    for (size_t n = 0; n < signs.size(); ++n) {
        const WaySign& s = signs[n];
        SCOPED_TRACE(s.caption + " " + s.label);
        glm::vec2 normal(0), right(0), at(0);
        // The right vector is the reader's right, not the sign's. Someone reading a PlusX sign
        // looks towards -x and has -z on the right hand, hence {0, -1}. The centre is a z for
        // signs facing along x and an x for those facing along z.
        switch (s.facing) {
        case SignFacing::PlusX: normal = {1, 0}, right = {0, -1}, at = {s.plane, s.centre}; break;
        case SignFacing::MinusX: normal = {-1, 0}, right = {0, 1}, at = {s.plane, s.centre}; break;
        case SignFacing::PlusZ: normal = {0, 1}, right = {1, 0}, at = {s.centre, s.plane}; break;
        case SignFacing::MinusZ: normal = {0, -1}, right = {-1, 0}, at = {s.centre, s.plane}; break;
        }
        Aabb b{glm::vec3(1e9f), glm::vec3(-1e9f)};
        for (size_t v = n * 16; v < n * 16 + 16; ++v) {
            b.min = glm::min(b.min, board.vertices[v].position);
            b.max = glm::max(b.max, board.vertices[v].position);
        }
        EXPECT_NEAR((b.min.x + b.max.x) / 2, at.x, 1e-3);
        EXPECT_NEAR((b.min.z + b.max.z) / 2, at.y, 1e-3);
        EXPECT_NEAR(b.min.y, kSignBottom, 1e-3);
        // A sign is half as high as it is wide.
        EXPECT_NEAR(b.max.y - b.min.y, s.width / 2, 1e-3);
        // It faces its reader: the quads' normals point to where they stand.
        EXPECT_NEAR(glm::dot(glm::vec2(board.vertices[n * 16].normal.x, board.vertices[n * 16].normal.z), normal), 1.0f,
                    1e-3);
        const glm::vec2 arrow = s.arrow == SignArrow::Right ? right : s.arrow == SignArrow::Left ? -right : glm::vec2(0);
        // Added for upward signs too, so that readings[n] always belongs to signs[n].
        readings.push_back({at + normal * 3.0f, arrow});
        if (s.arrow == SignArrow::Up) {
            // Right under its eye-piece: look up from the sign.
            ASSERT_GE(s.clue, 0);
            const Aabb piece = boundsOf(mesh(eyePieces[s.clue]));
            EXPECT_LT(glm::length(glm::vec2((piece.min.x + piece.max.x) / 2, (piece.min.z + piece.max.z) / 2) - at), 2.0f);
            EXPECT_GT(piece.min.y, b.max.y);
        }
    }

    // Each (sign, target) pair, checked at the target's stage, or once the
    // whole level is open when the sign's reader cannot stand there then
    // (a sign pointing back the way the player came).
    struct Pair {
        size_t sign;
        glm::vec2 target;
        size_t stage;
        bool checked = false;
    };
    std::vector<Pair> pairs;
    for (size_t n = 0; n < signs.size(); ++n) {
        // Station k is the goal once the stations before it are solved, so its number doubles as
        // the stage at which the pair is tested.
        for (int k : signs[n].stations) pairs.push_back({n, standing[k], static_cast<size_t>(k)});
        // The eye points belong to station 6 and so wait for stage 6. Upward signs are left out
        // because their arrow is zero and no step along it could shorten a walk.
        if (signs[n].clue >= 0 && signs[n].arrow != SignArrow::Up) pairs.push_back({n, eyePoints[signs[n].clue], 6});
    }
    // Stage 7 solves all seven stations and picks up the pairs whose reader was cut off at their
    // own stage.
    for (size_t stage = 0; stage <= 7; ++stage) {
        undoDisplacements();
        resetPuzzles();
        solveStations(stage);
        std::vector<uint8_t> free;
        std::vector<std::pair<glm::vec2, std::unique_ptr<PathLength>>> fields;
        for (Pair& p : pairs) {
            if (p.checked || (p.stage != stage && stage != 7)) continue;
            // Computed only when some pair needs it, and once per stage, because the open cells
            // change with the obstacles. The distance fields are likewise kept per target, so
            // signs naming the same station share one.
            if (free.empty()) free = PathLength::freeCells(meshes(), 1.0f);
            const PathLength* field = nullptr;
            for (const auto& f : fields)
                if (f.first == p.target) field = f.second.get();
            if (field == nullptr) {
                fields.emplace_back(p.target, std::make_unique<PathLength>(free, p.target));
                field = fields.back().second.get();
            }
            const Reading& r = readings[p.sign];
            const float here = field->to(r.stand);
            if (here >= PathLength::kNowhere) continue;  // not yet: tried again with the level open
            // If the arrow points into a wall or a closed area, this distance does not come out
            // shorter and the check fails. With 20 units left from the reader, at most 19 may be
            // left here; a perfectly straight route would leave 17.
            const float ahead = field->to(r.stand + r.arrow * 3.0f);
            EXPECT_LE(ahead, here - 1.0f) << signs[p.sign].caption << " " << signs[p.sign].label << " at stage " << stage
                                          << ": towards (" << p.target.x << ", " << p.target.y << ") the walk is "
                                          << here << " from the reader, " << ahead << " three steps along the arrow";
            p.checked = true;
        }
    }
    // Reports pairs that stayed out of reach even with the whole level open; without this they
    // would pass unnoticed.
    for (const Pair& p : pairs)
        EXPECT_TRUE(p.checked) << signs[p.sign].caption << " " << signs[p.sign].label << ": its reader cannot reach ("
                               << p.target.x << ", " << p.target.y << ")";
    undoDisplacements();
    resetPuzzles();
}

// ---- Views --------------------------------------------------------------------

struct ViewCase {
    const char* picture;
    glm::vec3 eye, direction;
    ScreenRect expected;  // pixels of a 1000 x 800 window, 55 degrees
};

// The order is used below. Entries 0 to 6 are the panels by station number, 7 is the clue of
// station 0, 8 that of station 2, and 9 to 11 the three clues of station 6. Inserting a row means
// adjusting those indices. Rectangles are left, right, top, bottom.
const ViewCase kViews[] = {
    {"Panel_Station0", {-14, 15.3f, 16.6f}, {0, 0, 1}, {90, 910, 92, 708}},
    {"Panel_Station1", {6.8f, 15.5f, -4.8f}, {1, 0, 0}, {126, 874, 120, 680}},
    {"Panel_Station2", {24, 13.8f, 15}, {0, 0, 1}, {113, 887, 110, 690}},
    {"Panel_Station3", {64.8f, 15.5f, 15}, {0, 0, 1}, {113, 887, 110, 690}},
    {"Panel_Station4", {108.23f, 12.5f, 8.63f}, {1, 0, 0}, {98, 902, 99, 701}},
    {"Panel_Station5", {82.59f, 12.4f, 14.49f}, {0, 0, 1}, {107, 893, 106, 694}},
    {"Panel_Station6", {75.9478f, 11.873806f, -42.572964f}, {-1, 0, 0}, {187, 812, 166, 635}},
    {"Clue_Vault_Code", {-3.09f, 15.38f, 10.68f}, {0, 0, -1}, {267, 757, 216, 584}},
    {"Clue_Room4_Board", {111.72f, 15.3f, 13.92f}, {-1, 0, 0}, {219, 781, 260, 540}},
    {"Clue_BoothA_Digit", {74.97f, 18.7f, -20.7f}, {0.32f, 0.09f, -0.93f}, {330, 649, 222, 575}},
    {"Clue_BoothB_Digit", {77.6f, 15.7f, -52.75f}, {0.73f, -0.02f, 0.68f}, {242, 758, 142, 654}},
    {"Clue_BoothC_Digit", {111.19f, 15.73f, -41.8f}, {-0.99f, -0.03f, 0.01f}, {348, 653, 249, 552}},
};

TEST_F(LevelValidation, EveryViewSeesItsPictureWholeAndUnblocked) {
    for (const ViewCase& v : kViews) {
        // The station's views use exactly these points.
        int i = meshIndex(meshes(), v.picture);
        ASSERT_GE(i, 0) << v.picture;
        ScreenRect r = screenRect(meshes()[i], v.eye, v.direction);
        EXPECT_NEAR(r.x0, v.expected.x0, 5) << v.picture;
        EXPECT_NEAR(r.x1, v.expected.x1, 5) << v.picture;
        EXPECT_NEAR(r.y0, v.expected.y0, 5) << v.picture;
        EXPECT_NEAR(r.y1, v.expected.y1, 5) << v.picture;
        const std::vector<Vertex>& q = meshes()[i].vertices;
        for (float a : {0.05f, 0.5f, 0.95f})
            for (float b : {0.05f, 0.5f, 0.95f}) {
                // Spans the picture by its two edges from corner 0, which needs the corners stored
                // in order around the quad. The factors 0.05, 0.5 and 0.95 give nine points just
                // inside the border.
                glm::vec3 p = q[0].position + (q[1].position - q[0].position) * a + (q[3].position - q[0].position) * b;
                // Runs 1% past the picture, so that rounding cannot end the ray just short of it.
                auto hit = firstHit(meshes(), v.eye, v.eye + (p - v.eye) * 1.01f, true);
                ASSERT_TRUE(hit.has_value()) << v.picture;
                EXPECT_EQ(meshes()[hit->mesh].name, v.picture) << "in front: " << meshes()[hit->mesh].name;
            }
        // No eye inside or touching a wall.
        for (const Mesh& m : meshes()) {
            // Leaves out the large decorations, whose single bounding box also covers open space
            // in which an eye may well stand.
            if (m.vertices.size() >= 100) continue;
            EXPECT_GE(pointDistance(boundsOf(m), v.eye), 0.15f) << v.picture << " eye against " << m.name;
        }
    }
    // The stations hold the same viewpoints.
    const PuzzleState fresh = makePuzzleState();
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(fresh.stations[k].codeViewPoint, kViews[k].eye);
        // ... and know how far before them their panels hang.
        const Mesh& panel = meshes()[meshIndex(meshes(), kViews[k].picture)];
        // Projects one corner on the view direction. Any corner would do, since the view is square
        // to the panel and the sideways part drops out. The mesh lookup needs no check here: the
        // loop above has already asserted that the names exist.
        EXPECT_NEAR(glm::dot(panel.vertices[0].position - kViews[k].eye, kViews[k].direction),
                    fresh.stations[k].panelDistance, 0.01f)
            << kViews[k].picture;
    }
    EXPECT_EQ(fresh.stations[0].clueViews[0].point, kViews[7].eye);
    EXPECT_EQ(fresh.stations[2].clueViews[0].point, kViews[8].eye);
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(fresh.stations[6].clueViews[c].point, kViews[9 + c].eye);
}

TEST_F(LevelValidation, LightsStandClearAndTheFireworksAreSeenFromTheStart) {
    const glm::vec3 lights[] = {{92.4f, 12, 5.54f}, {-20, 12, 3}, {90.01f, 12.67f, -50.09f}};
    for (glm::vec3 light : lights)
        for (const Mesh& m : meshes()) {
            // A band or the signs spread over whole wings: each of their
            // quads keeps the distance.
            if (isWayDecoration(m)) {
                for (const Aabb& quad : quadBounds(m)) EXPECT_GE(pointDistance(quad, light), 1.0f) << m.name;
                continue;
            }
            EXPECT_GE(pointDistance(boundsOf(m), light), 1.0f) << m.name;
        }
    // In the very first frame (eye at the start looking north) the three
    // fireworks show at the left edge, seen through glass only.
    const glm::vec3 fireworks[] = {{-50, 17, -45}, {-60, 17, -55}, {-50, 23, -45}};
    const glm::vec2 onScreen[] = {{68, 320}, {10, 334}, {68, 224}};
    for (int i = 0; i < 3; ++i) {
        // The ray must meet nothing on its way to the firework. Glass in between has to be passed
        // over by this call for the check to hold.
        auto hit = firstHit(meshes(), glm::vec3(-23, 12, 3), fireworks[i]);
        EXPECT_FALSE(hit.has_value()) << "blocked by " << (hit ? meshes()[hit->mesh].name : "");
        // For the first firework, 27 left, 5 up and 48 ahead of the eye: half the height over the
        // tangent of 27.5 degrees is about 768, so x = 500 - 768 * 27 / 48 = 68 and y = 400 - 768
        // * 5 / 48 = 320.
        glm::vec2 at = toScreen(glm::vec3(-23, 12, 3), glm::vec3(0, 0, -1), fireworks[i]);
        EXPECT_NEAR(at.x, onScreen[i].x, 5) << i;
        EXPECT_NEAR(at.y, onScreen[i].y, 5) << i;
    }
}

TEST_F(LevelValidation, TheWalkingRouteKeepsItsDistanceFromEverySolid) {
    // Entry k is walked with stations 0 to k-1 solved and starts where the previous one ended. The
    // last leg goes back and forth to visit the three eye points before station 6.
    const std::vector<std::vector<glm::vec2>> route = {
        {{-23, 3}, {-14, 9}},
        {{-14, 9}, {-10, -8}, {2, -8}, {2, -3}},
        {{2, -3}, {6, 4}, {6, 12}, {20, 11}},
        {{20, 11}, {38, 14}, {52, 14}, {60, 11}},
        {{60, 11}, {65, 10}, {65, -2}, {95, -3}, {104, 6}},
        {{104, 6}, {95, -3}, {79, 1}, {79, 11}, {86, 11}},
        {{86, 11}, {79, 11}, {79, 1}, {90, -5}, {90, -16}, {88, -16}, {90, -35}, {73.5f, -38}, {73.5f, -44},
         {73.5f, -38}, {95, -35}, {119, -35}, {119, -41.8f}, {119, -35}, {82, -35}, {82, -40}},
    };
    for (size_t stage = 0; stage < route.size(); ++stage) {
        if (stage > 0) solveStations(stage);
        // Collected after solving, so that opened obstacles no longer count where they stood.
        std::vector<Blocker> blocking = blockers(meshes());
        for (size_t i = 0; i + 1 < route[stage].size(); ++i) {
            glm::vec2 a = route[stage][i], b = route[stage][i + 1];
            // Keeps samples at most 0.1 apart, and the added 1 prevents a division by zero for a
            // segment of no length. The first segment is 10.82 long, giving 109 steps of about
            // 0.099.
            int steps = static_cast<int>(glm::length(b - a) / 0.1f) + 1;
            float worst = 1e9f;
            for (int s = 0; s <= steps; ++s) {
                glm::vec2 p = a + (b - a) * (static_cast<float>(s) / steps);
                worst = std::min(worst, clearance(blocking, p.x, p.y));
            }
            // The same 1.3 that the progression test uses for its wide body, which leaves 0.35
            // beyond the capsule's radius of 0.95.
            EXPECT_GE(worst, 1.3f) << "stage " << stage << " segment " << i;
        }
        undoDisplacements();
        resetPuzzles();
    }
}

}  // namespace
