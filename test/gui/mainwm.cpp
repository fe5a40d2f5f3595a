// Entry of the GUI test programs that need a window manager: mwm on a 24-bit TrueColor display.
#include "test/gui/guitest.h"

int main(int argc, char **argv)
{
    GuiOptions options;
    options.windowManager = true;
    return hvGuiTestMain(argc, argv, options);
}
