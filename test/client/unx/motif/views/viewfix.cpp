// The view tests' fixture.
#include "test/client/unx/motif/views/viewfix.h"
#include <X11/Xlib.h>
#include <algorithm>
#include <functional>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "test/gui/doubles/doubles.h"

// Drives the backup window over a scripted tree by sending it X button and motion events, then
// reads back its rows and node states. A row's name is turned into an index, the index into a
// point in the cell area, and the point into an event whose effects are settled before the helper
// returns. The tree, the settings store and the inform log outlive the window, so a test can close
// it, reopen it and find the saved layout. The helpers that take a view need an open window.
int InformLog::count(unsigned short code) const { return int(std::count(codes.begin(), codes.end(), code)); }

void ViewTest::SetUp()
{
    ASSERT_TRUE(hvGuiOpenCatalogue());
    MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
    gSoup.application = hvGuiApp();
    // Attached before a window exists, because opening one reads its layout from this store.
    hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
    makeTree();
}

void ViewTest::TearDown()
{
    // The window goes first: it shows the tree and writes its settings to the store as it closes,
    // so both must still be there.
    closeWindow();
    delete tree;
    tree = nullptr;
    hvGuiApp()->setBaseDataServer(nullptr, nullptr);
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
    GuiTest::TearDown();
}

void ViewTest::makeTree()
{
    tree = new ScriptTree(FUNC_BACKUP);
    machine = tree->machine("host");
    fs = tree->volume(machine, "/fs");
    tree->loaded(machine);
    // With the machine expanded, a new window starts with two rows, host and /fs.
    tree->cgSetExpand(machine, 1);
    // Written out of name order: the views sort.
    tree->script["/fs"] = {{"/d3", true}, {"/d1", true}, {"/d2", true}};
    tree->script["/fs/d1"] = {{"/c", false, 300, 0, 0, 30}, {"/a", false, 100, 0, 0, 10}, {"/b", false, 200, 0, 0, 20}};
    tree->script["/fs/d2"] = {{"/y", false, 5}, {"/x", false, 7}};
    tree->script["/fs/d3"] = {{"/z", false, 1}, {"/sub", true}};
}

void ViewTest::openWindow()
{
    window = DBackupByTree::ciCreateBackupByTree(hvGuiApp(), nullptr);
    window->ciSetController(&log);
    window->initializeListboxes(tree);
    hvGuiSettle();
}

void ViewTest::closeWindow()
{
    // A test may already have closed the window itself; the call from TearDown then does nothing.
    if (!window)
        return;
    DBackupByTree::ciDestroyBackupByTree(window);
    window = nullptr;
    hvGuiSettle();
}

std::vector<std::string> ViewTest::rowNames(DArrayView *view)
{
    std::vector<std::string> out;
    DcgBaseTree *t = view->ciGetDataStorage();
    for (int i = 0; i < view->getNumberOfCells(); i++)
        out.push_back(t->cgGetNodeName(view->getEntry(i)->data));
    return out;
}

// Searches displayed rows only, so a node below a collapsed parent gives -1 just like an unknown
// name.
int ViewTest::rowOf(DArrayView *view, const char *name)
{
    std::vector<std::string> n = rowNames(view);
    auto it = std::find(n.begin(), n.end(), name);
    return it == n.end() ? -1 : int(it - n.begin());
}

void ViewTest::partCentre(DArrayView *view, int row, char part, int *x, int *y)
{
    DcgBaseTree *t = view->ciGetDataStorage();
    void *node = view->getEntry(row)->data;
    DcgBaseNode *data = t->cgGetDataItem(node);
    DListDrawingEngineBase *e = t->cgGetDrawingEngine(data);
    Range r, p;
    view->getRangeForCellIndex(row, &r);
    int level = t->cgGetNestingLevel(node);
    switch (part) {
    case 's': e->ciGetSelSymRect(data, &r, &p); break;
    case 't': e->ciGetTreeSymRect(data, &r, &p, view->getDrawingContext(), level); break;
    case 'f': e->ciGetFolderSymRect(data, &r, &p, view->getDrawingContext(), level); break;
    // Takes 'n' and any other letter. In the file list, a row 20 high starting at x 0 gives a
    // strip from 42 that is 4 wide, so its centre is 44 before the scroll offset comes off.
    default:
        // Where the name's text begins.
        if (dynamic_cast<DHierArrayView *>(view))
            p.setXYWH(viewTreeTextX(r.x1, r.height, DListDrawingEngineBase::fontHeight(view->getDrawingContext()), level) + 2,
                      r.y1, 4, r.height);
        else
            p.setXYWH(r.x1 + 2 * r.height + 2, r.y1, 4, r.height);
        break;
    }
    *x = p.x1 + p.width / 2 - view->getHorizontalOffset();
    *y = p.y1 + p.height / 2;
}

namespace {
void sendTo(Window w, int type, int x, int y, unsigned state)
{
    Display *d = hvGuiDisplay();
    XEvent e{};
    e.type = type;
    if (type == MotionNotify) {
        e.xmotion.window = w;
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.state = state | Button1Mask;
        e.xmotion.same_screen = True;
        XSendEvent(d, w, False, PointerMotionMask | ButtonMotionMask, &e);
    } else {
        e.xbutton.window = w;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        // X reports the buttons held just before the event, so Button1 is in the state of a
        // release but not of a press.
        e.xbutton.state = state | (type == ButtonRelease ? Button1Mask : 0);
        e.xbutton.same_screen = True;
        XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XFlush(d);
    hvGuiSettle();
}
}  // namespace

void ViewTest::click(DArrayView *view, int x, int y, bool shift)
{
    Window w = XtWindow(view->getCellArea()->getWidget());
    sendTo(w, ButtonPress, x, y, shift ? ShiftMask : 0);
    sendTo(w, ButtonRelease, x, y, shift ? ShiftMask : 0);
}

void ViewTest::clickPart(DArrayView *view, const char *name, char part, bool shift)
{
    int row = rowOf(view, name);
    // A failed assertion leaves only this helper; the calling test runs on without the click.
    ASSERT_GE(row, 0) << name;
    int x, y;
    partCentre(view, row, part, &x, &y);
    click(view, x, y, shift);
}

void ViewTest::drag(DArrayView *view, int fromRow, int toRow, char part, bool shift)
{
    Window w = XtWindow(view->getCellArea()->getWidget());
    int x, y;
    partCentre(view, fromRow, part, &x, &y);
    unsigned st = shift ? ShiftMask : 0;
    sendTo(w, ButtonPress, x, y, st);
    int step = toRow >= fromRow ? 1 : -1;
    // Going from row 1 to 3 sends motions at 2 and 3; from 3 to 1, at 2 and 1. Equal rows send
    // none, leaving a plain click.
    for (int r = fromRow + step; r != toRow + step; r += step) {
        int mx, my;
        partCentre(view, r, part, &mx, &my);
        sendTo(w, MotionNotify, mx, my, st);
    }
    int ex, ey;
    partCentre(view, toRow, part, &ex, &ey);
    sendTo(w, ButtonRelease, ex, ey, st);
}

void ViewTest::clickHeader(DArrayView *view, int x, int y)
{
    Window w = XtWindow(view->getHeaderArea()->getWidget());
    sendTo(w, ButtonPress, x - view->getHorizontalOffset(), y, 0);
    sendTo(w, ButtonRelease, x - view->getHorizontalOffset(), y, 0);
}

// The left edge is in content coordinates, as clickHeader expects. The walk restarts the column
// list's own iterator, so a caller in the middle of its own walk loses its place. If no visible
// column matches, the outputs stay untouched.
bool ViewTest::columnOf(DArrayView *view, const char *title, int *left, int *width)
{
    DcgColumnHeaderList *cols = view->ciColumns();
    int edge = 0;
    cols->cgPrimeIterator();
    while (DcgColHeadItem *c = cols->cgGetNextColumn()) {
        if (!c->visible)
            continue;
        if (std::string(c->title) == title) {
            *left = edge;
            *width = int(c->width);
            return true;
        }
        edge += int(c->width);
    }
    return false;
}

void *ViewTest::nodeNamed(const char *name)
{
    // Depth first: a node, then its children, then its pets, then the next sibling. It reads the
    // tree and not the rows, so collapsed nodes are found too.
    std::function<void *(void *)> walk = [&](void *n) -> void * {
        for (; n; n = tree->cgGetSibling(n)) {
            if (std::string(tree->cgGetNodeName(n)) == name)
                return n;
            if (void *c = walk(tree->cgGetChild(n)))
                return c;
            if (void *p = walk(tree->cgGetPet(n)))
                return p;
        }
        return nullptr;
    };
    return walk(tree->cgGetRoot());
}

hvSelState_t ViewTest::state(const char *name)
{
    void *n = nodeNamed(name);
    // 99 marks a name that is not in the tree.
    return n ? tree->cgGetSelectionState(n) : 99;
}
