// Per-frame CPU costs of the scene: the view-frustum test over every mesh and
// the back-to-front walk of the transparency tree.
#include <cstdlib>
#include <iostream>

#include <benchmark/benchmark.h>

#include "render/frustum_culler.h"
#include "scene/model.h"

namespace {

Mesh quad(float x0, float z0, float x1, float z1) {
    std::vector<Vertex> vertices(4);
    vertices[0].position = glm::vec3(x0, 0, z0);
    vertices[1].position = glm::vec3(x1, 0, z1);
    vertices[2].position = glm::vec3(x1, 2, z1);
    vertices[3].position = glm::vec3(x0, 2, z0);
    MaterialColors glass;
    glass.opacity = 0.5f;
    return Mesh(vertices, {0, 1, 2, 0, 2, 3}, glass, "quad", nullptr);
}

void add(Model& model, Mesh mesh) {
    model.registerTransparentQuad(mesh, static_cast<unsigned int>(model.meshes.size()));
    model.meshes.push_back(std::move(mesh));
}

// Meshes spread over a 200 x 200 floor around the eye; about one in ten is in view.
void BM_CullMeshes(benchmark::State& state) {
    Model model;
    std::srand(7);
    for (int i = 0; i < state.range(0); ++i) {
        glm::vec3 centre(std::rand() % 200 - 100, std::rand() % 20, std::rand() % 200 - 100);
        Mesh mesh = quad(0, 0, 1, 1);
        mesh.boundsMin = centre - glm::vec3(1);
        mesh.boundsMax = centre + glm::vec3(1);
        model.meshes.push_back(std::move(mesh));
    }
    FrustumCuller culler;
    for (auto _ : state) {
        culler.setShape(45, 1.25f, 0.1f, 10);
        culler.setPose(glm::vec3(0, 10, 0), glm::vec3(0, 10, -1), glm::vec3(0, 1, 0));
        culler.cullMeshes(model);
        benchmark::DoNotOptimize(model.meshes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullMeshes)->Arg(500)->Arg(5000);

// Splitter quads every 4 units along x and slanted windows between them.
void BM_WalkTransparencyTree(benchmark::State& state) {
    Model model;
    const int splitters = static_cast<int>(state.range(0));
    for (int i = 0; i < splitters; ++i) add(model, quad(4.0f * i, 0, 4.0f * i, 3));
    for (int i = 0; i < splitters; ++i) add(model, quad(4.0f * i + 1, 5, 4.0f * i + 3, 5.5f));
    std::streambuf* console = std::cout.rdbuf(nullptr);
    model.cutOtherQuads();
    model.buildTree();
    std::cout.rdbuf(console);
    float camX = 0;
    for (auto _ : state) {
        unsigned int sum = 0;
        model.visitTransparent(camX, 1.0f, [&](unsigned int index) { sum += index; });
        benchmark::DoNotOptimize(sum);
        camX = camX > 4.0f * splitters ? 0 : camX + 3.7f;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model.meshes.size()));
}
BENCHMARK(BM_WalkTransparencyTree)->Arg(20)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
