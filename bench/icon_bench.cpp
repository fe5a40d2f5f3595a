// Prints the time to look up and load all built-in pictures from the image and from "icons.ncc", to convert them to pixmaps, and the banner alone, beside their targets.
// Run on a display: test/tools/with-xvfb.sh build/bench/icon_bench
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/icon/iconlib.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motutil.h"

// The converter's point requests, counted through the linker's --wrap of XDrawPoints.
namespace {
// Both counters run on until somebody clears them. The conversion loops in main zero pointRequests
// at the start of a round and copy it out before freeMade, so the printed figures belong to the
// last round alone and not to a sum.
long pointRequests = 0;
long pointsSent = 0;
}  // namespace
extern "C" int __real_XDrawPoints(Display *, Drawable, GC, XPoint *, int, int);
// With the linker's --wrap, calls to XDrawPoints arrive here and __real_XDrawPoints names the Xlib
// function. The arguments and the result pass through unchanged, so the pixmaps come out as
// without the count.
extern "C" int __wrap_XDrawPoints(Display *d, Drawable w, GC gc, XPoint *points, int n, int mode)
{
    pointRequests++;
    pointsSent += n;
    return __real_XDrawPoints(d, w, gc, points, n, mode);
}

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The median of the rounds: one slow round (a page fault, the scheduler) does not count.
template <class F> double median(int rounds, F f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; i++) {
        Clock::time_point t0 = Clock::now();
        f();
        ms.push_back(msSince(t0));
    }
    std::sort(ms.begin(), ms.end());
    // With an odd number of rounds this is the true middle: 51 rounds give index 25, with 25
    // values on either side. rounds must be at least 1, or the vector is empty here.
    return ms[ms.size() / 2];
}

int failures = 0;

void show(const char *what, double ms, double target)
{
    bool ok = ms <= target;
    // ok converts to 0 or 1, so one figure over its target adds one to failures.
    failures += !ok;
    std::printf("%-52s %9.3f ms   target <= %5.0f ms   %s\n", what, ms, target, ok ? "ok" : "OVER");
}

std::vector<std::string> imageNames()
{
    std::vector<std::string> out;
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    char name[ICON_NAME_SIZE];
    int type, size;
    // A null library ends the loop at once and gives an empty list, which main then reports as 0
    // pictures.
    while (lib && lib->IconLibSearchNext(name, &type, &size))
        out.push_back(name);
    IconLibrary::IconLibSearchClose(lib);
    return out;
}

// Looks up and loads every name; the pixels seen, so that the work is not optimised away.
long loadAll(const std::vector<std::string> &names, char fromFile)
{
    long pixels = 0;
    for (const std::string &n : names) {
        // The Icon lives for one pass of the loop, so its destruction is part of the measured time
        // as well.
        Icon icon(n.c_str(), fromFile);
        pixels += long(icon.width) * icon.height;
    }
    return pixels;
}
}  // namespace

int main(int argc, char **argv)
{
    MotifApplication *app = new MotifApplication(&argc, argv, "icon_bench");
    std::vector<std::string> names = imageNames();
    // This first pass supplies the pixel total that the load from icons.ncc has to match later. It
    // also runs before any timing.
    long pixels = loadAll(names, 0);
    std::printf("%zu pictures, %ld pixels, built-in image of %lu bytes\n", names.size(), pixels, icon_memory_datei_size);
    if (names.size() != 80 || icon_memory_datei_size != 178746)
        std::printf("warning: not the image the targets are for\n");

    show("look-up and load of all pictures, built-in image", median(51, [&] { loadAll(names, 0); }), 2);

    // The same bytes as a library file in a scratch directory.
    char tmpl[] = "/tmp/iconbench-XXXXXX";
    char previous[4096];
    // The current directory is saved before chdir, because the way back depends on it. The library
    // file is opened by its bare name, so the process has to stand in the scratch directory while
    // it loads from there.
    if (!mkdtemp(tmpl) || !getcwd(previous, sizeof previous) || chdir(tmpl) != 0) {
        std::fprintf(stderr, "icon_bench: no scratch directory\n");
        return 1;
    }
    FILE *f = std::fopen("icons.ncc", "wb");
    bool written = f && std::fwrite(icon_memory_datei, 1, icon_memory_datei_size - 1, f) == icon_memory_datei_size - 1;
    // fclose is called even when the write fell short, since it stands first in the condition. Its
    // result counts because buffered bytes may reach the disk only now, and a full disk would show
    // up here.
    if (f)
        written = std::fclose(f) == 0 && written;
    if (!written || loadAll(names, 1) != pixels) {
        std::fprintf(stderr, "icon_bench: cannot write or read icons.ncc\n");
        return 1;
    }
    show("look-up and load of all pictures, icons.ncc", median(21, [&] { loadAll(names, 1); }), 50);
    unlink("icons.ncc");
    // rmdir removes only an empty directory, hence the unlink before it.
    if (chdir(previous) != 0 || rmdir(tmpl) != 0)
        std::fprintf(stderr, "icon_bench: %s left behind\n", tmpl);

    Display *d = app->getDisplay();
    if (app->getDepth() != 24)
        std::printf("warning: depth %d; the conversion targets are for depth 24\n", app->getDepth());
    std::vector<Pixmap> made;
    auto convert = [&](const std::vector<std::string> &which) {
        for (const std::string &n : which) {
            int w, h;
            made.push_back(MotUtilIconToPixmap(n.c_str(), app, app->getDepth(), &w, &h));
        }
        // Timed until the server has drawn them.
        XSync(d, False);
    };
    // Runs after the round's time is taken. The XSync makes the server finish the frees now, so
    // they do not fall into the time of the next round.
    auto freeMade = [&] {
        for (Pixmap p : made)
            if (p)
                XFreePixmap(d, p);
        made.clear();
        XSync(d, False);
    };
    // An odd number, so that ms[rounds / 2], index 5 of 11, is the median after sorting.
    const int rounds = 11;
    std::vector<double> ms;
    long requests = 0, points = 0;
    for (int i = 0; i < rounds; i++) {
        pointRequests = pointsSent = 0;
        Clock::time_point t0 = Clock::now();
        convert(names);
        ms.push_back(msSince(t0));
        requests = pointRequests;
        points = pointsSent;
        freeMade();
    }
    std::sort(ms.begin(), ms.end());
    show("conversion of all pictures to pixmaps", ms[rounds / 2], 150);
    // The least number of requests is the division rounded up: 999 points give 1997 / 999 = 1, and
    // 1000 points give 1998 / 999 = 2.
    std::printf("  one conversion: %ld points in %ld point requests (at least %ld at 999 a request)\n", points, requests,
                (points + 998) / 999);
    // ms is used again for the banner, and times left from the first loop would shift its median.
    ms.clear();
    std::vector<std::string> banner = {"qorsplsh"};
    for (int i = 0; i < rounds; i++) {
        pointRequests = 0;
        Clock::time_point t0 = Clock::now();
        convert(banner);
        ms.push_back(msSince(t0));
        requests = pointRequests;
        freeMade();
    }
    std::sort(ms.begin(), ms.end());
    show("conversion of the 412x90 banner", ms[rounds / 2], 40);
    std::printf("  banner: %ld point requests\n", requests);
    delete app;
    std::printf("%s\n", failures ? "some figures are over their targets" : "all figures within their targets");
    // A missed target shows in the text only, and the exit status stays 0. Status 1 is kept for
    // trouble with the scratch directory or its file.
    return 0;
}
