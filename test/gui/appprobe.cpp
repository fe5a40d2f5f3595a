// hvkappprobe: builds and destroys one application object, for tests that watch from outside.
//   hvkappprobe start [ARGS...]   construct with the arguments, note a number in the info file
//   hvkappprobe cells             construct, report the shared cells, destroy, report X errors
//   hvkappprobe hold              construct, report the shared cells, wait for the end of standard
//                                 input, destroy, report X errors
#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motxerr.h"

namespace {
int xErrors = 0;
int countError(Display *, XErrorEvent *)
{
    xErrors++;
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    XSetErrorHandler(countError);
    int n = argc - 1;
    char **args = argv + 1;   // the mode word stands where the program name would
    MotifApplication *app = new MotifApplication(&n, args, "probe");
    if (std::strcmp(argv[1], "start") == 0) {
        app->printInfoNumber((char *)"started", 7);
        std::printf("flags %d\n", app->getFlags());
    } else if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("truecolor %d cells %d\n", app->isTrueColor(), app->getAllocatedCells());
        std::fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) {
        }
        Display *d = app->getDisplay();
        delete app;
        app = nullptr;
        XSync(d, False);
        std::printf("errors %d\n", xErrors);
    } else if (std::strcmp(argv[1], "cells") == 0) {
        std::printf("truecolor %d cells %d\n", app->isTrueColor(), app->getAllocatedCells());
        Display *d = app->getDisplay();
        Colormap cmap = app->getColormap();
        unsigned long pixels[20];
        int cells = app->getAllocatedCells();
        for (int k = 0; k < cells; k++)
            pixels[k] = app->getSharedPixels()[k + 2];
        delete app;
        app = nullptr;
        XSync(d, False);
        std::printf("errors %d\n", xErrors);
        // A returned cell can no longer be written by this client.
        int refused = 0;
        for (int k = 0; k < cells; k++) {
            MotifXErrorTrap trap(d);
            XColor c;
            c.pixel = pixels[k];
            c.red = c.green = c.blue = 0;
            c.flags = DoRed | DoGreen | DoBlue;
            XStoreColor(d, cmap, &c);
            refused += trap.sync() != 0;
        }
        std::printf("refused %d\n", refused);
    }
    delete app;
    std::fflush(stdout);
    return 0;
}
