// The GUI's archive delete against the stand-in server: the real controller, archive tree, engine and statistics with a fake window and scripted prompts; what is deleted is checked with hvkc's archive query.
#include "test/e2e/guirtrvfix.h"

using namespace rtrvfix;

namespace {
using GuiArchiveDeleteE2E = ArchiveFixture;

// Names below the virtual mount point, directories included, as the archive query gives them for
// description d2. The tests compare whole sets, so an extra name fails as well as a lost one.
const std::set<std::string> D2{"/A/s1", "/A/s1/deep", "/A/s1/deep/two.txt", "/A/s1/one.txt"};

TEST_F(GuiArchiveDeleteE2E, NothingMarkedAsksNothingAndDeletesNothing)
{
    openSession();
    std::set<std::string> before = archived("d1");
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    // Vectors compare in order and in full: opening the window makes these two calls, in this
    // sequence, and no others.
    EXPECT_EQ((std::vector<std::string>{"ardel items", "ardel listboxes"}), windows->calls);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    std::vector<int> shown = boxes();
    // 5140 is the question a run with marks starts with and 5138 the box that ends a completed
    // one. With no marks the run must return before both, make no progress window and leave the
    // cursor state at 0.
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), 5140));
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), 5138));
    EXPECT_EQ(nullptr, windows->last);
    EXPECT_EQ(0, cursor.ciGetCursorState());
    EXPECT_EQ(before, archived("d1"));
    EXPECT_EQ(D2, archived("d2"));
}

TEST_F(GuiArchiveDeleteE2E, NoAtTheQuestionLeavesEveryCopyAndTheWindow)
{
    openSession();
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    t->cgSetSelectionState(d2, SEL_ALL, 1);
    // The answer has to be queued before the run, because the question is asked and answered
    // inside the cgListenToInforms call.
    prompts->push(0);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140}), boxes());
    EXPECT_EQ(4, prompts->shown[0].kind);
    EXPECT_EQ(nullptr, windows->last);
    EXPECT_EQ(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "ardel hide"));
    // A refused run leaves this at 1, so the marks can be changed and the run repeated in the same
    // window.
    EXPECT_EQ(1, c.cgGetTreeAfterRun());
    EXPECT_EQ(D2, archived("d2"));
}

// Both layouts of the archive tree: descriptions above the file spaces, and below them.
class GuiArchiveDeleteLayouts : public GuiArchiveDeleteE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(GuiArchiveDeleteLayouts, YesDeletesTheMarkedDescriptionOnly)
{
    if (!GetParam()) {
        // The knob must be turned before the session opens. With the bit off UseV2Query gives 0
        // and the tree puts the descriptions below the file spaces; the parameter true keeps them
        // above.
        ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    }
    openSession();
    std::set<std::string> d1 = archived("d1");
    // Fixing the size first keeps the comparison of d1 at the end from passing on two empty sets.
    ASSERT_EQ(7u, d1.size()) << testing::PrintToString(d1);
    ASSERT_EQ(D2, archived("d2"));
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    EXPECT_EQ(GetParam() ? 1 : 0, t->UseV2Query());
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    t->cgSetSelectionState(d2, SEL_ALL, 1);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140, 5138}), boxes());
    ASSERT_NE(nullptr, windows->last);
    EXPECT_EQ(4, windows->last->operation);
    EXPECT_EQ(1u, windows->last->state.complete);
    // The directory above the archived operand is a copy of d2 too.
    EXPECT_EQ(D2.size() + 1, windows->last->updates.back().record.deleted);
    EXPECT_TRUE(archived("d2").empty());
    EXPECT_EQ(d1, archived("d1"));
    // Closing the progress window ends the function (the option is off).
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_EQ(nullptr, c.cgGetActivity());
    EXPECT_EQ((std::vector<unsigned short>{3013}), parent.codes);
}

INSTANTIATE_TEST_SUITE_P(Layouts, GuiArchiveDeleteLayouts, ::testing::Bool());

TEST_F(GuiArchiveDeleteE2E, AMarkedFileIsDeletedAlone)
{
    openSession();
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    // Below d2: the file space, then A, s1 and its file.
    void *n = d2;
    // With descriptions on top, the file space is one more level between d2 and /A; in the other
    // layout /A hangs directly below d2.
    if (t->UseV2Query())
        n = below(t, n, vm);
    for (const char *part : {"/A", "/s1"}) {
        // Tests the result of the step before, since below must not be given a null node; the last
        // step is tested after the loop.
        ASSERT_NE(nullptr, n) << part;
        n = below(t, n, part);
    }
    ASSERT_NE(nullptr, n);
    void *one = below(t, n, "/one.txt");
    ASSERT_NE(nullptr, one);
    t->cgSetSelectionState(one, SEL_ALL, 1);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140, 5138}), boxes());
    // Three names stay: the file goes, but its directory /A/s1 and the deep branch remain. d1
    // holds a file of the same path, so the delete must go by the marked copy and not by name
    // alone.
    std::set<std::string> left = D2;
    left.erase("/A/s1/one.txt");
    EXPECT_EQ(left, archived("d2"));
    EXPECT_TRUE(archived("d1").count("/A/s1/one.txt"));
}

TEST_F(GuiArchiveDeleteE2E, AStopGivesItsBoxAndTheWindowComesBack)
{
    openSession();
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    t->cgSetSelectionState(d2, SEL_ALL, 1);
    // Stop pressed once the run is under way: every update after the first answers it.
    windows->onMake = [](FakeActivityWindow *w) {
        w->answers.push_back(140);
        for (int i = 0; i < 20; i++)
            w->answers.push_back(101);
    };
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140, 5135}), boxes());
    EXPECT_EQ(1, c.cgGetTreeAfterRun());
    // Cleared so that the "ardel show" looked for below can only come from closing the progress
    // window. After a stop that close brings the delete window back and sends the parent nothing,
    // unlike after a completed run.
    windows->calls.clear();
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "ardel show"));
    EXPECT_TRUE(parent.codes.empty());
    // The next run follows the option again (off).
    EXPECT_EQ(0, c.cgGetTreeAfterRun());
    // A second open only raises the window.
    c.cgListenToInforms(ARDEL_OPEN, nullptr);
    EXPECT_EQ(1, windows->made);
    // Closing the delete window itself ends the function: the parent gets its one 3013, and the
    // controller gives up both window and tree.
    c.cgListenToInforms(ARDEL_CLOSE, nullptr);
    EXPECT_EQ((std::vector<unsigned short>{3013}), parent.codes);
    EXPECT_EQ(nullptr, c.cgGetWindow());
    EXPECT_EQ(nullptr, c.cgGetTree());
}

TEST_F(GuiArchiveDeleteE2E, ARefusalAfterTheWindowOpenedEndsWithItsMessageAndKeepsTheCopies)
{
    openSession();
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    t->cgSetSelectionState(d2, SEL_ALL, 1);
    // Set only after the tree is loaded and marked, so sign-on and queries succeed and the refusal
    // meets the delete itself.
    ASSERT_EQ(0, server.ctl({"knob", "archive-delete", "2"}).status);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    std::vector<int> shown = boxes();
    ASSERT_EQ(2u, shown.size()) << testing::PrintToString(shown);
    EXPECT_EQ(5140, shown[0]);
    EXPECT_EQ(DpsRCMap::ciMap(175), shown[1]);
    // The mapped message is computed, so this makes sure it is not the box of a completed run.
    EXPECT_NE(5138, shown[1]);
    EXPECT_EQ(D2, archived("d2"));
}

TEST_F(GuiArchiveDeleteE2E, ANameThatCannotBeBuiltStopsTheRunBeforeAnythingIsDeleted)
{
    openSession();
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    DcgServerRtrvFileSystemTree *t = c.cgGetTree();
    void *d2 = description(t, "d2");
    ASSERT_NE(nullptr, d2);
    // Gives the parent of /A in either layout: the file space below d2, or d2 itself.
    void *fs = t->UseV2Query() ? below(t, d2, vm) : d2;
    ASSERT_NE(nullptr, fs);
    void *a = below(t, fs, "/A");
    ASSERT_NE(nullptr, a);
    // A directory whose path does not fit the names the tree builds, marked after a real one.
    std::string longName = "/" + std::string(1100, 'x');
    DcgBaseNode *d = t->cgCreateDirNode(longName.data(), nullptr, nullptr, 1, SEL_NONE);
    ASSERT_NE(nullptr, d);
    // The tree's own handle for the inserted node is what gets marked below, not the d that was
    // passed in.
    void *tooLong = t->cgInsChild(a, d);
    ASSERT_NE(nullptr, tooLong);
    void *s1 = below(t, a, "/s1");
    ASSERT_NE(nullptr, s1);
    t->cgSetSelectionState(s1, SEL_ALL, 1);
    t->cgSetSelectionState(tooLong, SEL_ALL, 1);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    // /A/s1 is marked too and could be deleted, yet D2 must stay whole: one name that fails to
    // build has to end the run before the first delete goes out.
    EXPECT_EQ((std::vector<int>{5140, DpsRCMap::ciMap(128)}), boxes());
    EXPECT_EQ(D2, archived("d2"));
    EXPECT_EQ(0, cursor.ciGetCursorState());
}
}  // namespace
