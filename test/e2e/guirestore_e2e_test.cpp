// The GUI's restores against the stand-in server: the real restore controller, engine and statistics with fake windows and scripted prompts; what comes back is compared with the backed-up tree and with what hvkc restores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "common/ut/hvrc.h"
#include "client/comgui/restore/dcgrestctl.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dcursor.h"
#include "common/ba/restobj.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"
#include "test/client/comgui/restfakes.h"
#include "test/e2e/guicasefix.h"
#include "test/tools/srvclient/clientopts.h"

namespace {

using guie2e::Parent;
using guie2e::sh;
using guie2e::spit;

// Fixture for the restore tests. SetUp starts a server, builds a small tree below the file space
// and backs it up with hvkc. A test then opens a session, builds a controller, marks nodes in the
// controller's tree and queues the answers the scripted dialogs will give. Sending RESTORE_RUN
// drives the restore, and the results are read from the recorded boxes, the fake windows, the
// server's verb log and the restored files.
class GuiRestoreE2E : public guie2e::GuiRunCase<RestWindows, RestPrompts> {
protected:
    // Root of the backed-up tree, the file space path plus "/T". It stays on disk after the
    // backup, so the tests use it as the reference to compare restored copies with.
    std::string tree;

    // The order matters: the server and its policy come first, then the complete tree, then the
    // backup that reads both. A fatal assertion inside a helper leaves just that helper, so
    // HasFatalFailure is checked before going on with a half-built fixture.
    void SetUp() override
    {
        // The trace and test flags are global to the process, so values from an earlier test would
        // otherwise still hold here.
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        openCatalogue();
        if (HasFatalFailure())
            return;
        startServer("guirestore-e2e");
        if (HasFatalFailure())
            return;
        loadPolicy(guie2e::policyHead() + guie2e::backupGroup());
        vm = dir + "/fs";
        tree = vm + "/T";
        writeOptionFiles("REPLACE yes\n");
        if (HasFatalFailure())
            return;
        sh("mkdir -p '" + tree + "/a/deep' '" + tree + "/b'");
        std::string big(300000, '\0');
        // Multiplying by 7 alone repeats after 256 bytes; the i / 4096 term shifts the pattern by
        // one in each 4096-byte block. Byte 0 is 0 and byte 4096 is 1 (28672 + 1, cut to eight
        // bits), so blocks that are swapped or repeated show up in a comparison.
        for (size_t i = 0; i < big.size(); i++)
            big[i] = char(i * 7 + i / 4096);
        spit(tree + "/big.bin", big);
        for (int i = 0; i < 20; i++) {
            // Sizes grow in steps of ten: f0 is empty, f3 holds 30 times 'd' and f19 holds 190
            // times 't'. Size and content both differ from file to file, so a mix-up is noticed.
            spit(tree + "/a/f" + std::to_string(i), std::string(size_t(i * 10), char('a' + i)));
            spit(tree + "/b/g" + std::to_string(i), "g" + std::to_string(i));
        }
        spit(tree + "/a/deep/x", "deep");
        spit(tree + "/empty", "");
        spit(tree + "/secret", "s");
        chmod((tree + "/secret").c_str(), 0600);
        // The target is relative, so a restored link points into its own restored tree and its
        // text can be compared directly.
        ASSERT_EQ(0, symlink("a/f3", (tree + "/link").c_str()));
        ASSERT_EQ(0, link((tree + "/b/g1").c_str(), (tree + "/hard").c_str()));
        std::string text;
        // Must come after the last file is made: what this backup misses cannot be restored by the
        // tests.
        ASSERT_EQ(0, hvkc("incremental '" + tree + "/' -subdir=yes", &text)) << text;
        makeFakes();
    }

    void TearDown() override
    {
        // The base class shuts down first, then the flags are cleared, so a TF_DISABLENQR set by
        // one test does not push the next one onto the classic path.
        GuiRunCase::TearDown();
        memset(trTestVec, 0, sizeof(trTestVec));
    }

    // The session browses this node's own data.
    void openSession()
    {
        // Tests that need other options fill extraOptions before calling openSession. Callers do
        // not check for a failure here themselves.
        newSessionOptions();
        if (HasFatalFailure())
            return;
        sess->sessSetString(sess, SATTR_ACCESSNODE, "NODE1");
        state.cgSetCurrentSession(sess);
    }

    // Loads the children of the root and walks the siblings until a name equals the file space
    // path. Gives nullptr when the server does not list that file space.
    void *fileSpace(DcgServerFileSystemTree *t)
    {
        void *m = t->cgGetRoot();
        t->cgLoadNode(m, 1, 0);
        for (void *v = t->cgGetChild(m); v; v = t->cgGetSibling(v))
            if (vm == t->cgGetNodeName(v))
                return v;
        return nullptr;
    }
    // Looked up anew for each controller, because the node belongs to the tree it was found in.
    void *treeNode(DcgServerFileSystemTree *t) { return below(t, fileSpace(t), "/T"); }

    // The destination dialog's answer: elsewhere below path with the path choice.
    void elsewhere(const std::string &path, int choice)
    {
        RestAnswer a;
        a.rc = 0;
        a.setDest = true;
        a.dest.operation = RESTOPT_OP_RESTORE;
        a.dest.toOriginal = 0;
        // The copy is bounded by destPath, so a longer path would be cut off rather than run over
        // the field.
        snprintf(a.dest.destPath, sizeof a.dest.destPath, "%s", path.c_str());
        // At most one of the four flags is set: 0 is complete, 1 subtree, 2 nobase, 3 none. The
        // first test relies on the same order in its list of preservepath words.
        a.dest.completePath = choice == 0;
        a.dest.subtreePath = choice == 1;
        a.dest.noBase = choice == 2;
        a.dest.choice3 = choice == 3;
        // The answer waits in a queue until a dialog asks for it, so this has to be called before
        // RESTORE_RUN.
        prompts->rest.push_back(a);
    }
    // Null as long as no run has got as far as opening its progress window, which the tests for
    // early exits check.
    FakeRestActivityWindow *progress() { return windows->lastRest; }
    // Numbers of the boxes shown since prompts->shown was last cleared; tests with several runs
    // clear it in between.
    std::vector<int> boxes() { return prompts->messages(); }
    // Counts over the whole log, so callers take a count before the run and compare it with one
    // taken after. The blank behind the name keeps a longer verb that starts the same way from
    // being counted.
    int verbCount(const std::string &name)
    {
        std::string log = apie2e::readFile(server.verbLog);
        int n = 0;
        for (size_t at = log.find("name=" + name + " "); at != std::string::npos; at = log.find("name=" + name + " ", at + 1))
            n++;
        return n;
    }
    // Status 0 means equal, 1 different, and 2 that diff itself had trouble. Links are compared by
    // their target text. Modes, times and hard-link pairs are not looked at, so tests that care
    // about them use stat.
    std::string diff(const std::string &a, const std::string &b, int *status)
    {
        return sh("diff -r --no-dereference '" + a + "' '" + b + "'", status);
    }
};
}  // namespace

// Restores the tree once per path choice through the controller into D0 to D3 and through hvkc
// into E0 to E3, then expects no difference between the two.
TEST_F(GuiRestoreE2E, ElsewhereWithEachPathChoiceEqualsWhatHvkcRestores)
{
    openSession();
    const char *preserve[] = {"complete", "subtree", "nobase", "none"};
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(preserve[k]);
        prompts->shown.clear();
        DcgRestoreController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(RESTORE_OPEN, nullptr);
        ASSERT_NE(nullptr, windows->restore);
        DcgServerFileSystemTree *t = c.cgGetTree();
        void *T = treeNode(t);
        ASSERT_NE(nullptr, T);
        t->cgSetSelectionState(T, SEL_ALL, 1);
        std::string d = dir + "/D" + std::to_string(k), e = dir + "/E" + std::to_string(k);
        mkdir(d.c_str(), 0700);
        elsewhere(d, k);
        // Taken before the run because the log keeps the verbs of earlier rounds. Marking one
        // whole directory must lead to exactly one more NoQueryRestore.
        int nqrBefore = verbCount("NoQueryRestore");
        c.cgListenToInforms(RESTORE_RUN, nullptr);
        EXPECT_EQ((std::vector<int>{5017}), boxes());
        // 1 stands for the no-query path and 0 for the classic one; the verb count that follows
        // confirms it from the server's side.
        EXPECT_EQ(1, c.cgGetLastPath());
        EXPECT_EQ(nqrBefore + 1, verbCount("NoQueryRestore"));
        std::string text;
        // Unlike D, the directory E is not made here; hvkc has to create it, or the diff below
        // fails.
        EXPECT_EQ(0, hvkc("restore '" + tree + "/*' '" + e + "/' -subdir=yes -preservepath=" + preserve[k], &text)) << text;
        int st = -1;
        std::string out = diff(d, e, &st);
        EXPECT_EQ(0, st) << out;
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        // Deferred work is run while c still exists and before the next round builds its own
        // controller.
        app.runDeferred();
    }
    // With subtree the files come back with their link target and hard-link pair.
    // Subtree keeps the marked directory itself below the destination.
    std::string d1 = dir + "/D1/T";
    int st = -1;
    std::string out = diff(tree, d1, &st);
    EXPECT_EQ(0, st) << out;
    EXPECT_EQ("a/f3", sh("readlink '" + d1 + "/link' | tr -d '\\n'"));
    struct stat h1{}, h2{}, secret{};
    ASSERT_EQ(0, stat((d1 + "/b/g1").c_str(), &h1));
    ASSERT_EQ(0, stat((d1 + "/hard").c_str(), &h2));
    // diff compares contents alone, so two separate copies would pass it. Equal inode numbers show
    // that the pair was linked again and not written twice.
    EXPECT_EQ(h1.st_ino, h2.st_ino);
    ASSERT_EQ(0, stat((d1 + "/secret").c_str(), &secret));
    // The mask drops the file type bits and keeps the permissions, including set-id and sticky.
    EXPECT_EQ(0600u, secret.st_mode & 07777);
    auto events = server.ctl({"events"});
    EXPECT_NE(std::string::npos, events.out.find("msg=14955")) << events.out;
    EXPECT_NE(std::string::npos, events.out.find("msg=14964")) << events.out;
}

// Two conditions that each lead to the classic path: two marked directories in round 0, and the
// test flag with a single marked directory in round 1.
TEST_F(GuiRestoreE2E, TwoDirectoriesOrDisableNqrGoTheClassicWay)
{
    openSession();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        prompts->shown.clear();
        DcgRestoreController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(RESTORE_OPEN, nullptr);
        DcgServerFileSystemTree *t = c.cgGetTree();
        void *T = treeNode(t);
        ASSERT_NE(nullptr, T);
        std::string d = dir + "/C" + std::to_string(round);
        mkdir(d.c_str(), 0700);
        if (round == 0) {
            t->cgSetSelectionState(below(t, T, "/a"), SEL_ALL, 1);
            t->cgSetSelectionState(below(t, T, "/b"), SEL_ALL, 1);
        } else {
            trTestVec[TF_DISABLENQR].set = 1;
            t->cgSetSelectionState(T, SEL_ALL, 1);
        }
        // With subtree, round 0 puts /a and /b straight below the destination, while round 1 puts
        // T there.
        elsewhere(d, 1);
        int before = verbCount("ObjRtrv"), nqr = verbCount("NoQueryRestore");
        c.cgListenToInforms(RESTORE_RUN, nullptr);
        EXPECT_EQ((std::vector<int>{5017}), boxes());
        EXPECT_EQ(0, c.cgGetLastPath());
        // The classic path fetches objects with ObjRtrv, so that count must rise while
        // NoQueryRestore stays where it was. Together they rule out a run that reports one path
        // and takes the other.
        EXPECT_LT(before, verbCount("ObjRtrv"));
        EXPECT_EQ(nqr, verbCount("NoQueryRestore"));
        int st = -1;
        std::string out = round == 0 ? diff(tree + "/a", d + "/a", &st) + diff(tree + "/b", d + "/b", &st)
                                     : diff(tree, d + "/T", &st);
        EXPECT_EQ(0, st) << out;
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        app.runDeferred();
    }
}

// Covers the two early ways out of a run, before any progress window exists: no marked node, and a
// destination dialog that is left with cancel.
TEST_F(GuiRestoreE2E, NothingSelectedOrDestinationCancelledDoesNothing)
{
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    // Nothing marked: the frame's box, no dialog, no run.
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_TRUE(prompts->dialogs.empty());
    EXPECT_EQ(nullptr, progress());
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    // The destination dialog cancelled: no progress window, the window stays.
    windows->calls.clear();
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    // No RestAnswer was queued, so the scripted dialog comes back cancelled. The list also shows
    // that the earlier run, with nothing marked, did not open a dialog.
    EXPECT_EQ(std::vector<std::string>{"destination"}, prompts->dialogs);
    EXPECT_EQ(nullptr, progress());
    EXPECT_EQ(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "restore hide"));
    // The parent must not be told of an end either, because the restore window is still open.
    EXPECT_TRUE(parent.codes.empty());
}

TEST_F(GuiRestoreE2E, ASymbolicLinkDestinationIsRefusedWhileFollowSymbolicIsNo)
{
    openSession();
    std::string real = dir + "/real", linkDest = dir + "/viaLink";
    mkdir(real.c_str(), 0700);
    ASSERT_EQ(0, symlink(real.c_str(), linkDest.c_str()));
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    elsewhere(linkDest, 1);
    windows->calls.clear();
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5075}), boxes());
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "restore show"));
    // The distance from a directory iterator to the end iterator is the number of entries. Zero in
    // the real directory proves that nothing was written through the link.
    EXPECT_EQ(0, std::distance(std::filesystem::directory_iterator(real), std::filesystem::directory_iterator()));
}

TEST_F(GuiRestoreE2E, ANodeWhoseNameIsTooLongStopsTheRunBeforeAnythingIsRestored)
{
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    DcgServerFileSystemTree *t = c.cgGetTree();
    void *T = treeNode(t);
    void *a = below(t, T, "/a");
    ASSERT_NE(nullptr, a);
    // A server name longer than any buffer of the names: it cannot become a specification.
    std::string longName = "/" + std::string(400, 'n');
    // The node is made by hand and hung below /b, since the backup holds no such name. With the
    // leading slash it is 401 characters long.
    DcgBaseNode *n = t->cgCreateFileNode(longName.data(), nullptr, nullptr, SEL_NONE);
    ASSERT_NE(nullptr, n);
    void *added = t->cgInsChild(below(t, T, "/b"), n);
    ASSERT_NE(nullptr, added);
    // A good directory is marked along with the bad node, so the test can tell a run refused as a
    // whole from one that restores what it can.
    t->cgSetSelectionState(a, SEL_ALL, 1);
    t->cgSetSelectionState(added, SEL_ALL, 1);
    std::string d = dir + "/L";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5077}), boxes());
    // Even /a, which could have been restored, must be absent: the bad name has to be found before
    // the first object is written.
    EXPECT_EQ(0, std::distance(std::filesystem::directory_iterator(d), std::filesystem::directory_iterator()));
}

TEST_F(GuiRestoreE2E, RestartableRestoresAreListedRestartedAndDeleted)
{
    // With a duration of 0 a lost connection is not reopened, so the cut restores below end with
    // an error and stay on the server as restartable.
    extraOptions = {"COMMRESTARTDURATION 0", "COMMRESTARTINTERVAL 0"};
    openSession();
    // None kept: 5147, and the controller answers -1.
    {
        DcgRestoreController c(&parent, &app, nullptr, sess);
        EXPECT_EQ(-1, c.cgListenToInforms(RESTORE_RESTARTABLE, nullptr));
        EXPECT_EQ((std::vector<int>{5147}), boxes());
        EXPECT_TRUE(prompts->dialogs.empty());
    }
    auto cutRestore = [&](const std::string &d) {
        prompts->shown.clear();
        // Makes the server break off the stream early in the restore. An ASSERT in this lambda
        // leaves only the lambda, so the count from kept() after each call is what shows that the
        // cut worked.
        ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "3"}).status);
        DcgRestoreController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(RESTORE_OPEN, nullptr);
        c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
        mkdir(d.c_str(), 0700);
        elsewhere(d, 1);
        c.cgListenToInforms(RESTORE_RUN, nullptr);
        ASSERT_EQ(1u, boxes().size());
        // The number of the error box is left open; it just must not be 5017, the box of a
        // completed restore.
        EXPECT_NE(5017, boxes()[0]);
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        app.runDeferred();
    };
    auto kept = [&] {
        std::string text;
        // The exit status is ignored and the text decides. Each kept restore shows its source
        // specification once, and the destinations, which lie outside the tree, do not match it.
        hvkc("query restore", &text);
        int n = 0;
        for (size_t at = text.find(tree + "/*"); at != std::string::npos; at = text.find(tree + "/*", at + 1))
            n++;
        return n;
    };
    std::string d = dir + "/R1";
    cutRestore(d);
    EXPECT_EQ(1, kept());
    // Restart: the rows show it, and the restart completes the tree.
    prompts->shown.clear();
    RestAnswer restart;
    restart.rc = 0;
    // rc 0 together with index 0 asks for a restart of the first row.
    restart.index = 0;
    prompts->rest.push_back(restart);
    {
        DcgRestoreController c(&parent, &app, nullptr, sess);
        EXPECT_EQ(0, c.cgListenToInforms(RESTORE_RESTARTABLE, nullptr));
        ASSERT_EQ(1u, prompts->restartRows.size());
        ASSERT_EQ(1u, prompts->restartRows[0].size());
        const RestartSessionRow &row = prompts->restartRows[0][0];
        EXPECT_EQ(tree + "/*", std::string(row.secondText));
        // The destination was given without a slash at its end; the row shows it with one.
        EXPECT_EQ(d + "/", std::string(row.thirdText));
        // The session's REPLACE (prompt), the subtree path, with subdirectories.
        EXPECT_EQ(15030u, row.messageNumbers[0]);
        EXPECT_EQ(15036u, row.messageNumbers[1]);
        EXPECT_EQ(15037u, row.messageNumbers[2]);
        EXPECT_EQ((std::vector<int>{5017}), boxes());
        // A restart goes on with the no-query path, even though nothing was marked in a tree for
        // it.
        EXPECT_EQ(1, c.cgGetLastPath());
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        app.runDeferred();
    }
    int st = -1;
    std::string out = diff(tree, d + "/T", &st);
    EXPECT_EQ(0, st) << out;
    // Once completed, the restore must be gone from the server's list, or it could be offered
    // again.
    EXPECT_EQ(0, kept());

    // A second cut restore, deleted.
    cutRestore(dir + "/R2");
    EXPECT_EQ(1, kept());
    RestAnswer del;
    del.rc = RESTART_DELETE;
    prompts->rest.push_back(del);
    prompts->shown.clear();
    {
        DcgRestoreController c(&parent, &app, nullptr, sess);
        // A delete starts no restore, so the controller answers -1 as it does for an empty list,
        // but here without a box.
        EXPECT_EQ(-1, c.cgListenToInforms(RESTORE_RESTARTABLE, nullptr));
        EXPECT_TRUE(boxes().empty());
    }
    EXPECT_EQ(0, kept());

    // A third whose delete the server refuses: the message, and it stays.
    cutRestore(dir + "/R3");
    // Makes the server refuse the transaction of the delete. It is set after the cut restore, so
    // that it meets only the delete.
    ASSERT_EQ(0, server.ctl({"knob", "txn-vote2", "2"}).status);
    prompts->rest.push_back(del);
    prompts->shown.clear();
    {
        DcgRestoreController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(RESTORE_RESTARTABLE, nullptr);
        ASSERT_EQ(1u, boxes().size());
        EXPECT_NE(0, boxes()[0]);
    }
    // R2 was deleted before, so the one still listed is R3.
    EXPECT_EQ(1, kept());
}

TEST_F(GuiRestoreE2E, AStopEndsWithItsBoxAndTheWindowReturns)
{
    openSession();
    // Slows the server down so that the restore is still under way when the stop arrives.
    ASSERT_EQ(0, server.ctl({"knob", "delay-ms", "20"}).status);
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/S";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    // Stop at the tenth update, then every later one (the window answers until complete).
    windows->onRestMake = [](FakeRestActivityWindow *w) {
        // The queued answers of 140 let the run go on. The long row of 101 behind them repeats the
        // stop for as long as the run still sends updates while it winds down.
        for (int i = 0; i < 10; i++)
            w->answers.push_back(140);
        for (int i = 0; i < 10000; i++)
            w->answers.push_back(101);
    };
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5015}), boxes());
    EXPECT_EQ(1, c.cgGetTreeAfterRun());
    // Only objects of T are there, not all of them.
    int st = -1;
    std::string out = diff(tree, d + "/T", &st);
    // 1 and not 2: the trees must differ, but diff must have been able to read both.
    EXPECT_EQ(1, st);
    std::istringstream lines(out);
    // rfind with position 0 tests whether the line starts with the prefix. A file cut off in the
    // middle would give a "differ" line and fail here, so the stop must leave whole objects or
    // none.
    for (std::string l; std::getline(lines, l);)
        EXPECT_EQ(0u, l.rfind("Only in " + tree, 0)) << l;
    windows->calls.clear();
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "restore show"));
    EXPECT_TRUE(parent.codes.empty());
    // A stopped restore has not completed: it stays kept for a restart or a cancel.
    std::string text;
    hvkc("query restore", &text);
    EXPECT_NE(std::string::npos, text.find(tree + "/*")) << text;
}

TEST_F(GuiRestoreE2E, AnUnavailableObjectIsListedAndLoggedOnTheClassicPath)
{
    openSession();
    ASSERT_EQ(0, server.ctl({"knob", "rtrv-unavailable", "g5"}).status);
    // Set before the run, which then fetches object by object on the classic path.
    trTestVec[TF_DISABLENQR].set = 1;
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/U";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    ASSERT_NE(nullptr, progress());
    // The last update carries the final counts. One failed object must not stop the others or be
    // counted twice.
    EXPECT_EQ(1u, progress()->updates.back().record.failed);
    // Not "complete": something failed.
    EXPECT_EQ((std::vector<int>{1056}), boxes());
    c.cgListenToInforms(ACTIVITY_VIEW_FAILED, nullptr);
    ASSERT_NE(nullptr, windows->lastFailed);
    ASSERT_EQ(1u, windows->lastFailed->rows.size());
    // The row must name the object that failed, not just say that something did.
    EXPECT_NE(std::string::npos, windows->lastFailed->rows[0].find("g5"));
    auto events = server.ctl({"events"});
    EXPECT_NE(std::string::npos, events.out.find("msg=14035")) << events.out;
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, TheInactiveVersionOfAChangedFileComesBackByteForByte)
{
    // Read before the file is overwritten; afterwards the first version exists only on the server.
    // It is 70 times 'h', which cannot be mistaken for the new text.
    std::string first = apie2e::readFile(tree + "/a/f7");
    spit(tree + "/a/f7", "second version, longer than the first one");
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + tree + "/' -subdir=yes", &text)) << text;
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    // Active versions only: one f7.
    auto versions = [&](DcgServerFileSystemTree *t, std::vector<void *> *inactive) {
        void *a = below(t, treeNode(t), "/a");
        // The files of a directory are there to walk only after it is loaded. A null inactive asks
        // for the count alone; otherwise the nodes whose state is not 1 are collected.
        t->cgLoadNode(a, 1, 0);
        int n = 0;
        for (void *p = t->cgGetPet(a); p; p = t->cgGetSibling(p))
            if (std::string("/f7") == t->cgGetNodeName(p)) {
                n++;
                auto *d = static_cast<DcgFileNode *>(t->cgGetDataItem(p));
                if (inactive && d && d->serverAttrib && d->serverAttrib->state != 1)
                    inactive->push_back(p);
            }
        return n;
    };
    EXPECT_EQ(1, versions(c.cgGetTree(), nullptr));
    windows->calls.clear();
    c.cgListenToInforms(RESTORE_TOGGLE_INACTIVE, nullptr);
    EXPECT_EQ(1u, c.cgGetShowInactive());
    // Toggling empties the lists and fills them again, so nodes are looked up after it and not
    // carried over from before.
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "clear"));
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "listboxes primed"));
    std::vector<void *> inactive;
    EXPECT_EQ(2, versions(c.cgGetTree(), &inactive));
    ASSERT_EQ(1u, inactive.size());
    // Only the old version is marked. Marking the directory would bring the active f7 as well.
    c.cgGetTree()->cgSetSelectionState(inactive[0], SEL_ALL, 1);
    std::string d = dir + "/I";
    mkdir(d.c_str(), 0700);
    // Choice 3 keeps no part of the path, so the file lands directly in the destination as /f7.
    elsewhere(d, 3);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5017}), boxes());
    // Inactive versions go the classic way.
    EXPECT_EQ(0, c.cgGetLastPath());
    EXPECT_EQ(first, apie2e::readFile(d + "/f7"));
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, ReplaceNoLeavesEveryLocalFileWithoutAQuestion)
{
    extraOptions = {"REPLACE NO"};
    // Changed after the backup, so a restore that replaced the file would bring back 30 times 'd'
    // and be noticed.
    spit(tree + "/a/f3", "local bytes");
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    EXPECT_EQ(0u, c.cgGetOptions()->replace);
    // Both must be 0: the first so that nothing is replaced, the second so that no question is
    // asked about it.
    EXPECT_EQ(0u, c.cgGetOptions()->replacePrompt);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    // Only rc is filled in, unlike in elsewhere(), so the restore goes to the original place,
    // where the files already exist.
    RestAnswer original;
    original.rc = 0;
    prompts->rest.push_back(original);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5017}), boxes());
    // One dialog for the whole run: a replace question for some file would add another entry.
    EXPECT_EQ(std::vector<std::string>{"destination"}, prompts->dialogs);
    EXPECT_EQ("local bytes", apie2e::readFile(tree + "/a/f3"));
    ASSERT_NE(nullptr, progress());
    // Every existing object counts as processed, none as restored.
    const DcgRestoreStatus &last = progress()->updates.back().record;
    // Skipped objects still count as processed, so the progress can reach its end although nothing
    // is written.
    EXPECT_GT(last.processed, 20u);
    EXPECT_EQ(0u, last.failed);
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, ACutStreamReopensAtOnceAndShowsTheReopenTexts)
{
    // A duration above 0 allows the reopening, and the interval of 0 makes it happen without a
    // wait. With both at 0 the restore would end at the cut.
    extraOptions = {"COMMRESTARTDURATION 1", "COMMRESTARTINTERVAL 0"};
    openSession();
    ASSERT_EQ(0, server.ctl({"knob", "nqr-drop-after", "20"}).status);
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/RO";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5017}), boxes());
    std::set<std::string> texts;
    // The reopen texts show only in passing, in updates in the middle of the run, so the texts of
    // every update are collected and searched afterwards.
    for (const RecordedRestoreUpdate &u : progress()->updates) {
        texts.insert(u.record.statusText);
        texts.insert(u.record.lastError);
    }
    EXPECT_TRUE(texts.count(nlmessage(15187))) << testing::PrintToString(texts);
    EXPECT_TRUE(texts.count(nlmessage(15188)));
    int st = -1;
    // Success alone is not enough: an object lost at the point of the cut would show here.
    std::string out = diff(tree, d + "/T", &st);
    EXPECT_EQ(0, st) << out;
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, ASkipConfirmedOnTheBigFileLeavesItOutAndRestoresTheRest)
{
    openSession();
    ASSERT_EQ(0, server.ctl({"knob", "delay-ms", "5"}).status);
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/SK";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    bool asked = false;
    windows->onRestMake = [&](FakeRestActivityWindow *w) {
        // w is captured by value because it is a parameter of the outer lambda and is gone when
        // the updates arrive. The rest are references to things that outlive the run.
        w->every = [&, w](const DcgRestoreStatus &r) {
            // The user presses Skip while big.bin's data arrive, and confirms.
            if (!asked && std::string(r.fileText) == "/big.bin" && r.percent > 0) {
                asked = true;
                // The answer to the confirmation must be queued first, because the inform below
                // asks for it before it returns.
                prompts->push(1);
                char name[] = "big.bin";
                EXPECT_EQ(159, w->controller->cgListenToInforms(ACTIVITY_SKIP, name));
            }
        };
    };
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(std::filesystem::exists(d + "/T/big.bin"));
    int st = -1;
    std::string out = diff(tree, d + "/T", &st);
    // Comparing the full output shows two things at once: no partial big.bin was left behind, and
    // everything else is there and equal.
    EXPECT_EQ("Only in " + tree + ": big.bin\n", out);
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, AnObjectOnAnOfflineVolumeComesBackAfterTheWait)
{
    openSession();
    ASSERT_EQ(0, server.ctl({"knob", "rtrv-offline", "f9"}).status);
    trTestVec[TF_DISABLENQR].set = 1;
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/MO";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    // Answers the prompt about the offline volume. It is queued before the run, since the prompt
    // comes up in the middle of it.
    prompts->mountAnswers.push_back(909);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5017}), boxes());
    // An object that had to wait must not also be counted as failed.
    EXPECT_EQ(0u, progress()->updates.back().record.failed);
    int st = -1;
    std::string out = diff(tree, d + "/T", &st);
    EXPECT_EQ(0, st) << out;
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, APointInTimeBetweenTwoBackupsBringsTheFirstVersion)
{
    std::string first = apie2e::readFile(tree + "/a/f11");
    // The first backup's minute, then a second backup in a later minute.
    time_t now = time(nullptr);
    struct tm firstMinute{};
    localtime_r(&now, &firstMinute);
    // Sleeps until one second into the next minute: at second 20 it waits 41 seconds, at second 0
    // it waits 61. Second 59 of the first minute then lies after the first backup and before the
    // second.
    sleep(unsigned(61 - firstMinute.tm_sec));
    spit(tree + "/a/f11", "the second version");
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + tree + "/' -subdir=yes", &text)) << text;
    hvkc("query backup '" + tree + "/a/f11' -inactive", &text);
    size_t versions = 0;
    for (size_t at = text.find("f11"); at != std::string::npos; at = text.find("f11", at + 1))
        versions++;
    // Makes sure that the server really holds both versions; with one alone the restore below
    // would prove nothing.
    EXPECT_GE(versions, 2u) << text;
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    EXPECT_EQ(1u, windows->restore->pitAllowed);
    // What the point-in-time dialog writes: the first backup's minute (second 59), in use.
    hvDate_t when{uint16(firstMinute.tm_year + 1900), uint8(firstMinute.tm_mon + 1), uint8(firstMinute.tm_mday),
                  uint8(firstMinute.tm_hour), uint8(firstMinute.tm_min), 59};
    // The date and the in-use switch are reached through pointers the window was given, so both
    // are written first and the inform then makes the controller take them up. The struct tm
    // fields were converted for it: years count from 1900 and months from 0, so 125 and 0 become
    // 2025 and 1.
    windows->restore->pitDate->cgSetDateTime(when);
    *windows->restore->pitInUse = 1;
    windows->calls.clear();
    c.cgListenToInforms(RESTORE_PIT_CHANGED, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "listboxes primed"));
    serverTreeQueryAttr_t attr = c.cgGetTree()->cgGetQueryAttributes();
    // Shows that the chosen time has reached the tree's own query, not just the window.
    EXPECT_EQ(59, attr.pitDate.sec);
    // Looked up after the date change, because the lists were filled anew by it.
    c.cgGetTree()->cgSetSelectionState(treeNode(c.cgGetTree()), SEL_ALL, 1);
    std::string d = dir + "/P";
    mkdir(d.c_str(), 0700);
    elsewhere(d, 1);
    c.cgListenToInforms(RESTORE_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5017}), boxes());
    EXPECT_EQ(first, apie2e::readFile(d + "/T/a/f11"));
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}

TEST_F(GuiRestoreE2E, OnAClassicServerThePointInTimeIsNotOffered)
{
    // Has to be set before the session opens, so that the session meets a server without this
    // capability from the start.
    ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    openSession();
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_OPEN, nullptr);
    ASSERT_NE(nullptr, windows->restore);
    EXPECT_EQ(0u, windows->restore->pitAllowed);
    EXPECT_EQ(0u, c.cgGetNqrCapable());
}

TEST_F(GuiRestoreE2E, ARestartListThatCannotBeReadIsSaidAndNothingIsOffered)
{
    openSession();
    // The list's answer arrives malformed: a protocol error, not "none kept" and not silence.
    ASSERT_EQ(0, server.ctl({"knob", "bad-magic", "EndTxn"}).status);
    DcgRestoreController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(RESTORE_RESTARTABLE, nullptr);
    std::vector<int> shown = boxes();
    ASSERT_EQ(1u, shown.size()) << testing::PrintToString(shown);
    // The expected number comes from the same mapping the GUI uses for return codes, so the test
    // checks which error is reported without fixing its number here.
    EXPECT_EQ(int(DpsRCMap::ciMap(RC_PROTOCOL_ERROR)), shown[0]);
    EXPECT_TRUE(prompts->dialogs.empty());
}

// A marked directory comes back with its own stored mode and times, not only its contents, on
// both paths and with one or two directories marked; the directories below it keep theirs.
TEST_F(GuiRestoreE2E, AMarkedDirectoryItselfComesBackWithItsAttributes)
{
    // Directory attributes no restore could come by otherwise, sent again by an incremental.
    const std::vector<std::pair<std::string, mode_t>> dirs = {{"", 0750}, {"/a", 0710}, {"/a/deep", 0705}, {"/b", 0751}};
    for (size_t i = 0; i < dirs.size(); i++) {
        std::string p = tree + dirs[i].first;
        ASSERT_EQ(0, chmod(p.c_str(), dirs[i].second)) << p;
        // The directories get times 1000 seconds apart, from 1000000000 for T to 1000003000 for
        // /b, and different modes, so attributes given to the wrong directory are noticed.
        // Changing a child's mode or times does not touch the parent's modification time.
        struct timespec old[2] = {{1000000000 + time_t(i) * 1000, 0}, {1000000000 + time_t(i) * 1000, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, p.c_str(), old, 0)) << p;
    }
    std::string text;
    ASSERT_EQ(0, hvkc("incremental '" + tree + "/' -subdir=yes", &text)) << text;
    openSession();
    struct Case {
        const char *name;
        std::vector<std::string> marked;   // below T; "" is T itself
        bool disableNqr;
    } const cases[] = {{"T without query", {""}, false}, {"T classic", {""}, true}, {"a and b", {"/a", "/b"}, false}};
    int k = 0;
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // Written in both directions, so that the 1 of the second case does not carry over to the
        // third.
        trTestVec[TF_DISABLENQR].set = cs.disableNqr ? 1 : 0;
        prompts->shown.clear();
        DcgRestoreController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(RESTORE_OPEN, nullptr);
        DcgServerFileSystemTree *t = c.cgGetTree();
        void *T = treeNode(t);
        ASSERT_NE(nullptr, T);
        for (const std::string &m : cs.marked) {
            void *n = m.empty() ? T : below(t, T, m);
            ASSERT_NE(nullptr, n) << m;
            t->cgSetSelectionState(n, SEL_ALL, 1);
        }
        std::string d = dir + "/M" + std::to_string(k++);
        mkdir(d.c_str(), 0700);
        elsewhere(d, 1);
        c.cgListenToInforms(RESTORE_RUN, nullptr);
        EXPECT_EQ((std::vector<int>{5017}), boxes());
        // Subtree: each marked directory lies below the destination by its own name.
        for (const auto &[rel, mode] : dirs) {
            bool inside = false;
            std::string at;
            // A directory was restored if a marked name is a prefix of its own. "/a/deep" with
            // "/a" marked is expected at d + "/a" + "/deep"; with T marked the name is empty, fits
            // each entry and leads to d + "/T/a/deep". T itself is skipped when just /a and /b are
            // marked.
            for (const std::string &m : cs.marked)
                if (rel.compare(0, m.size(), m) == 0) {
                    inside = true;
                    at = d + (m.empty() ? "/T" : m) + rel.substr(m.size());
                }
            if (!inside)
                continue;
            struct stat want{}, got{};
            ASSERT_EQ(0, stat((tree + rel).c_str(), &want)) << rel;
            ASSERT_EQ(0, stat(at.c_str(), &got)) << at;
            EXPECT_EQ(want.st_mode & 07777, got.st_mode & 07777) << at;
            // Creating entries changes a directory's modification time, so this holds only if the
            // stored time is set after the contents have been written.
            EXPECT_EQ(want.st_mtime, got.st_mtime) << at;
        }
        int st = -1;
        std::string out = cs.marked.size() == 1 ? diff(tree, d + "/T", &st) : diff(tree + "/a", d + "/a", &st);
        EXPECT_EQ(0, st) << out;
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        app.runDeferred();
    }
}
