// gui_demo_icons: shows every built-in picture with its name, the question mark of a missing name and
// "backup" at requested sizes, prints the colour mode and where each picture is, writes a screenshot
// and exits.
//   gui_demo_icons [--shots DIR]     DIR defaults to the build's screenshots folder
// Output: "colour mode truecolor" or "colour mode shared N cells", then one line per picture,
// "picture CELL X Y W H" (root coordinates), then "screenshot PATH". Status 0; 1 without a display
// (the application's framed message) or when the screenshot failed.
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/framework/motmsg.h"
#include "test/gui/doubles/doubles.h"
#include "test/tools/icondemo/icondemo.h"

namespace {
// The root window's contents as PNG through xwd and convert; written under a name of this process
// and renamed, so that a reader never sees half a picture.
bool screenshot(Display *d, const std::string &dir, const std::string &path)
{
    mkdir(dir.c_str(), 0777);
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    std::string cmd = std::string("xwd -root -silent -display '") + DisplayString(d) + "' | convert xwd:- 'png:" + tmp + "'";
    struct stat st;
    bool ok = std::system(cmd.c_str()) == 0 && stat(tmp.c_str(), &st) == 0 && st.st_size > 0 &&
              rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}
}  // namespace

int main(int argc, char **argv)
{
    std::string shots = HV_SCREENSHOT_DIR;
    MotifApplication *app = new MotifApplication(&argc, argv, "gui_demo_icons");
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) {
            shots = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gui_demo_icons [--shots DIR]\n");
            delete app;
            return 2;
        }
    }
    if (!hvGuiOpenCatalogue())
        std::fputs("gui_demo_icons: no message catalogue; texts show as placeholders\n", stderr);
    MotifMessageSetFunction(dUnxTextGetCB, app);
    int status = 0;
    {
        IconDemoWindow window(app);
        window.showAndSettle();
        if (app->isTrueColor())
            std::printf("colour mode truecolor\n");
        else
            std::printf("colour mode shared %d cells\n", app->getAllocatedCells());
        for (const IconDemoPicture &p : window.pictures()) {
            int x = 0, y = 0;
            Window child;
            XTranslateCoordinates(app->getDisplay(), XtWindow(p.label), app->getRootWindow(), 0, 0, &x, &y, &child);
            std::printf("picture %s %d %d %d %d\n", p.cell.c_str(), x, y, p.width, p.height);
        }
        std::string path = shots + "/icons-x" + std::to_string(app->getDepth()) + ".png";
        if (screenshot(app->getDisplay(), shots, path)) {
            std::printf("screenshot %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "gui_demo_icons: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    std::fflush(stdout);
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
    delete app;
    return status;
}
