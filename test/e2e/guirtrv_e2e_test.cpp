// The GUI's retrieve against the stand-in server: the real controller, archive tree, engine and statistics with fake windows and scripted prompts; what comes back is compared with hvkc's retrieve and the original files.
#include <sys/stat.h>
#include "client/comgui/restore/dcgrestdst.h"
#include "test/e2e/guirtrvfix.h"

using namespace rtrvfix;

namespace {
// Drives DcgRetrieveController through informs: a test opens a session, sends RTRV_OPEN, marks
// nodes in the tree the controller hands out, queues a destination answer and sends RTRV_RUN. The
// answer has to be queued before the run, because an empty queue counts as a cancelled dialog.
// Results are then read from the message boxes, from the progress window in windows->lastRest and
// from the disk below dir. The second group of tests stops at the tree and checks how a mark
// spreads to nodes that are loaded later, in the retrieve and the archive-delete window alike.
class GuiRetrieveE2E : public ArchiveFixture {
protected:
    // Stays void because the ASSERT macros return without a value; callers fetch the tree from the
    // controller afterwards.
    void openRetrieve(DcgRetrieveController &c)
    {
        c.cgListenToInforms(RTRV_OPEN, nullptr);
        ASSERT_NE(nullptr, windows->retrieve);
        ASSERT_NE(nullptr, c.cgGetTree());
    }
    // The destination dialog's answer: elsewhere (with a path choice) or the original place.
    void destination(const std::string &path, int button = RESTDEST_BTN_SUBTREE)
    {
        RestAnswer a;
        a.rc = 0;
        a.setDest = true;
        a.dest.operation = 6;
        // An empty path selects the original place: destination("") gives toOriginal 1 and an
        // empty destPath, destination(dir + "/R1") gives 0 and that path.
        a.dest.toOriginal = path.empty() ? 1 : 0;
        snprintf(a.dest.destPath, sizeof a.dest.destPath, "%s", path.c_str());
        cgDestSetPathButton(&a.dest, button);
        // One entry answers one destination dialog, so queue one for each run that is to go ahead.
        prompts->rest.push_back(a);
    }
    // A node below the file space of a description, by its path components.
    void *under(DcgServerRtrvFileSystemTree *t, const std::string &descr, std::vector<std::string> parts)
    {
        void *n = description(t, descr);
        // With UseV2Query the file space node lies between the description and its directories, so
        // one more step through vm is needed. In the other layout description() has already passed
        // the file space.
        if (n && t->UseV2Query())
            n = below(t, n, vm);
        for (const std::string &p : parts) {
            // A missing component ends the walk with null instead of asking the tree about a null
            // node; callers check the result.
            if (!n)
                return nullptr;
            n = below(t, n, p);
        }
        return n;
    }
    // Returns diff's exit status, 0 when both trees are equal, and leaves the listing in out for
    // the failure text. Symbolic links are compared as links, not through their targets.
    int diff(const std::string &a, const std::string &b, std::string *out)
    {
        int st = -1;
        *out = sh("diff -r --no-dereference '" + a + "' '" + b + "'", &st);
        return st;
    }
    static struct stat statOf(const std::string &path)
    {
        struct stat st {};
        stat(path.c_str(), &st);
        return st;
    }
};

TEST_F(GuiRetrieveE2E, NothingMarkedAsksNothingAndLeavesNoBusyCursor)
{
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    // The whole log is compared, so the order counts too: options first, then the window items,
    // then the list boxes.
    EXPECT_EQ((std::vector<std::string>{"retrieve options", "retrieve items", "retrieve listboxes"}), windows->calls);
    // The window holds the controller's own options object, not a copy, so a change made through
    // either pointer is seen by both.
    EXPECT_EQ(c.cgGetRestOptions(), windows->retrieve->options);
    c.cgListenToInforms(RTRV_RUN, nullptr);
    EXPECT_TRUE(prompts->dialogs.empty());
    EXPECT_EQ(nullptr, windows->lastRest);
    EXPECT_EQ(0, cursor.ciGetCursorState());
}

TEST_F(GuiRetrieveE2E, ACancelledDestinationLeavesTheWindowAndRetrievesNothing)
{
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d1 = description(t, "d1");
    ASSERT_NE(nullptr, d1);
    t->cgSetSelectionState(d1, SEL_ALL, 1);
    // Taken by value, so that the comparison after the run can show a cancelled dialog changing
    // the controller's stored destination.
    const DcgRestoreDestOptions before = *c.cgGetDestOptions();
    // The queue is empty: the dialog cancels.
    c.cgListenToInforms(RTRV_RUN, nullptr);
    EXPECT_EQ((std::vector<std::string>{"destination"}), prompts->dialogs);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(nullptr, windows->lastRest);
    EXPECT_EQ(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "retrieve hide"));
    EXPECT_EQ(0, memcmp(&before, c.cgGetDestOptions(), sizeof before));
    EXPECT_EQ(0, cursor.ciGetCursorState());
    // The mark outlives the cancel, so the same selection can be run again without marking it
    // anew.
    EXPECT_EQ(SEL_ALL, t->cgGetSelectionState(d1));
}

// Both layouts of the archive tree: descriptions above the file spaces, and below them.
class GuiRetrieveLayouts : public GuiRetrieveE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(GuiRetrieveLayouts, ADescriptionMarkedWholeComesBackElsewhereAsHvkcRetrievesIt)
{
    // The layout is chosen by the server, so the knob is turned before the session opens; the
    // UseV2Query check below confirms which layout came out.
    if (!GetParam()) {
        ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    }
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    EXPECT_EQ(GetParam() ? 1 : 0, t->UseV2Query());
    void *d1 = description(t, "d1");
    ASSERT_NE(nullptr, d1);
    t->cgSetSelectionState(d1, SEL_ALL, 1);
    std::string r1 = dir + "/R1", r2 = dir + "/R2";
    destination(r1);
    c.cgListenToInforms(RTRV_RUN, nullptr);
    // Exactly one box is expected; an error box before or after it would make the vector longer
    // and fail the test.
    EXPECT_EQ((std::vector<int>{5024}), boxes());
    ASSERT_NE(nullptr, windows->lastRest);
    EXPECT_EQ(6, windows->lastRest->operation);
    EXPECT_EQ(1u, windows->lastRest->state.complete);
    EXPECT_EQ(0u, windows->lastRest->updates.back().record.failed);
    std::string text;
    // hvkc retrieves the same description into a second directory, which gives the GUI's result
    // something independent to be measured against.
    ASSERT_EQ(0, hvkc("retrieve '" + vm + "/A/*' '" + r2 + "/' -subdir=yes -description=d1", &text)) << text;
    std::string out;
    EXPECT_EQ(0, diff(r1, r2, &out)) << out << sh("find '" + r1 + "' '" + r2 + "'");
    // The default subtree button keeps the directory A below the destination, hence R1/A against
    // the original A.
    EXPECT_EQ(0, diff(vm + "/A", r1 + "/A", &out)) << out;
    // diff compares contents only, so permissions and modification times are checked file by file.
    for (const char *f : {"/A/top.txt", "/A/s1/one.txt", "/A/s1/deep/two.txt", "/A/s2/three.txt"}) {
        EXPECT_EQ(statOf(vm + f).st_mode, statOf(r1 + f).st_mode) << f;
        EXPECT_EQ(statOf(vm + f).st_mtime, statOf(r1 + f).st_mtime) << f;
    }
    // Closing the progress window ends the function (the option is off).
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{3009}), parent.codes);
}

// Bool() yields false and true, so each TEST_P of this suite runs once per layout.
INSTANTIATE_TEST_SUITE_P(Layouts, GuiRetrieveLayouts, ::testing::Bool());

TEST_F(GuiRetrieveE2E, ToTheOriginalPlaceWithoutReplacingOnlyTheMissingFileComesBack)
{
    std::string gone = vm + "/A/s1/one.txt";
    std::vector<std::string> others = {"/A/top.txt", "/A/s1/deep/two.txt", "/A/s2/three.txt"};
    // Older than now, so that a rewrite would show.
    for (const std::string &f : others) {
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, (vm + f).c_str(), old, 0));
    }
    // The fixture has archived the tree already, so the server still holds the copy of the file
    // removed here.
    ASSERT_EQ(0, unlink(gone.c_str()));
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgRestOptions *o = c.cgGetRestOptions();
    // With all three flags off an existing file is neither overwritten nor asked about. The
    // pointer leads to the controller's own options, so the run sees the change.
    o->replace = o->replacePrompt = o->replaceAll = 0;
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d1 = description(t, "d1");
    ASSERT_NE(nullptr, d1);
    t->cgSetSelectionState(d1, SEL_ALL, 1);
    destination("");
    c.cgListenToInforms(RTRV_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5024}), boxes());
    // Three of the four files are still in place, and even so no question about an existing file
    // may come up.
    EXPECT_TRUE(std::find(prompts->dialogs.begin(), prompts->dialogs.end(), "fileexists") == prompts->dialogs.end());
    int st = -1;
    sh("test -f '" + gone + "'", &st);
    ASSERT_EQ(0, st);
    EXPECT_EQ("one", sh("cat '" + gone + "'"));
    for (const std::string &f : others)
        EXPECT_EQ(1000000000, statOf(vm + f).st_mtime) << f;
}

TEST_F(GuiRetrieveE2E, TheNoBaseChoiceNeedsExactlyOneDirectory)
{
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *s1 = under(t, "d1", {"/A", "/s1"});
    void *s2 = under(t, "d1", {"/A", "/s2"});
    void *top = under(t, "d1", {"/A", "/top.txt"});
    ASSERT_TRUE(s1 && s2 && top);
    // A separate options object, used only to work out the preserve value; the run at the end gets
    // its own through destination().
    DcgRestoreDestOptions noBase{};
    cgDestSetPathButton(&noBase, RESTDEST_BTN_NOBASE);
    struct Case {
        std::vector<void *> marked;
        // One directory may lose its base (1, preserve 3). Two directories, or a single file, may
        // not (0), and the same button then falls back to preserve 1.
        int canUse, preserve;
    } const cases[] = {{{s1}, 1, 3}, {{s1, s2}, 0, 1}, {{top}, 0, 1}};
    for (const Case &k : cases) {
        // Marks stay from case to case, so the three nodes are cleared first; otherwise {top}
        // would be judged with s1 and s2 still marked.
        for (void *n : {s1, s2, top})
            t->cgSetSelectionState(n, SEL_NONE, 1);
        for (void *n : k.marked)
            t->cgSetSelectionState(n, SEL_ALL, 1);
        int can = DcgRetrieveController::cgCanUseNoBase(t, sess);
        EXPECT_EQ(k.canUse, can) << k.marked.size();
        EXPECT_EQ(k.preserve, cgDestPreservePath(&noBase, can == 1)) << k.marked.size();
    }
    // One directory without its base: its contents straight into the destination.
    for (void *n : {s2, top})
        t->cgSetSelectionState(n, SEL_NONE, 1);
    t->cgSetSelectionState(s1, SEL_ALL, 1);
    std::string r = dir + "/R3";
    destination(r, RESTDEST_BTN_NOBASE);
    c.cgListenToInforms(RTRV_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5024}), boxes());
    std::string out;
    // The comparison is with R3 itself, not R3/s1: one.txt and deep/two.txt have to lie directly
    // in the destination.
    EXPECT_EQ(0, diff(vm + "/A/s1", r, &out)) << out << sh("find '" + r + "'");
}

TEST_F(GuiRetrieveE2E, ANameThatCannotBeBuiltStopsTheRunBeforeAnythingComesBack)
{
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *a = under(t, "d1", {"/A"});
    ASSERT_NE(nullptr, a);
    // The name is 1101 characters long, more than common file systems take for one component, so
    // the node is put into the tree by hand instead of being archived from disk.
    std::string longName = "/" + std::string(1100, 'x');
    DcgBaseNode *d = t->cgCreateDirNode(longName.data(), nullptr, nullptr, 1, SEL_NONE);
    ASSERT_NE(nullptr, d);
    void *tooLong = t->cgInsChild(a, d);
    ASSERT_NE(nullptr, tooLong);
    void *s2 = under(t, "d1", {"/A", "/s2"});
    ASSERT_NE(nullptr, s2);
    // An ordinary directory is marked as well, so there is something that would come back if the
    // run went on past the bad name.
    t->cgSetSelectionState(s2, SEL_ALL, 1);
    t->cgSetSelectionState(tooLong, SEL_ALL, 1);
    std::string r = dir + "/R4";
    destination(r);
    c.cgListenToInforms(RTRV_RUN, nullptr);
    // The expected box is computed with the GUI's own return code mapping, so the test follows the
    // map if it changes.
    EXPECT_EQ((std::vector<int>{DpsRCMap::ciMap(128)}), boxes());
    int st = -1;
    sh("test -e '" + r + "'", &st);
    // Not even the destination directory may exist, which shows that the run ended before it wrote
    // there.
    EXPECT_NE(0, st) << sh("find '" + r + "'");
    EXPECT_EQ(0, cursor.ciGetCursorState());
}

TEST_F(GuiRetrieveE2E, AStopReturnsToTheWindowAndASecondOpenOnlyRaisesIt)
{
    openSession();
    DcgRetrieveController c(&parent, &app, nullptr, sess);
    openRetrieve(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(description(t, "d1"), SEL_ALL, 1);
    // Runs when the progress window is made, so the answers are waiting before its first update.
    // 101 is the Stop answer, and forty of them cover whichever update asks first.
    windows->onRestMake = [](FakeRestActivityWindow *w) {
        for (int i = 0; i < 40; i++)
            w->answers.push_back(101);
    };
    destination(dir + "/R5");
    c.cgListenToInforms(RTRV_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5022}), boxes());
    // This flag makes the coming ACTIVITY_CLOSE show the selection window again instead of ending
    // the function.
    EXPECT_EQ(1, c.cgGetTreeAfterRun());
    // Emptied so that a "retrieve show" found below can only come from the close.
    windows->calls.clear();
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "retrieve show"));
    EXPECT_TRUE(parent.codes.empty());
    c.cgListenToInforms(RTRV_OPEN, nullptr);
    // Still one window made: the second RTRV_OPEN used the one that exists.
    EXPECT_EQ(1, windows->retrieveMade);
    c.cgListenToInforms(RTRV_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{3009}), parent.codes);
}
}  // namespace

namespace {
// A file space archived with files of its own at the top and in a directory below, in both
// layouts and in both windows of the archive tree, marked before it is read.
class GuiArchiveTopLevel : public GuiRetrieveE2E, public ::testing::WithParamInterface<bool> {
protected:
    // Names in the node's pet list, where this tree keeps files; directories hang on the child
    // list instead. A set makes the order of the rows irrelevant.
    static std::set<std::string> pets(DcgServerRtrvFileSystemTree *t, void *node)
    {
        std::set<std::string> got;
        for (void *p = t->cgGetPet(node); p; p = t->cgGetSibling(p))
            got.insert(t->cgGetNodeName(p));
        return got;
    }
    static std::set<std::string> children(DcgServerRtrvFileSystemTree *t, void *node)
    {
        std::set<std::string> got;
        for (void *c = t->cgGetChild(node); c; c = t->cgGetSibling(c))
            got.insert(t->cgGetNodeName(c));
        return got;
    }
    // The node whose rows are the file space's top under the description "walk".
    void *top(DcgServerRtrvFileSystemTree *t)
    {
        void *walk = description(t, "walk");
        // Mirrors the two layouts: below the description the file space is a node of its own with
        // UseV2Query, otherwise the description's node already stands for that file space.
        return walk && t->UseV2Query() ? below(t, walk, vm) : walk;
    }
};

TEST_P(GuiArchiveTopLevel, TheFileSpacesOwnFilesAreListedAndABranchLoadedUnderAMarkTakesIt)
{
    if (!GetParam()) {
        ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    }
    // Each name serves as path below vm, as file content and as the node name expected in the
    // tree, which is why it begins with a slash.
    const std::set<std::string> topFiles{"/w1.txt", "/w2.txt", "/w3.txt", "/w4.txt"};
    for (const std::string &f : topFiles)
        spit(vm + f, f);
    sh("mkdir -p '" + vm + "/sub'");
    spit(vm + "/sub/s1.txt", "s1");
    spit(vm + "/sub/s2.txt", "s2");
    std::string text;
    ASSERT_EQ(0, hvkc("archive '" + vm + "/w*' '" + vm + "/sub/*' -description=walk", &text)) << text;
    openSession();
    // Pass 0 looks through the retrieve window and pass 1 through the archive-delete window. Both
    // controllers are built anew in each pass, but only one is opened.
    for (int window = 0; window < 2; window++) {
        SCOPED_TRACE(window ? "archive delete" : "retrieve");
        DcgRetrieveController r(&parent, &app, nullptr, sess);
        DcgArchiveDeleteController a(&parent, &app, nullptr, sess);
        DcgServerRtrvFileSystemTree *t = nullptr;
        if (window) {
            openController(a);
            t = a.cgGetTree();
        } else {
            openRetrieve(r);
            t = r.cgGetTree();
        }
        ASSERT_NE(nullptr, t);
        void *walk = description(t, "walk");
        ASSERT_NE(nullptr, walk);
        // Marked before the file space below it is read: what is read later comes marked.
        t->cgSetSelectionState(walk, SEL_ALL, 1);
        void *fs = top(t);
        ASSERT_NE(nullptr, fs);
        t->cgLoadNode(fs, 1, 0);
        // Equality, not inclusion: a file of /sub listed at the top would fail here, as would a
        // missing w file.
        EXPECT_EQ(topFiles, pets(t, fs));
        EXPECT_EQ(std::set<std::string>{"/sub"}, children(t, fs));
        void *sub = below(t, fs, "/sub");
        ASSERT_NE(nullptr, sub);
        // Node names are relative to their parent, so the file is "/s1.txt" here and not
        // "/sub/s1.txt".
        EXPECT_EQ((std::set<std::string>{"/s1.txt", "/s2.txt"}), pets(t, sub));
        EXPECT_EQ(SEL_ALL, t->cgGetSelectionState(fs));
        EXPECT_EQ(SEL_ALL, t->cgGetSelectionState(sub));
        for (void *n : {fs, sub})
            for (void *p = t->cgGetPet(n); p; p = t->cgGetSibling(p))
                EXPECT_EQ(SEL_ALL, t->cgGetSelectionState(p)) << t->cgGetNodeName(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GuiArchiveTopLevel, ::testing::Bool());
}  // namespace
