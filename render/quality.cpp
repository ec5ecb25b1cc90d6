#include "render/quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A level's cost relative to another's: its pixels, and multisampling's
// extra rasterising, clearing and resolving (measured about 1.6 times the
// single-sample frame at the same size on a renderer without a GPU).
double relativeCost(const RenderQuality& quality) {
    return static_cast<double>(quality.scale) * quality.scale * (quality.samples > 1 ? 1.6 : 1.0);
}

}  // namespace

RenderQuality presetQuality(Quality quality) {
    switch (quality) {
    case Quality::Fast: return RenderQuality{0.35f, 1, 512, 1};
    case Quality::Full:
    case Quality::Auto: break;
    }
    return RenderQuality{1.0f, 4, 2048};
}

const char* qualityName(Quality quality) {
    switch (quality) {
    case Quality::Auto: return "auto";
    case Quality::Fast: return "fast";
    case Quality::Full: break;
    }
    return "full";
}

bool parseQuality(const std::string& text, Quality& quality) {
    for (Quality q : {Quality::Full, Quality::Auto, Quality::Fast}) {
        if (text == qualityName(q)) {
            quality = q;
            return true;
        }
    }
    return false;
}

Quality nextQuality(Quality quality) {
    switch (quality) {
    case Quality::Full: return Quality::Auto;
    case Quality::Auto: return Quality::Fast;
    case Quality::Fast: break;
    }
    return Quality::Full;
}

std::string qualityMessage(Quality quality) {
    char text[160];
    if (quality == Quality::Auto) {
        const RenderQuality low = presetQuality(Quality::Fast);
        std::snprintf(text, sizeof text,
                      "Quality: auto (full picture, down to %d %% scale while frames are late)",
                      static_cast<int>(std::lround(low.scale * 100)));
        return text;
    }
    const RenderQuality q = presetQuality(quality);
    char samples[32];
    if (q.samples > 1)
        std::snprintf(samples, sizeof samples, "%dx multisampling", q.samples);
    else
        std::snprintf(samples, sizeof samples, "no multisampling");
    std::snprintf(text, sizeof text, "Quality: %s (%d %% scale, %s, %d shadow maps)", qualityName(quality),
                  static_cast<int>(std::lround(q.scale * 100)), samples, q.shadowMapSize);
    return text;
}

int scaledSide(int windowSide, float scale) {
    if (windowSide <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(windowSide * static_cast<double>(scale))));
}

DynamicResolution::DynamicResolution() {
    const RenderQuality full = presetQuality(Quality::Full);
    const RenderQuality fast = presetQuality(Quality::Fast);
    // Multisampled steps first, then single-sampled ones down to fast's.
    for (float scale : {1.0f, 0.85f, 0.7f}) ladder.push_back(RenderQuality{scale, full.samples, full.shadowMapSize});
    for (float scale : {0.7f, 0.6f, 0.5f, 0.42f}) {
        if (scale > fast.scale) ladder.push_back(RenderQuality{scale, fast.samples, full.shadowMapSize});
    }
    ladder.push_back(RenderQuality{fast.scale, fast.samples, full.shadowMapSize});
    times.reserve(256);
}

void DynamicResolution::reset() {
    current = 0;
    lastChange = -1;
    leftForSlow = -1;
    times.clear();
}

bool DynamicResolution::frameDrawn(double now, double frameSeconds, int refreshRate) {
    if (lastChange < 0) lastChange = now;
    if (times.size() < times.capacity()) times.push_back(frameSeconds);
    if (now - lastChange < kInterval || times.empty()) return false;

    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const double median = times[times.size() / 2];
    times.clear();
    lastChange = now;
    const double budget = 1.0 / (refreshRate > 0 ? refreshRate : 60);

    if (median > kLowerAbove * budget && current + 1 < levels()) {
        // Down to the first level the frame's pixels predict to fit, at
        // least one: a frame five times too slow need not wait two seconds
        // for five steps.
        int next = current + 1;
        while (next + 1 < levels() &&
               median * relativeCost(ladder[next]) / relativeCost(ladder[current]) > kFitBelow * budget)
            ++next;
        leftForSlow = next - 1;
        leftAt = now;
        current = next;
        return true;
    }
    if (current > 0) {
        const double predicted = median * relativeCost(ladder[current - 1]) / relativeCost(ladder[current]);
        // A level just left for being slow is tried again only after a
        // while, whatever the prediction says: a wrong prediction would
        // otherwise move the picture up and down every half second.
        const bool recentlySlow = leftForSlow == current - 1 && now - leftAt < kRetryAfter;
        if (predicted < kRaiseBelow * budget && !recentlySlow) {
            --current;
            return true;
        }
    }
    return false;
}
