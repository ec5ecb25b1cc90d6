// The frame limiter at its 60 fps cap, as on a machine whose GPU draws a
// frame in a few milliseconds: the loop's waiting passes either spin or
// sleep through most of the wait (limiterSleepSeconds).  Prints, for both,
// the CPU the loop burns and the frame pacing it keeps.
//
// Run: build/bench/frame_limiter_bench [frames] [frame work ms]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <time.h>

#include "app/frame_loop.h"
#include "app/game_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The frame itself: busy work standing in for the submit of a fast GPU frame.
void frameWork(double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * (values.size() - 1))];
}

void run(const char* name, bool sleep, int frames, double workSeconds) {
    gameState = GameState();
    gameState.refreshRate = 60;
    const Clock::time_point start = Clock::now();
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - start).count() + 1.0; };

    std::vector<double> intervals;
    double lastFrame = -1;
    long passes = 0;
    const double cpuStart = cpuSeconds();
    const double wallStart = now();
    while (static_cast<int>(intervals.size()) < frames) {
        ++passes;
        // The game's loop: the limiter decides, a waiting pass may sleep.
        if (!frameLimiterAllows(now())) {
            double idle = limiterSleepSeconds();
            if (sleep && idle > 0) std::this_thread::sleep_for(std::chrono::duration<double>(idle));
            continue;
        }
        const double t = now();
        if (lastFrame >= 0) intervals.push_back((t - lastFrame) * 1000.0);
        lastFrame = t;
        frameWork(workSeconds);
    }
    const double wall = now() - wallStart;
    const double cpu = cpuSeconds() - cpuStart;

    double late = 0;
    for (double ms : intervals) late = std::max(late, ms - 1000.0 / 60.0);
    std::printf("%-8s CPU %5.1f %% of a core   frame interval median %6.2f ms  p99 %6.2f ms  max %6.2f ms  "
                "passes/frame %8.1f\n",
                name, 100.0 * cpu / wall, percentile(intervals, 0.5), percentile(intervals, 0.99),
                percentile(intervals, 1.0), static_cast<double>(passes) / frames);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const double workMs = argc > 2 ? std::atof(argv[2]) : 3.0;
    std::printf("60 fps cap, %d frames of %.1f ms work each (the frame limiter's clock is a double of seconds)\n",
                frames, workMs);
    run("spin", false, frames, workMs / 1000.0);
    run("sleep", true, frames, workMs / 1000.0);
    return 0;
}
