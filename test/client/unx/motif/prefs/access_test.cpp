// The set-user dialog and the access rules window in-process: names cut to 63 bytes, the own-data answer, Change and Delete without a row, a refused Close keeping the window, widths kept in the settings, Cancel writing nothing.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/access/dcgauthacc.h"
#include "client/comgui/access/dcgauthctl.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dunxtext.h"
#include "common/com/sessobj.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/access/dauthwin.h"
#include "client/unx/motif/tree/dlistbox.h"
#include "client/unx/motif/access/dsetuser.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motradio.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/ba/hllist.h"
#include "common/filem/fmspec.h"
#include "test/gui/doubles/doubles.h"
#include "test/gui/textscan.h"

namespace {

struct Recorder : DcgBaseController {
    std::vector<unsigned short> codes;
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
};

// The server side of the window's model.
int defs = 0, dels = 0;
// What def() answers: a test sets 175 to have a write refused and 0 to let it through again.
RetCode defAnswer = 0;
RetCode ok(Sess_o *, uint32) { return 0; }
RetCode table(CorrSTable *) { return 0; }
const char *name(CorrSTable *, uint32) { return "/home"; }
RetCode qry(Sess_o *) { return 0; }
int listed = 0;
// Gives one rule per call, counted in listed: first id 1 with NODE1, then id 2 with NODE2; the
// third call answers 121, and the model is expected to hold two entries.
RetCode resp(Sess_o *, uint32 *id, uint8 *kind, char *node, size_t ns, char *user, size_t us, fileSpec_t *spec)
{
    if (listed >= 2)
        return 121;
    *id = uint32(++listed);
    *kind = 11;
    snprintf(node, ns, "NODE%d", listed);
    snprintf(user, us, "%s", "");
    fmSetPathName(spec, "/b/");
    fmSetFileName(spec, "/*");
    fmSetfsID(spec, 4);
    return 0;
}
// Counts refused calls as well, so defs tells attempts and not stored rules.
RetCode def(Sess_o *, uint8, const char *, const char *, const fileSpec_t *)
{
    defs++;
    return defAnswer;
}
RetCode del(Sess_o *, uint32)
{
    dels++;
    return 0;
}
// Turns down exactly the paths containing "none", so a test provokes a refused change just by
// typing one. *spec is null after either answer.
int validate(Sess_o *, int, fileSpec_t **spec, CorrSTable *, const char *path)
{
    *spec = nullptr;
    return strstr(path, "none") ? LIST_ACCESS_NOTHING : LIST_ACCESS_VALID;
}
// Whatever was typed, the answer is a newly made specification with the same three parts.
fileSpec_t *parse(const char *, const char *, char *, CorrSTable *, Sess_o *) { return fmNewFileSpec("/home", "/b/", "/*"); }
// Filled by position, so the order must follow the members of DcgAuthorisationCalls. ok and del
// have the same signature: exchanging these two would still compile.
const DcgAuthorisationCalls calls = {ok, table, name, qry, resp, def, del, validate, parse};

class AccessWindowTest : public GuiTest {
protected:
    DcgBaseDataServer store;
    DcgAppState state;
    Sess_o *sess = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        gSoup.appState = &state;
        hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
        sess = new_SessionObject(nullptr);
        state.cgSetCurrentSession(sess);
        DcgAuthorisationAccess::cgSetCalls(&calls);
        listed = defs = dels = 0;
        defAnswer = 0;
    }
    void TearDown() override
    {
        DcgAuthorisationAccess::cgSetCalls(nullptr);
        // The session leaves the state before it is deleted, so the state does not keep a pointer
        // to freed memory.
        state.cgSetCurrentSession(nullptr);
        delete_SessionObject(sess);
        gSoup.appState = nullptr;
        hvGuiApp()->setBaseDataServer(nullptr, nullptr);
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
    // Calls the button's callbacks directly, with null call data and without looking at its
    // sensitivity. A missing button ends only press(); the calling test goes on.
    static void press(DAuthorisationAccessWindow *w, const char *name)
    {
        Widget b = hvGuiFind(w->getShellWidget(), (std::string("*") + name).c_str());
        ASSERT_NE(b, nullptr) << name;
        XtCallCallbacks(b, XmNactivateCallback, nullptr);
    }
};

TEST_F(AccessWindowTest, SetUserCutsNamesAndOwnDataLeavesTheBuffers)
{
    // Static, so that the hook, a lambda without captures, can reach it; each run of the dialog
    // puts in its own steps.
    static std::function<void(DSetUser *)> during;
    DSetUser::ciSetShownHook([](DSetUser *d) {
        hvGuiSettle();
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            ADD_FAILURE() << m;
        during(d);
    });
    char node[68] = "NODE2", owner[68] = "bob";
    during = [](DSetUser *d) {
        char shown[68];
        d->ciNode()->getText(shown, sizeof shown);
        EXPECT_STREQ(shown, "NODE2");
        // Return presses Set: the default button of the dialog's form.
        Widget def = nullptr;
        XtVaGetValues(XtParent(d->getActionArea()->getWidget()), XmNdefaultButton, &def, nullptr);
        EXPECT_EQ(hvGuiFind(d->getShellWidget(), "*res2403"), def);
        d->ciNode()->setText(std::string(70, 'n').c_str());
        d->ciOwner()->setText("");
        hvGuiScreenshot("set-user");
        // Left to the event loop, so the press comes after the hook has returned and the dialog
        // waits for its answer.
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res2403"), XmNactivateCallback, nullptr); });
    };
    EXPECT_EQ(DSetUser::ciDoSetUser(node, owner, nullptr, nullptr), 0);
    // Of the 70 characters typed, 63 come back. The emptied owner comes back empty too, so "bob"
    // is overwritten and not kept.
    EXPECT_EQ(std::string(node), std::string(63, 'n'));
    EXPECT_STREQ(owner, "");
    strcpy(node, "KEEP");
    during = [](DSetUser *d) {
        d->ciNode()->setText("OTHER");
        hvGuiAfter(0, [d] { XtCallCallbacks(hvGuiFind(d->getShellWidget(), "*res2404"), XmNactivateCallback, nullptr); });
    };
    // 140 is the answer to Cancel: the field said OTHER, the caller's buffer still says KEEP.
    EXPECT_EQ(DSetUser::ciDoSetUser(node, owner, nullptr, nullptr), 140);
    EXPECT_STREQ(node, "KEEP");
    DSetUser::ciSetShownHook(nullptr);
}

// Opened with nothing remembered, the window is wide enough for all its columns: the list needs
// no horizontal scrolling.
TEST_F(AccessWindowTest, RulesWindowOpensWideEnoughForItsColumns)
{
    DAuthorisationAccessWindow *w = DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(nullptr, nullptr);
    hvGuiSettle();
    Dimension area = 0;
    XtVaGetValues(w->ciList()->getCellArea()->getWidget(), XmNwidth, &area, nullptr);
    EXPECT_GE(unsigned(area), w->ciList()->getColumns()->getTotalWidth());
    int x, y, width, height;
    w->getPosition(&x, &y, &width, &height);
    // The room for the columns must not come from a window wider than the screen.
    EXPECT_LE(width, WidthOfScreen(hvGuiApp()->getScreen()));
    delete w;
}

TEST_F(AccessWindowTest, RulesWindowButtons)
{
    Recorder controller;
    DAuthorisationAccessWindow *w = DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(nullptr, nullptr);
    w->ciSetController(&controller);
    hvGuiSettle();
    for (const std::string &m : hvGuiMissingTexts(w->getShellWidget()))
        ADD_FAILURE() << m;
    ASSERT_EQ(w->ciModel()->cgGetEntryCount(), 2);
    hvGuiScreenshot("access-rules");
    // Nothing highlighted: Change and Delete do nothing.
    press(w, "res2308");
    press(w, "res2309");
    EXPECT_EQ(w->ciModel()->cgGetEntryCount(), 2);
    // One highlighted row at most; its rule fills the form.
    w->ciList()->ClickCell(nullptr, 0, 0);
    w->ciList()->ClickCell(nullptr, 1, 0);
    EXPECT_EQ(w->getSelectedIndex(), 1);
    EXPECT_FALSE(w->ciList()->getHighlight(0));
    char text[68];
    w->ciField(0)->getText(text, sizeof text);
    EXPECT_STREQ(text, "NODE2");
    // A refused change keeps the old rule.
    w->ciField(2)->setText("/home/none");
    press(w, "res2308");
    // The old path is /home from name() joined with /b/ from resp().
    EXPECT_STREQ(w->ciModel()->cgGetEntry(1)->path, "/home/b/");
    // A refused write keeps the window and the change; the next Close writes it.
    w->ciField(0)->setText("NODE9");
    w->ciField(2)->setText("/home/c");
    press(w, "res2307");
    ASSERT_EQ(w->ciModel()->cgGetEntryCount(), 3);
    // With 175 the write fails, so Close must tell the controller nothing and leave entry 2 marked
    // as not stored. With 0 the same button writes it and the controller gets 3801.
    defAnswer = 175;
    press(w, "res1032");
    EXPECT_TRUE(controller.codes.empty());
    EXPECT_EQ(w->ciModel()->cgGetEntry(2)->stored, 0);
    defAnswer = 0;
    press(w, "res1032");
    EXPECT_EQ(controller.codes, std::vector<unsigned short>{3801});
    // Widths changed in the layout window are kept in characters.
    press(w, "res2310");
    DLayoutWindow *layout = w->ciLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(XtIsManaged(layout->getWidget()));
    ASSERT_GE(layout->getCount(), 2);
    layout->getEntries()[1].widthField->setInt(30);   // the node column, second in the list
    layout->handleOkButton();
    // Deleted before the store is read, so the check holds whether the width is saved on OK or
    // when the window goes.
    delete w;
    int width = 0;
    EXPECT_EQ(store.getInt("AuthorisationWindow.Node.Width", &width), 1);
    EXPECT_EQ(width, 30);
    // The next opening takes the stored width.
    listed = 0;
    w = DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(nullptr, nullptr);
    // The stored characters become pixels again: at an average width of 7, 30 gives 210.
    EXPECT_EQ(w->ciList()->getColumns()->cgGetColumnWidth(1), unsigned(30 * hvGuiApp()->getAverageCharWidth()));
    delete w;

    // Cancel writes nothing.
    listed = defs = dels = 0;
    Recorder second;
    w = DAuthorisationAccessWindow::ciCreateAuthorisationAccessWindow(nullptr, nullptr);
    w->ciSetController(&second);
    w->ciList()->ClickCell(nullptr, 0, 0);
    press(w, "res2309");
    // Delete has touched only the window's own list so far. Cancel drops that, del() is not
    // called, and the controller still gets the 3801 that a successful Close sends.
    press(w, "res1033");
    EXPECT_EQ(dels, 0);
    EXPECT_EQ(second.codes, std::vector<unsigned short>{3801});
    delete w;
}

}  // namespace
