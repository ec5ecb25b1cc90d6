/*
 * Turns a level file into drawable, collidable meshes and keeps their textures at a chosen
 * resolution. A LevelRead parses the file on its own thread and starts the texture decodes;
 * importLevel joins that thread, walks the node tree into meshes, cuts and sorts the transparent
 * quads, and last uploads buffers, adds collision shapes and computes bounds. Materials hold
 * indices into the shared texture list, so its entries are replaced in place. Buffer and texture
 * work needs a current OpenGL context, and a LevelRead feeds one import.
 */
#include "scene/model.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include <malloc.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>

#include "physics/physics_world.h"
#include "scene/closed_surface.h"

namespace {

// Triangulate, compute tangents, flip v so the image's first row sits at v = 0.
constexpr unsigned int kImportFlags =
    aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_FlipUVs;

// A bare file name lies in the working folder, so its textures do too.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

glm::vec3 toVec3(const aiVector3D& v) { return glm::vec3(v.x, v.y, v.z); }

// The registry key: everything but the height texture and the opacity.
bool sameRegistryEntry(const MaterialColors& a, const MaterialColors& b) {
    return a.ambient == b.ambient && a.diffuse == b.diffuse && a.specular == b.specular &&
           a.emissive == b.emissive && a.shininess == b.shininess &&
           a.diffuseTexture == b.diffuseTexture && a.specularTexture == b.specularTexture &&
           a.normalTexture == b.normalTexture;
}

glm::vec3 materialColor(const aiMaterial* material, const char* key) {
    aiColor4D color(0, 0, 0, 0);
    if (aiGetMaterialColor(material, key, 0, 0, &color) == AI_SUCCESS)
        return glm::vec3(color.r, color.g, color.b);
    // A missing key gives black; for the specular colour that also means a program without
    // highlights, since needsOf tests it against 0.
    return glm::vec3(0.0f);
}

}  // namespace

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices, const MaterialColors& material,
           std::string name, LevelActor* levelActor)
    : vertices(std::move(vertices)),
      indices(std::move(indices)),
      material(material),
      name(std::move(name)),
      levelActor(levelActor) {}

// Copies only what the constructor takes: the copy gets its buffers, collision shape and bounds
// when finishMesh runs on it, and splitQuad carries the footprint (segX0 to segZ1) over itself.
Mesh Mesh::clone() const { return Mesh(vertices, indices, material, name + "-clone", levelActor); }

void Mesh::finishMesh() {
    uploadBuffers();
    // The physics layer refuses meshes of 100 vertices or more (null shape).
    if (levelActor) collisionShape = physicsWorld.addLevelMeshShape(levelActor, vertices, indices);
    computeBounds();
    closedSolid = enclosesSolid(vertices, indices);
}

void Mesh::uploadBuffers() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    // The vertex array has to be bound first: it records the index buffer binding and, at each
    // glVertexAttribPointer call, the vertex buffer bound at that moment. drawMesh then binds the
    // vertex array alone.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);

    struct Attribute {
        GLint components;
        size_t offset;
    };
    const Attribute layout[] = {
        {3, offsetof(Vertex, position)}, {3, offsetof(Vertex, normal)}, {2, offsetof(Vertex, uv)},
        {3, offsetof(Vertex, tangent)},  {3, offsetof(Vertex, bitangent)},
    };
    // Locations 0 to 4 follow the order of layout, so the vertex shaders' inputs must match it.
    for (GLuint location = 0; location < 5; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, layout[location].components, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(layout[location].offset));
    }
    glBindVertexArray(0);
}

void Mesh::computeBounds() {
    if (vertices.empty()) return;
    // Starting from a real vertex keeps the origin out of the box: x values of 5 and 8 give 5 to
    // 8, not 0 to 8.
    boundsMin = boundsMax = vertices[0].position;
    for (const Vertex& vertex : vertices) {
        boundsMin = glm::min(boundsMin, vertex.position);
        boundsMax = glm::max(boundsMax, vertex.position);
    }
}

LevelRead::LevelRead(std::string path) : path(std::move(path)) {
    // The decoded pictures are freed once uploaded: buffers this large are
    // taken straight from the system and given straight back, instead of
    // staying in the allocator's pools (30 MB of the level's start would
    // otherwise stay resident for good).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The thread works on this object's members, so the object must stay at its address until the
    // thread is joined, by importLevel or by the destructor.
    reader = std::thread([this] { read(); });
}

LevelRead::~LevelRead() {
    if (reader.joinable()) reader.join();
}

void LevelRead::read() {
    importer = std::make_unique<Assimp::Importer>();
    scene = importer->ReadFile(path, kImportFlags);
    // A failed or partial read leaves scene null and decodes unset but keeps the importer, whose
    // error string importLevel prints.
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        scene = nullptr;
        return;
    }
    // Every texture file the materials name is decoded (with its mipmaps) on
    // worker threads while the window opens, the meshes are built and the
    // textures uploaded, in the order the meshes need them.
    std::vector<std::string> fileNames;
    for (unsigned int m = 0; m < scene->mNumMaterials; ++m)
        for (aiTextureType type : {aiTextureType_DIFFUSE, aiTextureType_SPECULAR, aiTextureType_NORMALS,
                                   aiTextureType_HEIGHT}) {
            aiString fileName;
            if (scene->mMaterials[m]->GetTextureCount(type) < 1 ||
                scene->mMaterials[m]->GetTexture(type, 0, &fileName) != AI_SUCCESS)
                continue;
            // A picture that several materials name is listed, and so decoded, once.
            if (std::find(fileNames.begin(), fileNames.end(), fileName.C_Str()) == fileNames.end())
                fileNames.push_back(fileName.C_Str());
        }
    decodes = std::make_unique<TextureDecodes>(folderOf(path), fileNames, std::thread::hardware_concurrency());
}

Model::Model(const std::string& path, const std::function<void()>& whileDecoding, int textureLevels)
    : textureLevelsDropped(textureLevels) {
    LevelRead read(path);
    levelActor = physicsWorld.createLevelActor();
    importLevel(read, whileDecoding);
}

Model::Model(LevelRead& read, const std::function<void()>& whileDecoding, int textureLevels)
    : textureLevelsDropped(textureLevels) {
    levelActor = physicsWorld.createLevelActor();
    importLevel(read, whileDecoding);
}

void Model::fitTextures(int levels) {
    if (levels == textureLevelsDropped) return;
    textureLevelsDropped = levels;
    std::vector<std::string> again;
    // Textures with too many levels are shrunk in place here; those with too few need pixels they
    // no longer hold, so their files are decoded again. Going from 0 dropped levels to 2 takes the
    // first branch, going from 2 back to 1 the second.
    for (TextureRef& texture : textures) {
        if (texture.levelsDropped < levels)
            dropTextureLevels(texture, levels);
        else if (texture.levelsDropped > levels)
            again.push_back(texture.fileName);
    }
    if (again.empty()) return;
    TextureDecodes decodes(folder, again, std::thread::hardware_concurrency());
    for (TextureRef& texture : textures) {
        if (texture.levelsDropped <= levels) continue;
        PreparedTexture prepared;
        decodes.take(texture.fileName, prepared);
        // The assignment below overwrites the id, so it is saved first; otherwise the old texture
        // could not be deleted. The slot stays the same because materials refer to textures by
        // index.
        const unsigned int old = texture.id;
        texture = TextureRef(texture.fileName, texture.folder, &prepared, levels);
        glDeleteTextures(1, &old);
    }
}

void Model::importLevel(LevelRead& read, const std::function<void()>& whileDecoding) {
    folder = folderOf(read.path);
    // Joining also makes the thread's writes to scene, importer and decodes visible here; none of
    // them may be read before it.
    if (read.reader.joinable()) read.reader.join();
    if (!read.scene) {
        std::cout << "ERROR::ASSIMP:: "
                  << (read.importer ? read.importer->GetErrorString() : "the level's reading was used already")
                  << std::endl;
        return;
    }
    const aiScene* scene = read.scene;
    // Borrowed from read so that materialTextureIndex can pass it on during the walk; cleared
    // before decodes is destroyed, so it never dangles.
    pendingTextures = read.decodes.get();
    if (whileDecoding) whileDecoding();
    walkNode(scene->mRootNode, scene);
    pendingTextures = nullptr;
    read.decodes.reset();
    // The importer owns the scene, so this pointer is dropped before the importer goes. A second
    // import from the same LevelRead finds both null and ends at the message above.
    read.scene = nullptr;
    read.importer.reset();  // the file's data, no longer needed
    // Cutting comes before the tree: buildBsp leaves out quads that straddle a plane, and
    // buildTree takes the root out of splitterQuads.
    cutOtherQuads();
    buildTree();
    // Comes last because splitQuad moves corners and appends pieces: buffers, shapes and bounds
    // are derived from the final vertices, and each piece needs its own.
    for (Mesh& mesh : meshes) mesh.finishMesh();
}

void Model::walkNode(const aiNode* node, const aiScene* scene) {
    // Node transformations are not applied: the file holds world coordinates.
    for (unsigned int i = 0; i < node->mNumMeshes; ++i)
        meshes.push_back(buildMesh(scene->mMeshes[node->mMeshes[i]], scene));
    // Depth first, a node's own meshes before its children's, which fixes the import order. A mesh
    // that two nodes refer to is built twice.
    for (unsigned int i = 0; i < node->mNumChildren; ++i) walkNode(node->mChildren[i], scene);
}

Mesh Model::buildMesh(const aiMesh* source, const aiScene* scene) {
    std::vector<Vertex> vertices;
    vertices.reserve(source->mNumVertices);
    bool tangents = source->mTangents && source->mBitangents;
    for (unsigned int i = 0; i < source->mNumVertices; ++i) {
        Vertex vertex;
        vertex.position = toVec3(source->mVertices[i]);
        vertex.normal = source->mNormals ? toVec3(source->mNormals[i]) : glm::vec3(0.0f);
        vertex.uv = source->mTextureCoords[0]
                        ? glm::vec2(source->mTextureCoords[0][i].x, source->mTextureCoords[0][i].y)
                        : glm::vec2(0.0f);
        vertex.tangent = tangents ? toVec3(source->mTangents[i]) : glm::vec3(0.0f);
        vertex.bitangent = tangents ? toVec3(source->mBitangents[i]) : glm::vec3(0.0f);
        vertices.push_back(vertex);
    }

    std::vector<uint32_t> indices;
    for (unsigned int f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        // The import flags triangulate, so a quad arrives as two faces and adds six indices, ready
        // for GL_TRIANGLES.
        indices.insert(indices.end(), face.mIndices, face.mIndices + face.mNumIndices);
    }

    MaterialColors colors;
    const aiMaterial* material = scene->mMaterials[source->mMaterialIndex];
    colors.diffuseTexture = materialTextureIndex(material, aiTextureType_DIFFUSE);
    colors.specularTexture = materialTextureIndex(material, aiTextureType_SPECULAR);
    colors.normalTexture = materialTextureIndex(material, aiTextureType_NORMALS);
    colors.heightTexture = materialTextureIndex(material, aiTextureType_HEIGHT);
    colors.ambient = materialColor(material, "$clr.ambient");
    colors.diffuse = materialColor(material, "$clr.diffuse");
    colors.specular = materialColor(material, "$clr.specular");
    colors.emissive = materialColor(material, "$clr.emissive");
    float value = 0;
    if (aiGetMaterialFloat(material, "$mat.shininess", 0, 0, &value) == AI_SUCCESS) colors.shininess = value;
    if (aiGetMaterialFloat(material, "$mat.opacity", 0, 0, &value) == AI_SUCCESS) colors.opacity = value;

    // Materials that agree in colours and the first three textures share the
    // first entry whole, its opacity and height texture included.
    bool found = false;
    for (const MaterialColors& entry : materials) {
        if (sameRegistryEntry(entry, colors)) {
            colors = entry;
            found = true;
            break;
        }
    }
    if (!found) materials.push_back(colors);

    Mesh mesh(std::move(vertices), std::move(indices), colors, source->mName.C_Str(), levelActor);
    // The mesh is not in the list yet, so the list's size is the index walkNode is about to give
    // it: with 7 meshes stored, this one becomes number 7. The opacity tested is the shared
    // entry's, the one the mesh is drawn with.
    if (colors.opacity < 1) registerTransparentQuad(mesh, static_cast<unsigned int>(meshes.size()));
    return mesh;
}

int Model::materialTextureIndex(const aiMaterial* material, unsigned int textureType) {
    aiTextureType type = static_cast<aiTextureType>(textureType);
    unsigned int count = material->GetTextureCount(type);
    if (count > 1)
        std::cout << "Info: More than 1 texture found for " << textureType << " - found " << count
                  << "." << std::endl;
    // The draw code reads -1 as no map; for diffuse and specular it then sets the plain colour.
    if (count < 1) return -1;
    aiString fileName;
    material->GetTexture(type, 0, &fileName);
    return findOrLoadTexture(textures, folder, fileName.C_Str(), pendingTextures, textureLevelsDropped);
}
