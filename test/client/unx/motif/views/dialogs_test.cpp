// The column layout window, the object information window and the estimation dialog over the backup window, with their pictures and the missing-text scan.
#include "test/client/unx/motif/views/viewfix.h"
#include <Xm/Xm.h>
#include <cstring>
#include <functional>
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/backup/dcgestim.h"
#include "client/unx/motif/backup/destim.h"
#include "client/unx/motif/tree/dobjinfo.h"
#include "client/unx/motif/tree/dtoolbar.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motradio.h"
#include "common/unx/psuser.h"

namespace {
void noMissingTexts(MotifDialogShell *shell)
{
    for (const std::string &m : hvGuiMissingTexts(shell->getShellWidget()))
        ADD_FAILURE() << shell->getName() << ": " << m;
}

DcgColHeadItem *column(DcgColumnHeaderList *cols, int i)
{
    cols->cgPrimeIterator();
    DcgColHeadItem *c = cols->cgGetNextColumn();
    while (c && i-- > 0)
        c = cols->cgGetNextColumn();
    return c;
}

// The help volume's section names.
std::string helpVolume()
{
    FILE *f = fopen(HV_HELP_VOLUME, "r");
    std::string all;
    if (!f)
        return all;
    char line[512];
    while (fgets(line, sizeof line, f))
        all += line;
    fclose(f);
    return all;
}
}  // namespace

TEST_F(ViewTest, LayoutWindowShowsHidesAndSizesColumns)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    DLayoutWindow *layout = window->getLayoutWindow();
    ASSERT_NE(nullptr, layout);
    window->HandleMenu(SELWIN_LAYOUT);
    hvGuiSettle();
    EXPECT_TRUE(layout->isManaged());
    ASSERT_EQ(5, layout->getListCount());
    DLayoutEntry *e = layout->getListEntries();
    // The name column can be narrowed but never hidden.
    EXPECT_EQ(nullptr, e[0].visibleToggle);
    for (int i = 1; i < 5; i++)
        ASSERT_NE(nullptr, e[i].visibleToggle) << i;
    EXPECT_EQ(25, e[0].widthField->getInt());
    int w = hvGuiApp()->getAverageCharWidth();
    DcgColumnHeaderList *cols = fileList()->ciGetColumnHeaders();
    // Typed 0 and 150 are kept as 1 and 99.
    e[0].widthField->getField()->setText("0");
    e[1].widthField->getField()->setText("150");
    // Close without OK: the list keeps what it had, and the next Popup shows it.
    e[1].visibleToggle->setState(0);
    layout->handleCloseButton();
    EXPECT_EQ(1, column(cols, 1)->visible);
    EXPECT_EQ(unsigned(25 * w), column(cols, 0)->width);
    layout->Popup();
    EXPECT_EQ(1, e[1].visibleToggle->getState());
    EXPECT_EQ(16, e[1].widthField->getInt());
    e[0].widthField->getField()->setText("0");
    e[4].widthField->getField()->setText("150");
    e[1].visibleToggle->setState(0);
    layout->handleOkButton();
    EXPECT_EQ(unsigned(1 * w), column(cols, 0)->width);
    EXPECT_EQ(unsigned(99 * w), column(cols, 4)->width);
    // OK removes the hidden column at once: its place now belongs to the next one.
    EXPECT_EQ(0, column(cols, 1)->visible);
    EXPECT_EQ(int(1 * w + 20 * w + 20 * w + 99 * w), fileList()->getDrawingWidth());
    int left, width;
    EXPECT_FALSE(columnOf(fileList(), "Size", &left, &width));
    ASSERT_TRUE(columnOf(fileList(), "Modified", &left, &width));
    EXPECT_EQ(1 * w, left);
    // OK keeps the window open.
    EXPECT_TRUE(layout->isManaged());
    hvGuiSettle();
    noMissingTexts(layout);
    EXPECT_TRUE(hvGuiScreenshot("layout-window"));
    layout->handleCloseButton();
}

namespace {
bool namesKnown = true;
int fakeUserName(uint32 uid, char *buf, size_t size)
{
    if (uid != 0 || !namesKnown)
        return 0;
    snprintf(buf, size, "alice");
    return 1;
}
int fakeGroupName(uint32 gid, char *buf, size_t size)
{
    if (gid != 0 || !namesKnown)
        return 0;
    snprintf(buf, size, "staff");
    return 1;
}
// The databases swapped for the names only; the other answers stay the system's.
struct UserNames {
    psUserOps_t ops{};
    const psUserOps_t *previous;
    UserNames()
    {
        previous = psSetUserOps(nullptr);
        ops = *previous;
        ops.userNameById = fakeUserName;
        ops.groupNameById = fakeGroupName;
        psSetUserOps(&ops);
        namesKnown = true;
    }
    ~UserNames() { psSetUserOps(previous); }
};
}  // namespace

TEST_F(ViewTest, InformationWindowForEachNodeKind)
{
    tree->script["/fs/d1"] = {{"/owned", false, 2048, 0, 0, 1000000000}, {"/other", false, 1}};
    void *usr = tree->dir(fs, "/usr");
    (void)usr;
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    UserNames users;
    // Nothing highlighted and no window yet: nothing happens.
    window->HandleInfoButton();
    EXPECT_EQ(nullptr, window->getInfoWindow());
    clickPart(fileList(), "/owned", 'n');
    window->HandleInfoButton();
    DObjInformation *info = window->getInfoWindow();
    ASSERT_NE(nullptr, info);
    hvGuiSettle();
    EXPECT_TRUE(info->isManaged());
    EXPECT_STREQ("owned", info->getRight(0)->getLabel());
    EXPECT_STREQ("alice", info->getRight(4)->getLabel());
    EXPECT_STREQ("staff", info->getRight(5)->getLabel());
    EXPECT_NE(nullptr, strstr(info->getRight(2)->getLabel(), "2.00 KB"));
    EXPECT_STREQ("file32", info->getIconName());
    EXPECT_STRNE("-", info->getRight(6)->getLabel());
    noMissingTexts(info);
    EXPECT_TRUE(hvGuiScreenshot("object-info-file"));
    // The shown window follows the highlight (3700); ids without names show as numbers.
    namesKnown = false;
    clickPart(fileList(), "/other", 'n');
    EXPECT_STREQ("other", info->getRight(0)->getLabel());
    EXPECT_STREQ("0", info->getRight(4)->getLabel());
    EXPECT_STREQ("0", info->getRight(5)->getLabel());
    namesKnown = true;
    // A directory named /usr shows usr; the machine its own icon.
    clickPart(treeView(), "/usr", 'n');
    EXPECT_STREQ("usr", info->getRight(0)->getLabel());
    EXPECT_STREQ("qorfld32", info->getIconName());
    clickPart(treeView(), "host", 'n');
    EXPECT_STREQ("descrp32", info->getIconName());
    EXPECT_STREQ("host", info->getRight(0)->getLabel());
    // Hidden, it is not refilled.
    info->CloseButton();
    clickPart(treeView(), "/d1", 'n');
    EXPECT_STREQ("host", info->getRight(0)->getLabel());

    // A local file space of the real client tree: its type and capacity with the usage.
    DcgClientFileSystemTree client(FUNC_BACKUP);
    void *root = client.cgInsSibling(nullptr, client.cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE));
    ASSERT_EQ(0u, client.cgLoadNode(root, 0, 0));
    void *vol = nullptr;
    for (void *group = client.cgGetChild(root); group && !vol; group = client.cgGetSibling(group)) {
        client.cgLoadNode(group, 0, 0);
        if (client.cgGetNodeType(group) == DCG_NODE_LOCAL)
            vol = client.cgGetChild(group);
    }
    ASSERT_NE(nullptr, vol) << "no local file space on this machine";
    info->ciSetData(client.cgGetDataItem(vol), vol, &client);
    EXPECT_STREQ("drive32", info->getIconName());
    EXPECT_EQ(1, info->isVolume());
    EXPECT_EQ(0, std::string(info->getRight(1)->getLabel()).rfind("File space (", 0)) << info->getRight(1)->getLabel();
    EXPECT_NE(nullptr, strstr(info->getRight(2)->getLabel(), "% used")) << info->getRight(2)->getLabel();
    // Empty: the "nothing highlighted" text.
    info->ciSetData(nullptr, nullptr, nullptr);
    EXPECT_STREQ("info32", info->getIconName());
    EXPECT_STRNE("-", info->getRight(0)->getLabel());
    EXPECT_STREQ("-", info->getRight(4)->getLabel());
}

// The layout window and the object information window leave on Escape as by Close, with the
// focus on another of their buttons; the layout keeps the columns as they were, as Close does.
TEST_F(ViewTest, EscapeClosesTheLayoutAndInformationWindows)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d1", 'f');
    clickPart(treeView(), "/d1", 'n');
    struct Case {
        const char *what;
        std::function<MotifDialogShell *()> open;
        const char *target;
    } cases[] = {
        {"layout",
         [this]() -> MotifDialogShell * {
             window->HandleMenu(SELWIN_LAYOUT);
             return window->getLayoutWindow();
         },
         "res1032"},
        {"information",
         [this]() -> MotifDialogShell * {
             window->HandleInfoButton();
             return window->getInfoWindow();
         },
         "res2700"},
    };
    for (const Case &c : cases) {
        MotifDialogShell *w = c.open();
        ASSERT_NE(nullptr, w) << c.what;
        hvGuiSettle();
        ASSERT_TRUE(w->isManaged()) << c.what;
        Widget target = hvGuiFind(w->getWidget(), (std::string("*") + c.target).c_str());
        ASSERT_NE(nullptr, target) << c.what;
        DcgColumnHeaderList *cols = fileList()->ciGetColumnHeaders();
        int visible = column(cols, 1)->visible;
        hvGuiEscape(target);
        EXPECT_FALSE(w->isManaged()) << c.what << " stayed after Escape";
        EXPECT_EQ(visible, column(cols, 1)->visible) << c.what;
    }
}

namespace {
time_t fakeNow = 1000;
int clockStep = 0;
int clockCalls = 0;
// Run at the first look at the clock, which the count takes as it starts.
std::function<void()> atCountStart;
time_t fakeClock(time_t *)
{
    clockCalls++;
    if (clockCalls == 1 && atCountStart)
        atCountStart();
    fakeNow += clockStep;
    return fakeNow;
}
std::function<void(DEstimationDialog *)> onShown;
void shownHook(DEstimationDialog *d)
{
    if (onShown)
        onShown(d);
}

// Runs f once the count is over (the time field is made sensitive again after it), looking every
// 50 ms: a loaded machine may take longer than any fixed wait.
void afterCount(DEstimationDialog *d, std::function<void()> f)
{
    hvGuiAfter(50, [d, f] {
        if (XtIsSensitive(d->getTimeLabel()->getWidget()))
            f();
        else
            afterCount(d, f);
    });
}

class EstimateTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        DcgEstimation::cgSetDataServer(&store);
        DEstimationDialog::ciSetClock(fakeClock);
        DEstimationDialog::ciSetShownHook(shownHook);
        clockCalls = 0;
        clockStep = 0;
    }
    void TearDown() override
    {
        onShown = nullptr;
        atCountStart = nullptr;
        DEstimationDialog::ciSetShownHook(nullptr);
        DEstimationDialog::ciSetClock(nullptr);
        DcgEstimation::cgSetDataServer(nullptr);
        ViewTest::TearDown();
    }
    // n selected files of 1 KB in /d1.
    void selectFiles(int n)
    {
        std::vector<ScriptEntry> files;
        for (int i = 0; i < n; i++)
            files.push_back({"/f" + std::to_string(i), false, 1024});
        tree->script["/fs/d1"] = files;
        tree->cgLoadNode(fs, 0, 0);
        void *d1 = nodeNamed("/d1");
        tree->cgLoadNode(d1, 0, 0);
        tree->cgSetSelectionState(d1, SEL_ALL, 1);
    }
};
}  // namespace

TEST_F(EstimateTest, FiguresEveryTenthObjectAtMostOncePerSecond)
{
    selectFiles(35);
    openWindow();
    struct Case {
        int step;
        int updates;
    } cases[] = {{0, 1}, {1, 4}};
    for (const Case &c : cases) {
        clockStep = c.step;
        int updates = -1;
        std::string count, timeText;
        bool resetOn = true;
        onShown = [&](DEstimationDialog *d) {
            afterCount(d, [&, d] {
                updates = d->getDisplayUpdates();
                count = d->getCountLabel()->getLabel();
                timeText = d->getTimeLabel()->getLabel();
                resetOn = XtIsSensitive(d->getResetButton()->getWidget());
                noMissingTexts(d);
                if (c.step)
                    hvGuiScreenshot("estimate-dialog");
                DEstimationDialog::OkButtonCb(nullptr, d, nullptr);
            });
        };
        EXPECT_EQ(0, DEstimationDialog::ciDoEstimationDialog(window, window, tree));
        SCOPED_TRACE(c.step);
        EXPECT_EQ(c.updates, updates);
        // The directory and its 35 files.
        EXPECT_EQ("36", count);
        // No history: no estimate, and Reset stays off.
        EXPECT_FALSE(resetOn);
        EXPECT_STREQ(timeText.c_str(), std::string(dUnxTextGet(15662)).c_str());
    }
}

TEST_F(EstimateTest, FirstButtonStopsALongCountAtOnce)
{
    selectFiles(3000);
    openWindow();
    // The button is pressed once the count runs.
    onShown = [](DEstimationDialog *d) { atCountStart = [d] { DEstimationDialog::OkButtonCb(nullptr, d, nullptr); }; };
    EXPECT_EQ(0, DEstimationDialog::ciDoEstimationDialog(window, window, tree));
    // The clock is read as the count starts and at every tenth object: the count, begun, stopped
    // at its next object instead of going through 3000.
    EXPECT_EQ(1, clockCalls);
}

TEST_F(EstimateTest, EscapePressesClose)
{
    selectFiles(5);
    openWindow();
    // A late look after the dialog has gone must not touch it: the test moves this on first.
    static int round = 0;
    static bool stayed = false;
    int mine = ++round;
    stayed = false;
    onShown = [mine](DEstimationDialog *d) {
        afterCount(d, [mine, d] {
            hvGuiEscape(hvGuiFind(d->getWidget(), "*res3100"));
            hvGuiAfter(300, [mine, d] {
                if (round == mine && d->isManagedShell()) {
                    stayed = true;
                    DEstimationDialog::OkButtonCb(nullptr, d, nullptr);
                }
            });
        });
    };
    EXPECT_EQ(0, DEstimationDialog::ciDoEstimationDialog(window, window, tree));
    round++;
    EXPECT_FALSE(stayed) << "the estimate stayed after Escape";
}

TEST_F(EstimateTest, ResetDeletesTheHistoryAndDisablesItself)
{
    selectFiles(5);
    openWindow();
    for (const char *k : {".transferRate", ".readWriteRate", ".dataBaseTime", ".compressionRatio"})
        store.setInt(k, 100);
    bool before = false, after = true;
    std::string timeBefore, timeAfter;
    onShown = [&](DEstimationDialog *d) {
        afterCount(d, [&, d] {
            before = XtIsSensitive(d->getResetButton()->getWidget());
            timeBefore = d->getTimeLabel()->getLabel();
            d->ciHandleResetButton();
            after = XtIsSensitive(d->getResetButton()->getWidget());
            timeAfter = d->getTimeLabel()->getLabel();
            DEstimationDialog::OkButtonCb(nullptr, d, nullptr);
        });
    };
    DEstimationDialog::ciDoEstimationDialog(window, window, tree);
    EXPECT_TRUE(before);
    EXPECT_EQ(8u, timeBefore.size()) << timeBefore;
    EXPECT_FALSE(after);
    EXPECT_EQ(std::string(dUnxTextGet(15662)), timeAfter);
    int v;
    for (const char *k : {".transferRate", ".readWriteRate", ".dataBaseTime", ".compressionRatio"})
        EXPECT_FALSE(store.getInt(k, &v)) << k;
}

TEST_F(ViewTest, WindowPicturesAndHelpSections)
{
    openWindow();
    clickPart(treeView(), "/fs", 't');
    clickPart(treeView(), "/d3", 't');
    clickPart(treeView(), "/d1", 's');
    clickPart(treeView(), "/d2", 'f');
    clickPart(fileList(), "/x", 's');
    clickPart(treeView(), "/d1", 'f');
    EXPECT_EQ(SEL_PARTIAL, state("/d2"));
    EXPECT_TRUE(hvGuiScreenshot("views-backup-window"));
    noMissingTexts(window);
    // Every help location the windows reach has its section.
    std::string volume = helpVolume();
    ASSERT_FALSE(volume.empty());
    for (const char *s : {"res20000", "res30007", "res2700", "res3100", "res3420", "res20001", "res20002", "res20003",
                          "res20004", "res20005", "res20006", "res3104", "res3105", "res1032", "res1041", "res1022",
                          "res1023", "res1024", "res1025", "res1026", "res1039", "res1040", "res1053", "res1016",
                          "res30503"})
        EXPECT_NE(std::string::npos, volume.find(std::string("== ") + s + " ")) << s;
}
