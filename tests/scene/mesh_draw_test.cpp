// The scene pass on the real driver: the uniforms and texture units of each
// mesh, and a small scene read back pixel by pixel.
#include <cstdlib>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "render/lights.h"
#include "render/shader.h"
#include "scene/model.h"
#include "support/gl_context.h"
#include "tests/scene/scene_fixtures.h"

using namespace scene_fixtures;

namespace {

// Uses every material uniform so that none is optimised away.
const char* kProbeVertex = R"(#version 440 core
layout (location = 0) in vec3 aPos;
uniform mat4 viewProjection;
uniform mat4 model;
void main() { gl_Position = viewProjection * model * vec4(aPos, 1.0); }
)";
// The sum means nothing as a colour; it only keeps the uniforms active, so that each has a
// location from which the test can read its value back.
const char* kProbeFragment = R"(#version 440 core
struct Material {
    sampler2D diffuse; sampler2D specular; sampler2D normal; sampler2D height;
    vec3 diffuseColor; vec3 specularColor; vec3 emissiveColor; float shininess;
};
uniform Material material;
uniform vec4 controls;
uniform sampler2D renderedTexture;
uniform float alpha;
uniform vec3 viewPos;
out vec4 color;
void main() {
    vec2 c = vec2(0.5);
    color = texture(material.diffuse, c) + texture(material.specular, c) + texture(material.normal, c)
          + texture(material.height, c) + texture(renderedTexture, c) + controls
          + vec4(material.diffuseColor + material.specularColor + material.emissiveColor + viewPos,
                 material.shininess + alpha);
}
)";

// A name without a location makes the query fail and leaves -1, which matches none of the units
// the test expects.
int uniformInt(unsigned int program, const char* name) {
    GLint value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// GL writes only as many components as the uniform has: a float fills x and a vec3 the first
// three, and the rest stay -1. Callers therefore compare just the part that exists.
glm::vec4 uniformVec(unsigned int program, const char* name) {
    float value[4] = {-1, -1, -1, -1};
    glGetUniformfv(program, glGetUniformLocation(program, name), value);
    return glm::vec4(value[0], value[1], value[2], value[3]);
}

// The binding query answers for the active unit, so the unit has to be switched first. It stays
// switched afterwards: read GL_ACTIVE_TEXTURE before calling this.
unsigned int boundOnUnit(int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<unsigned int>(name);
}

glm::ivec3 pixelAt(int x, int y) {
    std::vector<unsigned char> p = readPixels(x, y, 1, 1);
    return glm::ivec3(p[0], p[1], p[2]);
}

// Three steps of 255 per channel leave room for rounding, such as half of 255 landing on 127 or
// 128.
bool near(glm::ivec3 a, glm::ivec3 b) {
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3 && std::abs(a.z - b.z) <= 3;
}

}  // namespace

// drawMesh packs the textures a mesh has into consecutive units from firstUnit, in the order
// diffuse, specular, normal, height, and flags each kind in controls. The test plants marker
// values before each draw, so that what the draw wrote can be told from what it left alone.
TEST(MeshDraw, UniformsAndPackedTextureUnitsPerMesh) {
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    dir.write("probe_vs.txt", kProbeVertex);
    dir.write("probe_fs.txt", kProbeFragment);
    testing::internal::CaptureStdout();
    Shader probe(dir.file("probe_vs.txt").c_str(), dir.file("probe_fs.txt").c_str());
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");

    // The loading order fixes the indices the cases use: 0 diffuse, 1 specular, 2 normal, 3
    // height. A material index of -1 means no texture of that kind.
    std::vector<TextureRef> textures;
    for (const char* name : {"d.png", "s.png", "n.png", "h.png"}) {
        writeSolidPng(dir.file(name), 2, 2, 3, {50, 60, 70, 255});
        findOrLoadTexture(textures, dir.path, name);
    }
    // Starting above 0 tells units counted from firstUnit apart from units counted from 0.
    const int firstUnit = 3;

    // Absent kinds leave no gap: with specular and height alone, specular gets unit 3, height unit
    // 4, and controls is (0, 1, 0, 1).
    struct Case {
        const char* what;
        int diffuse, specular, normal, height;
        std::vector<const char*> samplers;  // in unit order from firstUnit
        glm::vec4 controls;
    } cases[] = {
        {"no textures", -1, -1, -1, -1, {}, {0, 0, 0, 0}},
        {"a normal map only", -1, -1, 2, -1, {"material.normal"}, {0, 0, 1, 0}},
        {"all four kinds", 0, 1, 2, 3,
         {"material.diffuse", "material.specular", "material.normal", "material.height"}, {1, 1, 1, 1}},
        {"specular and height", -1, 1, -1, 3, {"material.specular", "material.height"}, {0, 1, 0, 1}},
    };
    glUseProgram(probe.program);
    probe.setMat4("viewProjection", glm::mat4(1.0f));
    probe.setMat4("model", glm::mat4(1.0f));
    for (const Case& c : cases) {
        MaterialColors material;
        material.diffuse = glm::vec3(0.1f, 0.2f, 0.3f);
        material.specular = glm::vec3(0.4f, 0.5f, 0.6f);
        material.emissive = glm::vec3(0.7f, 0.8f, 0.9f);
        material.shininess = 16;
        material.diffuseTexture = c.diffuse;
        material.specularTexture = c.specular;
        material.normalTexture = c.normal;
        material.heightTexture = c.height;
        Mesh mesh = makeSplitter(c.what, 0);
        mesh.material = material;
        // This mesh is built by hand rather than loaded by a Model, so its buffers have to be
        // uploaded here before the draw.
        mesh.uploadBuffers();

        // Samplers of absent kinds keep what an earlier mesh left.
        for (const char* sampler : {"material.diffuse", "material.specular", "material.normal", "material.height"})
            probe.setInt(sampler, 15);
        // The plain colours are written only when the matching texture is absent, so with a
        // texture the -1 must survive the draw.
        probe.setVec3("material.diffuseColor", glm::vec3(-1));
        probe.setVec3("material.specularColor", glm::vec3(-1));
        // Cleared units show that a binding found later was made by this draw and not by an
        // earlier case.
        for (int unit = firstUnit; unit < firstUnit + 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        mesh.drawMesh(probe, textures, firstUnit);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;

        // Read before the boundOnUnit calls below, which change the active unit.
        GLint active = 0, vertexArray = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        EXPECT_EQ(active, GL_TEXTURE0 + firstUnit) << c.what;
        EXPECT_EQ(vertexArray, 0) << c.what;
        // renderedTexture points at firstUnit even when a material texture is bound there; both
        // are sampler2D, so GL lets them share a unit.
        EXPECT_EQ(uniformInt(probe.program, "renderedTexture"), firstUnit) << c.what;
        EXPECT_EQ(uniformVec(probe.program, "controls"), c.controls) << c.what;
        EXPECT_EQ(glm::vec3(uniformVec(probe.program, "material.emissiveColor")), material.emissive);
        EXPECT_EQ(uniformVec(probe.program, "material.shininess").x, 16.0f);
        EXPECT_EQ(glm::vec3(uniformVec(probe.program, "material.diffuseColor")),
                  c.diffuse == -1 ? material.diffuse : glm::vec3(-1)) << c.what;
        EXPECT_EQ(glm::vec3(uniformVec(probe.program, "material.specularColor")),
                  c.specular == -1 ? material.specular : glm::vec3(-1)) << c.what;

        // Same order as the packing. For specular and height the list has two ids, expected on
        // units 3 and 4, while units 5 and 6 must still be empty.
        const int kinds[] = {c.diffuse, c.specular, c.normal, c.height};
        std::vector<unsigned int> expectedBindings;
        for (int kind : kinds)
            if (kind != -1) expectedBindings.push_back(textures[kind].id);
        for (size_t i = 0; i < 4; ++i) {
            const int unit = firstUnit + static_cast<int>(i);
            EXPECT_EQ(boundOnUnit(unit), i < expectedBindings.size() ? expectedBindings[i] : 0u)
                << c.what << ", unit " << unit;
            if (i < c.samplers.size()) {
                EXPECT_EQ(uniformInt(probe.program, c.samplers[i]), unit) << c.what;
            }
        }
        for (const char* sampler : {"material.diffuse", "material.specular", "material.normal", "material.height"}) {
            bool used = false;
            for (const char* s : c.samplers) used = used || std::string(s) == sampler;
            if (!used) {
                EXPECT_EQ(uniformInt(probe.program, sampler), 15) << c.what << " " << sampler;
            }
        }

        // Hidden or culled: not one GL call.
        for (int hiddenHow = 0; hiddenHow < 2; ++hiddenHow) {
            // Round 0 is hidden but not culled, round 1 visible but culled, so each flag has to
            // stop the draw by itself. A drawn mesh would overwrite the -5 with its shininess of
            // 16.
            mesh.visible = hiddenHow != 0;
            mesh.culled = hiddenHow == 0 ? false : true;
            probe.setFloat("material.shininess", -5);
            mesh.drawMesh(probe, textures, firstUnit);
            EXPECT_EQ(uniformVec(probe.program, "material.shininess").x, -5.0f) << c.what;
        }
    }
}

namespace {

// With no lights in the scene, the probes expect each surface to show its own diffuse colour or
// picture. The d of 0.5 makes the glass transparent, which sends it through the blended phase.
const char* kSceneMaterials = R"(newmtl green
Ka 0 0 0
Kd 0 1 0
Ke 1 1 1
newmtl picture
Ka 0 0 0
Kd 1 1 1
Ke 1 1 1
map_Kd picture.png
newmtl glass
Ka 0 0 0
Kd 1 1 1
Ke 1 1 1
d 0.5
)";

// Seen from (0, 0, 5) looking down -z through a 90-degree, 200 x 200 view:
// at z = 0 one unit is 20 pixels, at z = 1 it is 25, both centred at 100.
const char* kScene = R"(mtllib scene.mtl
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
vn -1 0 0
o PHYSX_MOVE_1_Mover
usemtl green
v 1 -3 0
v 3 -3 0
v 3 -1 0
v 1 -1 0
f 1/1/1 2/2/1 3/3/1 4/4/1
o Picture
usemtl picture
v -4 -2 0
v 0 -2 0
v 0 2 0
v -4 2 0
f 5/1/1 6/2/1 7/3/1 8/4/1
o Glass
usemtl glass
v -3 -1 1
v -1 -1 1
v -1 1 1
v -3 1 1
f 9/1/1 10/2/1 11/3/1 12/4/1
o FarSplitter
usemtl glass
v 50 0 -1
v 50 0 1
v 50 2 1
v 50 2 -1
f 13/1/2 14/2/2 15/3/2 16/4/2
)";

}  // namespace

// FarSplitter stands at x = 50, outside the view, and is there only for its constant x: without a
// splitter the model would have no tree to walk. Glass, from x -3 to -1, does not cross that
// plane, so no clone is added and four meshes remain.
TEST(MeshDraw, SceneShowsTexturesBlendedGlassAndAMovedMesh) {
    GlContext gl(200, 200);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    // Top half red, bottom half blue: shows the picture the right way up.
    writePng(dir.file("picture.png"), 4, 4, 3,
             [](int, int y) { return y < 2 ? glm::ivec4(255, 0, 0, 255) : glm::ivec4(0, 0, 255, 255); });
    // The materials, the picture and the scene have to be on disk before the Model is constructed
    // from them.
    dir.write("scene.mtl", kSceneMaterials);
    dir.write("scene.obj", kScene);

    testing::internal::CaptureStdout();
    Model model(dir.file("scene.obj"));
    Shader lighting;
    {
        // The shader files are named without a directory, so they are loaded while this guard is
        // in scope.
        InAssetsDir assets;
        lighting = makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
    }
    // No lights: the upload only points the shadow samplers at units of their own type.
    uploadLightUniforms(lighting);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(model.meshes.size(), 4u);
    ASSERT_NE(model.bspRoot, nullptr);

    Mesh& mover = model.meshes[0];
    // The offset lifts the quad from y -3..-1 to 1..3. At 20 pixels a unit it then covers 120 to
    // 160 both ways, around the probe at (140, 140), and leaves (140, 60) black.
    mover.moved = true;
    mover.offset = glm::vec3(0, 4, 0);

    const glm::vec3 eye(0, 0, 5);
    const glm::mat4 viewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f) *
                                     glm::lookAt(eye, glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    const int firstUnit = 2;
    // The caller switches depth testing and blending on; the pass itself sets the blend function,
    // as checked further down.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    auto render = [&]() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        model.drawScene(lighting, viewProjection, eye, glm::mat4(1.0f), firstUnit);
        glFinish();
    };
    struct Probe {
        const char* what;
        int x, y;
        glm::ivec3 color;
    };
    // Pixel y counts upwards. The glass at z = 1 covers x 25 to 75 and y 75 to 125, so the probes
    // at x 50 hit it and those at x 90 see the bare picture. Half white over red gives (255, 128,
    // 128).
    const Probe probes[] = {
        {"picture, upper half", 90, 120, {255, 0, 0}},
        {"picture, lower half", 90, 80, {0, 0, 255}},
        {"glass over the upper half", 50, 120, {255, 128, 128}},
        {"glass over the lower half", 50, 80, {128, 128, 255}},
        {"moved mesh at its offset", 140, 140, {0, 255, 0}},
        {"moved mesh's old place", 140, 60, {0, 0, 0}},
    };
    // Only one pane is in view, so walking the tree and keeping import order must give the same
    // pixels.
    for (bool useBsp : {true, false}) {
        model.useBsp = useBsp;
        render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (const Probe& p : probes) {
            glm::ivec3 seen = pixelAt(p.x, p.y);
            EXPECT_TRUE(near(seen, p.color)) << p.what << (useBsp ? " (tree)" : " (import order)") << ": "
                                             << seen.x << " " << seen.y << " " << seen.z;
        }
    }

    // The pass leaves its program, blend function, no vertex array and firstUnit.
    GLint program = 0, source = 0, destination = 0, vertexArray = -1, active = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(static_cast<unsigned int>(program), lighting.program);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(active, GL_TEXTURE0 + firstUnit);

    // A culled picture is skipped: the glass then blends over the clear colour.
    model.meshes[1].culled = true;
    render();
    EXPECT_TRUE(near(pixelAt(50, 120), {128, 128, 128}));
    EXPECT_TRUE(near(pixelAt(90, 120), {0, 0, 0}));
}

// A file that cannot be opened leaves a model without meshes, and drawing it has to work both with
// the tree switched on and in import order.
TEST(MeshDraw, AnEmptyModelDrawsNothing) {
    GlContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    testing::internal::CaptureStdout();
    Model model(std::string("/nonexistent/level.obj"));
    Shader lighting;
    {
        InAssetsDir assets;
        lighting = makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
    }
    // No lights: the upload only points the shadow samplers at units of their own type.
    uploadLightUniforms(lighting);
    // Ends the capture and drops the text, since loading a missing file may print a message.
    testing::internal::GetCapturedStdout();
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (bool useBsp : {true, false}) {
        model.useBsp = useBsp;
        model.drawScene(lighting, glm::mat4(1.0f), glm::vec3(0), glm::mat4(1.0f), 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The clear colour times 255, rounded: 0.25 gives 64, 0.5 gives 128 and 0.75 gives 191.
    // Finding it unchanged shows that nothing was drawn over it.
    EXPECT_TRUE(near(pixelAt(16, 16), {64, 128, 191}));
}
