// Lights and shadow-map bookkeeping: uniform names, face matrices, the
// texture-unit layout, the start-up set-up and what the lighting program
// receives from the uploads and the bindings.
#include <cmath>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "render/lights.h"
#include "render/shader.h"
#include "render/shadow_maps.h"
#include "scene/model.h"
#include "support/gl_context.h"

namespace {

// Compares element by element with an absolute tolerance. GLM stores matrices by column, so c
// picks the column and r the row.
bool nearMatrix(const glm::mat4& a, const glm::mat4& b, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > tolerance) return false;
    return true;
}

// The value starts at -1 because glGetUniformfv writes nothing for a name without a location. A
// missing or optimised-out uniform therefore reads as (-1, -1, -1) and also raises a GL error,
// which a closing glGetError check picks up.
glm::vec3 uniformVec3(unsigned int program, const std::string& name) {
    float value[3] = {-1, -1, -1};
    glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), value);
    return glm::vec3(value[0], value[1], value[2]);
}

// Reads one float in the same way: -1 comes back when the program has no active uniform of that
// name.
float uniformFloat(unsigned int program, const std::string& name) {
    float value = -1;
    glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), &value);
    return value;
}

// Also reads sampler uniforms, whose integer value is the texture unit they sample from. No unit
// is negative, so -1 can't be mistaken for one.
int uniformInt(unsigned int program, const std::string& name) {
    GLint value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name.c_str()), &value);
    return value;
}

// Cleans the global light lists before and after each GL test.
struct FreshLights {
    // The light lists and shadow maps are globals shared by the tests, so leftovers would change
    // list sizes and indices in the next one. Declare this after the GlContext: locals are
    // destroyed in reverse order, so the second release runs while the context still exists.
    FreshLights() { releaseLights(); }
    ~FreshLights() { releaseLights(); }
};

// The shader file names are relative, so the assets object has to live until the program is built.
// The return value is constructed before that local is destroyed.
Shader lightingProgram() {
    InAssetsDir assets;
    return makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
}

}  // namespace

// Indices 9 and 10 sit on either side of the step to two digits, and 123 covers three. GL looks
// uniforms up by exact text, so a padded form such as pointLights[09] would find nothing.
TEST(Lights, UniformNamesUseUnpaddedDecimalIndices) {
    struct Case {
        const char* array;
        size_t index;
        const char* field;
        const char* expected;
    } cases[] = {
        {"pointLights", 0, "ambient", "pointLights[0].ambient"},
        {"pointLights", 9, "quadratic", "pointLights[9].quadratic"},
        {"pointLights", 10, "ambient", "pointLights[10].ambient"},
        {"spotLights", 123, "outerCutOff", "spotLights[123].outerCutOff"},
    };
    for (const Case& c : cases) EXPECT_EQ(lightUniformName(c.array, c.index, c.field), c.expected);
}

// The program's light arrays are as long as the game's light limits say:
// the sizes are written in one place and handed to the program.
TEST(Lights, TheLightingProgramTakesItsArraySizesFromTheGame) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    const Shader shader = lightingProgram();
    ASSERT_TRUE(shader.linked);
    // GL lists an array of a basic type as one active uniform named after its first element, hence
    // the [0]. Its GL_UNIFORM_SIZE is then the array length to compare with the limit.
    const struct {
        const char* name;
        int size;
    } arrays[] = {{"pointLightsDepthMaps[0]", kMaxPointLights}, {"spotLightsDepthMaps[0]", kMaxSpotLights},
                  {"lightSpaceMatrix[0]", kMaxSpotLights}};
    for (const auto& array : arrays) {
        SCOPED_TRACE(array.name);
        GLuint index = GL_INVALID_INDEX;
        // An unknown or inactive name yields GL_INVALID_INDEX. The assertion stops there, before
        // the index is used for the size query.
        glGetUniformIndices(shader.program, 1, &array.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX);
        GLint size = 0;
        glGetActiveUniformsiv(shader.program, 1, &index, GL_UNIFORM_SIZE, &size);
        EXPECT_EQ(size, array.size);
    }
    // An array of structs has no single size to query, because each member of each element is a
    // uniform of its own. Finding a member of the last element, index kMaxPointLights - 1, shows
    // that the array reaches that far.
    const std::string last = "pointLights[" + std::to_string(kMaxPointLights - 1) + "].constant";
    EXPECT_NE(glGetUniformLocation(shader.program, last.c_str()), -1);
}

// Faces are numbered in GL's cube map order: +X, -X, +Y, -Y, +Z, -Z. The axes and ups tables below
// use the same order, so an entry moved in one has to move in the other.
TEST(ShadowMaps, FaceMatricesLookDownTheSixAxes) {
    // Face 2 (+Y) of a light at the origin, exactly as the cube convention gives it.
    const glm::mat4 expected = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) *
                               glm::lookAt(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    EXPECT_TRUE(nearMatrix(pointFaceMatricesAt(glm::vec3(0))[2], expected));

    // For a light elsewhere, each face sees the point 10 units along its axis
    // in the middle of the face at the depth of 10 units, and the face's
    // screen "up" is the cube map's t direction.
    const glm::vec3 light(92.4f, 12.0f, 5.54f);
    const FaceMatrices faces = pointFaceMatricesAt(light);
    const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const glm::vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    // With near 1 and far 100, NDC z at distance d is (f + n) / (f - n) - 2fn / ((f - n) d). At d
    // = 10 that is 1.0202 - 0.2020, about 0.818.
    const float depth10 = (100.0f + 1.0f) / 99.0f - 2.0f * 100.0f / (99.0f * 10.0f);  // NDC z at distance 10
    for (int face = 0; face < 6; ++face) {
        // The point lies on the face's axis, so after the divide by w it must land at x = y = 0. A
        // face that looked along another axis would put it off centre or behind the light.
        glm::vec4 centre = faces[face] * glm::vec4(light + 10.0f * axes[face], 1.0f);
        EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-4f) << face;
        EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-4f) << face;
        EXPECT_NEAR(centre.z / centre.w, depth10, 1e-4f) << face;
        // A 90 degree face spans as far up as the distance, so 5 units up at distance 10 lands at
        // 5 / 10 = 0.5. A face drawn upside down would give -0.5 and one rolled by a quarter turn
        // 0, which the centre check alone can't tell apart.
        glm::vec4 above = faces[face] * glm::vec4(light + 10.0f * axes[face] + 5.0f * ups[face], 1.0f);
        EXPECT_NEAR(above.y / above.w, 0.5f, 1e-4f) << face;
    }
}

// Point light i gets unit spots + i and spot light i gets unit i. With one spot and three points,
// the last cube map lands on 1 + 2 = 3. The list order differs from the unit order: the point
// entries come first although their units are higher.
TEST(ShadowMaps, UnitLayoutPutsSpotMapsFirst) {
    struct Case {
        size_t spots, points;
        std::vector<std::pair<std::string, int>> expected;  // in binding order
    } cases[] = {
        {0, 0, {}},
        {0, 3, {{"pointLightsDepthMaps[0]", 0}, {"pointLightsDepthMaps[1]", 1}, {"pointLightsDepthMaps[2]", 2}}},
        {1, 3,
         {{"pointLightsDepthMaps[0]", 1}, {"pointLightsDepthMaps[1]", 2}, {"pointLightsDepthMaps[2]", 3},
          {"spotLightsDepthMaps[0]", 0}}},
        {2, 0, {{"spotLightsDepthMaps[0]", 0}, {"spotLightsDepthMaps[1]", 1}}},
    };
    for (const Case& c : cases) {
        std::vector<ShadowBinding> layout = shadowUnitLayout(c.spots, c.points);
        // The sizes must agree before the loop indexes both lists with the same k.
        ASSERT_EQ(layout.size(), c.expected.size());
        for (size_t k = 0; k < layout.size(); ++k) {
            EXPECT_EQ(layout[k].sampler, c.expected[k].first);
            EXPECT_EQ(layout[k].unit, c.expected[k].second);
            // The expected kind is taken from the sampler name: 'p' starts the point light arrays,
            // which hold cube maps, and 's' the spot light arrays, which hold 2D maps.
            EXPECT_EQ(layout[k].cube, c.expected[k].first[0] == 'p');
        }
    }
}

TEST(ShadowMaps, SpotMatrixIsFiniteForASpotPointingStraightDown) {
    // look-at with a y-up vector along the view direction has no answer; a
    // ceiling spot must still get a usable projection.
    SpotLight light;
    light.position = glm::vec3(1, 6, 2);
    // The direction has length 2 on purpose: the matrix must not depend on the direction being
    // normalised.
    light.direction = glm::vec3(0, -2, 0);
    light.shadowFov = 120;
    const glm::mat4 m = spotLightSpaceMatrix(light);
    // Crossing two parallel vectors gives zero, and normalising that gives NaN, which would spread
    // through the matrix. Each element is checked before the matrix is used.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) ASSERT_TRUE(std::isfinite(m[c][r]));
    // The light stands at height 6, so this point is 5 below it on the view axis. It must project
    // to the centre, and w, the distance along the axis in a perspective projection, must be 5.
    glm::vec4 below = m * glm::vec4(1, 1, 2, 1);  // 5 units straight down
    EXPECT_NEAR(below.x / below.w, 0.0f, 1e-5f);
    EXPECT_NEAR(below.y / below.w, 0.0f, 1e-5f);
    EXPECT_NEAR(below.w, 5.0f, 1e-4f);

    // Any other direction keeps the y-up look-at.
    light.direction = glm::vec3(1, -1, 0);
    // The expected matrix spells out the spot projection: shadowFov taken in degrees, square
    // aspect, near 0.5 and far 100.
    EXPECT_TRUE(nearMatrix(spotLightSpaceMatrix(light),
                           glm::perspective(glm::radians(120.0f), 1.0f, 0.5f, 100.0f) *
                               glm::lookAt(light.position, light.position + light.direction, glm::vec3(0, 1, 0))));
}

TEST(Lights, SetupCreatesThreePointLightsWithTheirShadowResources) {
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    FreshLights fresh;
    setupLights();

    // The order matters: entry i is compared with pointLights[i], and the same index selects the
    // light's cube map and face matrices.
    struct Expected {
        glm::vec3 position, ambient, diffuse, specular;
    } expected[] = {
        {{92.4f, 12.0f, 5.54f}, glm::vec3(0.5f), glm::vec3(1.0f), glm::vec3(1.0f)},
        {{-20.0f, 12.0f, 3.0f}, glm::vec3(0.3f), glm::vec3(1.0f), glm::vec3(1.0f)},
        {{90.01f, 12.67f, -50.09f}, glm::vec3(0.3f), glm::vec3(0.3f), glm::vec3(0.3f)},
    };
    // These sizes are asserted rather than expected because the loop below indexes all three lists
    // up to 2.
    ASSERT_EQ(pointLights.size(), 3u);
    EXPECT_TRUE(spotLights.empty());
    ASSERT_EQ(shadowMaps.pointDepthCubemaps.size(), 3u);
    ASSERT_EQ(shadowMaps.pointFaceMatrices.size(), 3u);
    EXPECT_TRUE(shadowMaps.spotDepthMaps.empty());
    for (size_t i = 0; i < 3; ++i) {
        const PointLight& light = pointLights[i];
        EXPECT_EQ(light.position, expected[i].position) << i;
        EXPECT_EQ(light.ambient, expected[i].ambient) << i;
        EXPECT_EQ(light.diffuse, expected[i].diffuse) << i;
        EXPECT_EQ(light.specular, expected[i].specular) << i;
        EXPECT_EQ(light.constant, 1.0f);
        EXPECT_EQ(light.linear, 0.045f);
        EXPECT_EQ(light.quadratic, 0.0075f);
        // Exact equality is fair here, since both sides are the result of pointFaceMatricesAt for
        // the same position.
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(shadowMaps.pointFaceMatrices[i][face], pointFaceMatricesAt(light.position)[face]);

        // A 2048 x 2048 depth cube map with nearest filtering.
        glBindTexture(GL_TEXTURE_CUBE_MAP, shadowMaps.pointDepthCubemaps[i]);
        GLint width = 0, format = 0, filter = 0;
        // Size and format belong to a single face and level, so the query names one face. The
        // filter belongs to the whole cube map and is read from the cube target.
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(width, kShadowMapSize);
        // For an unsized depth request the driver may report either the generic format or the
        // sized one it picked, so any of the plain depth formats passes.
        EXPECT_TRUE(format == GL_DEPTH_COMPONENT || format == GL_DEPTH_COMPONENT16 ||
                    format == GL_DEPTH_COMPONENT24 || format == GL_DEPTH_COMPONENT32 ||
                    format == GL_DEPTH_COMPONENT32F) << format;
        EXPECT_EQ(filter, GL_NEAREST);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Lights, UploadSetsEveryLightUniformByName) {
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    FreshLights fresh;
    // Eleven point lights and one spot light: the eleventh light's names
    // carry a two-digit index.
    TempDir dir;
    dir.write("probe_vs.txt", "#version 440 core\nlayout(location=0) in vec3 p;\nvoid main(){gl_Position=vec4(p,1.0);}\n");
    // The shader adds every light member into its output colour so that all of them stay active.
    // The linker may drop an unused uniform, and its location would then be -1.
    dir.write("probe_fs.txt", R"(#version 440 core
struct PointLight { vec3 position; vec3 ambient; vec3 diffuse; vec3 specular; float constant; float linear; float quadratic; };
struct SpotLight { vec3 position; vec3 direction; float cutOff; float outerCutOff; vec3 ambient; vec3 diffuse; vec3 specular;
                   float constant; float linear; float quadratic; };
uniform PointLight pointLights[11];
uniform SpotLight spotLights[1];
uniform float far_plane;
out vec4 c;
void main() {
    vec3 s = vec3(far_plane);
    for (int i = 0; i < 11; ++i)
        s += pointLights[i].position + pointLights[i].ambient + pointLights[i].diffuse + pointLights[i].specular
           + vec3(pointLights[i].constant + pointLights[i].linear + pointLights[i].quadratic);
    s += spotLights[0].position + spotLights[0].direction + spotLights[0].ambient + spotLights[0].diffuse
       + spotLights[0].specular + vec3(spotLights[0].cutOff + spotLights[0].outerCutOff + spotLights[0].constant
       + spotLights[0].linear + spotLights[0].quadratic);
    c = vec4(s, 1.0);
}
)");
    // Anything printed while the probe is compiled and linked stops the test here, before uniforms
    // are read from a program that failed to build.
    testing::internal::CaptureStdout();
    Shader probe(dir.file("probe_vs.txt").c_str(), dir.file("probe_fs.txt").c_str());
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");

    // Lights without the cost of eleven cube maps: the upload reads the lists only.
    for (int i = 0; i < 11; ++i) {
        PointLight light;
        // The values grow with i, so an upload that mixes up indices or fields shows. Light 10
        // gets position (10, 20, 30), ambient 0.1, diffuse 0.2 and specular 0.3. The attenuation
        // members keep the defaults of PointLight.
        light.position = glm::vec3(i, 2 * i, 3 * i);
        light.ambient = glm::vec3(0.01f * i);
        light.diffuse = glm::vec3(0.02f * i);
        light.specular = glm::vec3(0.03f * i);
        pointLights.push_back(light);
    }
    SpotLight spot;
    spot.position = glm::vec3(7, 8, 9);
    spot.direction = glm::vec3(0, -1, 0);
    spot.cutOff = 0.9f;
    spot.outerCutOff = 0.8f;
    spot.ambient = glm::vec3(0.1f);
    spot.diffuse = glm::vec3(0.2f);
    spot.specular = glm::vec3(0.3f);
    spotLights.push_back(spot);

    uploadLightUniforms(probe);
    GLint current = 0;
    // glUniform calls write to the current program, so the upload has to make the probe current
    // itself. Nothing in this test does it beforehand.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned int>(current), probe.program);
    // This is the far distance of the cube face projections, 100. A shader that scales stored
    // depths by far_plane needs the two to agree.
    EXPECT_EQ(uniformFloat(probe.program, "far_plane"), 100.0f);
    // The first and last lights cover a one-digit and a two-digit index.
    for (size_t i : {size_t(0), size_t(10)}) {
        const PointLight& light = pointLights[i];
        EXPECT_EQ(uniformVec3(probe.program, lightUniformName("pointLights", i, "position")), light.position);
        EXPECT_EQ(uniformVec3(probe.program, lightUniformName("pointLights", i, "ambient")), light.ambient);
        EXPECT_EQ(uniformVec3(probe.program, lightUniformName("pointLights", i, "diffuse")), light.diffuse);
        EXPECT_EQ(uniformVec3(probe.program, lightUniformName("pointLights", i, "specular")), light.specular);
        // The test never sets these three, so they check that the defaults 1, 0.045 and 0.0075
        // reach the program.
        EXPECT_EQ(uniformFloat(probe.program, lightUniformName("pointLights", i, "constant")), 1.0f);
        EXPECT_EQ(uniformFloat(probe.program, lightUniformName("pointLights", i, "linear")), 0.045f);
        EXPECT_EQ(uniformFloat(probe.program, lightUniformName("pointLights", i, "quadratic")), 0.0075f);
    }
    EXPECT_EQ(uniformVec3(probe.program, "spotLights[0].position"), spot.position);
    EXPECT_EQ(uniformVec3(probe.program, "spotLights[0].direction"), spot.direction);
    EXPECT_EQ(uniformFloat(probe.program, "spotLights[0].cutOff"), 0.9f);
    EXPECT_EQ(uniformFloat(probe.program, "spotLights[0].outerCutOff"), 0.8f);
    EXPECT_EQ(uniformVec3(probe.program, "spotLights[0].specular"), spot.specular);
    EXPECT_EQ(uniformFloat(probe.program, "spotLights[0].quadratic"), 0.0075f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ShadowMaps, BindingFollowsTheLayoutAndTheProgramValidates) {
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    FreshLights fresh;
    testing::internal::CaptureStdout();
    Shader lighting = lightingProgram();
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");

    // Texture bindings are read for the active unit only, so the lambda switches to the unit first
    // and leaves it active afterwards.
    auto boundOn = [](int unit, GLenum binding) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = 0;
        glGetIntegerv(binding, &name);
        return static_cast<unsigned int>(name);
    };
    // Validation judges the sampler values held at the moment of the call, so it has to follow
    // bindShadowMaps. It fails when active samplers of different types name the same unit.
    // Samplers without a light behind them count too, and a sampler that was never set names unit
    // 0.
    auto validates = [&]() {
        glValidateProgram(lighting.program);
        GLint ok = 0;
        glGetProgramiv(lighting.program, GL_VALIDATE_STATUS, &ok);
        return ok == GL_TRUE;
    };

    // The shipped set-up: three cube maps on units 0..2, material textures from 3.
    setupLights();
    uploadLightUniforms(lighting);
    // The return value is the first unit left free after the shadow maps, here 0 + 3.
    EXPECT_EQ(bindShadowMaps(lighting), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uniformInt(lighting.program, "pointLightsDepthMaps[" + std::to_string(i) + "]"), i);
        EXPECT_EQ(boundOn(i, GL_TEXTURE_BINDING_CUBE_MAP), shadowMaps.pointDepthCubemaps[i]);
    }
    EXPECT_TRUE(validates()) << "sampler types clash on a unit";

    // A spot light in front of them: its map takes unit 0 and the cube maps shift up.
    addSpotLight({0, 10, 0}, {0.2f, -1, 0}, glm::vec3(0.1f), glm::vec3(1), glm::vec3(1), 30, 40);
    // The light lists have changed, so the uniforms are uploaded again before the next binding.
    uploadLightUniforms(lighting);
    // Declared outside the block so that the programs outlive the assets directory scope.
    Shader pointDepth, spotDepth;
    {
        InAssetsDir assets;
        spotDepth = Shader("depth_vs.txt", "depth_fs.txt");
        pointDepth = Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false);
    }
    // A model without meshes is enough, because the checks below look at units, texture names and
    // the light matrix, not at stored depths.
    Model empty;
    unsigned int framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    renderShadowMaps(spotDepth, pointDepth, empty, framebuffer, RasterState());
    // One spot map and three cube maps take units 0 to 3, so materials now start at 4.
    EXPECT_EQ(bindShadowMaps(lighting), 4);
    EXPECT_EQ(uniformInt(lighting.program, "spotLightsDepthMaps[0]"), 0);
    EXPECT_EQ(boundOn(0, GL_TEXTURE_BINDING_2D), shadowMaps.spotDepthMaps[0]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uniformInt(lighting.program, "pointLightsDepthMaps[" + std::to_string(i) + "]"), i + 1);
        EXPECT_EQ(boundOn(i + 1, GL_TEXTURE_BINDING_CUBE_MAP), shadowMaps.pointDepthCubemaps[i]);
    }
    // GL returns the matrix as 16 floats in column order, the order make_mat4 reads.
    float matrix[16];
    glGetUniformfv(lighting.program, glGetUniformLocation(lighting.program, "lightSpaceMatrix[0]"), matrix);
    EXPECT_TRUE(nearMatrix(glm::make_mat4(matrix), spotLightSpaceMatrix(spotLights[0])));
    // Unit 0 has changed from a cube map to a 2D map since the first validation, so samplers left
    // at their earlier units would clash now.
    EXPECT_TRUE(validates()) << "sampler types clash on a unit";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &framebuffer);
}
