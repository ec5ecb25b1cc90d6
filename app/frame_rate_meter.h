// The frame rate the game really reaches, as the line under the frame-rate
// cap shows it: the frames drawn in the last whole second and the median time
// between them.  Plain arithmetic on time stamps; the frame loop feeds it.
#pragma once

#include <array>

// What the line shows; written once a second.
struct MeasuredRate {
    int framesPerSecond = -1;      // frames drawn per second, rounded; -1: no whole second measured yet
    float medianMilliseconds = 0;  // median time from one frame to the next
};

// Counts the frames of the second under way from the times they start.
struct FrameRateMeter {
    // Frame intervals kept per second; with more frames than this (a fast
    // GPU without a cap) the latest ones are kept for the median.
    static constexpr int kMaxIntervals = 1024;

    double secondStart = -1;  // seconds: the frame that opened the second under way; -1 none yet
    double lastFrame = -1;    // seconds: the frame before this one
    int intervals = 0;        // frame intervals ended in the second under way
    std::array<float, kMaxIntervals> times{};  // their lengths, seconds

    // A frame starting at `now` (seconds, never earlier than the last).  When
    // a second or more has passed since the second under way opened, writes
    // its frames per second (intervals over the time they span) and median
    // interval into `rate`, opens the next second at `now` and returns true.
    bool frameStarted(double now, MeasuredRate& rate);

    // Forgets the second under way (after a pause, whose time is no frame's):
    // the next frame opens a new one.  What was shown stays shown.
    void restart();
};
