// The quality presets on the real level: the full preset's offscreen
// picture is the one drawn straight into a 4-sample window, and every
// preset draws the level in every effect and mode.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "app/quality_setting.h"
#include "render/post_process.h"
#include "render/scene_target.h"
#include "support/level_scene.h"

namespace {

struct View {
    const char* name;
    glm::vec3 position, direction;
};
const View kViews[] = {
    {"start view", kPlayerStart, {0, 0, -1}},
    {"long hall", {46, 12, -1.5f}, {1, 0, 0}},
    {"north hall", {96, 12, -14}, {0, 0, -1}},
};

// Mean difference of the colour channels (0..255) of two 1000 x 800
// pictures seen 8 x 8 pixels at a time, as one sees a room rather than its
// texels: what a lower resolution keeps of the picture.
double coarseDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    constexpr int kBlock = 8, kWidth = LevelGame::kWidth, kHeight = LevelGame::kHeight;
    double sum = 0;
    int count = 0;
    for (int by = 0; by < kHeight; by += kBlock)
        for (int bx = 0; bx < kWidth; bx += kBlock)
            for (int c = 0; c < 3; ++c) {
                double difference = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const size_t p = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
                        difference += a[p] - b[p];
                    }
                sum += std::abs(difference) / (kBlock * kBlock);
                ++count;
            }
    return sum / count;
}

// The picture of a multisampled window as it is shown: its samples
// resolved into a plain picture of the same size.  (Read straight from the
// window's framebuffer, this driver gives one sample per pixel.)
std::vector<unsigned char> resolvedWindowPicture(int width, int height) {
    GLuint framebuffer = 0, color = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<unsigned char> pixels = readPixels(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    return pixels;
}

void quietly(void (*change)()) {
    testing::internal::CaptureStdout();
    change();
    testing::internal::GetCapturedStdout();
}

}  // namespace

// Whether a pixel lies on an edge of the picture: a neighbour differs from
// it by more than a step of light.
bool onEdge(const std::vector<unsigned char>& picture, int width, int height, int x, int y) {
    auto at = [&](int px, int py, int c) { return static_cast<int>(picture[(static_cast<size_t>(py) * width + px) * 4 + c]); };
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        for (int c = 0; c < 3; ++c)
            if (std::abs(at(x, y, c) - at(nx, ny, c)) > 8) return true;
    }
    return false;
}

// The full preset draws the scene into a 4-sample offscreen picture and
// resolves it into a window without samples of its own; compared with the
// picture drawn straight into a 4-sample window (resolved as it is shown).
// They are not equal pixel for pixel on this driver, which rasterises a
// window upside down against an offscreen picture: its samples lie mirrored
// top to bottom within each pixel ((0.375, 0.875) against (0.375, 0.125) for
// the first), and ties on pixel centres and interpolation round the other
// way.  So a few pixels along edges are covered by other samples, and a few
// others round a few steps apart.  The test bounds them: at most 0.3 % of
// the picture differs, and off the picture's edges by at most 2 of 255 with
// one sample per pixel (no resolve involved) and 6 with four.
TEST(QualityPictures, FullPresetGivesThePictureOfAFourSampleWindow) {
    const int ways[] = {1, 4};  // samples per pixel
    for (const int samples : ways) {
        SCOPED_TRACE(std::to_string(samples) + " samples");
        std::vector<std::vector<unsigned char>> straight, offscreen;
        {
            LevelGame level(samples > 1 ? samples : 0);
            if (!level.context.ok()) return reportMissingGl();
            for (const View& view : kViews) {
                lookFrom(view.position, view.direction);
                FrameContext frame = level.frame();
                frame.parts.offscreen = false;
                level.drawPicture(frame);
                straight.push_back(resolvedWindowPicture(LevelGame::kWidth, LevelGame::kHeight));
            }
        }
        {
            LevelGame level(0);
            ASSERT_TRUE(level.context.ok());
            ASSERT_EQ(level.game.windowSamples, 1);
            gameState.renderQuality.samples = samples;
            for (const View& view : kViews) {
                lookFrom(view.position, view.direction);
                offscreen.push_back(level.drawPicture(level.frame()));
            }
            EXPECT_EQ(level.game.sceneTarget.samples(), samples);
        }
        for (size_t i = 0; i < straight.size(); ++i) {
            SCOPED_TRACE(kViews[i].name);
            const size_t differing = differingPixels(straight[i], offscreen[i]);
            int offEdge = 0;  // the largest difference off the picture's edges
            for (int y = 0; y < LevelGame::kHeight; ++y)
                for (int x = 0; x < LevelGame::kWidth; ++x) {
                    if (onEdge(straight[i], LevelGame::kWidth, LevelGame::kHeight, x, y)) continue;
                    const size_t p = (static_cast<size_t>(y) * LevelGame::kWidth + x) * 4;
                    for (int c = 0; c < 3; ++c) offEdge = std::max(offEdge, std::abs(straight[i][p + c] - offscreen[i][p + c]));
                }
            std::printf("%d samples, %s: %zu pixels differ, by at most %d, off edges by at most %d\n", samples,
                        kViews[i].name, differing, largestDifference(straight[i], offscreen[i]), offEdge);
            EXPECT_LE(differing * 1000, 3 * straight[i].size() / 4);
            EXPECT_LE(offEdge, samples > 1 ? 6 : 2);
        }
    }
}

// Each preset (auto at its lowest level too) draws the level in each of the
// five effects, in wireframe, with face culling and with the brightness
// raised: a picture of the level, no GL error; the faster pictures, seen 8
// pixels at a time, stay within 8 steps of light of the full one (the
// Sobel edges, about three times as wide at a third of the width, within
// 14: about 12 in the long hall).
TEST(QualityPictures, EveryPresetDrawsTheLevelInEveryMode) {
    LevelGame level(0);
    if (!level.context.ok()) return reportMissingGl();
    struct Preset {
        const char* name;
        Quality quality;
        bool lowestAutoLevel;
        double largestMean;  // coarse difference from the full picture, 0..255
    } presets[] = {
        {"full", Quality::Full, false, 0.0},
        {"auto", Quality::Auto, false, 0.0},
        {"auto at its lowest", Quality::Auto, true, 8.0},
        {"fast", Quality::Fast, false, 8.0},
    };
    std::vector<std::vector<unsigned char>> full;  // per view and effect
    for (const Preset& preset : presets) {
        SCOPED_TRACE(preset.name);
        testing::internal::CaptureStdout();
        setQuality(preset.quality);
        testing::internal::GetCapturedStdout();
        if (preset.lowestAutoLevel) {
            DynamicResolution& dynamic = level.game.autoQuality;
            for (double t = 0; dynamic.level() + 1 < dynamic.levels(); t += 0.6) dynamic.frameDrawn(t, 1.0, 60);
            gameState.renderQuality = dynamic.quality();
        }
        size_t picture = 0;
        for (const View& view : kViews) {
            lookFrom(view.position, view.direction);
            for (int effect = 0; effect < 5; ++effect, ++picture) {
                SCOPED_TRACE(std::string(view.name) + ", effect " + std::to_string(effect));
                const std::vector<unsigned char> pixels = level.drawPicture(level.frame());
                quietly(rotateEffect);
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                if (preset.quality == Quality::Full) {
                    full.push_back(pixels);
                    continue;
                }
                const double mean = coarseDifference(full[picture], pixels);
                const bool sobel = effect == 3;
                EXPECT_LE(mean, sobel && preset.largestMean > 0 ? 14.0 : preset.largestMean);
                if (preset.largestMean == 0.0) {
                    EXPECT_EQ(differingPixels(full[picture], pixels), 0u);
                }
            }
        }
        // Wireframe, face culling and a brighter picture: drawn, no GL error.
        lookFrom(kViews[0].position, kViews[0].direction);
        const std::vector<unsigned char> plain = level.drawPicture(level.frame());
        FrameContext modes = level.frame();
        modes.state.raster.lines = true;
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        EXPECT_GT(differingPixels(plain, level.drawPicture(modes)), plain.size() / 40) << "wireframe";
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        modes = level.frame();
        modes.state.raster.faceCulling = true;
        glEnable(GL_CULL_FACE);
        level.drawPicture(modes);
        glDisable(GL_CULL_FACE);
        gameState.brightness = 0.1f;
        EXPECT_GT(differingPixels(plain, level.drawPicture(level.frame())), plain.size() / 8) << "brightness";
        gameState.brightness = 0;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A window of another size (a resize, F11, F4) gets a target of its size
// times the scale; a preset's samples and shadow maps follow it.
TEST(QualityPictures, TargetAndShadowMapsFollowTheWindowAndThePreset) {
    LevelGame level(0);
    if (!level.context.ok()) return reportMissingGl();
    lookFrom(kViews[0].position, kViews[0].direction);
    level.drawPicture(level.frame());
    EXPECT_EQ(level.game.sceneTarget.width(), 1000);
    EXPECT_EQ(shadowMaps.mapSize, 2048);

    testing::internal::CaptureStdout();
    setQuality(Quality::Fast);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), qualityMessage(Quality::Fast) + "\n");
    const RenderQuality fast = presetQuality(Quality::Fast);
    gameState.windowWidth = 640;
    gameState.windowHeight = 480;
    glViewport(0, 0, 640, 480);
    level.drawPicture(level.frame());
    EXPECT_EQ(level.game.sceneTarget.width(), scaledSide(640, fast.scale));
    EXPECT_EQ(level.game.sceneTarget.height(), scaledSide(480, fast.scale));
    EXPECT_EQ(level.game.sceneTarget.samples(), fast.samples);
    EXPECT_EQ(shadowMaps.mapSize, fast.shadowMapSize);
    GLint side = 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, shadowMaps.pointDepthCubemaps[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &side);
    EXPECT_EQ(side, fast.shadowMapSize) << "only the maps in use are allocated";
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A multisampled picture of the window's size is resolved as it is shown
// and keeps no resolve picture beside it; a smaller one (auto's first
// levels) goes through one, made while it is needed.  Going from one to the
// other and back shows the same pictures as before.
TEST(QualityPictures, ResolvePictureOnlyWhileTheSceneIsScaled) {
    LevelGame level(0);
    if (!level.context.ok()) return reportMissingGl();
    lookFrom(kViews[1].position, kViews[1].direction);
    const RenderQuality full = presetQuality(Quality::Full);
    const RenderQuality scaled{0.85f, full.samples, full.shadowMapSize};

    gameState.renderQuality = full;
    const std::vector<unsigned char> whole = level.drawPicture(level.frame());
    EXPECT_FALSE(level.game.sceneTarget.resolves());

    gameState.renderQuality = scaled;
    const std::vector<unsigned char> smaller = level.drawPicture(level.frame());
    EXPECT_TRUE(level.game.sceneTarget.resolves());
    EXPECT_EQ(level.game.sceneTarget.width(), scaledSide(1000, scaled.scale));
    EXPECT_LE(coarseDifference(whole, smaller), 8.0);

    gameState.renderQuality = full;
    EXPECT_EQ(differingPixels(whole, level.drawPicture(level.frame())), 0u);
    EXPECT_FALSE(level.game.sceneTarget.resolves());

    gameState.renderQuality = scaled;
    EXPECT_EQ(differingPixels(smaller, level.drawPicture(level.frame())), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
