// Program-wide settings, toggles and timing shared by the frame loop, the
// input callbacks, the settings file, the overlay, the camera and the puzzles.
#pragma once

#include <string>

#include "app/controls.h"
#include "app/frame_rate_meter.h"
#include "app/options_menu.h"
#include "render/quality.h"

struct GLFWwindow;
class Model;

// The sign the overlay shows over a code view after Enter: a red cross for a
// wrong or short code, a green tick as the view closes on the right one.
enum class CodeSign { None, Wrong, Right };

struct GameState {
    GLFWwindow* window = nullptr;  // the game window; set once at start-up
    float windowWidth = 1000;      // framebuffer pixels; resize callback and F11 write it
    float windowHeight = 800;      // framebuffer pixels; resize callback and F11 write it
    int refreshRate = 60;          // frames per second the limiter lets through; negative = no cap
    float fieldOfView = 55;        // vertical, degrees; the scroll wheel zooms it
    // The view without zoom, vertical degrees (40 to 90): config.txt's
    // "field_of_view"; the wheel narrows the view from it and returns to it.
    float normalFieldOfView = 55;
    int mouseSensitivity = 100;    // percent of the camera's turn per pixel; config.txt
    bool invertMouse = false;      // pushing the mouse forward looks down; config.txt
    // Seconds since start, of the last rendered frame.  A double: a float's
    // step grows with the value and is about 2 ms after 4.5 hours of play.
    double lastFrameTime = -1;
    float deltaTime = 0;           // seconds since the last rendered frame
    // The frames drawn in the last whole second and their median time, for
    // the line under the frame-rate cap; the frame loop writes it once a
    // second.  -1 frames: not measured yet.
    MeasuredRate measuredRate;

    // The window lost focus: the cursor is free, time stands still (no
    // physics step, no walking, fireworks held) and the loop waits for
    // events instead of drawing.  Only pauseGame and resumeGame
    // (app/pause.h) write it; anything else that stops with the game reads it.
    bool paused = false;
    // A paused game shows one still frame; set when it needs drawing again
    // (the pause began, the window was uncovered or resized, a key changed
    // something).  The frame loop clears it when it draws.
    bool pausedFrameDue = false;
    // The options screen (O): while it is open time stands still as in the
    // pause, and its keys go to it.  app/options_screen.h opens, closes and
    // changes it.
    OptionsMenu options;

    // The keys of the player's actions and how they act (F4, the options
    // screen); the walk the auto-walk and toggling walk keys latched (the
    // key callback; a view taking the eye clears it).
    Controls controls;
    WalkLatch walk;

    bool showFrameTime = true;     // F2
    bool showHelp = false;         // F1
    bool wireframe = false;        // F3
    bool frustumCulling = false;   // F8: view-frustum and back-face culling
    bool noClip = false;           // Q: fly instead of walking
    bool fullscreen = false;       // F11

    float brightness = 0.0f;       // overlay value, 0.0 to 0.2 (F6, F7)
    bool effectNormal = true;      // F5 rotation is in its plain state
    bool toonShade = false;
    bool toonShadePuz = false;
    bool edge = false;
    bool useBlur = false;

    int volume = 80;               // sound, 0 to 100; config.txt's "volume" (F4)
    bool muted = false;            // M

    std::string statusMessage;     // first overlay message line; the puzzles write it
    std::string bannerMessage;     // second overlay message line; the puzzles write it
    // Enter's answer in a code view, shown while lastFrameTime is before
    // codeSignUntil (seconds, the clock of lastFrameTime); the puzzles write it.
    CodeSign codeSign = CodeSign::None;
    double codeSignUntil = 0;
    // H's hint for the first unsolved station, shown while lastFrameTime is
    // before hintUntil; the puzzles write it.
    std::string hintMessage;
    double hintUntil = 0;

    // A line of what a key did (F4, F5, F6/F7, F9, M, a setting that could
    // not be written; at start-up the software renderer's hint), shown at the
    // bottom of the window while lastFrameTime is before noticeUntil.
    std::string noticeMessage;
    double noticeUntil = 0;
    // A notice not yet on the screen: its time starts once a frame showing
    // it has been handed over (a slow frame, such as the first after F9,
    // must not use it up unseen).
    bool noticeWaiting = false;
    double noticeSeconds = 0;
    // Notices shown at all; NUBO_NOTICES=0 at start-up turns them off (the
    // end-to-end driver does, so that pictures it compares seconds apart
    // are not marked by one).
    bool notices = true;

    Model* level = nullptr;        // the imported level; set after the import

    Quality quality = Quality::Full;  // F9, "quality" in config.txt, --quality
    RenderQuality renderQuality;      // what the scene is drawn with now ("auto" moves it)
    // Measure where each mesh shows before the lit pass: it pays on a
    // renderer without a GPU; a GPU would wait for the read-back each frame.
    bool visibilityPass = true;
};

// Time stands still: the window lost the focus, or the options screen is open.
inline bool gameStopped(const GameState& state) { return state.paused || state.options.open; }

// How long a key's notice shows, seconds; the start-up hint shows longer.
constexpr double kNoticeSeconds = 2.0;
constexpr double kStartHintSeconds = 5.0;

// Shows `text` as the notice from `now` (the clock of lastFrameTime) for
// `seconds`, or from the end of the first frame that shows it if that is
// later (see noticeShown).
void showNotice(GameState& state, const std::string& text, double now, double seconds = kNoticeSeconds);
// A frame showing the waiting notice was handed over at `now`: its time
// runs from here, unless it was to last longer anyway.
void noticeShown(GameState& state, double now);
// Whether the notice is drawn in the frame of lastFrameTime.
bool noticeDue(const GameState& state);

// The one instance.  Written by the frame loop, the input callbacks, the
// settings file and the puzzles; read by everything that draws.
extern GameState gameState;
