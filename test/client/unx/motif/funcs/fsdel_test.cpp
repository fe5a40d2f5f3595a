// The file-space delete dialog in-process: Delete follows the marks, Return cancels, Delete hands the choice to the controller while the dialog is up.
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/delete/dcgfsdel.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/delete/dfsdel.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motmsg.h"
#include "test/gui/doubles/doubles.h"

namespace {
// Runs the real delete dialog over a small tree of one machine and three file spaces, with a
// recording controller in place of the application's. A test stores its checks in onShown, and
// shownHook runs them while the dialog is up; they finish by calling the cancel or the delete
// callback. The value returned by ciDoFilespaceDelete and the codes that the controller received
// then show which way the dialog ended.
class Recorder : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        // The marks are read at the moment the code arrives, which shows that the choice is still
        // in the tree when the controller has to act on it.
        if (tree && code == FSDEL_DELETE)
            marked = tree->cgGetSelectionState(tree->cgGetRoot());
        return 0;
    }
    std::vector<unsigned short> codes;
    DcgServerFileSystemTree *tree = nullptr;
    int marked = -1;
};

// XtIsSensitive also takes the ancestors into account, so a button inside an insensitive parent
// counts as insensitive.
bool sensitive(MotifComponent *c) { return XtIsSensitive(c->getWidget()); }

class FsDelDialogTest : public GuiTest {
protected:
    DcgServerFileSystemTree *tree = nullptr;
    void *root = nullptr;
    std::vector<void *> spaces;
    Recorder controller;

    void SetUp() override
    {
        ASSERT_TRUE(hvGuiOpenCatalogue());
        MotifMessageSetFunction(dUnxTextGetCB, hvGuiApp());
        gSoup.application = hvGuiApp();
        tree = new DcgServerFileSystemTree(nullptr, FUNC_FS_DELETE);
        root = tree->cgInsSibling(nullptr, tree->cgCreateMachineNode(const_cast<char *>("NODE1"), SEL_NONE));
        // Inserted out of name order on purpose of the row check: spaces keeps insertion order, so
        // spaces[1] is /fsA, which the view must show in row 1, right below the machine.
        for (const char *name : {"/fsB", "/fsA", "/home"})
            spaces.push_back(tree->cgInsChild(root, tree->cgCreateVolNode(const_cast<char *>(name), SEL_NONE)));
        tree->cgSetExpand(root, 1);
        controller.tree = tree;
    }
    void TearDown() override
    {
        // The hook goes first so that no later dialog calls it, and the message function is unset
        // before the catalogue it reads from is closed.
        DFilespaceDeleteDialog::ciSetShownHook(nullptr);
        delete tree;
        MotifMessageSetFunction(nullptr, nullptr);
        hvGuiCloseCatalogue();
        GuiTest::TearDown();
    }
};

// What the hook checks and does while the dialog is up.
std::function<void(DFilespaceDeleteDialog *)> onShown;
// Forwards to onShown, which can hold a lambda with captures. Those capture a test's locals by
// reference and onShown outlives the test, so a test must assign its own before it opens the
// dialog.
void shownHook(DFilespaceDeleteDialog *d)
{
    if (onShown)
        onShown(d);
}
}  // namespace

TEST_F(FsDelDialogTest, DeleteFollowsTheMarksAndReturnCancels)
{
    // Set inside the hook, so the test fails if the dialog returns without having called it.
    bool checked = false;
    onShown = [&](DFilespaceDeleteDialog *d) {
        hvGuiSettle();
        checked = true;
        // The machine and its file spaces by name, none of them collapsable.
        DHierArrayView *view = d->getTreeView();
        ASSERT_EQ(4, view->getNumberOfCells());
        EXPECT_EQ(0, view->ciRowOfNode(root));
        EXPECT_EQ(1, view->ciRowOfNode(spaces[1]));
        for (void *s : spaces)
            EXPECT_FALSE(tree->cgIsCollapsable(s));
        EXPECT_FALSE(sensitive(d->getDeleteButton()));
        // Return presses the default button, which is Cancel.
        Widget def = nullptr;
        XtVaGetValues(XtParent(d->getActionArea()->getWidget()), XmNdefaultButton, &def, nullptr);
        EXPECT_EQ(d->getCancelButton()->getWidget(), def);
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            ADD_FAILURE() << m;
        // Marking through the view makes Delete sensitive, clearing it insensitive again.
        view->ciHandleSelectionEvent(spaces[0], nullptr);
        hvGuiSettle();
        // Marking one file space also shows in the machine's state, so the root alone tells
        // whether anything is marked.
        EXPECT_NE(SEL_NONE, tree->cgGetSelectionState(root));
        EXPECT_TRUE(sensitive(d->getDeleteButton()));
        // A second selection event on the same node takes its mark off again.
        view->ciHandleSelectionEvent(spaces[0], nullptr);
        hvGuiSettle();
        EXPECT_EQ(SEL_NONE, tree->cgGetSelectionState(root));
        EXPECT_FALSE(sensitive(d->getDeleteButton()));
        // Leaves /home marked before cancelling: the result 101 and the empty code list then show
        // that Cancel sends nothing even when there is a choice to send.
        view->ciHandleSelectionEvent(spaces[2], nullptr);
        hvGuiSettle();
        EXPECT_TRUE(sensitive(d->getDeleteButton()));
        hvGuiScreenshot("filespace-delete");
        DFilespaceDeleteDialog::cancel_button_cb(nullptr, d, nullptr);
    };
    DFilespaceDeleteDialog::ciSetShownHook(shownHook);
    EXPECT_EQ(101, DFilespaceDeleteDialog::ciDoFilespaceDelete(&controller, tree, nullptr, nullptr));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(controller.codes.empty());
}

TEST_F(FsDelDialogTest, DeleteSendsTheChoiceWhileTheDialogIsUp)
{
    onShown = [&](DFilespaceDeleteDialog *d) {
        // The mark is set directly on the tree, bypassing the view, so the button's state has to
        // be refreshed by hand before it is checked.
        tree->cgSetSelectionState(spaces[1], SEL_ALL, 1);
        d->SetButtonSensitivity();
        ASSERT_TRUE(sensitive(d->getDeleteButton()));
        DFilespaceDeleteDialog::delete_button_cb(nullptr, d, nullptr);
    };
    DFilespaceDeleteDialog::ciSetShownHook(shownHook);
    EXPECT_EQ(0, DFilespaceDeleteDialog::ciDoFilespaceDelete(&controller, tree, nullptr, nullptr));
    // Exactly one code is expected, so a repeated inform would fail as well; marked then holds the
    // root's state as it was when that code arrived.
    EXPECT_EQ(std::vector<unsigned short>{FSDEL_DELETE}, controller.codes);
    EXPECT_NE(SEL_NONE, controller.marked);
}
