// Tests of the dialog shell (layout, close handling, hints, placement, bubble table), bubble help and the simple dialog.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/MwmUtil.h>
#include <Xm/AtomMgr.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <string>
#include <vector>
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/framework/motbubble.h"
#include "client/unx/motif/framework/motdlg.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motsimple.h"
#include "client/unx/motif/framework/mottext.h"
#include "test/gui/doubles/doubles.h"

using DialogShellTest = GuiTest;

namespace {
// Reads the function mask back from the shell's resource, so the tests check what the window
// manager would be told and not what the dialog object remembers.
int shellFunctions(MotifDialogShell *d)
{
    int f = 0;
    XtVaGetValues(d->getShellWidget(), XmNmwmFunctions, &f, nullptr);
    return f;
}

// Serves twice: it counts the calls, and its address is the client data that onDelete expects to
// get back.
int deletes = 0;
// A call with the wrong client data adds 100 instead of 1, so it cannot pass for a correct call: a
// test that expects 1 would then read 100.
void onDelete(Widget, XtPointer data, XtPointer) { deletes += data == &deletes ? 1 : 100; }

// The window manager's close request, as mwm sends it.
void askToClose(MotifDialogShell *d)
{
    // The shell must already be realized here, because the event is addressed to its window. The
    // callers therefore manage the dialog first.
    Display *dpy = hvGuiDisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XtWindow(d->getShellWidget());
    e.xclient.message_type = XmInternAtom(dpy, (char *)"WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // A WM_PROTOCOLS message carries the protocol atom in its first long and a timestamp in its
    // second; format 32 makes the data travel as longs.
    e.xclient.data.l[0] = long(XmInternAtom(dpy, (char *)"WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is this process. The settling call after it lets the dialog react before the
    // caller looks at the result.
    XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e);
    hvGuiSettle();
}
}  // namespace

// Follows a dialog with an empty action area from construction to deletion, then builds one
// without a name. The attachments are read before and after manage() because managing is what
// removes the empty button row.
TEST_F(DialogShellTest, LayoutTitleAndEmptyButtonRow)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "res5000", app, 'C');
    char *title = nullptr;
    XtVaGetValues(d->getShellWidget(), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "res5000");
    EXPECT_EQ(hvGuiFind(app->getTopLevel(), "*res5000"), d->getWidget());
    EXPECT_EQ(hvInt(d->getShellWidget(), XmNminWidth), 384);
    EXPECT_EQ(hvInt(d->getShellWidget(), XmNminHeight), 307);
    // A new dialog registers itself at the end of the application's shell list; the count taken
    // before the delete below checks that it also leaves the list.
    EXPECT_EQ(app->getShell(app->getShellCount() - 1), d);
    // XmDO_NOTHING stops Motif from unmapping or destroying the shell by itself on a close
    // request, which leaves the answer to the dialog's own handling.
    EXPECT_EQ(hvUChar(d->getShellWidget(), XmNdeleteResponse), XmDO_NOTHING);
    // Until it is managed, the form ends at a widget below it. With no buttons to show, that
    // attachment changes to the parent form's edge, so the content takes over the space of the
    // row.
    EXPECT_EQ(hvUChar(d->getForm()->getWidget(), XmNbottomAttachment), XmATTACH_WIDGET);
    *d->getForm() += new MotifLabel(d->getForm(), "content", "Content");
    d->getForm()->Arrange(0);
    d->manage();
    hvGuiSettle();
    EXPECT_FALSE(XtIsManaged(d->getActionArea()->getWidget()));
    EXPECT_FALSE(XtIsManaged(d->getSeparator()->getWidget()));
    EXPECT_EQ(hvUChar(d->getForm()->getWidget(), XmNbottomAttachment), XmATTACH_FORM);
    // Without a delete function or a close button the close request is ignored.
    askToClose(d);
    EXPECT_TRUE(XtIsManaged(d->getWidget()));
    EXPECT_TRUE(hvGuiMissingTexts(d->getShellWidget()).empty());
    int shells = app->getShellCount();
    delete d;
    EXPECT_EQ(app->getShellCount(), shells - 1);
    // Xt may put off the final phase of destroying a widget until event dispatch is done, so
    // events are processed before the tree is searched for the name.
    hvGuiSettle();
    EXPECT_EQ(hvGuiFind(app->getTopLevel(), "*res5000"), nullptr);

    // A null name gives the widget the name "DialogShell", and this dialog's minimum width is 200
    // where the first one had 384.
    MotifDialogShell *unnamed = new MotifDialogShell(app, nullptr, nullptr, ' ');
    EXPECT_STREQ(XtName(unnamed->getWidget()), "DialogShell");
    EXPECT_EQ(hvInt(unnamed->getShellWidget(), XmNminWidth), 200);
    delete unnamed;
}

// The dialog first has only a button named "close" to answer the request, then a delete function
// as well. Both use the same callback and data, so the counter shows how many calls were made, not
// which of the two made them.
TEST_F(DialogShellTest, CloseRequestCallsTheDeleteFunctionOrTheCloseButton)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "closing", app, 'C');
    d->getActionArea()->AddButton("close", "Close", onDelete, &deletes, 1);
    d->getActionArea()->Arrange();
    d->manage();
    hvGuiSettle();
    // The counter is shared by the tests in this file, so it starts from zero here and does not
    // depend on the order in which they run.
    deletes = 0;
    askToClose(d);
    EXPECT_EQ(deletes, 1);
    d->setShellDeleteFunction(onDelete, &deletes);
    EXPECT_TRUE(shellFunctions(d) & MWM_FUNC_CLOSE);
    askToClose(d);
    // Going from 1 to 2 means exactly one more call: with a button and a delete function both
    // present, a request is not answered twice.
    EXPECT_EQ(deletes, 2);
    delete d;
}

TEST_F(DialogShellTest, WindowManagerFunctionsAndDecorations)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *withDelete = new MotifDialogShell(app, "wmstyle", app, 'C');
    withDelete->setShellDeleteFunction(onDelete, &deletes);
    // The arguments are resize, menu, maximize and minimize, so only the menu is asked for. Close
    // still appears among the functions because a delete function was set beforehand.
    withDelete->setWMStyle(0, 1, 0, 0);
    int f = shellFunctions(withDelete);
    EXPECT_TRUE(f & MWM_FUNC_CLOSE);
    // MWM_FUNC_ALL must be absent as well: when it is set, the window manager reads the other bits
    // as functions to take away, and the single-bit checks would mean the opposite.
    EXPECT_FALSE(f & (MWM_FUNC_RESIZE | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_ALL));
    int decorations = 0;
    XtVaGetValues(withDelete->getShellWidget(), XmNmwmDecorations, &decorations, nullptr);
    EXPECT_TRUE(decorations & MWM_DECOR_MENU);
    EXPECT_FALSE(decorations & (MWM_DECOR_RESIZEH | MWM_DECOR_MAXIMIZE | MWM_DECOR_MINIMIZE | MWM_DECOR_ALL));
    EXPECT_TRUE(withDelete->isFixedDialog());
    // The fixed style brings the minimum width down to 1, so a small dialog is not held at the
    // usual minimum.
    EXPECT_EQ(hvInt(withDelete->getShellWidget(), XmNminWidth), 1);
    delete withDelete;

    MotifDialogShell *plain = new MotifDialogShell(app, "wmstyle2", app, 'C');
    // The same style without a delete function leaves close out, which shows that the bit above
    // came from setShellDeleteFunction.
    plain->setWMStyle(0, 1, 0, 0);
    EXPECT_FALSE(shellFunctions(plain) & MWM_FUNC_CLOSE);
    // The order here is close, resize, minimize, maximize. A 1 turns a function on, while the 7
    // given for minimize does not.
    plain->setWMFunctions(1, 1, 7, 7);
    f = shellFunctions(plain);
    EXPECT_TRUE(f & MWM_FUNC_CLOSE);
    EXPECT_TRUE(f & MWM_FUNC_RESIZE);
    EXPECT_FALSE(f & MWM_FUNC_MINIMIZE);
    // A width of 0 reads back as 1, while the height of 50 is taken as given.
    plain->setMinimalSize(0, 50);
    EXPECT_EQ(hvInt(plain->getShellWidget(), XmNminWidth), 1);
    EXPECT_EQ(hvInt(plain->getShellWidget(), XmNminHeight), 50);
    plain->setShellIcon("bkup");
    Pixmap icon = 0;
    XtVaGetValues(plain->getShellWidget(), XmNiconPixmap, &icon, nullptr);
    EXPECT_NE(icon, 0u);
    // The getter and the shell's resource must name the same pixmap. A second setShellIcon has to
    // replace it, which is checked by comparing with the id saved here.
    EXPECT_EQ(icon, plain->getShellIcon());
    plain->setShellIcon("restore");
    EXPECT_NE(plain->getShellIcon(), icon);
    delete plain;
}

// Each row builds a fresh dialog, optionally sets a delete function, applies a style and then
// optional function overrides, and reads both masks back. The order matters, since the overrides
// act on what the style and the delete function have left.
TEST_F(DialogShellTest, DecorationsAndFunctionsReadBackAsAskedFor)
{
    MotifApplication *app = hvGuiApp();
    const int decorBits = MWM_DECOR_RESIZEH | MWM_DECOR_MENU | MWM_DECOR_MAXIMIZE | MWM_DECOR_MINIMIZE;
    const int funcBits = MWM_FUNC_CLOSE | MWM_FUNC_RESIZE | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE;
    // -1 in functions[] means setWMFunctions is not called; -1 inside it leaves a bit alone.
    struct Case {
        bool deleteFunction;
        int style[4];      // resize, menu, maximize, minimize
        int functions[4];  // close, resize, minimize, maximize
        int decorations;   // of decorBits
        int expected;      // of funcBits, -1: not looked at
        bool fixed;
    } cases[] = {
        {false, {1, 1, 1, 1}, {-2}, decorBits, -1, false},
        {false, {0, 1, 0, 0}, {-2}, MWM_DECOR_MENU, 0, true},
        {true, {0, 1, 0, 0}, {-2}, MWM_DECOR_MENU, MWM_FUNC_CLOSE, true},
        {false, {1, 0, 1, 0}, {-2}, MWM_DECOR_RESIZEH | MWM_DECOR_MAXIMIZE, -1, false},
        {true, {0, 0, 0, 0}, {-2}, 0, MWM_FUNC_CLOSE, true},
        {false, {0, 0, 0, 0}, {1, -1, -1, 1}, 0, MWM_FUNC_CLOSE | MWM_FUNC_MAXIMIZE, true},
        {false, {1, 1, 1, 1}, {0, 1, 0, 1}, decorBits, MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE, false},
        {true, {0, 1, 0, 0}, {0, -1, -1, -1}, MWM_DECOR_MENU, 0, true},
    };
    // The row number is added to each failure message, because the rows have no names of their
    // own.
    int i = 0;
    for (const Case &c : cases) {
        MotifDialogShell *d = new MotifDialogShell(app, "wmtable", app, 'C');
        if (c.deleteFunction)
            d->setShellDeleteFunction(onDelete, &deletes);
        d->setWMStyle(c.style[0], c.style[1], c.style[2], c.style[3]);
        // A leading -2 skips the call. In a row such as {1, -1, -1, 1}, close and maximize are
        // switched on and the other two stay as the style left them, off in that case. In the last
        // row the 0 takes away the close function that the delete function had brought.
        if (c.functions[0] != -2)
            d->setWMFunctions(c.functions[0], c.functions[1], c.functions[2], c.functions[3]);
        int decorations = 0;
        XtVaGetValues(d->getShellWidget(), XmNmwmDecorations, &decorations, nullptr);
        EXPECT_EQ(decorations & decorBits, c.decorations) << "case " << i;
        // With MWM_DECOR_ALL set the remaining bits would list decorations to leave out, so the
        // comparison above holds only while that bit is clear.
        EXPECT_EQ(decorations & MWM_DECOR_ALL, 0) << "case " << i;
        int f = shellFunctions(d);
        // Rows with -1 belong to resizable styles without overrides; their function mask is not
        // compared.
        if (c.expected >= 0) {
            EXPECT_EQ(f & funcBits, c.expected) << "case " << i;
            EXPECT_EQ(f & MWM_FUNC_ALL, 0) << "case " << i;
        }
        EXPECT_EQ(d->isFixedDialog(), c.fixed) << "case " << i;
        delete d;
        i++;
    }
}

// Each step places a new dialog with different stored offsets and compares the position it
// reports. Stored offsets are taken off the requested position, so that the frame and not the
// client area lands there.
TEST_F(DialogShellTest, PlacementSubtractsStoredOffsetsWithoutAWindowManager)
{
    MotifApplication *app = hvGuiApp();
    DcgBaseDataServer store;
    app->setBaseDataServer(&store, &dDataServerAccess);
    // The offsets are shared by all dialogs and outlive any one of them. Without this call, values
    // from an earlier test could be used in place of the store's.
    MotifDialogShell::forgetOffsets();

    // Without a window manager Xvfb places the window where it was asked: nothing is measured.
    MotifDialogShell *d = new MotifDialogShell(app, "placed", app, 'C');
    d->manageAt(100, 120, 0, 0);
    hvGuiSettle();
    int x = 0, y = 0;
    d->getPosition(&x, &y, nullptr, nullptr);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
    EXPECT_TRUE(d->isManagedShell());
    // Nothing was measured, so nothing may be written to the store either; the next check relies
    // on it having been empty from the start.
    EXPECT_FALSE(MotifDialogShell::offsetsMeasured(false));
    EXPECT_TRUE(hvDataStoreLines(&store).empty());
    delete d;

    // No second forgetOffsets() is needed: as long as nothing has been measured, the dialogs
    // created from here on pick up the new lines.
    hvDataStoreSetLines(&store, {"MotifShell.OffsetX=5", "MotifShell.OffsetY=20"});
    // Where the toolkit puts a dialog that is given no position.
    d = new MotifDialogShell(app, "placedref", app, 'C');
    d->manage();
    hvGuiSettle();
    // The starting values are unlikely positions, so a getPosition() that wrote nothing would not
    // look like a real placement.
    int refX = -100, refY = -100;
    d->getPosition(&refX, &refY, nullptr, nullptr);
    delete d;
    d = new MotifDialogShell(app, "placed2", app, 'C');
    // 0 and -5 become 1, 1; less 5 and 20 that is negative, so no position is set.
    d->manageAt(0, -5, 0, 0);
    hvGuiSettle();
    d->getPosition(&x, &y, nullptr, nullptr);
    EXPECT_EQ(x, refX);
    EXPECT_EQ(y, refY);
    delete d;

    d = new MotifDialogShell(app, "placed3", app, 'C');
    d->manageAt(100, 100, 0, 0);
    hvGuiSettle();
    d->getPosition(&x, &y, nullptr, nullptr);
    // 100 - 5 = 95 across and 100 - 20 = 80 down.
    EXPECT_EQ(x, 95);
    EXPECT_EQ(y, 80);
    delete d;

    // A negative stored offset is ignored.
    hvDataStoreSetLines(&store, {"MotifShell.OffsetX=-5", "MotifShell.OffsetY=20"});
    d = new MotifDialogShell(app, "placed4", app, 'C');
    d->manageAt(100, 100, 0, 0);
    hvGuiSettle();
    d->getPosition(&x, &y, nullptr, nullptr);
    EXPECT_EQ(x, 100);
    // The valid OffsetY of 20 is dropped together with the negative OffsetX: y stays at 100 and
    // does not become 80. The two offsets count only as a pair.
    EXPECT_EQ(y, 100);
    delete d;
    // The store is a local object, so the application must let go of it before the test returns;
    // otherwise it would keep a pointer to a destroyed store.
    app->setBaseDataServer(nullptr, nullptr);
}

// Fills the table to its last slot, adds one more element and then removes them all. One target is
// used throughout, since a widget may be registered any number of times and each call takes a slot
// of its own.
TEST_F(DialogShellTest, BubbleTableDoublesWhenFull)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "bubbles", app, 'C');
    MotifLabel *target = new MotifLabel(d->getForm(), "target", "Target");
    *d->getForm() += target;
    EXPECT_EQ(d->getBubbleTableSize(), 42);
    for (int i = 0; i < 42; i++)
        d->addToBubble(target, "help");
    EXPECT_EQ(d->getBubbleTableSize(), 42);
    // The 43rd element finds no free slot, so the table grows from 42 to 84. The new element lands
    // in slot 42, the first of the added half, and slot 43 must read as null and not as leftover
    // memory.
    MotifBubbleElement *extra = d->addToBubble(target, "more");
    EXPECT_EQ(d->getBubbleTableSize(), 84);
    EXPECT_EQ(d->getBubble(42), extra);
    EXPECT_EQ(d->getBubble(43), nullptr);
    // One call clears each entry of this target, on both sides of the old table end; hence the
    // loop runs over all 84 slots.
    d->removeFromBubble(target);
    for (int i = 0; i < 84; i++)
        EXPECT_EQ(d->getBubble(i), nullptr);
    delete d;
}

// Uses 43 targets, one more than the first table holds, so that the elements have to survive the
// move to the larger table. It then works each one through its event handler and deletes the shell
// with a bubble still open.
TEST_F(DialogShellTest, EveryBubbleOfAFullTableWorksAndGoesWithTheShell)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "manybubbles", app, 'C');
    std::vector<MotifLabel *> targets;
    std::vector<MotifBubbleElement *> elements;
    for (int i = 0; i < 43; i++) {
        targets.push_back(new MotifLabel(d->getForm(), "target", "Target"));
        *d->getForm() += targets.back();
    }
    d->getForm()->Arrange(0);
    d->manageAt(50, 50, 0, 0);
    hvGuiSettle();
    for (int i = 0; i < 43; i++) {
        // The string dies at the end of each pass, yet the last bubble is expected to show "help
        // 42" later on, so an element has to keep its own copy of the text.
        std::string help = "help " + std::to_string(i);
        elements.push_back(d->addToBubble(targets[i], help.c_str()));
        ASSERT_NE(elements.back(), nullptr) << i;
    }
    EXPECT_EQ(d->getBubbleTableSize(), 84);
    // The handler is called directly and not through the server, so moving a real pointer is not
    // needed. Only the type field changes between calls.
    XEvent ev{};
    for (int i = 0; i < 43; i++) {
        // Slots are filled in order of registration, and growing the table must not reorder or
        // replace the elements.
        EXPECT_EQ(d->getBubble(i), elements[i]);
        ev.type = EnterNotify;
        MotifBubbleElement::enter_cb(targets[i]->getWidget(), elements[i], &ev, nullptr);
        EXPECT_TRUE(elements[i]->isTimerPending()) << i;
        ev.type = LeaveNotify;
        MotifBubbleElement::enter_cb(targets[i]->getWidget(), elements[i], &ev, nullptr);
        // Leaving has to cancel the timer at once. Otherwise the 43 bubbles entered in this loop
        // could still pop up during the wait below.
        EXPECT_FALSE(elements[i]->isTimerPending()) << i;
    }
    // The last one, past the doubling, shows its own text.
    ev.type = EnterNotify;
    MotifBubbleElement::enter_cb(targets[42]->getWidget(), elements[42], &ev, nullptr);
    int done = 0;
    // The wait is longer than the bubble's delay. ProcessEventAndWaitFor() keeps handling events
    // until the callback sets done, so the bubble's timer can fire meanwhile.
    hvGuiAfter(1000, [&done] { done = 1; });
    app->ProcessEventAndWaitFor(&done);
    hvGuiSettle();
    EXPECT_TRUE(elements[42]->isShown());
    Widget label = hvGuiFind(elements[42]->getRow(), "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(hvLabelText(label), "help 42");
    // Deleting the shell deletes every element, its text and its box: the sanitizer build
    // reports what is left.
    delete d;
    hvGuiSettle();
    EXPECT_EQ(hvGuiFind(app->getTopLevel(), "*menushell"), nullptr);
}

TEST_F(DialogShellTest, CopyAndPasteBetweenTextFields)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "clipboard", app, 'C');
    MotifTextLine *from = new MotifTextLine(d->getForm(), "from", nullptr, nullptr);
    MotifTextLine *to = new MotifTextLine(d->getForm(), "to", nullptr, nullptr);
    *d->getForm() += from;
    *d->getForm() += to;
    d->getForm()->Arrange(-1);
    d->manage();
    hvGuiSettle();
    from->setText("copied");
    // Selections are claimed with a server time, and the X server ignores a claim older than the
    // last change of owner. The time of the last processed event is therefore used.
    Time now = XtLastTimestampProcessed(hvGuiDisplay());
    // Positions 0 to 6 cover all six characters of "copied".
    XmTextFieldSetSelection(from->getWidget(), 0, 6, now);
    hvGuiSettle();
    d->DoCopy();
    hvGuiSettle();
    // A click into the second field makes it the paste destination, as a user's would.
    XEvent press{};
    press.type = ButtonPress;
    press.xbutton.display = hvGuiDisplay();
    press.xbutton.window = XtWindow(to->getWidget());
    press.xbutton.x = 2;
    press.xbutton.y = 2;
    press.xbutton.button = 1;
    // One past the last processed time makes the made-up click newer than the selection made
    // above.
    press.xbutton.time = XtLastTimestampProcessed(hvGuiDisplay()) + 1;
    XtCallActionProc(to->getWidget(), (char *)"grab-focus", &press, nullptr, 0);
    hvGuiSettle();
    EXPECT_EQ(XmGetDestination(hvGuiDisplay()), to->getWidget());
    // The pasted text comes through an X selection transfer, which takes several exchanges with
    // the server; one round of event handling may not be enough, hence the loop.
    d->DoPaste();
    for (int i = 0; i < 5; i++)
        hvGuiSettle();
    char buffer[32];
    to->getText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "copied");
    d->DoCut();
    delete d;
}

using BubbleTest = GuiTest;

namespace {
// Keeps the event loop running for the given time, unlike a plain sleep, during which no bubble
// timer could fire. The callback refers to the local flag, which is valid because the function
// does not return before the flag is set.
void waitMs(unsigned long ms)
{
    int done = 0;
    hvGuiAfter(ms, [&done] { done = 1; });
    hvGuiApp()->ProcessEventAndWaitFor(&done);
    hvGuiSettle();
}

// Feeds an enter or leave event straight to the bubble's handler; the type is the one field filled
// in.
void cross(MotifBubbleElement *e, Widget w, int type)
{
    XEvent ev{};
    ev.type = type;
    MotifBubbleElement::enter_cb(w, e, &ev, nullptr);
}
}  // namespace

// Goes through a bubble's whole life on one target: left before the delay, shown, hidden, shown
// again, switched off, switched on and deleted. The steps build on each other, as the later ones
// expect the popup made by the earlier ones.
TEST_F(BubbleTest, ShowsAfterTheDelayBelowTheMiddleAndHidesOnLeave)
{
    MotifApplication *app = hvGuiApp();
    MotifDialogShell *d = new MotifDialogShell(app, "bubbledialog", app, 'C');
    MotifLabel *target = new MotifLabel(d->getForm(), "target", "Target");
    *d->getForm() += target;
    d->getForm()->Arrange(0);
    d->manageAt(100, 200, 0, 0);
    hvGuiSettle();
    // A fixed size makes the expected place easy to work out: for a target 60 wide and 30 high,
    // the box starts 30 to the right of the target's left edge and 30 below its top.
    XtVaSetValues(target->getWidget(), XmNwidth, 60, XmNheight, 30, nullptr);
    hvGuiSettle();
    MotifBubbleElement *e = d->addToBubble(target, "Help text");
    Widget w = target->getWidget();

    cross(e, w, EnterNotify);
    EXPECT_TRUE(e->isTimerPending());
    cross(e, w, LeaveNotify);
    waitMs(1000);
    EXPECT_FALSE(e->isShown());
    // The element stays the current bubble after a leave, even though it never appeared.
    EXPECT_EQ(d->getCurrentBubble(), e);

    cross(e, w, EnterNotify);
    // The popup and its label exist as soon as the pointer enters, before the delay is over, so
    // text and colours can be checked without waiting.
    Widget shell = e->getPopupShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_STREQ(XtName(shell), "menushell");
    Widget label = hvGuiFind(e->getRow(), "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(hvLabelText(label), "Help text");
    Pixel fg = 0, bg = 0;
    XtVaGetValues(label, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    EXPECT_EQ(fg, app->getPixelForIndex(2));
    EXPECT_EQ(bg, app->getPixelForIndex(9));
    waitMs(1000);
    EXPECT_TRUE(e->isShown());
    XWindowAttributes attributes;
    XGetWindowAttributes(hvGuiDisplay(), XtWindow(shell), &attributes);
    // The window is asked directly, because isShown() reports only the element's own view.
    // IsViewable also requires each ancestor to be mapped.
    EXPECT_EQ(attributes.map_state, IsViewable);
    Range target_at = hvGuiWhere(w);
    Range box = hvGuiWhere(e->getRow());
    EXPECT_EQ(box.x1, target_at.x1 + target_at.width / 2);
    EXPECT_EQ(box.y1, target_at.y1 + target_at.height);
    EXPECT_TRUE(hvGuiScreenshot("bubble"));

    cross(e, w, LeaveNotify);
    hvGuiSettle();
    EXPECT_FALSE(e->isShown());
    XGetWindowAttributes(hvGuiDisplay(), XtWindow(shell), &attributes);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    // Re-entry moves the same box.
    cross(e, w, EnterNotify);
    EXPECT_EQ(e->getPopupShell(), shell);
    waitMs(1000);
    EXPECT_TRUE(e->isShown());
    cross(e, w, LeaveNotify);

    // Switching the help off forgets the current bubble and keeps an enter event from starting a
    // timer. The element itself stays registered, so enabling the help is enough to make it work
    // again.
    d->disableBubbleHelp();
    EXPECT_EQ(d->getCurrentBubble(), nullptr);
    cross(e, w, EnterNotify);
    EXPECT_FALSE(e->isTimerPending());
    waitMs(1000);
    EXPECT_FALSE(e->isShown());
    d->enableBubbleHelp();
    cross(e, w, EnterNotify);
    EXPECT_TRUE(e->isTimerPending());
    // The dialog is deleted while the timer is still pending, which covers the case of an element
    // going away before its bubble appears.
    delete d;
    hvGuiSettle();
    // The popup went with its element.
    EXPECT_EQ(hvGuiFind(app->getTopLevel(), "menushell"), nullptr);
}

using SimpleDialogTest = GuiTest;

namespace {
Widget findDialogButton(const char *title, const char *button)
{
    // The loose "*" bindings match at any depth: "question" and "button2" give
    // "*question*button2", wherever the button sits below the dialog.
    std::string path = std::string("*") + title + "*" + button;
    return hvGuiFind(hvGuiApp()->getTopLevel(), path.c_str());
}

void press(Widget b)
{
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.display = XtDisplay(b);
    e.xbutton.window = XtWindow(b);
    // Runs the push button's own arm-and-activate action, so its activate callback is reached the
    // same way as by keyboard.
    XtCallActionProc(b, (char *)"ArmAndActivate", &e, nullptr, 0);
}
}  // namespace

// MotifDoSimpleDialog() does not return until it is answered, so each answer is scheduled
// beforehand and runs from the dialog's own event loop. The result is the number of the button,
// counted from 1, or 0 if no dialog was shown.
TEST_F(SimpleDialogTest, ReturnsTheButtonPressed)
{
    ASSERT_TRUE(hvGuiOpenCatalogue());
    MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
    MotifApplication *app = hvGuiApp();
    std::vector<std::string> missing;
    bool twoButtons = false;
    hvGuiAfter(300, [&] {
        Widget b2 = findDialogButton("question", "button2");
        // The third text is null, so there must be two buttons and no more. The finding is kept in
        // a local variable and checked after the call, when the widgets are no longer needed.
        twoButtons = b2 && findDialogButton("question", "button1") && !findDialogButton("question", "button3");
        missing = hvGuiMissingTexts(hvGuiFind(app->getTopLevel(), "*question"));
        EXPECT_TRUE(hvGuiScreenshot("simple-question-test"));
        press(b2);
    });
    EXPECT_EQ(MotifDoSimpleDialog(app, "symbol", MOTIF_DIALOG_QUESTION, "question", "Delete the file?",
                                  MotifMessage(15643), MotifMessage(15644), nullptr),
              2);
    EXPECT_TRUE(twoButtons);
    EXPECT_TRUE(missing.empty());

    // Return activates the default, the first button.
    hvGuiAfter(300, [&] {
        Widget b1 = findDialogButton("question2", "button1");
        Widget form = hvGuiFind(app->getTopLevel(), "*question2");
        // If the default is not the first button, the second is pressed instead. The call then
        // returns 2 and the test fails, rather than waiting for an answer that never comes.
        if (form && hvWidgetRes(form, XmNdefaultButton) == b1)
            press(b1);
        else
            press(findDialogButton("question2", "button2"));
    });
    EXPECT_EQ(MotifDoSimpleDialog(app, "symbol", MOTIF_DIALOG_QUESTION, "question2", "Text", "Yes", "No", nullptr), 1);

    // Escape gives the second answer, the one that changes nothing. A box still up a moment
    // later is answered with its first button, so that a box deaf to Escape fails the test.
    hvGuiAfter(300, [&] {
        Widget b1 = findDialogButton("question3", "button1");
        ASSERT_NE(b1, nullptr);
        // The form knows its cancel button once the focus is inside it, as when a person types.
        XmProcessTraversal(b1, XmTRAVERSE_CURRENT);
        XEvent e{};
        e.type = KeyPress;
        e.xkey.display = XtDisplay(b1);
        e.xkey.window = XtWindow(b1);
        // A key event sent this way goes through the button's action to its parent's cancel
        // handling, the path Escape takes in a Motif form.
        XtCallActionProc(b1, (char *)"PrimitiveParentCancel", &e, nullptr, 0);
        hvGuiAfter(500, [&] {
            if (Widget still = findDialogButton("question3", "button1"))
                press(still);
        });
    });
    EXPECT_EQ(MotifDoSimpleDialog(app, "symbol", MOTIF_DIALOG_QUESTION, "question3", "Text", "Yes", "No", nullptr), 2);

    // A third text after a missing second is ignored.
    int shown = -1;
    hvGuiAfter(300, [&] {
        // Each comparison counts as 0 or 1, so the sum is the number of buttons present. Only "OK"
        // may appear, giving 1.
        shown = (findDialogButton("single", "button1") != nullptr) + (findDialogButton("single", "button2") != nullptr) +
                (findDialogButton("single", "button3") != nullptr);
        press(findDialogButton("single", "button1"));
    });
    EXPECT_EQ(MotifDoSimpleDialog(app, "symbol", MOTIF_DIALOG_WARNING, "single", "Text", "OK", nullptr, "Never"), 1);
    EXPECT_EQ(shown, 1);

    // Without a first button nothing is shown and nothing waits.
    int before = app->getShellCount();
    EXPECT_EQ(MotifDoSimpleDialog(app, "symbol", MOTIF_DIALOG_ERROR, "none", "Text", nullptr, "No", nullptr), 0);
    EXPECT_EQ(app->getShellCount(), before);
    // The message callback was given the application as its data; it is taken out again before the
    // catalogue it reads from is closed.
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
}

TEST_F(SimpleDialogTest, ShowsItsOwnPicturesForInformationAndQuestionAndBorrowsTheOtherSymbols)
{
    MotifApplication *app = hvGuiApp();
    // own: the library's picture, drawn at its 32 by 32, in place of Motif's small stippled
    // symbol; otherwise the symbol of Motif's message box of that kind.
    struct Case {
        int type;
        unsigned char dialogType;
        bool own;
    } cases[] = {{3, XmDIALOG_INFORMATION, true},
                 {4, XmDIALOG_QUESTION, true},
                 {0, XmDIALOG_MESSAGE, false},
                 {5, XmDIALOG_MESSAGE, false},
                 {2, XmDIALOG_ERROR, false},
                 {1, XmDIALOG_WARNING, false}};
    for (const Case &c : cases) {
        MotifSimpleDialog *d = new MotifSimpleDialog(app, "symbolbox", c.type, "kinds", "Text", "OK", nullptr, nullptr);
        // The message box that supplies the symbol carries the name passed as the second
        // constructor argument, which is how it is found.
        Widget box = hvGuiFind(d->getWidget(), "*symbolbox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(hvUChar(box, XmNdialogType), c.dialogType) << c.type;
        Pixmap symbol = 0, shown = 0;
        XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &symbol, nullptr);
        ASSERT_NE(d->getIcon(), nullptr);
        XtVaGetValues(d->getIcon()->getWidget(), XmNlabelPixmap, &shown, nullptr);
        if (c.own) {
            EXPECT_NE(shown, symbol) << c.type;
            // The unspecified pixmap is not a real drawable, so asking for its geometry would
            // raise an X error. The assertion stops the test first.
            ASSERT_NE(shown, XmUNSPECIFIED_PIXMAP) << c.type;
            Window root;
            int x, y;
            unsigned w = 0, h = 0, border, depth;
            ASSERT_TRUE(XGetGeometry(XtDisplay(box), shown, &root, &x, &y, &w, &h, &border, &depth));
            EXPECT_EQ(w, 32u) << c.type;
            EXPECT_EQ(h, 32u) << c.type;
        } else {
            // A borrowed symbol is the very same pixmap id as the message box's, not a copy.
            EXPECT_EQ(shown, symbol) << c.type;
        }
        EXPECT_TRUE(d->isFixedDialog());
        EXPECT_FALSE(shellFunctions(d) & MWM_FUNC_CLOSE);
        EXPECT_EQ(hvUChar(d->getWidget(), XmNdialogStyle), XmDIALOG_FULL_APPLICATION_MODAL);
        delete d;
    }
}
