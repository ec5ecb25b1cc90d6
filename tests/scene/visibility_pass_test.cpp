// Where each opaque mesh can be seen: the rectangles found from a buffer of
// mesh numbers, and on the real level the lit picture drawn inside them
// against the picture drawn whole.
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "physics/movable_meshes.h"
#include "render/lights.h"
#include "render/post_process.h"
#include "scene/visibility_pass.h"
#include "support/level_scene.h"
#include "tests/render/lighting_fixture.h"

namespace {

// Each rectangle's bounds, as (x0, y0, x1, y1).
void expectRects(const std::vector<PixelRect>& rects, const std::vector<PixelRect>& expected) {
    ASSERT_EQ(rects.size(), expected.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].x0, expected[i].x0);
        EXPECT_EQ(rects[i].y0, expected[i].y0);
        EXPECT_EQ(rects[i].x1, expected[i].x1);
        EXPECT_EQ(rects[i].y1, expected[i].y1);
    }
}

}  // namespace

TEST(VisibleRects, EachMeshGetsTheBoundsOfItsPixels) {
    // 5 x 3 pixels, bottom row first; mesh 3 nowhere, number 9 beyond the list.
    const std::vector<uint32_t> numbers = {
        1, 1, 0, 2, 9,  //
        0, 1, 0, 2, 0,  //
        4, 0, 0, 0, 2,  //
    };
    std::vector<PixelRect> rects(4);
    findVisibleRects(numbers, 5, 3, rects);
    expectRects(rects, {{0, 0, 1, 1}, {3, 0, 4, 2}, {5, 3, -1, -1}, {0, 2, 0, 2}});
    EXPECT_TRUE(rects[2].empty());
    EXPECT_FALSE(rects[3].empty());
}

namespace {

// A lit scene drawn into a 4-sample picture, with geometry thinner than a
// pixel: a strip 0.3 pixels wide and a far box as thin, each placed between
// the pixel centres, so that it covers samples but no centre.
class ThinGeometry : public testing::Test {
protected:
    static constexpr int kSize = 192, kSamples = 4;
    static constexpr unsigned kStrip = 3, kFarBox = 4;

    void SetUp() override {
        ASSERT_TRUE(context.ok());
        {
            InAssetsDir assets;
            fixture = std::make_unique<lighting_fixture::FixtureGame>(folder.path, kSamples);
        }
        Model& model = fixture->game.level;
        // Columns 60 and 130: x from .55 to .85 of the pixel, clear of its
        // centre at .5; the 4-sample pattern has samples at .625 and .875.
        model.meshes.push_back(screenBox("Strip", 60.55f, 60.85f, 20, 170, 20.0f, 0.0f));
        model.meshes.push_back(screenBox("FarBox", 130.55f, 130.85f, 120, 180, 150.0f, 0.5f));
        for (size_t i = kStrip; i < model.meshes.size(); ++i) model.meshes[i].finishMesh();
        addPointLight(lighting_fixture::kLightPosition, glm::vec3(0.1f), glm::vec3(0.8f), glm::vec3(1.0f));
        fixture->uploadLights();

        glGenFramebuffers(2, framebuffers);
        glGenRenderbuffers(3, renderbuffers);
        auto attach = [](unsigned framebuffer, unsigned buffer, int samples, GLenum format, GLenum point) {
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, kSize, kSize);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, buffer);
        };
        attach(framebuffers[0], renderbuffers[0], kSamples, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        attach(framebuffers[0], renderbuffers[1], kSamples, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        attach(framebuffers[1], renderbuffers[2], 0, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A box whose front lies `distance` from the eye over the window pixels
    // x0..x1, y0..y1, `depth` deep, bright red whatever the light.
    Mesh screenBox(const char* name, float x0, float x1, float y0, float y1, float distance, float depth) const {
        const glm::mat4 inverse = glm::inverse(lighting_fixture::viewProjection(1.0f));
        auto at = [&](float x, float y, float reach) {
            glm::vec4 far = inverse * glm::vec4(2 * x / kSize - 1, 2 * y / kSize - 1, 1, 1);
            glm::vec3 ray = glm::normalize(glm::vec3(far) / far.w - lighting_fixture::kEye);
            return lighting_fixture::kEye + ray * reach;
        };
        const glm::vec3 a = at(x0, y0, distance), b = at(x1, y0, distance), c = at(x1, y1, distance),
                        d = at(x0, y1, distance);
        std::vector<Vertex> v;
        std::vector<uint32_t> i;
        const glm::vec3 toEye = glm::normalize(lighting_fixture::kEye - a);
        lighting_fixture::addFace(v, i, a, b, c, d, toEye, 1);
        if (depth > 0) {
            const glm::vec3 e = at(x0, y0, distance + depth), f = at(x1, y0, distance + depth),
                            g = at(x1, y1, distance + depth), h = at(x0, y1, distance + depth);
            lighting_fixture::addFace(v, i, f, e, h, g, -toEye, 1);  // back
            lighting_fixture::addFace(v, i, e, a, d, h, glm::normalize(a - b), 1);
            lighting_fixture::addFace(v, i, b, f, g, c, glm::normalize(b - a), 1);
            lighting_fixture::addFace(v, i, d, c, g, h, glm::normalize(d - a), 1);
            lighting_fixture::addFace(v, i, e, f, b, a, glm::normalize(a - d), 1);
        }
        MaterialColors red = lighting_fixture::plainMaterial({1.0f, 0.1f, 0.1f});
        red.emissive = glm::vec3(1.0f, 0.0f, 0.0f);
        return Mesh(v, i, red, name, nullptr);
    }

    // The game's frame into the 4-sample picture, every mesh drawn whole or
    // each only in the regions measured with `samples` samples per pixel.
    std::vector<unsigned char> picture(int samples) {
        FrameContext frame = fixture->frame(kSize, kSize);
        frame.parts.offscreen = false;
        frame.sceneFramebuffer = framebuffers[0];
        frame.parts.regions = samples > 0;
        if (samples > 0) fixture->game.visibility.setSamples(samples);
        fixture->draw(frame);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
        std::vector<unsigned char> pixels = readPixels(0, 0, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }
    const PixelRect& rectOf(unsigned mesh) const { return fixture->game.visibility.regions().rects[mesh]; }

    GlContext context{kSize, kSize};
    TempDir folder;
    std::unique_ptr<lighting_fixture::FixtureGame> fixture;
    unsigned framebuffers[2] = {}, renderbuffers[3] = {};
};

}  // namespace

TEST_F(ThinGeometry, ClippedPictureEqualsTheWholeOneAtEverySample) {
    const std::vector<unsigned char> whole = picture(0);
    // The fixture is what it claims: the thin meshes show in the picture,
    // yet no pixel centre sees them.
    const std::vector<unsigned char> centresOnly = picture(1);
    for (unsigned mesh : {kStrip, kFarBox}) {
        SCOPED_TRACE(mesh);
        EXPECT_TRUE(rectOf(mesh).empty()) << "a pixel centre sees it";
    }
    ASSERT_GT(differingPixels(whole, centresOnly), 100u) << "the thin meshes do not show";

    const std::vector<unsigned char> clipped = picture(kSamples);
    for (unsigned mesh : {kStrip, kFarBox}) {
        SCOPED_TRACE(mesh);
        EXPECT_FALSE(rectOf(mesh).empty());
    }
    EXPECT_EQ(differingPixels(whole, clipped), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

using VisibilityPassOnTheLevel = GameOnTheLevel;

TEST_F(VisibilityPassOnTheLevel, ClippedSceneGivesThePictureOfTheWholeScene) {
    struct View {
        const char* name;
        glm::vec3 position, direction;
        bool doorsMoved;
    } views[] = {
        {"start view", Camera().position, {0, 0, -1}, false},
        {"long hall", {46, 12, -1.5f}, {1, 0, 0}, false},
        {"north hall", {96, 12, -14}, {0, 0, -1}, false},
        {"through the glass of the start hall", {-23, 12, 3}, {0.3f, -0.2f, -1}, false},
        {"long hall, great doors moved away", {46, 12, -1.5f}, {1, 0, 0}, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        if (view.doorsMoved) {
            ASSERT_TRUE(displaceListedMesh(MeshList::Door, 0, glm::vec3(0, 0, 90)));
            ASSERT_TRUE(displaceListedMesh(MeshList::Door, 1, glm::vec3(0, 0, 90)));
        }
        lookFrom(view.position, view.direction);

        // The game's frame with its regions (closed meshes measured without
        // their faces turned away from the eye), and the same frame with
        // every opaque mesh drawn whole.
        FrameContext whole = frame();
        whole.parts.regions = false;
        const std::vector<unsigned char> wholePicture = drawPicture(whole);
        const std::vector<unsigned char> clipped = drawPicture();
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        ASSERT_TRUE(game.visibility.regions().measured);
        size_t hidden = 0;
        for (size_t i = 0; i < game.level.meshes.size(); ++i)
            hidden += game.level.meshes[i].material.opacity >= 1 && game.visibility.regions().rects[i].empty();
        EXPECT_GT(hidden, 0u) << "some opaque meshes are hidden";

        const size_t differing = differingPixels(wholePicture, clipped);
        std::printf("%s: %zu of %zu meshes opaque and hidden, %zu pixels differ, by at most %d\n", view.name, hidden,
                    game.level.meshes.size(), differing, largestDifference(wholePicture, clipped));
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Lines and points are drawn whole: the pass measures filled triangles.
TEST_F(VisibilityPassOnTheLevel, WireframeLeavesTheRegionsUnmeasured) {
    RasterState wireframe;
    wireframe.lines = true;
    game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight, wireframe);
    EXPECT_FALSE(game.visibility.regions().measured);
    game.visibility.measure(game.level, viewProjection(), glm::mat4(1.0f), kWidth, kHeight, RasterState());
    EXPECT_TRUE(game.visibility.regions().measured);
}

// Closed meshes are drawn without the faces they turn away from the eye (in
// the game's frame: inside their measured regions).
// Seen from outside, the picture is the one with every mesh's faces turned
// away left out (the game's face culling): those faces lie behind the mesh's
// own front.  (Drawn, they still win a few depth ties along silhouettes: 13
// pixels of the long hall.)  With the eye inside a mesh, or just off its side
// where the near plane cuts it open, that mesh is drawn whole and the picture
// is the one with every face drawn.  Opaque meshes only.
TEST_F(VisibilityPassOnTheLevel, HiddenFacesLeftOutOnlyWhereTheyCannotShow) {
    size_t closed = 0;
    const Mesh* plinth = nullptr;
    for (Mesh& mesh : game.level.meshes) {
        if (mesh.material.opacity < 1) mesh.visible = false;
        closed += mesh.closedSolid;
        if (mesh.name == "Plinth_Screen") plinth = &mesh;
    }
    ASSERT_NE(plinth, nullptr);
    EXPECT_TRUE(plinth->closedSolid);
    EXPECT_GT(closed, game.level.meshes.size() / 2) << "most of the level's meshes are closed boxes";
    const glm::vec3 centre = (plinth->boundsMin + plinth->boundsMax) * 0.5f;
    const float reach = nearPlaneReach(gameState.fieldOfView, kWidth, kHeight);

    struct View {
        const char* name;
        glm::vec3 position, direction;
        bool everyFace;  // the picture to compare with
    } views[] = {
        {"start view", Camera().position, {0, 0, -1}, false},
        {"long hall", {46, 12, -1.5f}, {1, 0, 0}, false},
        {"north hall", {96, 12, -14}, {0, 0, -1}, false},
        {"inside the plinth", centre, {0.2f, 0.1f, -1}, true},
        {"just off the plinth's side", {plinth->boundsMax.x + 0.05f, centre.y, centre.z}, {-1, 0, 0.3f}, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        lookFrom(view.position, view.direction);

        // Inside the plinth its bottom z-fights with the floor under it, a
        // speckle that regions measured at pixel centres cannot follow at the
        // samples; those views are drawn without regions.
        // Both pictures straight into the window, with its one sample.
        FrameContext drawn = frame();
        ASSERT_EQ(drawn.view.nearReach, reach);
        drawn.parts.regions = !view.everyFace;
        drawn.parts.offscreen = false;
        const std::vector<unsigned char> hidden = drawPicture(drawn);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "face culling is put back";
        std::vector<unsigned char> expected;
        FrameContext reference = frame();
        reference.parts.regions = false;
        reference.parts.offscreen = false;
        if (view.everyFace) {
            reference.view.nearReach = -1;  // every face drawn
            expected = drawPicture(reference);
        } else {
            // Culling from the scene pass on, as the shadow maps are drawn without.
            drawShadowMaps(game, reference);
            reference.state.raster.faceCulling = true;
            glEnable(GL_CULL_FACE);
            clearScene(game, reference);
            drawScenePass(game, reference);
            glDisable(GL_CULL_FACE);
            glFinish();
            expected = readPixels(0, 0, kWidth, kHeight);
        }
        const size_t differing = differingPixels(expected, hidden);
        std::printf("%s: %zu pixels differ, by at most %d\n", view.name, differing, largestDifference(expected, hidden));
        EXPECT_EQ(differing, 0u);
    }

    // With the game's face culling on (F8), its state is left as it was.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    FrameContext culled = frame();
    culled.state.raster.faceCulling = true;
    culled.state.raster.cullFront = true;
    drawPicture(culled);
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(mode, GL_FRONT);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
