// The quality presets and the dynamic resolution of "auto", driven by frame
// times of a machine model: each level's frame costs its pixels.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/quality.h"

TEST(Quality, NamesCycleAndParse) {
    EXPECT_EQ(presetQuality(Quality::Full), (RenderQuality{1.0f, 4, 2048, 0}));
    EXPECT_EQ(presetQuality(Quality::Auto), presetQuality(Quality::Full)) << "auto starts at full";
    EXPECT_LT(presetQuality(Quality::Fast).scale, 1.0f);

    Quality q = Quality::Full;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(qualityName(q));
        q = nextQuality(q);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"full", "auto", "fast", "full"}));

    struct Case {
        const char* text;
        bool ok;
        Quality quality;
    } cases[] = {{"full", true, Quality::Full}, {"auto", true, Quality::Auto}, {"fast", true, Quality::Fast},
                 {"Fast", false, Quality::Full}, {"", false, Quality::Full}, {"fastest", false, Quality::Full},
                 {" fast", false, Quality::Full}};
    for (const Case& c : cases) {
        Quality parsed = Quality::Full;
        EXPECT_EQ(parseQuality(c.text, parsed), c.ok) << c.text;
        EXPECT_EQ(parsed, c.quality) << c.text;
    }
    EXPECT_EQ(qualityMessage(Quality::Full), "Quality: full (100 % scale, 4x multisampling, 2048 shadow maps)");
}

TEST(Quality, ScaledSidesStayDrawable) {
    EXPECT_EQ(scaledSide(1000, 1.0f), 1000);
    EXPECT_EQ(scaledSide(1000, 0.5f), 500);
    EXPECT_EQ(scaledSide(801, 0.5f), 401);
    EXPECT_EQ(scaledSide(1, 0.5f), 1);
    EXPECT_EQ(scaledSide(0, 0.5f), 0) << "an empty window stays empty";
}

namespace {

// Runs `seconds` of frames at the 60 fps cap on a machine whose frame at
// level L takes fullFrame * (that level's pixels, multisampling 1.6 times)
// seconds; returns the level after each second and how often it changed.
struct Frames {
    std::vector<int> levelEachSecond;
    int changes = 0;
    double lastChangeGap = 1e9;  // shortest time between two changes
};

Frames simulate(DynamicResolution& dynamic, double fullFrame, double seconds, double start = 0) {
    Frames run;
    double now = start, lastChange = -1;
    double nextSecond = start + 1;
    while (now < start + seconds) {
        const RenderQuality q = dynamic.quality();
        const double cost = fullFrame * q.scale * q.scale * (q.samples > 1 ? 1.6 : 1.0) / 1.6;
        now += std::max(cost, 1.0 / 60);
        if (dynamic.frameDrawn(now, cost, 60)) {
            ++run.changes;
            if (lastChange >= 0) run.lastChangeGap = std::min(run.lastChangeGap, now - lastChange);
            lastChange = now;
        }
        if (now >= nextSecond) {
            run.levelEachSecond.push_back(dynamic.level());
            nextSecond += 1;
        }
    }
    return run;
}

}  // namespace

TEST(DynamicResolution, StepsDownWhileLateAndHoldsWhenSteady) {
    struct Case {
        const char* machine;
        double fullFrame;  // seconds, the full picture's frame
        int settledLevel;  // -1: the lowest
    } cases[] = {
        {"fast enough for full", 0.010, 0},
        {"a bit slow", 0.020, 1},
        {"no GPU", 0.200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        DynamicResolution dynamic;
        const Frames first = simulate(dynamic, c.fullFrame, 2);
        EXPECT_GE(first.lastChangeGap, DynamicResolution::kInterval - 1e-9) << "at most once every half second";
        const int settled = c.settledLevel < 0 ? dynamic.levels() - 1 : c.settledLevel;
        EXPECT_EQ(dynamic.level(), settled);
        // Settled within two seconds: steady frame times afterwards change
        // nothing for a minute.
        const Frames steady = simulate(dynamic, c.fullFrame, 60, 2);
        EXPECT_EQ(steady.changes, 0);
    }
}

TEST(DynamicResolution, RaisesAgainWhenThereIsTime) {
    DynamicResolution dynamic;
    simulate(dynamic, 0.200, 2);
    ASSERT_EQ(dynamic.level(), dynamic.levels() - 1);
    // The heavy load goes (another program stopped): the picture climbs back
    // to full, one level at a time.
    const Frames lighter = simulate(dynamic, 0.008, 10, 2);
    EXPECT_EQ(dynamic.level(), 0);
    EXPECT_EQ(lighter.changes, dynamic.levels() - 1);
    dynamic.reset();
    EXPECT_EQ(dynamic.quality(), presetQuality(Quality::Full));
}
