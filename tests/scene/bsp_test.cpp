// The transparency tree: sorting quads, cutting them at splitter planes,
// building the tree and walking it back to front; no GL needed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/model.h"
#include "tests/scene/scene_fixtures.h"

using namespace scene_fixtures;

namespace {

// visitTransparent hands out indices into model.meshes in drawing order, so clones appended by a
// cut are listed too.
std::vector<std::string> transparentOrder(const Model& model, float camX, float camZ = 0) {
    std::vector<std::string> names;
    model.visitTransparent(camX, camZ, [&](unsigned int i) { names.push_back(model.meshes[i].name); });
    return names;
}

// Builds the tree the way the import does and returns what it printed.
std::string cutAndBuild(Model& model) {
    // Cutting comes first: a quad still crossing a node's plane fits neither subtree and would be
    // reported and left out. An empty return means neither step reported anything.
    testing::internal::CaptureStdout();
    model.cutOtherQuads();
    model.buildTree();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The plane is x = c: 1 means above it, -1 below, 0 crossing and -2 wholly inside. Because
// touching is not crossing, the two halves of a cut quad can share the cut line and still count as
// on opposite sides.
TEST(Bsp, ClassifyMeshAgainstAPlane) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x0, x1, c;
        int expected;
    } cases[] = {
        {4, 6, 3, 1},   {4, 6, 4, 1},    // wholly above, touching allowed
        {4, 6, 7, -1},  {4, 6, 6, -1},   // wholly below
        {4, 6, 5, 0},                    // straddles
        {5, 5, 5, -2},                   // every vertex in the plane
        {nan, nan, 5, -2},               // NaN counts as in the plane
    };
    for (const Case& c : cases) {
        Mesh quad = makeSlanted("q", c.x0, 0, c.x1, 1);
        EXPECT_EQ(classifyMesh(c.c, quad), c.expected) << c.x0 << ".." << c.x1 << " against " << c.c;
    }
}

// A transparent quad of constant x is listed as a splitter; the tilted one and the one of constant
// z go to otherQuads. Both lists hold indices into model.meshes.
TEST(Bsp, RegistrationSortsQuadsAndSetsTheirFootprint) {
    Model model;
    addMesh(model, makeSplitter("Splitter", 4, 3, -1));               // z runs downwards
    addMesh(model, makeSlanted("Other", -34, -12.5f, -19, -12.48f));  // tilted in z
    addMesh(model, makeSlanted("FacingZ", 2, 5, 6, 5));               // plane of constant z
    // By shape this would be a splitter; the last argument, 1.0, makes it opaque and keeps index 3
    // out of both lists.
    Mesh opaqueQuad = makeSplitter("Opaque", 9, 0, 1, 1.0f);
    addMesh(model, opaqueQuad);
    Mesh six = makeSplitter("Six", 9);
    // Repeating the first corner stays in the plane x = 9, so only the count of six vertices keeps
    // this mesh from being registered.
    six.vertices.resize(6, six.vertices[0]);
    addMesh(model, six);

    EXPECT_EQ(model.splitterQuads, (std::vector<unsigned int>{0}));
    EXPECT_EQ(model.otherQuads, (std::vector<unsigned int>{1, 2}));
    struct Footprint {
        unsigned int mesh;
        float x0, z0, x1, z1;
    } footprints[] = {
        {0, 4, -1, 4, 3},  // ends swapped so the first has the smaller z
        {1, -34, -12.5f, -19, -12.48f},
        {2, 2, 5, 6, 5},   // runs along x instead of ending at the origin
        {4, 0, 0, 0, 0},   // never registered
    };
    for (const Footprint& f : footprints) {
        const Mesh& m = model.meshes[f.mesh];
        EXPECT_FLOAT_EQ(m.segX0, f.x0) << m.name;
        EXPECT_FLOAT_EQ(m.segZ0, f.z0) << m.name;
        EXPECT_FLOAT_EQ(m.segX1, f.x1) << m.name;
        EXPECT_FLOAT_EQ(m.segZ1, f.z1) << m.name;
    }
}

TEST(Bsp, ThreeSplittersAreDrawnBackToFront) {
    Model model;
    addMesh(model, makeSplitter("x4", 4));
    addMesh(model, makeSplitter("x6", 6));
    addMesh(model, makeSplitter("x8", 8));
    EXPECT_EQ(cutAndBuild(model), "");
    ASSERT_NE(model.bspRoot, nullptr);
    // The last splitter added becomes the root, here x8. For a camera at x 7 the walk takes the
    // far side, x > 8, first, which is empty, then x8, then the near side, where x4 lies beyond
    // x6.
    EXPECT_EQ(model.bspRoot->mesh, 2u);

    struct Case {
        float camX;
        std::vector<std::string> order;
    } cases[] = {
        {2, {"x8", "x6", "x4"}},
        {10, {"x4", "x6", "x8"}},
        {7, {"x8", "x4", "x6"}},
    };
    for (const Case& c : cases) EXPECT_EQ(transparentOrder(model, c.camX), c.order) << "camera x " << c.camX;

    // A moved quad is still ordered where it was imported.
    model.meshes[2].moved = true;
    model.meshes[2].offset = glm::vec3(-10, 0, 0);
    EXPECT_EQ(transparentOrder(model, 7), (std::vector<std::string>{"x8", "x4", "x6"}));
}

// With the camera in the root's own plane neither side is farther away. The tie goes the way of a
// camera below the plane: front subtree, node, back subtree.
TEST(Bsp, CameraInTheNodesPlaneDrawsTheFrontSubtreeFirst) {
    Model model;
    addMesh(model, makeSplitter("x4", 4));
    addMesh(model, makeSplitter("x8", 8));
    addMesh(model, makeSplitter("x6", 6));  // the root
    cutAndBuild(model);
    EXPECT_EQ(classifyMesh(6, model.meshes[2]), -2);
    EXPECT_EQ(transparentOrder(model, 6), (std::vector<std::string>{"x8", "x6", "x4"}));
}

TEST(Bsp, AnOtherQuadIsCutAtASplitterIntoTwoParts) {
    Model model;
    // The pane runs from (3, 0) to (7, 4) in x and z, so x = 5 meets it at z = (5 - 3) / (7 - 3) *
    // 4 = 2. That is outside the splitter's z range of -1 to 1: the whole plane cuts, not just the
    // quad's extent.
    addMesh(model, makeSlanted("Window", 3, 0, 7, 4));
    addMesh(model, makeSplitter("Splitter", 5, -1, 1));
    EXPECT_EQ(cutAndBuild(model), "");

    ASSERT_EQ(model.meshes.size(), 3u);
    const Mesh& kept = model.meshes[0];
    const Mesh& piece = model.meshes[2];
    EXPECT_EQ(kept.name, "Window");
    EXPECT_EQ(piece.name, "Window-clone");
    // The shortened original keeps index 0 and the clone is appended, so the splitter's index 1
    // stays right.
    EXPECT_EQ(model.otherQuads, (std::vector<unsigned int>{0, 2}));
    // The corners beyond the plane move onto the cut line at z 2.
    for (int i = 0; i < 4; ++i) {
        // Corners 0 and 3 are the end at (3, 0), corners 1 and 2 the end at (7, 4).
        const float x = i == 0 || i == 3 ? 3.0f : 7.0f;
        const float z = i == 0 || i == 3 ? 0.0f : 4.0f;
        EXPECT_EQ(kept.vertices[i].position, x > 5 ? glm::vec3(5, kept.vertices[i].position.y, 2)
                                                   : glm::vec3(x, kept.vertices[i].position.y, z));
        EXPECT_EQ(piece.vertices[i].position, x < 5 ? glm::vec3(5, piece.vertices[i].position.y, 2)
                                                    : glm::vec3(x, piece.vertices[i].position.y, z));
    }
    EXPECT_FLOAT_EQ(kept.segX0, 3);
    EXPECT_FLOAT_EQ(kept.segX1, 5);
    EXPECT_FLOAT_EQ(kept.segZ1, 2);
    EXPECT_FLOAT_EQ(piece.segX0, 5);
    EXPECT_FLOAT_EQ(piece.segZ0, 2);
    EXPECT_FLOAT_EQ(piece.segX1, 7);

    // Each half touches x = 5 but no longer crosses it, so the build can hang one under back and
    // the other under front.
    EXPECT_EQ(classifyMesh(5, kept), -1);
    EXPECT_EQ(classifyMesh(5, piece), 1);
    ASSERT_NE(model.bspRoot, nullptr);
    ASSERT_NE(model.bspRoot->back, nullptr);
    ASSERT_NE(model.bspRoot->front, nullptr);
    EXPECT_EQ(model.bspRoot->back->mesh, 0u);
    EXPECT_EQ(model.bspRoot->front->mesh, 2u);
    EXPECT_EQ(transparentOrder(model, 0), (std::vector<std::string>{"Window-clone", "Splitter", "Window"}));
}

// A quad that gives 0 or -2 against a node's plane has no subtree to go to. In the first case B,
// added last, is the root and A gives -2 against x = 4; in the second, Straddler spans -1 to 3 and
// gives 0 against x = 0.
TEST(Bsp, QuadsThatCannotBeSortedAreReportedAndDrawnOnlyWithoutTheTree) {
    struct Case {
        const char* what;
        std::vector<Mesh> meshes;
        std::string leftOut;
    } cases[] = {
        {"two splitters in one plane", {makeSplitter("A", 4), makeSplitter("B", 4, 2, 3)}, "A"},
        {"an other quad straddling another's plane",
         // Straddler is cut by nothing (no splitter near it) and Node, the last
         // other quad, becomes a node whose plane is its first corner's x = 0.
         {makeSlanted("Straddler", -1, 0, 3, 1), makeSlanted("Node", 0, 5, 2, 6), makeSplitter("Root", 10)},
         "Straddler"},
    };
    for (Case& c : cases) {
        Model model;
        for (Mesh& mesh : c.meshes) addMesh(model, mesh);
        EXPECT_EQ(cutAndBuild(model), "SHOULD NOT HAPPEN!!\n") << c.what;
        std::vector<std::string> withTree = transparentOrder(model, -20);
        EXPECT_EQ(std::count(withTree.begin(), withTree.end(), c.leftOut), 0) << c.what;
        // The flag changes only the walk: import order still contains the quad the tree left out.
        model.useBsp = false;
        std::vector<std::string> inImportOrder;
        for (const Mesh& mesh : c.meshes) inImportOrder.push_back(mesh.name);
        EXPECT_EQ(transparentOrder(model, -20), inImportOrder) << c.what;
    }
}

TEST(Bsp, TheBKeyOrderAndNonQuadTransparentMeshes) {
    Model model;
    addMesh(model, makeSplitter("x4", 4));
    Mesh six = makeSplitter("Six", 5);
    six.vertices.resize(6, six.vertices[0]);
    addMesh(model, six);
    addMesh(model, makeSplitter("Wall", 0, 0, 1, 1.0f));  // opaque: never in the transparent phase
    addMesh(model, makeSplitter("x8", 8));
    cutAndBuild(model);

    EXPECT_EQ(transparentOrder(model, 10), (std::vector<std::string>{"x4", "x8"}));
    model.useBsp = false;  // B
    EXPECT_EQ(transparentOrder(model, 10), (std::vector<std::string>{"x4", "Six", "x8"}));
    model.useBsp = true;   // B again: the tree is untouched
    EXPECT_EQ(transparentOrder(model, 10), (std::vector<std::string>{"x4", "x8"}));
}

// Other quads alone make no tree, and with a null root the walk falls back to import order
// although useBsp was not switched off. The notice needs a transparent mesh: the opaque-only model
// prints nothing.
TEST(Bsp, WithoutASplitterThereIsNoTreeAndTransparentMeshesKeepImportOrder) {
    Model model;
    addMesh(model, makeSlanted("Pane", 0, 0, 2, 0));
    Mesh six = makeSplitter("Six", 5);
    six.vertices.resize(6, six.vertices[0]);
    addMesh(model, six);
    addMesh(model, makeSlanted("Pane2", 3, 0, 5, 1));
    EXPECT_EQ(cutAndBuild(model),
              "BSP: no splitter quad among the transparent meshes; drawing them in import order\n");
    EXPECT_EQ(model.bspRoot, nullptr);
    EXPECT_EQ(transparentOrder(model, 10), (std::vector<std::string>{"Pane", "Six", "Pane2"}));

    Model opaqueOnly;
    addMesh(opaqueOnly, makeSplitter("Wall", 0, 0, 1, 1.0f));
    EXPECT_EQ(cutAndBuild(opaqueOnly), "");
    EXPECT_TRUE(transparentOrder(opaqueOnly, 0).empty());
}

// The level's four windows: two splitters and two panes that the screen's
// plane x = -26 cuts, ordered from the start and from behind the screen.
TEST(Bsp, TheLevelsWindows) {
    Model model;
    addMesh(model, makeSplitter("Glass_West", -34.5f, -3, -11, 0.4f));
    addMesh(model, makeSlanted("Glass_North_low", -34, -12.5f, -19, -12.48f, 0.4f));
    addMesh(model, makeSlanted("Glass_North_high", -34, -12.5f, -19, -12.48f, 0.4f));
    addMesh(model, makeSplitter("Glass_Screen", -26, -1, -11.5f, 0.3f));
    EXPECT_EQ(cutAndBuild(model), "");

    ASSERT_EQ(model.meshes.size(), 6u);
    EXPECT_EQ(model.meshes[4].name, "Glass_North_low-clone");
    EXPECT_EQ(model.meshes[5].name, "Glass_North_high-clone");
    const BspNode* root = model.bspRoot.get();
    ASSERT_TRUE(root && root->front && root->back && root->front->front && root->back->front &&
                root->back->back);
    // The cut leaves halves from -34 to -26 and clones from -26 to -19. In front of the screen the
    // last clone becomes the node, with its first corner's x, -26, as the plane; the low clone
    // only touches that and goes to its front.
    EXPECT_EQ(model.meshes[root->mesh].name, "Glass_Screen");
    EXPECT_EQ(model.meshes[root->front->mesh].name, "Glass_North_high-clone");
    EXPECT_EQ(model.meshes[root->front->front->mesh].name, "Glass_North_low-clone");
    // Here the node's plane is x = -34: the low half, -34 to -26, goes to its front and
    // Glass_West, at -34.5, to its back.
    EXPECT_EQ(model.meshes[root->back->mesh].name, "Glass_North_high");
    EXPECT_EQ(model.meshes[root->back->front->mesh].name, "Glass_North_low");
    EXPECT_EQ(model.meshes[root->back->back->mesh].name, "Glass_West");

    // Camera x -23 is above both -26 and -34, so each node's back subtree is drawn first.
    EXPECT_EQ(transparentOrder(model, -23, 3),
              (std::vector<std::string>{"Glass_West", "Glass_North_high", "Glass_North_low", "Glass_Screen",
                                        "Glass_North_high-clone", "Glass_North_low-clone"}));
    // Camera x -30 is below -26 but above -34: the clones now come first, low before high, while
    // Glass_West stays on the far side of its node.
    EXPECT_EQ(transparentOrder(model, -30, -3),
              (std::vector<std::string>{"Glass_North_low-clone", "Glass_North_high-clone", "Glass_Screen",
                                        "Glass_West", "Glass_North_high", "Glass_North_low"}));
}
