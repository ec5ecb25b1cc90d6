// The measured frame rate: frames and median interval of each whole second,
// the restart after a pause, and the text the line shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_rate_meter.h"
#include "app/overlay.h"

namespace {

// Feeds frames starting at `start` with the given intervals (seconds) and
// returns what was published last.
MeasuredRate feed(FrameRateMeter& meter, double start, const std::vector<double>& intervals, int* published) {
    MeasuredRate rate;
    double now = start;
    *published += meter.frameStarted(now, rate);
    for (double interval : intervals) {
        now += interval;
        *published += meter.frameStarted(now, rate);
    }
    return rate;
}

std::vector<double> repeat(double interval, int n) { return std::vector<double>(static_cast<size_t>(n), interval); }

}  // namespace

// Intervals are binary fractions of a second, so that the sums land exactly
// on whole seconds.
TEST(FrameRateMeter, FramesAndMedianOfEachWholeSecond) {
    std::vector<double> uneven = repeat(0.0625, 8);  // 8 fast frames, then 2 slow ones: median 62.5 ms
    uneven.push_back(0.25);
    uneven.push_back(0.25);
    std::vector<double> twoSeconds = repeat(0.125, 8);  // 8 a second, then 32 a second
    for (int i = 0; i < 32; ++i) twoSeconds.push_back(0.03125);
    struct Case {
        const char* name;
        std::vector<double> intervals;
        int published;  // seconds completed
        int fps;        // -1: nothing published
        float medianMs;
    } cases[] = {
        {"16 a second", repeat(0.0625, 16), 1, 16, 62.5f},
        {"under a second: nothing yet", repeat(0.0625, 15), 0, -1, 0.0f},
        {"64 a second", repeat(1.0 / 64, 64), 1, 64, 15.625f},
        {"uneven frames", uneven, 1, 10, 62.5f},
        {"even count: the mean of the middle two", {0.125, 0.5, 0.25, 0.125}, 1, 4, 187.5f},
        {"a slow frame closes a long second", {0.375, 0.875}, 1, 2, 625.0f},  // 2 frames over 1.25 s
        {"two seconds: the later one shows", twoSeconds, 2, 32, 31.25f},
        // More frames than are kept: all counted, the latest kept for the median.
        {"2048 a second", repeat(1.0 / 2048, 2048), 1, 2048, 0.48828125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRateMeter meter;
        int published = 0;
        MeasuredRate rate = feed(meter, 100.0, c.intervals, &published);
        EXPECT_EQ(published, c.published);
        EXPECT_EQ(rate.framesPerSecond, c.fps);
        EXPECT_FLOAT_EQ(rate.medianMilliseconds, c.medianMs);
    }
}

// A pause between two frames: its time belongs to no frame.  Without the
// restart the 60 s gap would close a second of its own, shown as 0 fps.
TEST(FrameRateMeter, RestartLeavesThePauseOut) {
    FrameRateMeter meter;
    int published = 0;
    feed(meter, 10.0, {0.25, 0.25}, &published);  // half a second, then the pause
    meter.restart();
    MeasuredRate rate = feed(meter, 70.5, repeat(0.25, 4), &published);  // a second after it
    EXPECT_EQ(published, 1);
    EXPECT_EQ(rate.framesPerSecond, 4);
    EXPECT_FLOAT_EQ(rate.medianMilliseconds, 250.0f);
}

TEST(FrameRateMeter, LineText) {
    struct Case {
        MeasuredRate rate;
        const char* text;
    } cases[] = {
        {{13, 74.2f}, "13 fps, 74 ms"},
        {{60, 16.67f}, "60 fps, 17 ms"},
        {{101, 9.96f}, "101 fps, 10 ms"},
        {{400, 2.46f}, "400 fps, 2.5 ms"},
        {{1, 1500.0f}, "1 fps, 1500 ms"},
    };
    for (const Case& c : cases) {
        char text[48];
        measuredRateText(c.rate, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
}
