// Entry of the GUI test programs that run on an 8-bit PseudoColor display.
#include "test/gui/guitest.h"

int main(int argc, char **argv)
{
    GuiOptions options;
    options.depth = 8;
    return hvGuiTestMain(argc, argv, options);
}
