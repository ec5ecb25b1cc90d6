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
// The general program stays the one the game sets uniforms on; a copy takes
// every uniform value from it at its first use in a scene pass, then the
// mesh's own uniforms as it is drawn.  Copies are built when first needed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "render/shader.h"

// What a copy has fixed.  The effect and the light counts are read from the
// general program's uniforms, the maps from the mesh's material.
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

    // Reads the effect switches and light slots from `general` (made current
    // with its pass uniforms set) and marks every copy out of date.  Call at
    // the start of each scene pass.
    void beginPass(const Shader& general);

    // The program for a mesh with these maps (and highlights, when its
    // specular colour is not 0): a copy made current with the general
    // program's uniform values, or `general` itself (made current) when there
    // are no sources or the copy does not build.
    const Shader& use(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap, bool highlights);

    // Builds, ahead of their first use, the copies for meshes with these
    // maps under each of the five screen effects, with the general
    // program's lights.  Building takes about 2 ms a copy; the renderer
    // compiles each for good at its first draw.
    void prepare(const Shader& general, bool diffuseMap, bool specularMap, bool normalMap, bool highlights);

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
        bool current = false;  // holds this pass's values
    };

    Copy* find(unsigned int key);
    Copy* build(const Shader& general, const LightingVariant& variant);
    void copyUniforms(const Shader& general, const Copy& copy) const;

    std::string vertexSource, fragmentSource;
    LightingVariant pass;  // the effect and lights of the current pass
    std::deque<Copy> copies;  // references stay valid as copies are added
};
