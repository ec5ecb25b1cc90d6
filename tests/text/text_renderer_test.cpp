// Text renderer: glyph layout without GL, the glyph cache from the real font,
// what renderText draws and the GL state it leaves, and a missing font.
#include <cstring>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/shader.h"
#include "support/gl_context.h"
#include "text/text_renderer.h"

namespace {

// Pixels where anything was drawn over a black clear.
int litPixels(const std::vector<unsigned char>& rgba) {
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0) ++lit;
    return lit;
}

// A 1000 x 800 context with the text program set up as the overlay does it.
struct TextScene {
    GlContext gl{1000, 800};
    Shader textShader;

    TextScene() {
        if (!gl.ok()) return;
        InAssetsDir assets;
        textShader = Shader("text_vs.txt", "text_fs.txt");
        glUseProgram(textShader.program);
        textShader.setMat4("projection", glm::ortho(0.0f, 1000.0f, 0.0f, 800.0f, -1.0f, 1.0f));
        glEnable(GL_BLEND);  // on for the whole run in the game
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

}  // namespace

TEST(TextLayout, PenMovesByWholePixelsOfTheAdvanceTimesScale) {
    struct Case {
        unsigned int advance;
        float scale;
        float expectedStep;
    } cases[] = {
        {1600, 2.0f, 50.0f},  // 25 px
        {1630, 2.0f, 50.0f},  // 25.47 px: the fraction goes before scaling
        {1663, 1.0f, 25.0f},
        {0, 3.0f, 0.0f},      // empty glyph: the pen stays
        {64, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        Glyph glyph;
        glyph.advance = c.advance;
        GlyphQuad quad;
        EXPECT_FLOAT_EQ(placeGlyph(glyph, 10.0f, 0.0f, c.scale, quad), 10.0f + c.expectedStep)
            << "advance " << c.advance << " scale " << c.scale;
    }
}

TEST(TextLayout, QuadSitsOnTheBaselineWithTheTopRowUp) {
    Glyph g;
    g.size = glm::ivec2(20, 30);
    g.bearing = glm::ivec2(2, 25);  // 5 rows hang below the baseline
    GlyphQuad quad;
    placeGlyph(g, 10.0f, 100.0f, 2.0f, quad);
    // x from 10 + 2*2 = 14 to 54; y from 100 - 5*2 = 90 to 150.
    const float expected[6][4] = {{14, 150, 0, 0}, {14, 90, 0, 1}, {54, 90, 1, 1},
                                  {14, 150, 0, 0}, {54, 90, 1, 1}, {54, 150, 1, 0}};
    for (int v = 0; v < 6; ++v)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(quad.vertices[v][c], expected[v][c]) << v << "," << c;
}

TEST(TextRenderer, CachesAllAsciiGlyphsFromTheFont) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    InAssetsDir assets;
    testing::internal::CaptureStdout();
    TextRenderer text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(text.glyphs.size(), 128u);
    const Glyph& a = text.glyphs.at('A');
    EXPECT_NE(a.textureId, 0u);
    EXPECT_TRUE(glIsTexture(a.textureId));
    // 48-pixel Liberation Sans: a capital about 35 pixels high, sitting on the baseline.
    EXPECT_GT(a.size.y, 30);
    EXPECT_LT(a.size.y, 40);
    EXPECT_EQ(a.bearing.y, a.size.y);
    EXPECT_NEAR(static_cast<int>(a.advance >> 6), 32, 2);  // Arial metrics: 1366/2048 em
    const Glyph& space = text.glyphs.at(' ');
    EXPECT_EQ(space.size, glm::ivec2(0, 0));
    EXPECT_GT(space.advance, 0u);
    const Glyph& g = text.glyphs.at('g');
    EXPECT_LT(g.bearing.y, g.size.y);  // descender

    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextRenderer, DrawsInColourAndLeavesTheTextState) {
    TextScene scene;
    ASSERT_TRUE(scene.gl.ok());
    InAssetsDir assets;
    TextRenderer text;

    struct Case {
        const char* text;
        bool drawsSomething;
    } cases[] = {{"", false}, {" ", false}, {"\xC8\xC8", false}, {"Nubo", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        glUseProgram(0);
        text.renderText(scene.textShader, c.text, 100.0f, 100.0f, 1.0f, glm::vec3(0.2f, 0.4f, 1.0f));

        std::vector<unsigned char> pixels = readPixels(0, 0, 1000, 800);
        EXPECT_EQ(litPixels(pixels) > 0, c.drawsSomething);
        if (c.drawsSomething) {
            // Fully covered pixels carry the colour itself.
            bool exact = false;
            for (size_t i = 0; i < pixels.size(); i += 4)
                if (pixels[i] == 51 && pixels[i + 1] == 102 && pixels[i + 2] == 255) exact = true;
            EXPECT_TRUE(exact);
        }

        GLint program = 0, src = 0, dst = 0, vao = -1, texture = -1, unit = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(static_cast<unsigned int>(program), scene.textShader.program);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(vao, 0);
        EXPECT_EQ(texture, 0);
        EXPECT_EQ(unit, GL_TEXTURE0);
        float color[3] = {0, 0, 0};
        glGetUniformfv(scene.textShader.program,
                       glGetUniformLocation(scene.textShader.program, "textColor"), color);
        EXPECT_FLOAT_EQ(color[2], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Codes outside the cache got one empty entry each.
    EXPECT_EQ(text.glyphs.size(), 129u);
}

TEST(TextRenderer, UnknownCodesAndSpacesOnlyMoveThePenByTheirAdvance) {
    TextScene scene;
    ASSERT_TRUE(scene.gl.ok());
    InAssetsDir assets;
    TextRenderer text;
    glm::vec3 white(1.0f);
    float spaceStep = static_cast<float>(text.glyphs.at(' ').advance >> 6) * 2.0f;

    // "A" at x + one space advance looks exactly like " A" at x; an unknown
    // code in front changes nothing.
    text.renderText(scene.textShader, "A", 100.0f + spaceStep, 100.0f, 2.0f, white);
    std::vector<unsigned char> expected = readPixels(0, 0, 1000, 800);
    ASSERT_GT(litPixels(expected), 0);
    const char* same[] = {" A", "\xC8 A", " \x80\xFF""A"};
    for (const char* variant : same) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        text.renderText(scene.textShader, variant, 100.0f, 100.0f, 2.0f, white);
        EXPECT_TRUE(readPixels(0, 0, 1000, 800) == expected) << "variant of length " << strlen(variant);
    }
}

TEST(TextRenderer, MissingFontPrintsOnceAndDrawsNothing) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    Shader textShader;
    {
        InAssetsDir assets;
        textShader = Shader("text_vs.txt", "text_fs.txt");
    }
    TempDir empty;  // no fonts/ folder here
    InAssetsDir inEmpty(empty.path);
    testing::internal::CaptureStdout();
    TextRenderer text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR::FREETYPE: Failed to load font\n");
    EXPECT_TRUE(text.glyphs.empty());
    EXPECT_NE(text.vao, 0u);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    text.renderText(textShader, "60 FPS", 25.0f, 25.0f, 0.5f, glm::vec3(1.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing reported at draw time
    EXPECT_EQ(litPixels(readPixels(0, 0, 1000, 800)), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}
