// Importing small OBJ fixtures through Assimp on the real driver: records,
// materials, shared textures, failures, GPU layout and collision shapes.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "physics/physics_world.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "tests/scene/scene_fixtures.h"

using namespace scene_fixtures;

namespace {

// Writes small OBJ levels with their materials and pictures to a temporary folder, imports them
// through Model and compares the records, the GL objects and the console text with values worked
// out by hand. Four of the tests share the level below, which LevelFixture puts on disk; the
// others write their own files. A GlContext has to exist before a Model is built, while a
// LevelRead can come earlier. Stdout is captured around each import because load failures are
// reported there, and in two tests that text is itself checked.
const char* kMaterials = R"(newmtl red_stone
Ka 0 0 0
Kd 1 0 0
map_Kd tex/stone.png
newmtl green_stone
Ka 0 0 0
Kd 0 1 0
map_Kd tex/stone.png
newmtl lost
Kd 1 1 1
map_Kd nothere.png
newmtl grey
Kd 1 1 1
map_Kd grey.png
newmtl glass_a
Ka 0 0 0
Kd 0.5 0.5 0.5
d 0.5
map_bump height_a.png
newmtl glass_b
Ka 0 0 0
Kd 0.5 0.5 0.5
d 0.25
map_bump height_b.png
newmtl plain
newmtl full
Ka 0.1 0.2 0.3
Kd 0.4 0.5 0.6
Ks 0.7 0.8 0.9
Ke 0.25 0.5 0.75
Ns 32
map_Kd tex/stone.png
map_Ks shine.png
norm normal.png
)";

// Shared corners: v 1-4 a quad in the plane z = -2, v 5-8 glass planes.
const char* kLevel = R"(mtllib level.mtl
v 1 1 -2
v 3 1 -2
v 3 3 -2
v 1 3 -2
v 5 0 -1
v 5 0 1
v 5 2 1
v 5 2 -1
v 6 0 -1
v 6 0 1
v 6 2 1
v 6 2 -1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
vn -1 0 0
o PHYSX_MOVE_3_Gate
usemtl red_stone
f 1/1/1 2/2/1 3/3/1 4/4/1
o Cube.007
usemtl green_stone
f 1/1/1 2/2/1 3/3/1
o Lost
usemtl lost
f 1/1/1 2/2/1 3/3/1
o Grey
usemtl grey
f 1/1/1 2/2/1 3/3/1
o GlassA
usemtl glass_a
f 5/1/2 6/2/2 7/3/2 8/4/2
o GlassB
usemtl glass_b
f 9/1/2 10/2/2 11/3/2 12/4/2
o Bare
usemtl plain
f 1 2 3
o Full
usemtl full
f 1/1/1 2/2/1 3/3/1 4/4/1
)";

// Puts the shared level on disk. The file nothere.png, which the material lost names, is not
// written, so that import takes the path for a missing picture. The stone is 4 x 4 and the rest 2
// x 2, which gives the texture size test two different widths to halve.
struct LevelFixture {
    TempDir dir;
    LevelFixture() {
        // The PNG writer opens its path as given and creates no folders, so tex has to exist
        // before stone.png is written into it.
        std::filesystem::create_directories(dir.file("tex"));
        writeSolidPng(dir.file("tex/stone.png"), 4, 4, 3, {200, 100, 50, 255});
        // A single channel makes this the picture that is found but refused as an unsupported
        // format. Only the first colour component, 128, reaches the file.
        writeSolidPng(dir.file("grey.png"), 2, 2, 1, {128, 0, 0, 0});
        writeSolidPng(dir.file("height_a.png"), 2, 2, 3, {1, 1, 1, 255});
        writeSolidPng(dir.file("height_b.png"), 2, 2, 3, {2, 2, 2, 255});
        writeSolidPng(dir.file("shine.png"), 2, 2, 3, {3, 3, 3, 255});
        writeSolidPng(dir.file("normal.png"), 2, 2, 4, {128, 128, 255, 255});
        dir.write("level.mtl", kMaterials);
        dir.write("level.obj", kLevel);
    }
};

}  // namespace

TEST(ModelImport, MeshesMaterialsAndSharedTextures) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    LevelFixture fixture;
    const std::string& dir = fixture.dir.path;
    testing::internal::CaptureStdout();
    Model model(fixture.dir.file("level.obj"));
    // The whole text is compared, so one more line or another order fails as well. The missing
    // file comes before the grey one, as Lost comes before Grey in the level.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Texture failed to load: " + dir + "/nothere.png\n"
              "Unsupported Texture format!" + dir + "/grey.png\n");
    EXPECT_EQ(model.folder, dir);

    // The texture fields are positions in model.textures, with -1 for a map the material lacks.
    // Positions follow first use: the stone gets 0 and is shared by the Gate, Cube.007 and Full,
    // while Lost and Grey keep records 1 and 2 although their pictures could not be used. A
    // four-cornered face gives 4 vertices and 6 indices, a triangle 3 and 3.
    struct Expected {
        const char* name;
        size_t vertices, indices;
        int diffuseTexture, specularTexture, normalTexture, heightTexture;
        float opacity;
    } expected[] = {
        {"PHYSX_MOVE_3_Gate", 4, 6, 0, -1, -1, -1, 1},
        {"Cube.007", 3, 3, 0, -1, -1, -1, 1},
        {"Lost", 3, 3, 1, -1, -1, -1, 1},
        {"Grey", 3, 3, 2, -1, -1, -1, 1},
        {"GlassA", 4, 6, -1, -1, -1, 3, 0.5f},
        {"GlassB", 4, 6, -1, -1, -1, 3, 0.5f},  // registry: GlassA's opacity and height map
        {"Bare", 3, 3, -1, -1, -1, -1, 1},
        {"Full", 4, 6, 0, 5, 6, -1, 1},
    };
    // An assertion and not an expectation, because the loop and the checks after it index meshes
    // up to 7.
    ASSERT_EQ(model.meshes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Mesh& mesh = model.meshes[i];
        EXPECT_EQ(mesh.name, e.name);
        EXPECT_EQ(mesh.vertices.size(), e.vertices) << e.name;
        EXPECT_EQ(mesh.indices.size(), e.indices) << e.name;
        EXPECT_EQ(mesh.material.diffuseTexture, e.diffuseTexture) << e.name;
        EXPECT_EQ(mesh.material.specularTexture, e.specularTexture) << e.name;
        EXPECT_EQ(mesh.material.normalTexture, e.normalTexture) << e.name;
        EXPECT_EQ(mesh.material.heightTexture, e.heightTexture) << e.name;
        EXPECT_FLOAT_EQ(mesh.material.opacity, e.opacity) << e.name;
        EXPECT_NE(mesh.vao, 0u) << e.name;
        EXPECT_TRUE(mesh.visible);
        EXPECT_FALSE(mesh.culled);
        EXPECT_FALSE(mesh.moved);
    }
    // The quad is split as a fan from its first corner: triangles 0 1 2 and 0 2 3, sharing the
    // diagonal from 0 to 2.
    EXPECT_EQ(model.meshes[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // One record per file; height_b.png was loaded for GlassB before its
    // material merged into GlassA's entry.
    const char* files[] = {"tex/stone.png", "nothere.png", "grey.png", "height_a.png",
                           "height_b.png", "shine.png", "normal.png"};
    ASSERT_EQ(model.textures.size(), std::size(files));
    for (size_t i = 0; i < std::size(files); ++i) {
        EXPECT_EQ(model.textures[i].fileName, files[i]);
        // Holds for the two failed files too: their records keep a nonzero texture name, so a mesh
        // that points at them still has something to bind.
        EXPECT_NE(model.textures[i].id, 0u);
    }
    EXPECT_EQ(model.textures[0].channels, 3);
    EXPECT_EQ(model.textures[6].channels, 4);
    // Eight materials are used and one pair merges: glass_b differs from glass_a in opacity and
    // height map only, and those do not keep them apart. The two stones stay separate, as their
    // diffuse colours differ.
    EXPECT_EQ(model.materials.size(), 7u);

    const MaterialColors& full = model.meshes[7].material;
    EXPECT_EQ(full.ambient, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(full.diffuse, glm::vec3(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(full.specular, glm::vec3(0.7f, 0.8f, 0.9f));
    EXPECT_EQ(full.emissive, glm::vec3(0.25f, 0.5f, 0.75f));
    EXPECT_FLOAT_EQ(full.shininess, 32);
    EXPECT_EQ(model.meshes[0].material.diffuse, glm::vec3(1, 0, 0));
    EXPECT_EQ(model.meshes[6].material.diffuse, glm::vec3(0.6f));  // the importer's default

    // Vertex fields: flipped v, normals and tangents where the file has them,
    // zero where it has none.
    const Vertex& corner = model.meshes[0].vertices[0];
    EXPECT_EQ(corner.position, glm::vec3(1, 1, -2));
    EXPECT_EQ(corner.normal, glm::vec3(0, 0, 1));
    // The file's first vt is 0 0 and the import stores 1 - v, so v = 0 becomes 1 while u is
    // unchanged.
    EXPECT_EQ(corner.uv, glm::vec2(0, 1));
    EXPECT_NE(corner.tangent, glm::vec3(0));
    EXPECT_NE(corner.bitangent, glm::vec3(0));
    // Mesh 6 is Bare, whose face is written as plain position numbers, without vt or vn. With no
    // normals or texture coordinates there is nothing to build tangents from either.
    for (const Vertex& v : model.meshes[6].vertices) {
        EXPECT_EQ(v.normal, glm::vec3(0));
        EXPECT_EQ(v.uv, glm::vec2(0));
        EXPECT_EQ(v.tangent, glm::vec3(0));
        EXPECT_EQ(v.bitangent, glm::vec3(0));
    }

    // The two glass planes are splitters; the later one is the root.
    EXPECT_EQ(model.splitterQuads, (std::vector<unsigned int>{4}));
    // Mesh 5, GlassB, has become the root, which is why the list above holds GlassA's index 4
    // alone. The assertion stops the test before the next line would read through a null root.
    ASSERT_NE(model.bspRoot, nullptr);
    EXPECT_EQ(model.bspRoot->mesh, 5u);

    // Boxes start from the first vertex: this one stays clear of the origin.
    EXPECT_EQ(model.meshes[0].boundsMin, glm::vec3(1, 1, -2));
    // All four corners of the Gate lie at z = -2, so the box is flat. A box grown from the origin
    // would reach from (0, 0, -2) to (3, 3, 0) instead.
    EXPECT_EQ(model.meshes[0].boundsMax, glm::vec3(3, 3, -2));
}

TEST(ModelImport, VertexArrayMatchesTheVertexRecord) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    LevelFixture fixture;
    testing::internal::CaptureStdout();
    Model model(fixture.dir.file("level.obj"));
    testing::internal::GetCapturedStdout();
    const Mesh& mesh = model.meshes[0];
    // The element buffer binding belongs to the vertex array, so the query below reports this
    // mesh's buffer only while its array is bound. The attribute queries in the loop depend on the
    // same binding.
    glBindVertexArray(mesh.vao);
    GLint elementBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(static_cast<unsigned int>(elementBuffer), mesh.ebo);
    // Float counts and byte offsets of position, normal, uv, tangent and bitangent, in order of
    // attribute location. Each offset is the sum of the sizes before it: 3 floats put the normal
    // at 12, 3 more the uv at 24, and its 2 floats the tangent at 32. The bitangent ends at 44 +
    // 12 = 56, the stride. A new or moved field in Vertex changes this table, the stride and the
    // buffer size below.
    const struct {
        GLint size;
        uintptr_t offset;
    } layout[] = {{3, 0}, {3, 12}, {2, 24}, {3, 32}, {3, 44}};
    for (GLuint location = 0; location < 5; ++location) {
        // The normalized flag starts at 1, so a query that wrote nothing could not pass for
        // GL_FALSE.
        GLint enabled = 0, size = 0, type = 0, stride = 0, normalized = 1, buffer = 0;
        void* offset = nullptr;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(enabled, GL_TRUE) << location;
        EXPECT_EQ(size, layout[location].size) << location;
        EXPECT_EQ(type, GL_FLOAT) << location;
        EXPECT_EQ(stride, 56) << location;
        EXPECT_EQ(normalized, GL_FALSE) << location;
        EXPECT_EQ(static_cast<unsigned int>(buffer), mesh.vbo) << location;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), layout[location].offset) << location;
    }
    glBindVertexArray(0);
    GLint bytes = 0;
    // The array buffer binding is not part of the vertex array, so the buffer has to be bound by
    // itself before its size is read. Four vertices of 56 bytes make 224.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 4 * 56);
}

// The game reads its level while its window opens: the read needs no GL
// context, gives the model the file would give, and one never used (a
// window that failed to open) is let go without waiting on its decoders.
TEST(ModelImport, ALevelReadBeforeTheContextGivesTheSameModel) {
    LevelFixture fixture;
    const std::string path = fixture.dir.file("level.obj");
    { LevelRead unused(path); }
    // Built ahead of the GlContext on purpose of the test: moving it below would no longer show
    // that reading works without one.
    LevelRead early(path);

    GlContext gl;
    ASSERT_TRUE(gl.ok());
    testing::internal::CaptureStdout();
    Model direct(path);
    const std::string directOutput = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    // The capture started after the read was made, so equal output means that the messages about
    // nothere.png and grey.png come out while the Model is built, as they do for a direct import.
    Model read(early);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), directOutput);

    EXPECT_EQ(read.folder, direct.folder);
    ASSERT_EQ(read.meshes.size(), direct.meshes.size());
    for (size_t i = 0; i < read.meshes.size(); ++i) {
        EXPECT_EQ(read.meshes[i].name, direct.meshes[i].name);
        EXPECT_EQ(read.meshes[i].indices, direct.meshes[i].indices);
        EXPECT_EQ(read.meshes[i].material.diffuseTexture, direct.meshes[i].material.diffuseTexture);
        EXPECT_NE(read.meshes[i].vao, 0u);
    }
    ASSERT_EQ(read.textures.size(), direct.textures.size());
    for (size_t i = 0; i < read.textures.size(); ++i) {
        EXPECT_EQ(read.textures[i].fileName, direct.textures[i].fileName);
        EXPECT_EQ(read.textures[i].width, direct.textures[i].width);
    }
}

// The fast picture's textures: loaded without their largest level, then
// whole again (read from their files) and smaller again (copied down), the
// meshes keeping their records.
TEST(ModelImport, TexturesFollowTheLevelsThePictureLeavesOut) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    LevelFixture fixture;
    testing::internal::CaptureStdout();
    // The last argument is the number of largest levels to leave out: 1 halves each side, so the 4
    // x 4 stone arrives as 2 x 2 and the 2 x 2 pictures as single pixels.
    Model model(fixture.dir.file("level.obj"), nullptr, 1);
    testing::internal::GetCapturedStdout();
    // Asks GL for the width of level 0 of each usable texture, in record order, so that the result
    // can be compared directly with a list built from the records.
    auto sidesOnTheGlSide = [&model]() {
        std::vector<int> sides;
        for (const TextureRef& texture : model.textures) {
            if (texture.channels != 3 && texture.channels != 4) continue;  // failed: nothing to fit
            int width = 0;
            glBindTexture(GL_TEXTURE_2D, texture.id);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            sides.push_back(width);
        }
        return sides;
    };
    // The records keep the width of the file even when a smaller picture was uploaded. For this
    // level that gives 4, 2, 2, 2, 2, and halves of 2, 1, 1, 1, 1.
    std::vector<int> files;
    for (const TextureRef& texture : model.textures)
        if (texture.channels == 3 || texture.channels == 4) files.push_back(texture.width);
    ASSERT_FALSE(files.empty());
    std::vector<int> halves;
    for (int side : files) halves.push_back(side / 2);
    EXPECT_EQ(sidesOnTheGlSide(), halves);

    testing::internal::CaptureStdout();
    model.fitTextures(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sidesOnTheGlSide(), files);
    model.fitTextures(1);
    EXPECT_EQ(sidesOnTheGlSide(), halves);
    for (const TextureRef& texture : model.textures) EXPECT_NE(texture.id, 0u);
    // GL holds an error until it is asked for, so this one check also catches an error left unread
    // by the steps before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ModelImport, AFailedImportLeavesAnEmptyModel) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    dir.write("empty.obj", "");
    // Two ways to fail: a path whose folders do not exist, and a file that can be opened but holds
    // no geometry.
    const std::string paths[] = {dir.file("models/update/nothing.obj"), dir.file("empty.obj")};
    for (const std::string& path : paths) {
        testing::internal::CaptureStdout();
        Model model(path);
        std::string output = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix. The next check wants more than prefix and newline, so the
        // importer's own reason has to be in the text.
        EXPECT_EQ(output.rfind("ERROR::ASSIMP:: ", 0), 0u) << output;
        EXPECT_GT(output.size(), std::string("ERROR::ASSIMP:: \n").size()) << output;
        EXPECT_EQ(output.back(), '\n');
        EXPECT_TRUE(model.meshes.empty());
        EXPECT_TRUE(model.textures.empty());
        EXPECT_EQ(model.bspRoot, nullptr);
    }
}

TEST(ModelImport, ABareFileNameFindsTexturesInTheWorkingFolder) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    writeSolidPng(dir.file("wall.png"), 2, 2, 3, {10, 20, 30, 255});
    dir.write("room.mtl", "newmtl wall\nKd 1 1 1\nmap_Kd wall.png\n");
    dir.write("room.obj", "mtllib room.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                          "o Room\nusemtl wall\nf 1/1 2/2 3/3\n");
    // The bare name below is resolved against the working folder, so this has to be in place
    // before the Model is built and stay alive while it loads.
    InAssetsDir inside(dir.path);
    testing::internal::CaptureStdout();
    Model model("room.obj");
    // Silence shows that wall.png was found, since a missing picture would have printed a line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(model.folder, ".");
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0].width, 2);
}

// Only meshes under 100 vertices collide; every mesh gets its box anyway.
TEST(ModelImport, CollisionShapesStopAtOneHundredVertices) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    std::string obj = "o Tri99\n";
    int v = 0;
    for (int t = 0; t < 33; ++t) {  // 33 separate triangles, never merged: 99 vertices
        obj += "v " + std::to_string(10 + t) + " 1 0\nv " + std::to_string(11 + t) + " 1 0\nv " +
               std::to_string(10 + t) + " 2 1\n";
        // Face numbers in an OBJ start at 1 and run on through the whole file, so v is not reset
        // between objects: the first quad's corners are 100 to 103.
        obj += "f " + std::to_string(v + 1) + " " + std::to_string(v + 2) + " " + std::to_string(v + 3) + "\n";
        v += 3;
    }
    obj += "o Quad100\n";
    for (int q = 0; q < 25; ++q) {  // 25 separate quads: 100 vertices
        obj += "v " + std::to_string(10 + q) + " 5 0\nv " + std::to_string(11 + q) + " 5 0\nv " +
               std::to_string(11 + q) + " 6 0\nv " + std::to_string(10 + q) + " 6 0\n";
        obj += "f " + std::to_string(v + 1) + " " + std::to_string(v + 2) + " " + std::to_string(v + 3) +
               " " + std::to_string(v + 4) + "\n";
        v += 4;
    }
    dir.write("counts.obj", obj);
    testing::internal::CaptureStdout();
    // Has to come before the import, which is expected to give the model its level actor and the
    // smaller mesh its collision shape.
    physicsWorld.initPhysics();
    Model model(dir.file("counts.obj"));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(model.levelActor, nullptr);

    ASSERT_EQ(model.meshes.size(), 2u);
    // The boxes follow from the loops: the last triangle, t = 32, reaches x = 11 + 32 = 43, and
    // the last quad, q = 24, reaches 11 + 24 = 35. The counts 99 and 100 sit on either side of the
    // collision limit.
    const struct {
        size_t vertices;
        bool collides;
        glm::vec3 min, max;
    } expected[] = {
        {99, true, {10, 1, 0}, {43, 2, 1}},
        {100, false, {10, 5, 0}, {35, 6, 0}},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Mesh& mesh = model.meshes[i];
        EXPECT_EQ(mesh.vertices.size(), expected[i].vertices);
        EXPECT_EQ(mesh.levelActor, model.levelActor);
        EXPECT_EQ(mesh.collisionShape != nullptr, expected[i].collides) << mesh.name;
        EXPECT_EQ(mesh.boundsMin, expected[i].min) << mesh.name;
        EXPECT_EQ(mesh.boundsMax, expected[i].max) << mesh.name;
    }
    physicsWorld.releasePhysics();
}
