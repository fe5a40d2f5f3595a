// The run views' pieces that are not templates: the tree-after-run option and the deferred destruction of a closed selection window.
#include "client/comgui/run/dcgrunviews.h"
#include "client/comgui/tree/dcgtree.h"
#include "common/opt/optobj.h"

namespace {
struct Closed {
    GuiWindow *window = nullptr;
    DcgBaseTree *tree = nullptr;
};

void destroyClosed(void *data)
{
    Closed *c = static_cast<Closed *>(data);
    if (GuiWindows *factory = guiWindows())
        factory->destroyWindow(c->window);
    else
        delete c->window;
    delete c->tree;
    delete c;
}
}  // namespace

int dcgTreeViewAfterRun()
{
    clientOptions *values = optionObjectP ? optGetOptionP(optionObjectP) : nullptr;
    return values && values->guitreeviewafterbackup ? 1 : 0;
}

void dcgHandOffClosed(GuiApp *application, GuiWindow *window, DcgBaseTree *tree)
{
    window->ciSetController(nullptr);
    window->ciHideWindow();
    Closed *closed = new Closed{window, tree};
    if (application)
        application->deferDelete(destroyClosed, closed);
    else
        destroyClosed(closed);
}
