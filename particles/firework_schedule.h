// The fireworks' launches and bursts, followed on the CPU.  The sparks live
// on the GPU and are never read back; the launcher and its shells are
// followed here from the same frame times and random vectors the update
// program gets, with its rules (assets/ps_update_gs.txt), so that a launch
// and a burst sound when and where they are seen.  The launcher's dice
// depend only on the frame's random vector and its origin, which is what
// makes this possible.  No heap allocation.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

// The update program's timing, in milliseconds (its uniforms launcherDur,
// shellDur, secondaryLauncherDur, set by initParticles).
constexpr float kLauncherTickMs = 20.0f;
constexpr float kShellFlightMs = 2500.0f;
constexpr float kSecondaryFlightMs = 1000.0f;

enum class FireworkEventKind { Launch, Burst };

struct FireworkEvent {
    FireworkEventKind kind = FireworkEventKind::Launch;
    glm::vec3 where{0.0f};  // world units: the launcher, or the shell where it bursts
};

// One shell in flight, as the update program moves it.
struct FireworkShell {
    glm::vec3 position{0.0f};  // world units
    glm::vec3 velocity{0.0f};  // world units per second
    float age = 0;             // milliseconds; starts at or below 0, bursts at 0.6 of kShellFlightMs
};

// A shell climbs for at most 2 s and launches are at least 0.7 s apart:
// three fly at once at most.
constexpr int kMaxShells = 8;
constexpr int kMaxFireworkEvents = 2 * kMaxShells;

struct FireworkSchedule {
    glm::vec3 origin{0.0f};
    float launcherAge = 1.0f;  // milliseconds since the last launch (the seed record's 1 at first)
    FireworkShell shells[kMaxShells];
    int shellCount = 0;
    FireworkEvent events[kMaxFireworkEvents];  // of the last update, until the sound step takes them
    int eventCount = 0;
};

// The launcher at origin, no shell, no event: as initParticles seeds it.
void startFireworkSchedule(FireworkSchedule& schedule, glm::vec3 origin);

// One update of the program: timeDeltaMs as its "timeDelta" uniform and the
// frame's random vector as "randoms".  Replaces the events with this
// update's launches and bursts.
void advanceFireworkSchedule(FireworkSchedule& schedule, float timeDeltaMs, glm::vec3 randoms);

// The update program's hash, for the tests.
uint32_t fireworkHash(uint32_t value);
