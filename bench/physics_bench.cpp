// Costs of the physics layer in a level-like world: about 300 small meshes
// (a floor, low steps and pillars) around the capsule.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "physics/character_controller.h"
#include "physics/physics_engine.h"
#include "physics/physics_world.h"

namespace {

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

Mesh box(glm::vec3 lo, glm::vec3 hi) {
    Mesh m;
    for (int i = 0; i < 8; ++i) {
        Vertex v{};
        v.position = glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        m.vertices.push_back(v);
    }
    const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) m.indices.insert(m.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return m;
}

// 300 meshes: a floor, then boxes of random size, a third of them low
// enough to climb, within 40 units of the capsule, which starts in a clear
// 6 x 6 patch at the origin.
struct Level {
    PhysicsWorld world;
    Level() {
        world.initPhysics();
        LevelActor* actor = world.createLevelActor();
        auto add = [&](const Mesh& m) { world.addLevelMeshShape(actor, m.vertices, m.indices); };
        add(box({-60, -1, -60}, {60, 0, 60}));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> where(-40.0f, 40.0f), size(0.4f, 2.5f);
        int count = 1;
        while (count < 300) {
            glm::vec2 c(where(rng), where(rng));
            if (std::abs(c.x) < 3.0f && std::abs(c.y) < 3.0f) continue;
            const float height = count % 3 == 0 ? 0.3f + 0.2f * (count % 5) : 3.0f + size(rng);
            const float w = size(rng), d = size(rng);
            add(box({c.x - w, 0, c.y - d}, {c.x + w, height, c.y + d}));
            ++count;
        }
        world.placeCharacter(glm::dvec3(0.0, 8.102, 0.0));
    }
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// One walking frame: 0.2 units (12 units/s at 60 Hz), turning slowly so the
// capsule wanders among the meshes, sliding along them and climbing steps.
void BM_MoveCharacter_0_2(benchmark::State& state) {
    Level level;
    std::vector<double> micros;
    unsigned long casts = level.world.controller->sweeps;
    long frame = 0;
    for (auto _ : state) {
        const float heading = 0.05f * frame++;
        const glm::vec3 move = glm::vec3(std::cos(heading), 0.0f, std::sin(heading)) * 0.2f;
        auto t0 = std::chrono::steady_clock::now();
        level.world.moveCharacter(move, 1.0f / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    reportPercentiles(state, micros);
    state.counters["casts_per_move"] =
        double(level.world.controller->sweeps - casts) / double(std::max<long>(frame, 1));
}
BENCHMARK(BM_MoveCharacter_0_2)->Unit(benchmark::kMicrosecond);

// A slow frame: 24 units at once (split into 0.4-unit pieces), to and fro
// across the field in changing directions.
void BM_MoveCharacter_24(benchmark::State& state) {
    Level level;
    std::vector<double> micros;
    unsigned long casts = level.world.controller->sweeps;
    long frame = 0;
    for (auto _ : state) {
        const float heading = 2.4f * frame++;
        const glm::vec3 move = glm::vec3(std::cos(heading), 0.0f, std::sin(heading)) * 24.0f;
        auto t0 = std::chrono::steady_clock::now();
        level.world.moveCharacter(move, 2.0f);
        auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Keep to the populated field.
        const glm::vec3 at = level.world.characterPosition();
        if (std::abs(at.x) > 35.0f || std::abs(at.z) > 35.0f)
            level.world.placeCharacter(glm::dvec3(0.0, 8.102, 0.0));
    }
    reportPercentiles(state, micros);
    state.counters["casts_per_move"] =
        double(level.world.controller->sweeps - casts) / double(std::max<long>(frame, 1));
}
BENCHMARK(BM_MoveCharacter_24)->Unit(benchmark::kMicrosecond);

// One scene step as the frame loop pays for it: beginStep, then endStep
// (the worker's step plus both handshakes).
void BM_Step(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.world.beginStep();
        level.world.endStep();
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
