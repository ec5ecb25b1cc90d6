// A small lit scene built by hand for the lighting tests and the frame
// benchmark: a 30 x 30 floor at y 0, a 2-unit box standing on it at x 2..4,
// a glass pane (opacity 0.5) in the plane z = -3, and a camera above and
// south of the origin looking at it.  The light is added by the caller.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image_write.h>

#include "app/frame_loop.h"
#include "app/game_state.h"
#include "render/lights.h"
#include "render/math.h"
#include "render/post_process.h"
#include "scene/model.h"

namespace lighting_fixture {

// One face of four corners (counter-clockwise seen from outside) with its normal.
inline void addFace(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, glm::vec3 a, glm::vec3 b,
                    glm::vec3 c, glm::vec3 d, glm::vec3 normal, float uvScale) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const glm::vec3 corners[4] = {a, b, c, d};
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        Vertex v{};
        v.position = corners[i];
        v.normal = normal;
        v.uv = uvs[i] * uvScale;
        v.tangent = glm::normalize(b - a);
        v.bitangent = glm::normalize(d - a);
        vertices.push_back(v);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

inline MaterialColors plainMaterial(glm::vec3 diffuse, float opacity = 1.0f) {
    MaterialColors material;
    material.diffuse = diffuse;
    material.specular = glm::vec3(0.0f);  // no highlights: equal light gives equal pixels
    material.shininess = 8;
    material.opacity = opacity;
    return material;
}

inline Mesh makeBox(const std::string& name, glm::vec3 lo, glm::vec3 hi, const MaterialColors& material) {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    addFace(v, i, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, 1);   // +z
    addFace(v, i, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, 1);  // -z
    addFace(v, i, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0}, 1);   // +x
    addFace(v, i, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, 1);  // -x
    addFace(v, i, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {0, 1, 0}, 1);   // +y
    addFace(v, i, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, 1);  // -y
    return Mesh(v, i, material, name, nullptr);
}

// Writes an 8 x 8 black-and-white checker (64 x 64 pixels) as a PNG.
inline bool writeChecker(const std::string& path) {
    const int size = 64;
    std::vector<unsigned char> pixels(size * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned char value = ((x / 8 + y / 8) % 2) ? 230 : 40;
            for (int c = 0; c < 3; ++c) pixels[(y * size + x) * 3 + c] = value;
        }
    return stbi_write_png(path.c_str(), size, size, 3, pixels.data(), size * 3) != 0;
}

enum MeshIndex : unsigned int { kFloor = 0, kBox = 1, kGlass = 2 };

// Builds the meshes (GPU buffers included; needs a current context).  With
// a folder, the floor gets a checker texture written there (2 repeats).
inline void build(Model& model, const std::string& textureFolder = "") {
    Mesh floor;
    {
        std::vector<Vertex> v;
        std::vector<uint32_t> i;
        addFace(v, i, {-15, 0, 15}, {15, 0, 15}, {15, 0, -15}, {-15, 0, -15}, {0, 1, 0}, 2);
        floor = Mesh(v, i, plainMaterial(glm::vec3(0.8f)), "Floor", nullptr);
    }
    if (!textureFolder.empty() && writeChecker(textureFolder + "/checker.png")) {
        floor.material.diffuseTexture = findOrLoadTexture(model.textures, textureFolder, "checker.png");
        floor.material.diffuse = glm::vec3(1.0f);
    }
    Mesh box = makeBox("Box", {2, 0, -1}, {4, 2, 1}, plainMaterial({0.7f, 0.5f, 0.3f}));
    Mesh glass;
    {
        std::vector<Vertex> v;
        std::vector<uint32_t> i;
        addFace(v, i, {-2, 0, -3}, {2, 0, -3}, {2, 4, -3}, {-2, 4, -3}, {0, 0, 1}, 1);
        glass = Mesh(v, i, plainMaterial({0.4f, 0.6f, 0.9f}, 0.5f), "Glass", nullptr);
    }
    model.meshes.push_back(std::move(floor));
    model.meshes.push_back(std::move(box));
    model.meshes.push_back(std::move(glass));
    model.useBsp = false;  // one pane: import order is back to front
    for (Mesh& mesh : model.meshes) mesh.finishMesh();
}

const glm::vec3 kLightPosition(0, 6, 0);
const glm::vec3 kEye(0, 30, 10);

inline glm::mat4 viewProjection(float aspect) {
    return glm::perspective(glm::radians(60.0f), aspect, 0.1f, 200.0f) *
           glm::lookAt(kEye, glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
}

// Window pixel of a world point.
inline glm::ivec2 pixelOf(glm::vec3 world, int width, int height) {
    glm::vec4 clip = viewProjection(static_cast<float>(width) / height) * glm::vec4(world, 1.0f);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::ivec2(static_cast<int>((ndc.x * 0.5f + 0.5f) * width), static_cast<int>((ndc.y * 0.5f + 0.5f) * height));
}

// The fixture as the game's level, with the game's programs, drawn by the
// game's frame steps from the fixture's eye (no update, no sparks, no HUD
// text).  Build it with the assets folder as the working folder and a
// current context; the caller adds lights, then uploads them (uploadLights).
struct FixtureGame {
    GameResources game;

    explicit FixtureGame(const std::string& textureFolder = "", int samples = 1) {
        releaseLights();
        game.lightingShader = makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt");
        game.lightingPrograms.load("basicShader_vs.txt", "basicShader_fs.txt");
        game.spotDepthShader = Shader("depth_vs.txt", "depth_fs.txt");
        game.pointDepthShader = Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false);
        game.brightnessShader = Shader("brightness_vs.txt", "brightness_fs.txt");
        build(game.level, textureFolder);
        createQuad(game.post);
        glGenFramebuffers(1, &game.shadowFramebuffer);
        game.visibility.setSamples(samples);
        setInitialGlState();
    }
    ~FixtureGame() {
        releaseGameResources(game);
        gameState = GameState();
    }
    FixtureGame(const FixtureGame&) = delete;
    FixtureGame& operator=(const FixtureGame&) = delete;

    void uploadLights() { uploadLightUniforms(game.lightingShader); }

    // The frame as the game runs it for the fixture's eye at this size, with
    // the toggles and effects of gameState.
    FrameContext frame(int width, int height) const {
        FrameContext frame = frameContextOf(gameState);
        frame.view.viewProjection = viewProjection(static_cast<float>(width) / height);
        frame.view.eye = kEye;
        frame.view.width = width;
        frame.view.height = height;
        frame.windowWidth = width;
        frame.windowHeight = height;
        frame.view.nearReach = nearPlaneReach(60.0f, static_cast<float>(width), static_cast<float>(height));
        frame.parts.update = frame.parts.fireworks = frame.parts.text = false;
        return frame;
    }

    void draw(FrameContext& frame) {
        runFrameSteps(game, frame);
        glFinish();
    }
};

}  // namespace lighting_fixture
