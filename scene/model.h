// The level model: meshes with their materials and GPU buffers, the texture
// list, the material registry and the tree that orders transparent quads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/frame_state.h"

#include "scene/texture.h"
#include "scene/vertex.h"

class LightingPrograms;
class Shader;
struct VisibleRegions;

// Optional help for the scene pass on a renderer without a GPU: copies of
// the lighting program fitted to each mesh, and the window regions where
// each opaque mesh can be seen, and leaving out faces that cannot show.  The
// picture is the same with or without, but for the odd sample along a
// silhouette where a face turned away, drawn first, won the depth tie.
struct ScenePassHelp {
    LightingPrograms* programs = nullptr;
    const VisibleRegions* regions = nullptr;
    // Distance from the eye to the corners of the near plane (nearPlaneReach).
    // When 0 or more and face culling is off, an opaque mesh that encloses
    // solid space is drawn without the faces it turns away from an eye
    // farther than this outside its box: they lie behind its own front.
    // Negative: every face is drawn.
    float hiddenFaceReach = -1;
    // The frame's rasteriser state (F3, F8), effect switches and lights in
    // use, as the game set them (frameStateOf).
    FrameState frame;
};
struct LevelActor;
struct LevelShape;
namespace Assimp {
class Importer;
}
struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;

// A mesh's resolved material: 18 four-byte values.
struct MaterialColors {
    glm::vec3 ambient = glm::vec3(0.0f);   // RGB; read but never sent to the shader
    glm::vec3 diffuse = glm::vec3(0.0f);
    glm::vec3 specular = glm::vec3(0.0f);
    glm::vec3 emissive = glm::vec3(0.0f);
    float shininess = 0;
    int diffuseTexture = -1;               // index into Model::textures, -1 = none
    int specularTexture = -1;
    int normalTexture = -1;
    int heightTexture = -1;
    float opacity = 1;                     // below 1: transparent in every pass
};

static_assert(sizeof(MaterialColors) == 72, "MaterialColors holds 18 four-byte values");

class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;         // three per triangle
    unsigned int vao = 0;                  // 0 until finishMesh
    MaterialColors material;
    std::string name;                      // the importer's name, unchanged
    bool visible = true;                   // every draw pass skips a hidden mesh
    // Footprint in the XZ plane of a transparent quad, end 0 with the smaller z.
    float segX0 = 0, segZ0 = 0, segX1 = 0, segZ1 = 0;
    bool culled = false;                   // outside the view this frame (F8)
    glm::vec3 boundsMin = glm::vec3(0.0f); // world-space box, set by finishMesh
    glm::vec3 boundsMax = glm::vec3(0.0f);
    unsigned int vbo = 0, ebo = 0;         // 0 until finishMesh
    bool moved = false;                    // a solved puzzle moved it by offset
    glm::vec3 offset = glm::vec3(0.0f);    // world units added when drawn
    LevelActor* levelActor = nullptr;      // the model's static actor, not owned
    LevelShape* collisionShape = nullptr;  // null: the mesh does not collide
    bool closedSolid = false;              // encloses solid space (enclosesSolid), set by finishMesh

    Mesh() = default;
    Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices, const MaterialColors& material,
         std::string name, LevelActor* levelActor);

    // Same vertices, indices, material and actor, name + "-clone", all else fresh.
    Mesh clone() const;

    // GPU buffers, the collision shape (meshes under 100 vertices), the box.
    void finishMesh();
    void uploadBuffers();
    // The box of the positions, starting from the first vertex, so it never
    // takes in the origin by accident; an empty mesh keeps the zero box.
    void computeBounds();

    // One indexed draw with the material's uniforms; texture units are packed
    // from firstUnit in the order diffuse, specular, normal, height.
    void drawMesh(const Shader& shader, const std::vector<TextureRef>& textures, int firstUnit) const;
};

// One entry of the transparency tree.  Its plane is x = the x of its quad's
// first vertex; front holds quads at x >= plane, back those at x <= plane.
struct BspNode {
    unsigned int mesh = 0;  // index into Model::meshes
    std::unique_ptr<BspNode> front;
    std::unique_ptr<BspNode> back;
};

// A level file read and its textures' decoding begun, none of it on the
// calling thread and none of it needing GL: the game starts one before its
// window opens and hands it to the Model that builds the level.
class LevelRead {
public:
    // Starts at once; the file's textures decode on worker threads as soon
    // as its materials are read.
    explicit LevelRead(std::string path);
    ~LevelRead();  // waits for the reading (the decoders stop with it)
    LevelRead(const LevelRead&) = delete;
    LevelRead& operator=(const LevelRead&) = delete;

private:
    friend class Model;
    void read();

    std::string path;
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene* scene = nullptr;            // null when the file could not be read
    std::unique_ptr<TextureDecodes> decodes;   // null then too
    std::thread reader;
};

class Model {
public:
    std::string folder;                    // model path before its last "/", "." without one
    std::vector<Mesh> meshes;              // import order, split pieces appended; indices stable
    std::vector<unsigned int> splitterQuads;  // transparent quads in one plane of constant x
    std::vector<unsigned int> otherQuads;  // other transparent quads and split pieces
    std::vector<TextureRef> textures;
    std::vector<MaterialColors> materials; // registry of distinct materials
    bool useBsp = true;                    // B: order transparent quads by the tree
    int textureLevelsDropped = 0;          // mipmap levels the textures leave out (fitTextures)
    LevelActor* levelActor = nullptr;      // static actor carrying every collision shape
    std::unique_ptr<BspNode> bspRoot;      // null when there is no splitter quad

    // An empty model without a physics actor (meshes may be added by hand).
    Model() = default;
    // Creates the level actor and imports the file; a failed import prints
    // "ERROR::ASSIMP:: " and the importer's message and leaves the model empty.
    // whileDecoding, when given, runs on this thread once the textures'
    // files are being decoded on other threads, before the meshes are built
    // (work of its own that does not need the level).
    // The textures leave out their `textureLevels` largest mipmap levels
    // (see fitTextures).
    explicit Model(const std::string& path, const std::function<void()>& whileDecoding = nullptr,
                   int textureLevels = 0);
    // The same with the file read (or being read) by `read`, which is used up.
    explicit Model(LevelRead& read, const std::function<void()>& whileDecoding = nullptr, int textureLevels = 0);

    // Makes every texture leave out its `levels` largest mipmap levels
    // (RenderQuality::textureLevelsDropped): fewer are copied down on the GL
    // side, more are read again from their files (on worker threads).
    void fitTextures(int levels);

    // The scene pass: opaque meshes in import order, then transparent ones
    // blended back to front (or in import order).  model is the scene's matrix.
    // With help.programs, each mesh is drawn with the copy of the lighting
    // program fitted to it (else with `shader` itself); with measured
    // help.regions, each opaque mesh only inside its region and not at all
    // where it was seen nowhere.
    void drawScene(const Shader& shader, const glm::mat4& viewProjection, const glm::vec3& viewPos,
                   glm::mat4 model, int firstUnit, const ScenePassHelp& help = ScenePassHelp()) const;
    // Builds the copies of the lighting program that the meshes will be
    // drawn with, under the screen effect and for the lights in use that
    // `lights` gives (LightingPrograms::prepare).
    void prepareLightingPrograms(LightingPrograms& programs, const Shader& general,
                                 const LightingSetup& lights) const;
    void drawBsp(const Shader& shader, const BspNode* node, const glm::mat4& model, int firstUnit,
                 float camX, float camZ) const;

    // Transparency ordering (scene/bsp.cpp).
    // Sorts a transparent mesh that is about to become meshes[index] into
    // splitterQuads or otherQuads and sets its footprint; non-quads are ignored.
    void registerTransparentQuad(Mesh& mesh, unsigned int index);
    // Cuts every other quad that straddles a splitter plane.
    void cutOtherQuads();
    // Cuts meshes[index] at x = c; returns the index of the appended piece.
    unsigned int splitQuad(float c, unsigned int index);
    std::unique_ptr<BspNode> buildBsp(unsigned int mesh, const std::vector<unsigned int>& list) const;
    // Takes the last splitter quad as the root and builds the tree over the
    // rest; with no splitter quad there is no tree.
    void buildTree();

    // Calls visit(index) for each transparent mesh in the order the scene
    // pass draws them: back to front through the tree while useBsp is on and
    // a tree exists, otherwise every mesh with opacity below 1 in import order.
    template <class Visit>
    void visitTransparent(float camX, float camZ, Visit&& visit) const;

private:
    void importLevel(LevelRead& read, const std::function<void()>& whileDecoding);
    void walkNode(const aiNode* node, const aiScene* scene);
    Mesh buildMesh(const aiMesh* mesh, const aiScene* scene);
    int materialTextureIndex(const aiMaterial* material, unsigned int textureType);

    TextureDecodes* pendingTextures = nullptr;  // during importLevel: the files being decoded
};

// Where a mesh lies against the plane x = c: 1 wholly at x > c (touching
// allowed), -1 wholly at x < c, 0 on both sides, -2 every vertex on the plane.
// A NaN coordinate counts as on the plane.
int classifyMesh(float c, const Mesh& mesh);

// Visits a subtree back to front as seen from (camX, camZ); visit(index).
template <class Visit>
void walkBsp(const BspNode* node, const std::vector<Mesh>& meshes, float camX, float camZ,
             Visit&& visit) {
    if (!node) return;
    const Mesh& quad = meshes[node->mesh];
    int side = classifyMesh(camX, quad);
    bool frontFirst = side == 1;
    if (side == 0 || side == -2) {
        // The camera's plane cuts the quad: decide by the side of the
        // footprint line the camera stands on.
        float sign = quad.segX0 > quad.segX1 ? 1.0f : (quad.segX0 < quad.segX1 ? -1.0f : 0.0f);
        float v = ((camX - quad.segX0) * (quad.segZ0 - quad.segZ1) +
                   (camZ - quad.segZ0) * (quad.segX1 - quad.segX0)) * sign;
        frontFirst = v >= 0;
    }
    const BspNode* first = frontFirst ? node->front.get() : node->back.get();
    const BspNode* last = frontFirst ? node->back.get() : node->front.get();
    walkBsp(first, meshes, camX, camZ, visit);
    visit(node->mesh);
    walkBsp(last, meshes, camX, camZ, visit);
}

template <class Visit>
void Model::visitTransparent(float camX, float camZ, Visit&& visit) const {
    if (useBsp && bspRoot) {
        walkBsp(bspRoot.get(), meshes, camX, camZ, visit);
        return;
    }
    for (unsigned int i = 0; i < meshes.size(); ++i)
        if (meshes[i].material.opacity < 1) visit(i);
}
