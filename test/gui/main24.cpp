// Entry of the GUI test programs that run on a 24-bit TrueColor display.
#include "test/gui/guitest.h"

int main(int argc, char **argv)
{
    return hvGuiTestMain(argc, argv, GuiOptions{});
}
