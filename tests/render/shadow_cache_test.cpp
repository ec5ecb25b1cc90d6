// Shadow maps kept between frames: on the real level, a frame drawn with the
// kept maps must equal, pixel for pixel, one whose maps were all rendered
// afresh, and every change that moves a shadow must render them again.
#include <cstdio>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "game/puzzle_stations.h"
#include "physics/movable_meshes.h"
#include "physics/physics_world.h"
#include "render/camera.h"
#include "render/math.h"
#include "render/shadow_maps.h"
#include "support/gl_context.h"
#include "support/level_scene.h"

namespace {

class ShadowCache : public GameOnTheLevel {
protected:
    void SetUp() override {
        GameOnTheLevel::SetUp();
        if (IsSkipped()) return;
        // The long hall looking east: both great doors (Cube.007, Cube.018)
        // stand on its south side, lit by the hall's light.
        lookFrom(glm::vec3(46, 12, -1.5f), glm::vec3(1, 0, 0));
    }
};

TEST_F(ShadowCache, KeptMapsAfterADoorMovesGiveTheFullyRenderedPicture) {
    ASSERT_EQ(doorMeshes.size(), 2u);
    const std::vector<unsigned char> doorsShut = drawPicture();
    const unsigned long rendered = shadowMaps.renderCount;
    EXPECT_EQ(drawPicture(), doorsShut);
    EXPECT_EQ(shadowMaps.renderCount, rendered) << "nothing changed: the maps are kept";

    // Station 3's effect on the doors.
    ASSERT_TRUE(displaceListedMesh(MeshList::Door, 0, glm::vec3(0, 0, 90)));
    ASSERT_TRUE(displaceListedMesh(MeshList::Door, 1, glm::vec3(0, 0, 90)));
    const unsigned long partial = shadowMaps.partialCount;
    const std::vector<unsigned char> doorsGone = drawPicture();
    EXPECT_EQ(shadowMaps.renderCount, rendered + 1) << "a displaced mesh renders the maps again";
    EXPECT_EQ(shadowMaps.partialCount, partial + 1) << "around the doors only";
    EXPECT_GT(differingPixels(doorsGone, doorsShut), 1000u) << "the view sees the doors go";

    const std::vector<unsigned char> kept = drawPicture();
    EXPECT_EQ(shadowMaps.renderCount, rendered + 1);
    invalidateShadowMaps();
    const std::vector<unsigned char> full = drawPicture();
    EXPECT_EQ(shadowMaps.renderCount, rendered + 2);
    EXPECT_EQ(differingPixels(kept, full), 0u) << "kept maps and freshly rendered maps must give the same picture";
    EXPECT_EQ(differingPixels(doorsGone, full), 0u);
}

// Every state the depth passes depend on renders the maps again when it
// changes, and again when it changes back; a change that casts no shadow
// (a transparent mesh, culling for the view) keeps them.
TEST_F(ShadowCache, RenderedAgainExactlyWhenSomethingThatCastsChanges) {
    ASSERT_FALSE(game.level.meshes.empty());
    size_t opaque = 0, transparent = 0;
    for (size_t i = 0; i < game.level.meshes.size(); ++i)
        (game.level.meshes[i].material.opacity < 1 ? transparent : opaque) = i;
    ASSERT_LT(game.level.meshes[transparent].material.opacity, 1.0f);
    Model& level = game.level;

    // The rasteriser state as the game sets it, in GL and in the frame's record.
    struct Case {
        const char* change;
        void (*apply)(Model&, RasterState&, size_t opaque, size_t transparent, bool on);
        bool renders;
    };
    const Case cases[] = {
        {"an opaque mesh hidden", [](Model& m, RasterState&, size_t o, size_t, bool on) { m.meshes[o].visible = !on; },
         true},
        {"an opaque mesh displaced",
         [](Model& m, RasterState&, size_t o, size_t, bool on) {
             displaceMesh(m.meshes[o], glm::vec3(0, on ? 1.0f : 0.0f, 0));
         },
         true},
        {"wireframe",
         [](Model&, RasterState& r, size_t, size_t, bool on) {
             glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
             r.lines = on;
         },
         true},
        {"back-face culling",
         [](Model&, RasterState& r, size_t, size_t, bool on) {
             on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
             r.faceCulling = on;
         },
         true},
        {"front faces culled",
         [](Model&, RasterState& r, size_t, size_t, bool on) {
             glCullFace(on ? GL_FRONT : GL_BACK);
             r.cullFront = on;
         },
         true},
        {"a transparent mesh hidden",
         [](Model& m, RasterState&, size_t, size_t t, bool on) { m.meshes[t].visible = !on; }, false},
        {"an opaque mesh culled for the view",
         [](Model& m, RasterState&, size_t o, size_t, bool on) { m.meshes[o].culled = on; }, false},
    };
    drawPicture();
    RasterState raster;
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            const unsigned long before = shadowMaps.renderCount;
            c.apply(level, raster, opaque, transparent, on);
            renderShadowMaps(game.spotDepthShader, game.pointDepthShader, level, game.shadowFramebuffer, raster);
            EXPECT_EQ(shadowMaps.renderCount, before + (c.renders ? 1 : 0)) << c.change << (on ? "" : ", undone");
        }
    }
    glFinish();
}

// Which texels of a light's cube map a box can reach, for a light at the
// origin: one face's small patch, the whole map, or nothing.
TEST(ShadowRect, CoversWhatABoxCanReachAndNothingElse) {
    const FaceMatrices faces = pointFaceMatricesAt(glm::vec3(0.0f));
    struct Case {
        const char* box;
        glm::vec3 min, max;
        bool empty, whole;
    };
    const Case cases[] = {
        {"a small box ahead of +x", {9.5f, -0.5f, -0.5f}, {10.5f, 0.5f, 0.5f}, false, false},
        {"a box around the light", {-1, -1, -1}, {1, 1, 1}, false, true},
        {"a box beyond the far distance", {150, -1, -1}, {151, 1, 1}, true, false},
    };
    for (const Case& c : cases) {
        TexelRect rect{kShadowMapSize, kShadowMapSize, 0, 0};
        addBoxToFaceRect(faces, c.min, c.max, kShadowMapSize, rect);
        EXPECT_EQ(rect.empty(), c.empty) << c.box;
        if (c.empty) continue;
        const bool whole = rect.x0 == 0 && rect.y0 == 0 && rect.x1 == kShadowMapSize && rect.y1 == kShadowMapSize;
        EXPECT_EQ(whole, c.whole) << c.box;
        if (c.whole) continue;
        // Half a unit at 9.5 units is 1/19 of the face's half-width: about
        // 54 texels either side of the centre, plus the margin.
        EXPECT_NEAR(rect.x0, 1024 - 54 - 2, 2) << c.box;
        EXPECT_NEAR(rect.x1, 1024 + 54 + 2, 2) << c.box;
        EXPECT_NEAR(rect.y0, 1024 - 54 - 2, 2) << c.box;
        EXPECT_NEAR(rect.y1, 1024 + 54 + 2, 2) << c.box;
    }
}

}  // namespace
