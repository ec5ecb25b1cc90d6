// The lit scene on the real driver: shadow maps rendered by the depth
// programs and read by the lighting program, the effect switches and the
// brightness overlay, each checked on pixels read back from the window.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "app/game_state.h"
#include "render/lights.h"
#include "render/post_process.h"
#include "render/shader.h"
#include "render/shadow_maps.h"
#include "support/gl_context.h"
#include "tests/render/lighting_fixture.h"

using namespace lighting_fixture;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 256;

// The fixture scene with the game's programs, drawn by the game's frame
// steps: shadow maps, clear, visibility, scene pass, brightness quad.
struct LitScene {
    std::unique_ptr<FixtureGame> fixture;
    Shader& lighting;
    Model& model;

    explicit LitScene(const std::string& textureFolder = "")
        : fixture(makeFixture(textureFolder)), lighting(fixture->game.lightingShader), model(fixture->game.level) {}

    static std::unique_ptr<FixtureGame> makeFixture(const std::string& textureFolder) {
        testing::internal::CaptureStdout();
        InAssetsDir assets;
        auto fixture = std::make_unique<FixtureGame>(textureFolder);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return fixture;
    }

    void render() {
        FrameContext frame = fixture->frame(kWidth, kHeight);
        fixture->draw(frame);
    }

    // Mean grey level (0..255) of the 3 x 3 pixels where a world point shows.
    float brightnessAt(glm::vec3 world) const {
        glm::ivec2 p = pixelOf(world, kWidth, kHeight);
        std::vector<unsigned char> pixels = readPixels(p.x - 1, p.y - 1, 3, 3);
        float sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0f;
        return sum / 9.0f;
    }
};

enum class LightKind { Point, Spot };

void addFixtureLight(LightKind kind) {
    if (kind == LightKind::Point)
        addPointLight(kLightPosition, glm::vec3(0.1f), glm::vec3(1.0f), glm::vec3(1.0f));
    else
        addSpotLight(kLightPosition, {0, -1, 0}, glm::vec3(0.1f), glm::vec3(1.0f), glm::vec3(1.0f), 60, 70);
}

// Share of pixels whose colour differs by more than 8 in some channel.
double differingShare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::abs(a[i] - b[i]) > 8 || std::abs(a[i + 1] - b[i + 1]) > 8 || std::abs(a[i + 2] - b[i + 2]) > 8)
            ++differing;
    return static_cast<double>(differing) / (a.size() / 4);
}

float meanGrey(const std::vector<unsigned char>& pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
    return static_cast<float>(sum / (pixels.size() / 4));
}

}  // namespace

// Floor points compared in pairs at the same distance from the light: with
// no highlights on the floor they differ only by shadow.
TEST(LightingScene, ShadowsComeFromOpaqueMeshesWhereTheyStand) {
    GlContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    for (LightKind kind : {LightKind::Point, LightKind::Spot}) {
        SCOPED_TRACE(kind == LightKind::Point ? "point light" : "spot light");
        LitScene scene;
        addFixtureLight(kind);
        uploadLightUniforms(scene.lighting);
        Mesh& box = scene.model.meshes[kBox];
        Mesh& glass = scene.model.meshes[kGlass];

        scene.render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const float lit = scene.brightnessAt({0, 0, 5});
        EXPECT_GT(lit, 40.0f);
        EXPECT_LT(scene.brightnessAt({5, 0, 0}), 0.5f * lit) << "behind the box";
        EXPECT_NEAR(scene.brightnessAt({-5, 0, 0}), lit, 4.0f) << "open floor";
        EXPECT_NEAR(scene.brightnessAt({0, 0, -6}), scene.brightnessAt({-6, 0, 0}), 4.0f) << "behind the glass";

        // The same pane made opaque does cast.
        glass.material.opacity = 1.0f;
        scene.render();
        EXPECT_LT(scene.brightnessAt({0, 0, -6}), 0.5f * scene.brightnessAt({-6, 0, 0})) << "behind opaque pane";
        glass.material.opacity = 0.5f;

        // Out of the view, still in the light's.
        box.culled = true;
        scene.render();
        EXPECT_LT(scene.brightnessAt({5, 0, 0}), 0.5f * lit) << "culled box";
        box.culled = false;

        // Moved by a puzzle: the shadow goes with it.
        box.moved = true;
        box.offset = glm::vec3(-9, 0, 0);
        scene.render();
        EXPECT_NEAR(scene.brightnessAt({5, 0, 0}), lit, 4.0f) << "old place";
        EXPECT_LT(scene.brightnessAt({-8, 0, 0}), 0.5f * scene.brightnessAt({8, 0, 0})) << "new place";

        // Hidden: no shadow at all.
        box.visible = false;
        scene.render();
        EXPECT_NEAR(scene.brightnessAt({-8, 0, 0}), scene.brightnessAt({8, 0, 0}), 4.0f) << "hidden box";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The box moved to where its shadow falls on each side face of the cube
// map; the probe's mirror image across a plane through the light must stay
// lit, so a face drawn or read mirrored or rotated shows.
TEST(LightingScene, ShadowsLandRightOnEveryCubeFace) {
    GlContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    LitScene scene;
    addFixtureLight(LightKind::Point);
    uploadLightUniforms(scene.lighting);
    Mesh& box = scene.model.meshes[kBox];
    box.moved = true;
    struct Case {
        const char* face;
        glm::vec3 offset, shadowed, mirror;
    } cases[] = {
        {"-Y", {0, 0, -3}, {4.5f, 0, -3.5f}, {4.5f, 0, 3.5f}},
        {"-X", {-9, 0, -4}, {-8, 0, -5.5f}, {-8, 0, 5.5f}},
        {"+X", {6, 0, 2}, {13, 0, 3}, {13, 0, -3}},
        {"+Z", {-1, 0, 6}, {2.5f, 0, 9}, {-2.5f, 0, 9}},
        {"-Z", {-2, 0, -10}, {1.5f, 0, -14}, {-1.5f, 0, -14}},
    };
    for (const Case& c : cases) {
        box.offset = c.offset;
        scene.render();
        const float lit = scene.brightnessAt(c.mirror);
        EXPECT_GT(lit, 15.0f) << c.face;
        EXPECT_LT(scene.brightnessAt(c.shadowed), 0.5f * lit) << c.face;
    }
}

TEST(LightingScene, NormalMapTurnsTheSurfaceOnlyWhereAMeshHasOne) {
    GlContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    // Every texel's normal points along the tangent (+x on the floor).
    const unsigned char tilted[] = {255, 128, 128, 255, 128, 128, 255, 128, 128, 255, 128, 128};
    ASSERT_TRUE(stbi_write_png(dir.file("tilted.png").c_str(), 2, 2, 3, tilted, 6));
    LitScene scene;
    addFixtureLight(LightKind::Point);
    uploadLightUniforms(scene.lighting);
    Mesh& floor = scene.model.meshes[kFloor];

    scene.render();
    const float west = scene.brightnessAt({-5, 0, 5}), east = scene.brightnessAt({5, 0, 5});
    EXPECT_NEAR(west, east, 4.0f);

    floor.material.normalTexture = findOrLoadTexture(scene.model.textures, dir.path, "tilted.png");
    scene.render();
    // The light stands west of the east probe: a normal turned east faces away from it.
    EXPECT_GT(scene.brightnessAt({-5, 0, 5}), east * 0.5f);
    EXPECT_LT(scene.brightnessAt({5, 0, 5}), east * 0.5f);

    // Without the map again the floor is flat, although the sampler still
    // names the unit the map was bound to.
    floor.material.normalTexture = -1;
    scene.render();
    EXPECT_NEAR(scene.brightnessAt({5, 0, 5}), east, 4.0f);
}

TEST(LightingScene, EachEffectStateGivesItsOwnPicture) {
    GlContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    LitScene scene(dir.path);  // checkered floor: the filters have edges to find
    addFixtureLight(LightKind::Point);
    uploadLightUniforms(scene.lighting);

    const char* states[] = {"plain", "toon", "silhouette", "Sobel", "blur"};
    // The lighting program's switches in each state: toonShade, toonShadePuz, edge, useBlur.
    const int switches[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    auto switchUniforms = [&](int state) {
        const char* names[] = {"toonShade", "toonShadePuz", "edge", "useBlur"};
        for (int k = 0; k < 4; ++k) {
            GLint value = -1;
            glGetUniformiv(scene.lighting.program, glGetUniformLocation(scene.lighting.program, names[k]), &value);
            EXPECT_EQ(value, switches[state][k]) << states[state] << " " << names[k];
        }
    };
    std::vector<std::vector<unsigned char>> pictures;
    testing::internal::CaptureStdout();
    for (int state = 0; state < 5; ++state) {
        scene.render();
        switchUniforms(state);
        pictures.push_back(readPixels(0, 0, kWidth, kHeight));
        rotateEffect();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Toonshade activated \nSilhouette detection activated \nSobel shader activated \n"
              "Blur shader activated \nChanged back to normal \n");
    uploadEffectSwitches(scene.lighting, frameStateOf(gameState).lighting);
    switchUniforms(0);  // five presses: back to plain, all four at 0
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_GT(differingShare(pictures[a], pictures[b]), 0.02) << states[a] << " vs " << states[b];
    // Toon shading flattens the light into few levels: the floor between the
    // light and the far edge takes fewer distinct grey values.
    auto distinctGreys = [](const std::vector<unsigned char>& picture) {
        std::vector<bool> seen(256, false);
        for (int x = 0; x < kWidth; ++x) {
            glm::ivec2 p = pixelOf({-14.5f + 14.5f * x / kWidth, 0, 4}, kWidth, kHeight);
            seen[picture[(p.y * kWidth + p.x) * 4]] = true;
        }
        return std::count(seen.begin(), seen.end(), true);
    };
    EXPECT_LT(distinctGreys(pictures[1]), distinctGreys(pictures[0]));
    // Sobel draws the checker's borders in white over a darkened picture.
    auto whiteShare = [](const std::vector<unsigned char>& picture) {
        size_t white = 0;
        for (size_t i = 0; i < picture.size(); i += 4) white += picture[i] >= 240 && picture[i + 1] >= 240;
        return static_cast<double>(white) / (picture.size() / 4);
    };
    EXPECT_LT(whiteShare(pictures[0]), 0.001);
    EXPECT_GT(whiteShare(pictures[3]), 0.05);
    EXPECT_LT(meanGrey(pictures[3]), 0.5f * 255);
}

TEST(LightingScene, BrightnessOverlayLightensThePicture) {
    GlContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    LitScene scene;
    addFixtureLight(LightKind::Point);
    uploadLightUniforms(scene.lighting);

    gameState.brightness = 0.0f;
    scene.render();
    std::vector<unsigned char> plain = readPixels(0, 0, kWidth, kHeight);
    const float shadowed = scene.brightnessAt({5, 0, 0});
    gameState.brightness = 0.2f;
    scene.render();
    std::vector<unsigned char> brighter = readPixels(0, 0, kWidth, kHeight);
    EXPECT_GT(meanGrey(brighter), meanGrey(plain) + 10.0f);
    EXPECT_GT(scene.brightnessAt({5, 0, 0}), shadowed + 20.0f);
}
