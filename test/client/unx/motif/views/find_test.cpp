// The find dialog and the find results window over the backup window's scripted tree: criteria fields, Filter, Search with its progress window, the results' marks, sorting and closing, and the dialog's end with its engine.
#include "test/client/unx/motif/views/viewfix.h"
#include <Xm/PushB.h>
#include <Xm/Xm.h>
#include <cstring>
#include <functional>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/find/dcgfilter.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/find/dfind.h"
#include "client/unx/motif/find/dfindres.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/motsimple.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psuser.h"

namespace {
MotifSimpleDialog *topBox()
{
    MotifApplication *app = hvGuiApp();
    for (int i = app->getShellCount() - 1; i >= 0; i--)
        if (auto *d = dynamic_cast<MotifSimpleDialog *>(app->getShell(i)))
            if (d->isManagedShell())
                return d;
    return nullptr;
}

void press(Widget w)
{
    ASSERT_NE(w, nullptr);
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

// Answers the next message box with button n (1 or 2) and notes its text.
void answerBox(int button, std::string *text, unsigned long ms = 50)
{
    hvGuiAfter(ms, [button, text] {
        MotifSimpleDialog *d = topBox();
        if (!d) {
            answerBox(button, text, 50);
            return;
        }
        if (text)
            *text = "shown";
        press(hvGuiFind(d->getWidget(), button == 1 ? "*button1" : "*button2"));
    });
}

std::string labelText(MotifLabel *l) { return l && l->getLabel() ? l->getLabel() : ""; }

std::string fieldText(MotifTextLine *f)
{
    char b[512];
    f->getText(b, sizeof b);
    return b;
}

int answerNo() { return 0; }
int answerYes() { return 1; }
// The system's table with the password-authorised answer replaced.
psUserOps_t authorisedOps(bool yes)
{
    const psUserOps_t *system = psSetUserOps(nullptr);
    psUserOps_t o = *system;
    o.pswdAuthorised = yes ? answerYes : answerNo;
    return o;
}

std::function<void(DFindDialog *, unsigned int)> onActivity;
void activityHook(DFindDialog *d, unsigned int examined)
{
    if (onActivity)
        onActivity(d, examined);
}

class FindTest : public ViewTest {
protected:
    DCursor cursor;
    const psUserOps_t *savedOps = nullptr;
    psUserOps_t ops{};

    void SetUp() override
    {
        ViewTest::SetUp();
        gSoup.cursor = &cursor;
        setAuthorised(true);
        DFindDialog::ciSetActivityHook(activityHook);
    }
    void TearDown() override
    {
        onActivity = nullptr;
        DFindDialog::ciSetActivityHook(nullptr);
        closeWindow();
        psSetUserOps(nullptr);
        gSoup.cursor = nullptr;
        ViewTest::TearDown();
    }
    void setAuthorised(bool yes)
    {
        psSetUserOps(nullptr);
        ops = authorisedOps(yes);
        psSetUserOps(&ops);
    }
    DFindDialog *openFind()
    {
        if (!window)
            openWindow();
        window->HandleFindButton();
        hvGuiSettle();
        DFindDialog *d = window->getFindDialog();
        EXPECT_NE(nullptr, d);
        for (const std::string &m : hvGuiMissingTexts(d->getShellWidget()))
            ADD_FAILURE() << "find dialog: " << m;
        return d;
    }
    // The name criterion: mode (1 any ... 6 equals) and pattern.
    static void byName(DFindDialog *d, int mode, const char *pattern)
    {
        d->getNameMenu()->setActualOption(mode);
        d->getNameField()->setText(pattern);
    }
    std::vector<std::string> listed(DFindResults *r) { return rowNames(r->getListView()); }
};
}  // namespace

TEST_F(FindTest, SizeFieldAdjustsAndAnEmptyFieldAsksForNothing)
{
    DFindDialog *d = openFind();
    struct Case {
        const char *typed, *shown;
    } const cases[] = {{"-5", "0"}, {"1234567890123456789012345", "18446744073709551615"},
                       {"18446744073709551615", "18446744073709551615"}, {"42", "42"}};
    for (const Case &c : cases) {
        char buf[64];
        snprintf(buf, sizeof buf, "%s", c.typed);
        DFindDialog::SizeAdjustCb(buf, d);
        EXPECT_STREQ(c.shown, buf) << c.typed;
    }
    // Through the field itself, as it loses the focus.
    d->getSizeField()->MotifTextLine::setText("-5");
    d->getSizeField()->adjustNumber();
    EXPECT_EQ("0", fieldText(d->getSizeField()));
    // An empty field with "at most" chosen: at least 0 KB.
    d->getSizeField()->MotifTextLine::setText("");
    d->getSizeMenu()->setActualOption(SIZE_MODE_AT_MOST);
    DcgFilterEngine probe(tree);
    d->ciPutSettings(&probe);
    unsigned char mode = 0;
    EXPECT_EQ(0u, probe.cgGetSpecSize(&mode));
    EXPECT_EQ(SIZE_MODE_AT_LEAST, mode);
    // 25 digits become the largest size.
    d->getSizeField()->MotifTextLine::setText("1234567890123456789012345");
    d->getSizeMenu()->setActualOption(SIZE_MODE_AT_MOST);
    d->ciPutSettings(&probe);
    EXPECT_EQ(~uint64(0), probe.cgGetSpecSize(&mode));
    EXPECT_EQ(SIZE_MODE_AT_MOST, mode);
}

TEST_F(FindTest, DateTextsAndOwnerRowsByAuthorityAndTree)
{
    DFindDialog *d = openFind();
    EXPECT_NE(nullptr, hvGuiFind(d->getWidget(), "*res2912"));
    DDateSpec *mod = d->getDateSpec(0);
    char text[FIND_LINE_SIZE];
    EXPECT_EQ(dUnxTextGet(15703), std::string(d->DateToString(mod, text)));
    mod->dateMode = DATE_MODE_BETWEEN;
    mod->dates[0] = {};
    mod->dates[0].year[0] = 2026 >> 8;
    mod->dates[0].year[1] = 2026 & 0xFF;
    mod->dates[0].mon = 3;
    mod->dates[0].day = 4;
    mod->dates[0].hour = 5;
    mod->dates[1] = mod->dates[0];
    mod->dates[1].day = 9;
    mod->dates[1].hour = 23;
    std::string between = d->DateToString(mod, text);
    char d1[DATE_TEXT_SIZE], t1[DATE_TEXT_SIZE], d2[DATE_TEXT_SIZE], t2[DATE_TEXT_SIZE];
    dateFmt(&mod->dates[0], d1, t1);
    dateFmt(&mod->dates[1], d2, t2);
    for (const char *part : {d1, t1, d2, t2})
        EXPECT_NE(std::string::npos, between.find(part)) << between << " lacks " << part;
    EXPECT_LT(between.find(d1), between.find(d2));
    window->ciDestroyFindDialog();

    // Without the authorised user the backup tree's dialog has no owner, group or type rows,
    // and the engine keeps its owner criterion.
    setAuthorised(false);
    DcgFilterEngine *engine = tree->cgGetFilterEngine();
    int32_t owner = engine->cgGetOwnerCrit();
    d = openFind();
    EXPECT_EQ(0, d->getOwnerCriteria());
    for (const char *row : {"*res2912", "*res2913", "*res2914"})
        EXPECT_EQ(nullptr, hvGuiFind(d->getWidget(), row)) << row;
    d->ciPutSettings(engine);
    EXPECT_EQ(owner, engine->cgGetOwnerCrit());
    window->ciDestroyFindDialog();

    // The archive tree offers them to everyone.
    ScriptTree archive(FUNC_ARCHIVE);
    void *m = archive.machine("host");
    archive.volume(m, "/fs");
    DFindDialog *a = DFindDialog::ciCreateFindDialog(hvGuiApp(), window, archive.cgGetFilterEngine());
    hvGuiSettle();
    EXPECT_EQ(1, a->getOwnerCriteria());
    EXPECT_NE(nullptr, hvGuiFind(a->getWidget(), "*res2914"));
    delete a;
}

TEST_F(FindTest, FilterAsksFirstWhenMarksExistAndLeavesTheCursorUsable)
{
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_ENDS, "b");
    // A mark and No: criteria and tree stay as they were.
    tree->cgLoadNode(fs, 1, 0);
    void *d1 = nodeNamed("/d1");
    tree->cgLoadNode(d1, 1, 0);
    tree->cgSetSelectionState(d1, SEL_ALL, 1);
    DcgFilterEngine *engine = tree->cgGetFilterEngine();
    std::string asked;
    answerBox(2, &asked);
    d->HandleFilterButton();
    EXPECT_EQ("shown", asked);
    unsigned char mode = 0;
    engine->cgGetFileMask(&mode);
    EXPECT_EQ(NAME_MODE_ANY, mode);
    EXPECT_EQ(SEL_ALL, tree->cgGetSelectionState(d1));
    EXPECT_EQ("b", fieldText(d->getNameField()));
    EXPECT_TRUE(d->isManaged());
    EXPECT_EQ(0, cursor.ciGetCursorState());

    // Unmarked, Filter hides what does not match and ends with the busy cursor off in the
    // cursor's own record, so that the next operation shows it again.
    tree->cgSetSelectionState(d1, SEL_NONE, 1);
    d->HandleFilterButton();
    hvGuiSettle();
    EXPECT_FALSE(d->isManaged());
    EXPECT_EQ(0, cursor.ciGetCursorState());
    cursor.ciSpinCursor(1);
    EXPECT_EQ(1, cursor.ciGetCursorState());
    cursor.ciSpinCursor(0);
    int visible = 0;
    for (void *p = tree->cgGetPet(d1); p; p = tree->cgGetSibling(p))
        visible += tree->cgIsNodeVisible(p) ? 1 : 0;
    EXPECT_EQ(1, visible);

    // Without a directory view no status text puts the cursor back on the way: only the
    // dialog's own end does, and the next operation must still get its busy cursor.
    d->ciSetDirListbox(nullptr, 0);
    d->manage();
    d->HandleFilterButton();
    hvGuiSettle();
    EXPECT_EQ(0, cursor.ciGetCursorState());
    cursor.ciSpinCursor(1);
    EXPECT_EQ(1, cursor.ciGetCursorState());
    cursor.ciSpinCursor(0);
}

TEST_F(FindTest, SearchListsTheMatchesAndASecondPressDoesNothing)
{
    // Twenty files below /d3/sub, so that the progress display (every tenth file) runs.
    tree->script["/fs/d3"].push_back({"/more", true});
    std::vector<ScriptEntry> more;
    for (int i = 0; i < 20; i++)
        more.push_back({"/m" + std::to_string(10 + i) + ".o", false, 1});
    tree->script["/fs/d3/more"] = more;
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_WILDCARD, "?");
    int nested = 0, calls = 0;
    onActivity = [&](DFindDialog *dlg, unsigned int) {
        calls++;
        // A press while the search runs, as the event loop inside the search would deliver it.
        nested = dlg->HandleSearchButton();
        EXPECT_NE(nullptr, dlg->getActivityWindow());
        if (calls == 1)
            hvGuiScreenshot("search-progress");
    };
    EXPECT_EQ(0, d->HandleSearchButton());
    onActivity = nullptr;
    EXPECT_EQ(1, DFindDialog::ciSearchEngineCount());
    ASSERT_GT(calls, 0);
    EXPECT_EQ(-1, nested);
    DFindResults *r = d->getResultsWindow();
    ASSERT_NE(nullptr, r);
    hvGuiSettle();
    EXPECT_EQ((std::vector<std::string>{"/a", "/b", "/c", "/x", "/y", "/z"}), listed(r));
    EXPECT_NE(std::string::npos, labelText(r->getCountLabel()).find("6 ")) << labelText(r->getCountLabel());
    for (const std::string &m : hvGuiMissingTexts(r->getShellWidget()))
        ADD_FAILURE() << "results: " << m;
    hvGuiScreenshot("find-results");

    // One match: the text without a number.
    r->HandleCloseButton();
    d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_EQUALS, "y");
    hvGuiScreenshot("find-dialog");
    EXPECT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ((std::vector<std::string>{"/y"}), listed(r));
    char one[FIND_LINE_SIZE];
    char dir[FILTER_PATH_SIZE];
    tree->cgGetFilterEngine()->cgGetStartDir(dir, 0);
    nlsnprintf(one, sizeof one, 15804, dir);
    EXPECT_EQ(std::string(one), labelText(r->getCountLabel()));

    // Nothing matches: an information box, the dialog stays.
    r->HandleCloseButton();
    d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_EQUALS, "nothing-like-this");
    std::string shown;
    answerBox(1, &shown);
    EXPECT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ("shown", shown);
    EXPECT_TRUE(d->isManaged());
}

TEST_F(FindTest, ResultMarksReachTheWindowToggleSortAndClose)
{
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_ANY, "");
    ASSERT_EQ(0, d->HandleSearchButton());
    DFindResults *r = d->getResultsWindow();
    ASSERT_NE(nullptr, r);
    DListArrayView *list = r->getListView();
    EXPECT_FALSE(XtIsSensitive(window->getRunButton()->getWidget()));
    // Marking a row marks the file in the tree, and the window's run button follows (4100).
    void *b = list->getEntry(1)->data;
    list->ciHandleSelectionEvent(b, b, 1);
    hvGuiSettle();
    EXPECT_EQ(SEL_ALL, tree->cgGetSelectionState(b));
    EXPECT_TRUE(XtIsSensitive(window->getRunButton()->getWidget()));
    EXPECT_NE(SEL_NONE, tree->cgGetSelectionState(nodeNamed("/d1")));
    list->ciHandleSelectionEvent(b, b, 1);
    hvGuiSettle();
    EXPECT_FALSE(XtIsSensitive(window->getRunButton()->getWidget()));

    // Toggling twice gives every listed file its mark back.
    list->ciHandleSelectionEvent(b, b, 1);
    std::vector<hvSelState_t> before;
    for (int i = 0; i < list->getNumberOfCells(); i++)
        before.push_back(tree->cgGetSelectionState(list->getEntry(i)->data));
    r->MenuSelected(FINDRES_TOGGLE);
    for (int i = 0; i < list->getNumberOfCells(); i++)
        EXPECT_NE(before[size_t(i)], tree->cgGetSelectionState(list->getEntry(i)->data)) << i;
    r->MenuSelected(FINDRES_TOGGLE);
    for (int i = 0; i < list->getNumberOfCells(); i++)
        EXPECT_EQ(before[size_t(i)], tree->cgGetSelectionState(list->getEntry(i)->data)) << i;

    // A date sort marks the date entry.
    r->MenuSelected(FINDRES_SORT_DATE);
    EXPECT_EQ(1, r->getSortEntry(2)->getIndicatorState());
    EXPECT_EQ(0, r->getSortEntry(0)->getIndicatorState());
    r->MenuSelected(FINDRES_SORT_SIZE);
    EXPECT_EQ(1, r->getSortEntry(1)->getIndicatorState());
    EXPECT_EQ((std::vector<std::string>{"/z", "/y", "/x", "/a", "/b", "/c"}), listed(r));

    // Close clears the files' match flags; the next search starts from none.
    r->HandleCloseButton();
    EXPECT_FALSE(r->isManaged());
    for (const char *name : {"/a", "/b", "/c", "/x", "/y", "/z"})
        EXPECT_FALSE(tree->cgIsMatch(nodeNamed(name))) << name;
    d = openFind();
    d->ciSetStartNode(nodeNamed("/d2"));
    byName(d, NAME_MODE_ANY, "");
    ASSERT_EQ(0, d->HandleSearchButton());
    // Still in the size order chosen last.
    EXPECT_EQ((std::vector<std::string>{"/y", "/x"}), listed(r));
}

// Escape in the results window does what Close does: the window goes and the match flags with it.
TEST_F(FindTest, EscapeClosesTheResultsAsCloseDoes)
{
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    byName(d, NAME_MODE_ANY, "");
    ASSERT_EQ(0, d->HandleSearchButton());
    DFindResults *r = d->getResultsWindow();
    ASSERT_NE(nullptr, r);
    hvGuiSettle();
    ASSERT_TRUE(r->isManaged());
    hvGuiEscape(hvGuiFind(r->getWidget(), "*res1041"));
    EXPECT_FALSE(r->isManaged());
    for (const char *name : {"/a", "/x"})
        EXPECT_FALSE(tree->cgIsMatch(nodeNamed(name))) << name;
}

TEST_F(FindTest, ARebuiltTreeTakesTheDialogAndItsEngine)
{
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    ASSERT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ(1, DFindDialog::ciSearchEngineCount());
    window->ciDestroyFindDialog();
    EXPECT_EQ(nullptr, window->getFindDialog());
    EXPECT_EQ(0, DFindDialog::ciSearchEngineCount());
    // The next Find builds a new dialog, which searches again.
    d = openFind();
    d->ciSetStartNode(fs);
    ASSERT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ(1, DFindDialog::ciSearchEngineCount());
    closeWindow();
    EXPECT_EQ(0, DFindDialog::ciSearchEngineCount());
}

TEST_F(FindTest, StopEndsTheSearchAtOnce)
{
    // Enough files for the progress callback (every tenth file) to run more than once.
    std::vector<ScriptEntry> many;
    for (int i = 0; i < 60; i++)
        many.push_back({"/f" + std::to_string(100 + i), false, uint64_t(i)});
    tree->script["/fs/d2"] = many;
    DFindDialog *d = openFind();
    d->ciSetStartNode(fs);
    int calls = 0;
    onActivity = [&](DFindDialog *dlg, unsigned int) {
        if (++calls == 2)
            DFindDialog::StopActivityCb(nullptr, dlg, nullptr);
    };
    ASSERT_EQ(0, d->HandleSearchButton());
    EXPECT_EQ(2, calls);
    DFindResults *r = d->getResultsWindow();
    ASSERT_NE(nullptr, r);
    EXPECT_GT(r->getRowCount(), 0);
    EXPECT_LT(r->getRowCount(), 60);
}
