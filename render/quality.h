// Picture quality for machines of every speed: the render scale, the
// samples per pixel and the shadow-map size of the 3D scene, as three
// presets a player chooses from (F9, "quality" in config.txt, --quality),
// and the dynamic resolution of the "auto" preset.
//
// The scene is drawn offscreen at the window's size times the render scale
// and scaled into the window; the HUD is drawn at the window's own size.
#pragma once

#include <string>
#include <vector>

enum class Quality { Full, Auto, Fast };

// What the scene is drawn with.
struct RenderQuality {
    float scale = 1.0f;            // of the window's width and height
    int samples = 4;               // per pixel
    int shadowMapSize = 2048;      // texels, each cube face and spot map
    // Mipmap levels of each level texture left out from the largest down:
    // 1 keeps a quarter of the textures' memory, and only surfaces seen
    // closer than a texel a pixel look softer.
    int textureLevelsDropped = 0;

    bool operator==(const RenderQuality& o) const {
        return scale == o.scale && samples == o.samples && shadowMapSize == o.shadowMapSize &&
               textureLevelsDropped == o.textureLevelsDropped;
    }
    bool operator!=(const RenderQuality& o) const { return !(*this == o); }
};

// full: today's picture.  fast: the fastest measured picture in which the
// level stays easy to read.  auto starts at full.
RenderQuality presetQuality(Quality quality);

// "full", "auto", "fast".
const char* qualityName(Quality quality);

// The preset named by text ("full", "auto" or "fast"); false for anything else.
bool parseQuality(const std::string& text, Quality& quality);

// F9's order: full, auto, fast, full.
Quality nextQuality(Quality quality);

// The console line F9 and the start-up print for a preset, e.g.
// "Quality: fast (50 % scale, no multisampling, 512 shadow maps)".
std::string qualityMessage(Quality quality);

// The scene's size in pixels for a window side and a scale: at least 1.
int scaledSide(int windowSide, float scale);

// The dynamic resolution of "auto": a ladder of levels from full down to
// fast's scale and samples.  Once every half second at most it looks at the
// median time of the frames drawn since its last look: above the frame-rate
// cap's budget it goes down, to the first level whose pixels predict a frame
// inside the budget (one level at least); when the level above would fit
// well inside the budget it goes one up.  The margin between the two, and a
// level left for being slow not being tried again for a while, keep a
// steady frame time from moving it back and forth.
class DynamicResolution {
public:
    DynamicResolution();

    // Back to the top level (full), forgetting the frames seen.
    void reset();

    // A rendered frame that took `frameSeconds` of work, ending at `now`
    // (seconds); `refreshRate` is the frame-rate cap (60 when there is none).
    // True when the level changed.
    bool frameDrawn(double now, double frameSeconds, int refreshRate);

    int level() const { return current; }
    int levels() const { return static_cast<int>(ladder.size()); }
    // The quality of the current level (shadow maps stay full size).
    RenderQuality quality() const { return ladder[static_cast<size_t>(current)]; }

    static constexpr double kInterval = 0.5;      // seconds between changes, at least
    static constexpr double kLowerAbove = 1.0;    // of the budget: a median above it lowers
    static constexpr double kRaiseBelow = 0.8;    // of the budget: a predicted median below it raises
    static constexpr double kFitBelow = 0.9;      // of the budget: a predicted median below it fits
    static constexpr double kRetryAfter = 5.0;    // seconds before going back up to a level left for being slow

private:
    std::vector<RenderQuality> ladder;
    int current = 0;
    double lastChange = -1;   // seconds; -1: no frame seen yet
    int leftForSlow = -1;     // the last level left because its frames were late
    double leftAt = 0;        // when (seconds)
    std::vector<double> times;  // this interval's frame times (capacity kept)
};
