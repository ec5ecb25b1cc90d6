#include "app/frame_rate_meter.h"

#include <algorithm>
#include <cmath>

bool FrameRateMeter::frameStarted(double now, MeasuredRate& rate) {
    if (secondStart < 0) {
        secondStart = now;
        lastFrame = now;
        intervals = 0;
        return false;
    }
    times[static_cast<size_t>(intervals % kMaxIntervals)] = static_cast<float>(now - lastFrame);
    ++intervals;
    lastFrame = now;
    const double spanned = now - secondStart;
    if (spanned < 1.0) return false;

    // The median of what is kept; nth_element works in place, and the
    // array is refilled from the start for the next second anyway.
    const int kept = std::min(intervals, kMaxIntervals);
    float* middle = times.data() + kept / 2;
    std::nth_element(times.data(), middle, times.data() + kept);
    float median = *middle;
    if (kept % 2 == 0) median = (median + *std::max_element(times.data(), middle)) / 2;

    rate.framesPerSecond = static_cast<int>(std::lround(intervals / spanned));
    rate.medianMilliseconds = median * 1000.0f;
    secondStart = now;
    intervals = 0;
    return true;
}

void FrameRateMeter::restart() {
    secondStart = -1;
    lastFrame = -1;
    intervals = 0;
}
