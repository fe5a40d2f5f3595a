// The archive-delete and retrieve selection windows over an archive-like tree: descriptions above file spaces, their menu ids, engines, keys, buttons, load texts, pictures and texts.
#include "test/client/unx/motif/views/viewfix.h"
#include "test/client/comgui/guifakes.h"
#include <Xm/Xm.h>
#include <cstring>
#include <string>
#include <typeinfo>
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/delete/dardelwin.h"
#include "client/unx/motif/restore/drestopt.h"
#include "client/unx/motif/restore/drtrvwin.h"
#include "client/unx/motif/hub/dguiseams.h"
#include "client/unx/motif/tree/dlistdraw.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"

namespace {
// A scripted tree whose machine holds archive descriptions, each with a file space.
class ArchiveScriptTree : public ScriptTree {
public:
    explicit ArchiveScriptTree(cliFuncState_t op) : ScriptTree(op) {}
    void *description(void *parent, const char *name)
    {
        // The record has the size of a description node, not of a plain base node, and starts
        // collapsable, visible and unmarked. If no record can be made, nothing is inserted and the
        // caller gets null.
        DcgBaseNode *d = newRecord(sizeof(DcgDescrNode), DCG_NODE_DESCRIPTION, name, NODE_COLLAPSABLE | NODE_VISIBLE,
                                   SEL_NONE);
        return d ? cgInsChild(parent, d) : nullptr;
    }
    // Lets a test see whether a window has left a load callback on the tree.
    DcgLoadCallback_t callback() const { return loadCallback; }
};

// Adds a second tree to the base fixture: one machine, two descriptions, and under each the same
// file space, directory and two files. Because the names occur twice, tests that look up "/home"
// or "/ann" by name must keep one of the descriptions collapsed.
class ArchiveWindowTest : public ViewTest {
protected:
    // Owned by the fixture; a window only has it installed and must be gone before it is deleted.
    ArchiveScriptTree *atree = nullptr;
    DArchiveDeleteByTree *adel = nullptr;
    void *d1 = nullptr, *d2 = nullptr;

    void SetUp() override
    {
        ViewTest::SetUp();
        atree = new ArchiveScriptTree(FUNC_ARCHIVE_DELETE);
        void *m = atree->machine("NODE1");
        d1 = atree->description(m, "first archive");
        d2 = atree->description(m, "second archive");
        // Each parent is reported as loaded only after its children have been inserted; the loop
        // below keeps the same order from the descriptions down to the directory.
        atree->loaded(m);
        // With the machine expanded, both descriptions are rows that a test can click from the
        // start.
        atree->cgSetExpand(m, 1);
        for (void *d : {d1, d2}) {
            void *v = atree->volume(d, "/home");
            atree->loaded(d);
            void *a = atree->dir(v, "/ann");
            atree->loaded(v);
            atree->file(a, "/notes.txt", 1200);
            atree->file(a, "/plan.txt", 300);
            atree->loaded(a);
        }
    }
    void TearDown() override
    {
        // The window goes first, then pending events are worked off, and only then is the tree
        // deleted, so nothing still uses its nodes. A test that destroyed the window itself has
        // set the pointer to null.
        if (adel)
            DArchiveDeleteByTree::ciDestroyArchiveDeleteByTree(adel);
        adel = nullptr;
        hvGuiSettle();
        delete atree;
        atree = nullptr;
        ViewTest::TearDown();
    }
    // Creates the window without a parent and connects the log before the items are built, so the
    // log can count the informs. The tree comes last, when the views that show it exist.
    void openArchiveDelete()
    {
        adel = DArchiveDeleteByTree::ciCreateArchiveDeleteByTree(hvGuiApp(), nullptr);
        adel->ciSetController(&log);
        adel->ciInitializeWindowItems();
        adel->installTree(atree);
        hvGuiSettle();
    }
};

// Looks an entry up by its id instead of its position and returns null for an unknown one, which
// the checks for absent ids depend on.
MotifMenuEntry *entryWithId(MotifMenu *m, int id)
{
    for (int i = 0; i < m->getEntryCount(); i++)
        if (m->getEntry(i)->id == id)
            return m->getEntry(i);
    return nullptr;
}
}  // namespace

TEST_F(ArchiveWindowTest, ArchiveDeleteMenuIdsButtonsEnginesAndKeys)
{
    openArchiveDelete();
    Widget shell = adel->getShellWidget();
    // rfind with start 0 returns 0 only when the name begins with the text, so this is a prefix
    // test and a suffix after the number is allowed.
    EXPECT_EQ(0u, std::string(XtName(shell)).rfind("res25000", 0));
    char *title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    // The title pointer stays null if the resource is unset; the empty text replaces it because a
    // null pointer must not become a string.
    EXPECT_EQ(std::string(dUnxTextGet(15890)), title ? title : "");
    EXPECT_NE(nullptr, hvGuiFind(shell, "*res25002"));
    EXPECT_NE(nullptr, hvGuiFind(shell, "*res20006"));
    EXPECT_NE(nullptr, hvGuiFind(shell, "*res23001"));
    // No options button, and no named Info or Find tool button.
    EXPECT_EQ(nullptr, adel->getOptionsButton());
    EXPECT_EQ(nullptr, hvGuiFind(shell, "*res2700"));
    EXPECT_EQ(nullptr, hvGuiFind(shell, "*res2900"));
    // The entries carry this window's ids; 8 is the information, no frame id 18 or 19 is left.
    MotifMenu *m = adel->getMenu();
    for (int id : {ARDELWIN_INFO, ARDELWIN_EXPAND, ARDELWIN_EXPAND_ALL, ARDELWIN_COLLAPSE, ARDELWIN_COLLAPSE_ALL,
                   ARDELWIN_LAYOUT, ARDELWIN_SELECT, ARDELWIN_DESELECT})
        EXPECT_NE(nullptr, entryWithId(m, id)) << id;
    for (int id : {18, 19, 13, 14})
        EXPECT_EQ(nullptr, entryWithId(m, id)) << id;
    for (int id : {SELWIN_CUT, SELWIN_COPY, SELWIN_PASTE})
        EXPECT_FALSE(XtIsSensitive(entryWithId(m, id)->widget)) << id;
    // Menu id 8 opens the information window over the highlighted row.
    clickPart(adel->getTreeView(), "second archive", 'n');
    adel->HandleMenuEntry(ARDELWIN_INFO);
    ASSERT_NE(nullptr, adel->getInfoWindow());
    hvGuiSettle();
    EXPECT_TRUE(adel->getInfoWindow()->isManaged());
    // The first value on the right is the name of the row highlighted just before, so the window
    // describes that row and not the root.
    EXPECT_STREQ("second archive", adel->getInfoWindow()->getRight(0)->getLabel());
    // 3300 forgets it (the information window tells so when it goes).
    DObjInformation *info = adel->getInfoWindow();
    adel->ciListenToInforms(3300, nullptr);
    EXPECT_EQ(nullptr, adel->getInfoWindow());
    delete info;
    // Id 16 marks the highlighted row, 17 unmarks it; the run buttons follow.
    EXPECT_FALSE(XtIsSensitive(adel->getRunButton()->getWidget()));
    // The highlight set by the click above is still on the second description, so that node must
    // get the mark.
    adel->HandleMenuEntry(ARDELWIN_SELECT);
    EXPECT_EQ(SEL_ALL, atree->cgGetSelectionState(d2));
    EXPECT_TRUE(XtIsSensitive(adel->getRunButton()->getWidget()));
    EXPECT_TRUE(XtIsSensitive(adel->getEstimateButton()->getWidget()));
    adel->HandleMenuEntry(ARDELWIN_DESELECT);
    EXPECT_EQ(SEL_NONE, atree->cgGetSelectionState(d2));
    // Expand one level (9) on the highlighted description.
    adel->HandleMenuEntry(ARDELWIN_EXPAND);
    // Only the second description is expanded at this point, so the "/home" found is the one below
    // it.
    EXPECT_GE(rowOf(adel->getTreeView(), "/home"), 0);
    // Descriptions and the machine draw with the base-node engine, file spaces with the volume one.
    EXPECT_NE(nullptr, dynamic_cast<DListDrawingBaseNode *>(atree->cgGetDrawingEngine(atree->cgGetDataItem(d1))));
    void *home = atree->cgGetChild(d2);
    EXPECT_NE(nullptr, dynamic_cast<DListDrawingVolume *>(atree->cgGetDrawingEngine(atree->cgGetDataItem(home))));
    // The buttons and the close entry send this function's informs.
    adel->HandleArchiveDeleteButton();
    adel->HandleArchiveDeleteEstimateButton();
    adel->HandleMenuEntry(SELWIN_CLOSE);
    // A count of exactly one also proves that none of the earlier steps, such as marking or
    // expanding, sent these informs.
    EXPECT_EQ(1, log.count(3601));
    EXPECT_EQ(1, log.count(3206));
    EXPECT_EQ(1, log.count(3602));
    // Loading shows no progress texts: no load callback is left on the tree.
    EXPECT_EQ(nullptr, atree->callback());
    // The layout keys by this window's prefix, with their defaults.
    DArchiveDeleteByTree::ciDestroyArchiveDeleteByTree(adel);
    // The store is read after the window has ended. Clearing the pointer keeps TearDown from
    // destroying the window a second time.
    adel = nullptr;
    int v = -1;
    EXPECT_TRUE(store.getInt("ArchiveDeleteWindow.Dirview.Directory.Width", &v));
    EXPECT_EQ(50, v);
    EXPECT_TRUE(store.getInt("ArchiveDeleteWindow.Doubleview.Divider", &v));
    EXPECT_EQ(50, v);
    EXPECT_TRUE(store.getInt("ArchiveDeleteWindow.Fileview.Created.Width", &v));
    EXPECT_EQ(20, v);
    EXPECT_TRUE(store.getInt("ArchiveDeleteWindow.Fileview.Management.Visible", &v));
    EXPECT_EQ(1, v);
}

TEST_F(ArchiveWindowTest, ArchiveDeletePictureAndTexts)
{
    openArchiveDelete();
    // The order matters: each click makes the next name visible, and the second description stays
    // collapsed so that "/home" and "/ann" are unambiguous. The file click needs the list that the
    // click on "/ann" fills.
    clickPart(adel->getTreeView(), "first archive", 't');
    clickPart(adel->getTreeView(), "/home", 't');
    clickPart(adel->getTreeView(), "/ann", 'f');
    clickPart(adel->getTreeView(), "second archive", 's');
    clickPart(adel->getFileList(), "/notes.txt", 's');
    EXPECT_EQ(SEL_ALL, atree->cgGetSelectionState(d2));
    // One of the two files below the first description is marked and "/plan.txt" is not, so the
    // mark reaches the description as partial.
    EXPECT_EQ(SEL_PARTIAL, atree->cgGetSelectionState(d1));
    EXPECT_TRUE(hvGuiScreenshot("archive-delete-window"));
    // Each missing text becomes a failure of its own, so one run names them all.
    for (const std::string &m : hvGuiMissingTexts(adel->getShellWidget()))
        ADD_FAILURE() << m;
}

namespace {
// Answers the restore options dialog: the record it was given is changed, then OK or Cancel.
class OptionsPrompts : public ScriptedPrompts {
public:
    // Writes into the record whatever the answer will be, even for Cancel. A caller that passed
    // the controller's own record would therefore show the change after a cancelled dialog.
    int ciDoRestoreOptions(DcgRestOptions *o, GuiWindow *parent) override
    {
        calls++;
        shownParent = parent;
        o->filesOnly = 1;
        o->filesAndDirs = 0;
        o->ifNewer = 1;
        return answer;
    }
    // The tests use 101 as Cancel, the default, and set 0 for OK.
    int answer = 101;
    int calls = 0;
    GuiWindow *shownParent = nullptr;
};

// Shows the same archive tree in the retrieve window. The inherited adel stays null here, as these
// tests open only the one window.
class RetrieveWindowTest : public ArchiveWindowTest {
protected:
    DRetrieveByTree *rtrv = nullptr;
    void TearDown() override
    {
        // This window must end before the base TearDown, which deletes the tree it shows.
        if (rtrv)
            DRetrieveByTree::ciDestroyRetrieveByTree(rtrv);
        rtrv = nullptr;
        hvGuiSettle();
        ArchiveWindowTest::TearDown();
    }
    // The window keeps the caller's pointer and not a copy, so the tests can compare their own
    // record before and after the dialog.
    void openRetrieve(DcgRestOptions *options)
    {
        rtrv = DRetrieveByTree::ciCreateRetrieveByTree(hvGuiApp(), nullptr);
        rtrv->ciSetController(&log);
        rtrv->ciInitializeOptions(options);
        rtrv->ciInitializeWindowItems();
        rtrv->installTree(atree);
        hvGuiSettle();
    }
};
}  // namespace

TEST_F(RetrieveWindowTest, KeysDefaultsEnginesSortEntryAndInforms)
{
    DcgRestOptions options{};
    openRetrieve(&options);
    Widget shell = rtrv->getShellWidget();
    EXPECT_EQ(0u, std::string(XtName(shell)).rfind("res23000", 0));
    char *title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    EXPECT_EQ(std::string(dUnxTextGet(15914)), title ? title : "");
    // Unlike the archive-delete window, this one has the named tool buttons 2700 and 2900 as well.
    for (const char *w : {"*res23002", "*res20006", "*res23001", "*res2700", "*res2900"})
        EXPECT_NE(nullptr, hvGuiFind(shell, w)) << w;
    // An assertion and not an expectation, because the next line uses the pointer.
    ASSERT_NE(nullptr, rtrv->getOptionsButton());
    EXPECT_TRUE(XtIsSensitive(rtrv->getOptionsButton()->getWidget()));
    MotifMenu *m = rtrv->getMenu();
    for (int id : {SELWIN_CUT, SELWIN_COPY, SELWIN_PASTE})
        EXPECT_FALSE(XtIsSensitive(entryWithId(m, id)->widget)) << id;
    EXPECT_NE(nullptr, entryWithId(m, SELWIN_INFO));
    // Six columns, the server's date among them, at their default widths.
    int w = hvGuiApp()->getAverageCharWidth();
    DcgColumnHeaderList *cols = rtrv->getFileList()->ciGetColumnHeaders();
    // Widths count average characters and are multiplied by w to get pixels: with w = 7 the name
    // column would be 25 * 7 = 175 wide. Both arrays follow the order in which the iterator
    // delivers the columns.
    int widths[] = {25, 16, 20, 20, 20, 12}, kinds[] = {CG_COL_NAME, CG_COL_SIZE, CG_COL_MODIFIED, CG_COL_ACCESSED,
                                                         CG_COL_DATE, CG_COL_MGMTCLASS};
    int i = 0;
    cols->cgPrimeIterator();
    while (DcgColHeadItem *c = cols->cgGetNextColumn()) {
        // Stops at a seventh column before it could index past the end of the two arrays; the
        // check after the loop catches too few.
        ASSERT_LT(i, 6);
        EXPECT_EQ(unsigned(widths[i] * w), c->width) << i;
        EXPECT_EQ(kinds[i], int(c->itemType)) << i;
        i++;
    }
    EXPECT_EQ(6, i);
    // Descriptions and the machine draw with the base-node engine, file spaces as directories.
    void *home = atree->cgGetChild(d1);
    // typeid compares the exact class of the object, while a dynamic_cast would also accept an
    // engine derived from it.
    EXPECT_EQ(typeid(DListDrawingBaseNode), typeid(*atree->cgGetDrawingEngine(atree->cgGetDataItem(d1))));
    EXPECT_EQ(typeid(DListDrawingBaseNode), typeid(*atree->cgGetDrawingEngine(atree->cgGetDataItem(atree->cgGetRoot()))));
    // The same kind of node gets the volume engine in the archive-delete window, so the choice
    // depends on the window and not on the tree.
    EXPECT_EQ(typeid(DListDrawingDirectory), typeid(*atree->cgGetDrawingEngine(atree->cgGetDataItem(home))));
    // The server's date sort checks the date entry too.
    rtrv->SortFiles(SORT_BACKUP_DATE);
    EXPECT_EQ(1, rtrv->getSortEntry(2)->getIndicatorState());
    // Sorting by name must take the check away again, otherwise two entries would appear to be in
    // force.
    rtrv->SortFiles(SORT_NAME);
    EXPECT_EQ(0, rtrv->getSortEntry(2)->getIndicatorState());
    rtrv->HandleRetrieveButton();
    rtrv->HandleRetrieveEstimateButton();
    rtrv->HandleMenu(SELWIN_CLOSE);
    // These are the same inform numbers as in the archive-delete window, again sent exactly once
    // each.
    EXPECT_EQ(1, log.count(3601));
    EXPECT_EQ(1, log.count(3206));
    EXPECT_EQ(1, log.count(3602));
    clickPart(rtrv->getTreeView(), "first archive", 't');
    clickPart(rtrv->getTreeView(), "/home", 't');
    clickPart(rtrv->getTreeView(), "/ann", 'f');
    clickPart(rtrv->getTreeView(), "second archive", 's');
    EXPECT_TRUE(hvGuiScreenshot("retrieve-window"));
    for (const std::string &t : hvGuiMissingTexts(shell))
        ADD_FAILURE() << t;
    // As above, the keys are looked up only after the window has ended.
    DRetrieveByTree::ciDestroyRetrieveByTree(rtrv);
    rtrv = nullptr;
    int v = -1;
    EXPECT_TRUE(store.getInt("RetrieveWindow.Fileview.Archived.Width", &v));
    EXPECT_EQ(20, v);
    EXPECT_TRUE(store.getInt("RetrieveWindow.Fileview.Archived.Visible", &v));
    EXPECT_EQ(1, v);
    EXPECT_TRUE(store.getInt("RetrieveWindow.Fileview.Accessed.Width", &v));
    EXPECT_EQ(20, v);
}

TEST_F(RetrieveWindowTest, OptionsDialogWorksOnACopyAndOnlyOkKeepsIt)
{
    OptionsPrompts prompts;
    DcgRestOptions options{};
    options.operation = 6;
    // Starts with the opposite of what the scripted dialog writes, so a change in either direction
    // is visible.
    options.filesAndDirs = 1;
    openRetrieve(&options);
    const DcgRestOptions before = options;
    // Cancel: the dialog changed its copy, the controller's record is as it was.
    XtCallCallbacks(rtrv->getOptionsButton()->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(1, prompts.calls);
    // The window has several bases, and the address of its GuiWindow part depends on the path
    // taken. The cast goes through RetrieveWindowIf to get the same address the dialog was given.
    EXPECT_EQ(static_cast<GuiWindow *>(static_cast<RetrieveWindowIf *>(rtrv)), prompts.shownParent);
    // Comparing the whole record also catches a change in a field that this test does not name.
    EXPECT_EQ(0, memcmp(&before, &options, sizeof options));
    EXPECT_EQ(&options, rtrv->ciGetOptions());
    // OK: the record takes the dialog's values.
    prompts.answer = 0;
    // Calls the handler directly this time; the Cancel round went through the button's callback,
    // so both ways are covered.
    rtrv->HandleRetrieveOptionsButton();
    EXPECT_EQ(1u, options.filesOnly);
    EXPECT_EQ(0u, options.filesAndDirs);
    EXPECT_EQ(1u, options.ifNewer);
    // The dialog never writes this field, so OK must leave its value alone while it takes over the
    // other three.
    EXPECT_EQ(6u, options.operation);
}

TEST_F(RetrieveWindowTest, TheRealOptionsDialogCancelledLeavesTheControllersRecord)
{
    MotifPrompts prompts;
    DcgRestOptions options{};
    options.operation = 6;
    options.filesAndDirs = 1;
    options.replacePrompt = 1;
    openRetrieve(&options);
    const DcgRestOptions before = options;
    // Static because the hook's lambda captures nothing and could not reach an ordinary local
    // variable. It outlives the test, hence the clear before use.
    static std::vector<std::string> missing;
    missing.clear();
    // The user changes a choice, then cancels.
    DRestoreOptionsDialog::ciSetShownHook([](DRestoreOptionsDialog *d) {
        // Gives the dialog a changed choice; without one, an unchanged record after Cancel would
        // prove nothing.
        d->ciIfNewer()->setState(1);
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            missing.push_back(m);
        // The press is only scheduled here and runs later from the event loop, when the hook has
        // returned and the dialog is waiting for its answer.
        hvGuiAfter(0, [d] {
            if (Widget b = hvGuiFind(d->getShellWidget(), "*res1033"))
                XtCallCallbacks(b, XmNactivateCallback, nullptr);
        });
    });
    rtrv->HandleRetrieveOptionsButton();
    // The hook is global to the dialog class and would otherwise also cancel dialogs opened by
    // later tests.
    DRestoreOptionsDialog::ciSetShownHook(nullptr);
    EXPECT_EQ(0, memcmp(&before, &options, sizeof options));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(missing.empty()) << missing.front();
}
