// Under mwm: the dialog shell measures the window manager's frame once per kind, stores it and places later windows corrected by it; decorations asked for are honoured.
#include "test/gui/guitest.h"
#include <Xm/MwmUtil.h>
#include <Xm/Xm.h>
#include <X11/Xatom.h>
#include <functional>
#include <string>
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motlabel.h"
#include "test/gui/doubles/doubles.h"

using FrameOffsetTest = GuiTest;

namespace {
void waitMs(unsigned long ms)
{
    int done = 0;
    hvGuiAfter(ms, [&done] { done = 1; });
    hvGuiApp()->ProcessEventAndWaitFor(&done);
}

// Waits for the window manager, for at most ten seconds.
bool waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 400 && !condition(); i++)
        waitMs(50);
    return condition();
}

struct Placement {
    int clientX, clientY;  // the shell window's root position
    int frameX, frameY;    // the window manager's frame around it
};

// Measured from the server, independently of the shell: the frame is the ancestor whose parent
// is the root window.
Placement measure(Widget shell)
{
    Display *d = hvGuiDisplay();
    Window root = DefaultRootWindow(d), w = XtWindow(shell), child;
    Placement p{};
    XTranslateCoordinates(d, w, root, 0, 0, &p.clientX, &p.clientY, &child);
    Window frame = w;
    for (;;) {
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, frame, &r, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XTranslateCoordinates(d, frame, root, 0, 0, &p.frameX, &p.frameY, &child);
    return p;
}

bool reparented(Widget shell)
{
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    if (!XtWindow(shell) || !XQueryTree(hvGuiDisplay(), XtWindow(shell), &r, &parent, &children, &n))
        return false;
    if (children)
        XFree(children);
    return parent != r;
}

MotifDialogShell *window(const char *name, bool fixed)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, name, app, 'C');
    *d->getForm() += new MotifLabel(d->getForm(), "content", "Framed window");
    d->getForm()->Arrange(0);
    if (fixed)
        d->setWMStyle(0, 0, 0, 0);
    return d;
}

int stored(DcgBaseDataServer &store, const char *key)
{
    int v = -1;
    return store.getInt((char *)key, &v) ? v : -1;
}
}  // namespace

TEST_F(FrameOffsetTest, FirstPlacementOfAKindMeasuresAndLaterOnesCorrect)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    MotifDialogShell::forgetOffsets();

    MotifDialogShell *first = window("first", false);
    first->manageAt(100, 100, 0, 0);
    ASSERT_TRUE(waitFor([&] { return reparented(first->getShellWidget()) && !first->isVisibilityPending(); }));
    waitFor([&] { return MotifDialogShell::offsetsMeasured(false); });
    Placement p = measure(first->getShellWidget());
    int ox = p.clientX - p.frameX, oy = p.clientY - p.frameY;
    ASSERT_GT(ox, 0);
    ASSERT_GT(oy, 0);
    EXPECT_EQ(p.frameX, 100);
    EXPECT_EQ(p.frameY, 100);
    ASSERT_TRUE(MotifDialogShell::offsetsMeasured(false));
    EXPECT_EQ(stored(store, MOTIF_KEY_SHELL_OFFSET_X), ox);
    EXPECT_EQ(stored(store, MOTIF_KEY_SHELL_OFFSET_Y), oy);
    EXPECT_FALSE(MotifDialogShell::offsetsMeasured(true));

    // The next window of the kind is asked for at the position less the frame, so that its
    // inside lands where the caller said.
    MotifDialogShell *second = window("second", false);
    second->manageAt(300, 200, 0, 0);
    ASSERT_TRUE(waitFor([&] { return reparented(second->getShellWidget()); }));
    waitFor([&] { return measure(second->getShellWidget()).clientX == 300; });
    Placement q = measure(second->getShellWidget());
    EXPECT_EQ(q.clientX, 300);
    EXPECT_EQ(q.clientY, 200);
    EXPECT_FALSE(second->isVisibilityPending());

    // Fixed dialogs are a kind of their own, measured and stored under their keys.
    MotifDialogShell *fixed = window("fixed", true);
    fixed->manageAt(500, 150, 0, 0);
    ASSERT_TRUE(waitFor([&] { return reparented(fixed->getShellWidget()) && !fixed->isVisibilityPending(); }));
    waitFor([&] { return MotifDialogShell::offsetsMeasured(true); });
    Placement f = measure(fixed->getShellWidget());
    EXPECT_TRUE(MotifDialogShell::offsetsMeasured(true));
    EXPECT_EQ(stored(store, MOTIF_KEY_DIALOG_OFFSET_X), f.clientX - f.frameX);
    EXPECT_EQ(stored(store, MOTIF_KEY_DIALOG_OFFSET_Y), f.clientY - f.frameY);
    EXPECT_TRUE(hvGuiScreenshot("dialog-mwm"));

    // The decorations asked for reach mwm: the fixed dialog has no resize handles, so its frame
    // is narrower at the side than the resizable window's.
    EXPECT_LT(f.clientX - f.frameX, ox);
    Atom hints = XInternAtom(hvGuiDisplay(), "_MOTIF_WM_HINTS", False), type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(hvGuiDisplay(), XtWindow(fixed->getShellWidget()), hints, 0, 5, False, hints, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    ASSERT_GE(count, 3u);
    long *values = reinterpret_cast<long *>(data);
    EXPECT_EQ(values[2] & (MWM_DECOR_RESIZEH | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE), 0);
    EXPECT_EQ(values[1] & (MWM_FUNC_RESIZE | MWM_FUNC_CLOSE), 0);
    XFree(data);

    delete first;
    delete second;
    delete fixed;
    app->setBaseDataServer(nullptr, nullptr);
}

TEST_F(FrameOffsetTest, StoredOffsetsServeTheFirstPlacementOfAProcess)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    MotifDialogShell::forgetOffsets();
    // Learn the real frame once, then start over as a new process would, from the store alone.
    MotifDialogShell *probe = window("probe", false);
    probe->manageAt(150, 150, 0, 0);
    ASSERT_TRUE(waitFor([&] { return MotifDialogShell::offsetsMeasured(false); }));
    delete probe;
    MotifDialogShell::forgetOffsets();
    MotifDialogShell *placed = window("placed", false);
    placed->manageAt(400, 300, 0, 0);
    ASSERT_TRUE(waitFor([&] { return reparented(placed->getShellWidget()); }));
    waitFor([&] { return measure(placed->getShellWidget()).clientX == 400; });
    Placement p = measure(placed->getShellWidget());
    EXPECT_EQ(p.clientX, 400);
    EXPECT_EQ(p.clientY, 300);
    delete placed;
    app->setBaseDataServer(nullptr, nullptr);
}

// A window the window manager placed (nothing remembered) and then closed comes back where it
// was, not moved by its frame: the frame is measured from where the window stands when it is
// hidden. A remembered geometry as large as the screen (a maximised window) comes back with its
// frame wholly on the screen.
TEST_F(FrameOffsetTest, AWindowComesBackWhereItWasLeftAndOnTheScreen)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    MotifDialogShell::forgetOffsets();
    DBaseWindow *w = new DBaseWindow(app, app, "left");
    *w->getForm() += new MotifLabel(w->getForm(), "content", "Placed by the window manager");
    w->getForm()->Arrange(0);
    w->manageAt("Left");
    ASSERT_TRUE(waitFor([&] { return reparented(w->getShellWidget()); }));
    waitMs(300);
    Placement before = measure(w->getShellWidget());
    w->unmanage();
    waitMs(300);
    w->manageAt("Left");
    ASSERT_TRUE(waitFor([&] { return reparented(w->getShellWidget()); }));
    waitMs(300);
    Placement after = measure(w->getShellWidget());
    // Thousandths of the screen come back to within a pixel.
    EXPECT_NEAR(after.clientX, before.clientX, 1);
    EXPECT_NEAR(after.clientY, before.clientY, 1);
    w->unmanage();
    waitMs(300);

    Screen *screen = app->getScreen();
    int sw = WidthOfScreen(screen), sh = HeightOfScreen(screen), ox = 0, oy = 0;
    MotifDialogShell::getOffsets(false, &ox, &oy);
    store.setInt("Left.PositionX", DBaseWindowToThousandths(ox, sw));
    store.setInt("Left.PositionY", DBaseWindowToThousandths(oy, sh));
    store.setInt("Left.Width", DBaseWindowToThousandths(sw - 2 * ox, sw));
    store.setInt("Left.Height", DBaseWindowToThousandths(sh - oy - ox, sh));
    w->manageAt("Left");
    ASSERT_TRUE(waitFor([&] { return reparented(w->getShellWidget()); }));
    waitMs(300);
    Placement big = measure(w->getShellWidget());
    int x, y, width, height;
    w->getPosition(&x, &y, &width, &height);
    // In the screen's corner where it was left, not where the window manager would put it.
    EXPECT_GE(big.frameX, 0);
    EXPECT_GE(big.frameY, 0);
    EXPECT_LE(big.frameX, 2);
    EXPECT_LE(big.frameY, 2);
    EXPECT_LE(big.clientX + width + ox, sw);
    EXPECT_LE(big.clientY + height + ox, sh);
    delete w;
    app->setBaseDataServer(nullptr, nullptr);
}
