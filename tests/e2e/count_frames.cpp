// Counts the frames a window shows, from outside the game: every buffer
// swap puts the whole back buffer into the window, which the X server's
// DAMAGE extension reports as one rectangle the size of the window.
// Usage: nubo_count_frames <window id> <seconds>
// Prints "<frames> frames in <seconds> s, <rate> per second", the rate from
// the first frame seen to the last, and on a second line "each second:" the
// frames in each whole second from the first frame seen on.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id> <seconds>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    // Raw rectangles: one event per drawing request, never merged with the
    // next swap's.
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double first = 0, last = 0;
    std::vector<int> perSecond;
    while (secondsSince(start) < seconds) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + XDamageNotify) continue;
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // A swap covers the whole window; exposures and other windows' parts do not.
            if (damage->area.x != 0 || damage->area.y != 0 || damage->area.width != attributes.width ||
                damage->area.height != attributes.height)
                continue;
            const double now = secondsSince(start);
            if (frames++ == 0) first = now;
            last = now;
            const size_t second = static_cast<size_t>(now - first);
            if (perSecond.size() <= second) perSecond.resize(second + 1, 0);
            ++perSecond[second];
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 5);
    }
    const double rate = frames > 1 ? (frames - 1) / (last - first) : 0;
    std::printf("%d frames in %.3f s, %.3f per second\n", frames, last - first, rate);
    // The last second is cut short by the end of the count: left out.
    std::printf("each second:");
    for (size_t i = 0; i + 1 < perSecond.size(); ++i) std::printf(" %d", perSecond[i]);
    std::printf("\n");
    XCloseDisplay(display);
    return 0;
}
