#include "particles/firework_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The program's rules, with its constants; each line below mirrors one of
// ps_update_gs.txt in float arithmetic, in the order its calls draw random
// numbers (GLSL evaluates arguments left to right).
constexpr float kMaxStepMs = 100.0f;
constexpr float kMinGapMs = 700.0f;
constexpr float kMeanWaitMs = 1500.0f;
constexpr float kMaxGapMs = 4000.0f;

uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Dice {
    uint32_t state;
    float roll() {  // [0, 1)
        state = fireworkHash(state);
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

// The launcher's seed: the frame's random vector, index 0, its origin.
Dice launcherDice(glm::vec3 randoms, glm::vec3 origin) {
    uint32_t inner = fireworkHash(floatBits(origin.x) ^
                                  fireworkHash(floatBits(origin.y) ^ fireworkHash(floatBits(origin.z))));
    return Dice{fireworkHash(floatBits(randoms.x) ^
                             fireworkHash(floatBits(randoms.y) ^
                                          fireworkHash(floatBits(randoms.z) ^ fireworkHash(0u ^ inner))))};
}

void addEvent(FireworkSchedule& schedule, FireworkEventKind kind, glm::vec3 where) {
    if (schedule.eventCount < kMaxFireworkEvents) schedule.events[schedule.eventCount++] = {kind, where};
}

}  // namespace

uint32_t fireworkHash(uint32_t value) {
    uint32_t s = value * 747796405u + 2891336453u;
    uint32_t w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}

void startFireworkSchedule(FireworkSchedule& schedule, glm::vec3 origin) {
    schedule = FireworkSchedule();
    schedule.origin = origin;
}

void advanceFireworkSchedule(FireworkSchedule& schedule, float timeDeltaMs, glm::vec3 randoms) {
    schedule.eventCount = 0;
    const float dt = std::clamp(timeDeltaMs, 0.0f, kMaxStepMs);
    const float s = dt / 1000.0f;

    // The shells written by earlier updates: they climb, and burst at 0.6
    // of their flight time where they are.
    int kept = 0;
    for (int i = 0; i < schedule.shellCount; ++i) {
        FireworkShell shell = schedule.shells[i];
        shell.age += dt;
        shell.velocity.y -= 3.2f * s;
        shell.position += shell.velocity * s;
        if (shell.age >= 0.6f * kShellFlightMs)
            addEvent(schedule, FireworkEventKind::Burst, shell.position);
        else
            schedule.shells[kept++] = shell;
    }
    schedule.shellCount = kept;

    // The launcher rolls once per tick after the shortest gap.
    Dice dice = launcherDice(randoms, schedule.origin);
    const float before = schedule.launcherAge;
    float age = before + dt;
    const float tick = std::max(kLauncherTickMs, 1.0f);
    const float ticks = std::floor(age / tick) - std::floor(before / tick);
    const float chance = 1.0f - std::pow(1.0f - std::min(tick / kMeanWaitMs, 1.0f), ticks);
    if (age >= kMaxGapMs || (age >= kMinGapMs && dice.roll() < chance)) {
        const float sideX = (dice.roll() - 0.5f) * 0.25f;
        const float sideZ = (dice.roll() - 0.5f) * 0.25f;
        const glm::vec3 direction = glm::normalize(glm::vec3(sideX, 1.0f, sideZ));
        dice.roll();  // the shell's hue
        const float speed = 5.6f + 1.2f * dice.roll();
        const float startAge = -dice.roll() * 0.2f * kShellFlightMs;
        if (schedule.shellCount < kMaxShells)
            schedule.shells[schedule.shellCount++] = {schedule.origin, direction * speed, startAge};
        addEvent(schedule, FireworkEventKind::Launch, schedule.origin);
        age = 0.0f;
    }
    schedule.launcherAge = age;
}
