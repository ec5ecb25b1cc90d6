// Copies of the lighting program fitted to one kind of mesh and one screen
// effect.
//
// A renderer without a GPU (Mesa's llvmpipe) runs both sides of every branch
// of a fragment shader for every pixel, so the general lighting program pays
// for the normal map, the blur and Sobel taps and every light slot on every
// mesh.  Each copy here is the same source compiled with those choices fixed
// (#defines the source tests), so it holds only the work its meshes need and
// draws the same picture several times faster.
//
// The general program stays the one the game sets uniforms on.  A copy
// takes every uniform value from it when it is built (and again after the
// lights were uploaded anew); at its first use in a scene pass it is given
// the pass's values (LightingPass), and each mesh's own as it is drawn.
// Copies are built ahead (prepare) or when first needed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/frame_state.h"
#include "render/shader.h"

// The values of the lighting program that change from pass to pass, as the
// frame knows them: the effect switches and lights in use, the view, the
// scene's matrix.  The shadow samplers come from the shadow maps' bindings.
struct LightingPass {
    LightingSetup setup;
    glm::mat4 viewProjection = glm::mat4(1.0f);
    glm::mat4 sceneMatrix = glm::mat4(1.0f);
    glm::vec3 eye = glm::vec3(0.0f);
};

// Sets the pass's uniforms on a lighting program (made current): the effect
// switches, the shadow samplers and spot matrices, "viewProjection",
// "model", "viewPos" and "alpha" 1.
void setPassUniforms(const Shader& program, const LightingPass& pass);

// What a copy has fixed: the effect and the light counts of the pass, the
// maps of the mesh's material.
struct LightingVariant {
    bool diffuseMap = false;
    bool specularMap = false;
    bool normalMap = false;
    bool highlights = false;  // a specular map or a specular colour other than 0
    bool toon = false;
    bool silhouette = false;
    bool sobel = false;
    bool blur = false;
    int pointLights = 0;  // slots in use, counted as the program counts them
    int spotLights = 0;

    unsigned int key() const;
    // The #define lines that fix these choices in the lighting source.
    std::string defines() const;
};

class LightingPrograms {
public:
    // Reads the lighting program's two source files.  Without them (the
    // general program has already said why) every mesh uses the general one.
    void load(const char* vertexPath, const char* fragmentPath);

    // Takes the pass's values and marks every copy out of date.  Call at the
    // start of each scene pass.
    void beginPass(const LightingPass& pass);

    // The program for a mesh with these maps (and highlights, when its
    // specular colour is not 0): a copy made current with the general
    // program's uniform values, or `general` itself (made current) when there
    // are no sources or the copy does not build.
    const Shader& use(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap, bool highlights);

    // Builds, ahead of its first use, the copy for meshes with these maps
    // under the screen effect and with the lights in use that `lights`
    // gives.  Building takes about 2 ms a copy and keeps about 1 MB of the
    // driver's; the renderer compiles each for good at its first draw.
    // Another effect's copies are built at its first frame (the scene pass
    // prepares the whole level's then), beside the renderer's own compiling
    // for it.
    void prepare(const Shader& general, const LightingSetup& lights, bool diffuseMap, bool specularMap,
                 bool normalMap, bool highlights);

    // Whether the copies for this effect and these lights were built ahead
    // for a whole level (Model::prepareLightingPrograms marks it so).
    bool preparedFor(const LightingSetup& lights) const;
    void markPrepared(const LightingSetup& lights);

    // Deletes the copies (tests that build several contexts).
    void release();

    size_t builtCount() const { return copies.size(); }

private:
    // A uniform of a copy and where the same uniform lives in the general one.
    struct UniformLink {
        int generalLocation;
        int location;
        unsigned int type;
    };
    struct Copy {
        unsigned int key = 0;
        Shader shader;  // program 0 when the copy did not build
        std::vector<UniformLink> links;
        bool current = false;           // holds this pass's values
        unsigned long lightUploads = 0;  // lightUniformUploads when it took the general program's values
    };

    Copy* find(unsigned int key);
    Copy* build(const Shader& general, const LightingVariant& variant);
    void copyUniforms(const Shader& general, Copy& copy) const;

    std::string vertexSource, fragmentSource;
    LightingPass pass;            // the values of the current pass
    LightingVariant passVariant;  // its effect and lights
    std::deque<Copy> copies;  // references stay valid as copies are added
    std::vector<unsigned int> preparedSetups;  // keys of the effects and lights prepared for
};
