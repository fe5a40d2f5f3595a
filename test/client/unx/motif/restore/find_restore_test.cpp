// Find in the restore window across a rebuilt tree: the dialog, its results and its search engine go with the old tree, and the next Find searches the new one.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <string>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/shared/dcgdatetm.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/find/dfind.h"
#include "client/unx/motif/find/dfindres.h"
#include "client/unx/motif/tree/dlistview.h"
#include "client/unx/motif/restore/drestwin.h"
#include "client/unx/motif/framework/motmsg.h"
#include "common/unx/psattrib.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Answers 0 to whatever the window reports and keeps no record: this test looks at the window and
// its dialog, not at the codes sent.
class NoInforms : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short, void *) override { return 0; }
};

// A restore tree of hand-made nodes: nothing to load.
class FindTree : public DcgServerFileSystemTree {
public:
    // Builds NODE1, /data, /home and, attached to /home, one file called fileName. The name is the
    // mark by which the test tells which tree a search went through.
    explicit FindTree(const char *fileName) : DcgServerFileSystemTree(nullptr, FUNC_RESTORE)
    {
        void *m = cgInsSibling(nullptr, cgCreateMachineNode(const_cast<char *>("NODE1"), SEL_NONE));
        fs = cgInsChild(m, cgCreateVolNode(const_cast<char *>("/data"), SEL_NONE));
        Attrib d{};
        d.objType = 2;
        void *home = cgInsChild(fs, cgCreateDirNode(const_cast<char *>("/home"), &d, nullptr, 1, SEL_NONE));
        Attrib f{};
        f.objType = 1;
        f.size = 4096;
        cgInsPet(home, cgCreateFileNode(const_cast<char *>(fileName), &f, nullptr, SEL_NONE));
    }
    // The tree has a null first argument and its nodes are in place already, so a request for
    // entries is answered with 0 and fetches nothing.
    unsigned int cgGetNodeEntries(void *, unsigned char) override { return 0; }
    void *fs;
};

// Takes each cell's node and asks the view's own data storage for its name. The nodes belong to
// the tree, so call this while that tree still exists.
std::vector<std::string> listed(DFindResults *r)
{
    std::vector<std::string> out;
    DListArrayView *v = r->getListView();
    for (int i = 0; i < v->getNumberOfCells(); i++)
        out.push_back(v->ciGetDataStorage()->cgGetNodeName(v->getEntry(i)->data));
    return out;
}
}  // namespace

TEST(FindRestoreTest, FindSurvivesTheSwitchOfVersionsWithANewDialog)
{
    ASSERT_TRUE(hvGuiOpenCatalogue());
    MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
    gSoup.application = hvGuiApp();
    DcgBaseDataServer store;
    // The window's data server is a local of this test, so it is taken out again below before
    // store goes out of scope.
    hvGuiApp()->setBaseDataServer(&store, &dDataServerAccess);
    NoInforms controller;
    DRestoreByTree *w = DRestoreByTree::ciCreateRestoreByTree(hvGuiApp(), nullptr);
    w->ciSetController(&controller);
    DcgRestOptions options{};
    DcgDateTime date;
    hvBool_t pitOn = 0;
    w->ciInitializeOptions(&options);
    w->ciInitializeWindowItems(&date, &pitOn, 1);
    auto *tree = new FindTree("/report.txt");
    w->ciInitializeListboxes(tree, 0);

    w->HandleFindButton();
    DFindDialog *d = w->getFindDialog();
    ASSERT_NE(nullptr, d);
    // The restore tree offers the insertion date.
    EXPECT_NE(nullptr, hvGuiFind(d->getWidget(), "*res2908"));
    d->ciSetStartNode(tree->fs);
    ASSERT_EQ(0, d->HandleSearchButton());
    ASSERT_NE(nullptr, d->getResultsWindow());
    EXPECT_EQ(std::vector<std::string>{"/report.txt"}, listed(d->getResultsWindow()));
    // The count is asked of the class, not of one dialog, so it can still be checked once the
    // dialog is gone.
    EXPECT_EQ(1, DFindDialog::ciSearchEngineCount());
    for (const std::string &m : hvGuiMissingTexts(d->getResultsWindow()->getShellWidget()))
        ADD_FAILURE() << m;

    // The switch between active and inactive versions rebuilds the tree: the dialog goes first.
    w->ciClearListboxes();
    EXPECT_EQ(nullptr, w->getFindDialog());
    EXPECT_EQ(0, DFindDialog::ciSearchEngineCount());
    delete tree;
    // Another file name than before: a result left over from the first tree would show as
    // /report.txt.
    tree = new FindTree("/inactive.txt");
    w->ciInitializeListboxes(tree, 1);
    w->HandleFindButton();
    d = w->getFindDialog();
    ASSERT_NE(nullptr, d);
    d->ciSetStartNode(tree->fs);
    ASSERT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ(std::vector<std::string>{"/inactive.txt"}, listed(d->getResultsWindow()));

    // Clear, delete the tree, then destroy the window: the same order as at the switch, so that
    // the dialog and its results let go of the nodes first.
    w->ciClearListboxes();
    delete tree;
    DRestoreByTree::ciDestroyRestoreByTree(w);
    EXPECT_EQ(0, DFindDialog::ciSearchEngineCount());
    // The set-up is undone in reverse order: data server, message function, catalogue.
    hvGuiApp()->setBaseDataServer(nullptr, nullptr);
    MotifMessageSetFunction(nullptr, nullptr);
    hvGuiCloseCatalogue();
    // X reports errors asynchronously, so the events are settled before the warnings and errors
    // are collected; one caused by the teardown would otherwise be missed.
    hvGuiSettle();
    EXPECT_TRUE(hvGuiTakeXtWarnings().empty());
    EXPECT_TRUE(hvGuiTakeXErrors().empty());
}
