// The seams' current objects: each registers itself when made and leaves when deleted.
#include "client/comgui/guiseams.h"

namespace {
// Keeps one current object per interface: constructors register, accessors return the latest or
// null.
GuiPrompts *currentPrompts = nullptr;
GuiWindows *currentWindows = nullptr;
GuiApp *currentApp = nullptr;
}  // namespace

GuiPrompts::GuiPrompts() { currentPrompts = this; }
GuiPrompts::~GuiPrompts()
{
    // Deleting an older object must leave its replacement registered; deleting the current one
    // gives null, not the earlier object.
    if (currentPrompts == this)
        currentPrompts = nullptr;
}

GuiWindows::GuiWindows() { currentWindows = this; }
GuiWindows::~GuiWindows()
{
    if (currentWindows == this)
        currentWindows = nullptr;
}

GuiApp::GuiApp() { currentApp = this; }
GuiApp::~GuiApp()
{
    if (currentApp == this)
        currentApp = nullptr;
}

GuiPrompts *guiPrompts() { return currentPrompts; }
GuiWindows *guiWindows() { return currentWindows; }
GuiApp *guiApp() { return currentApp; }
