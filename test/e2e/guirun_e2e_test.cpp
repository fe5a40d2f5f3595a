// The GUI's backup runs against the stand-in server: the real backup controller, engine and statistics with fake windows and scripted prompts; what the GUI sends is what hvkc queries and restores.
#include "test/e2e/guirunfix.h"

using namespace guirun;

namespace {
// Marks nodes in the backup controller's tree, starts a run and compares three views of it: the
// boxes shown, the updates recorded by the progress window, and what hvkc finds on the server. The
// second argument of run() picks the kind of backup: 0 incremental, 1 incremental by date, 2
// selective. Options in extraOptions must be set before openSession(), and ACTIVITY_CLOSE after a
// run either ends the function or brings the selection window back. The set below names what an
// incremental of the prepared tree must send, relative to the file space and without its root.
const std::set<std::string> EVERY_OBJECT{"/big.bin", "/link", "/one.txt", "/sub", "/sub/deeper", "/sub/deeper/four.txt",
                                         "/sub/three.txt", "/two.txt"};
}  // namespace

TEST_F(GuiRunE2E, IncrementalOfAFileSpaceSendsEveryObjectAndRestoresByteForByte)
{
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    ASSERT_NE(nullptr, windows->backup);
    DcgClientFileSystemTree *t = c.cgGetTree();
    void *fs = fileSpaceNode(t);
    ASSERT_NE(nullptr, fs) << vm;
    t->cgSetSelectionState(fs, SEL_ALL, 1);
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    ASSERT_NE(nullptr, progress());
    EXPECT_EQ(1u, progress()->state.complete);
    // The last update carries the final figures, so the checks on failures, count and status text
    // read this one record.
    const DcgBackupStatus &last = progress()->updates.back().record;
    EXPECT_EQ(0u, last.failed);
    std::set<std::string> listed = queried();
    // Inclusion only, because the server may list the file space's root "/" besides these objects.
    for (const std::string &o : EVERY_OBJECT)
        EXPECT_TRUE(listed.count(o)) << o;
    // Objects sent: every file, directory and link below the file space and its root.
    EXPECT_GE(last.backedUp, EVERY_OBJECT.size());
    EXPECT_EQ(std::string(nlmessage(15185)), last.statusText);
    // The marks are cleared after the file space's run.
    EXPECT_EQ(SEL_NONE, t->cgGetDataItem(fs)->selState);
    // The server's record of a finished backup; an incremental by date later relies on that
    // completion date.
    auto fsList = server.ctl({"filespace", "list", "NODE1"});
    EXPECT_NE(std::string::npos, fsList.out.find("backup-end")) << fsList.out;
    auto events = server.ctl({"events"});
    EXPECT_NE(std::string::npos, events.out.find("msg=14952")) << events.out;
    EXPECT_NE(std::string::npos, events.out.find("msg=14964")) << events.out;
    std::string out = dir + "/out";
    std::string text;
    // Restored into a directory of its own, so that diff can compare names, contents and links
    // with the untouched source.
    EXPECT_EQ(0, hvkc("restore '" + vm + "/*' '" + out + "/' -subdir=yes", &text)) << text;
    int st = -1;
    std::string diff = sh("diff -r --no-dereference '" + vm + "' '" + out + "'", &st);
    EXPECT_EQ(0, st) << diff;
    // Closing the progress window ends the function (the option is off).
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    // After the close the controller has let go of its progress activity, and the parent has
    // received one code.
    EXPECT_EQ(nullptr, c.cgGetActivity());
    EXPECT_EQ((std::vector<unsigned short>{3003}), parent.codes);
}

TEST_F(GuiRunE2E, SelectiveSendsTheMarkedFilesOnlyAndTheSameAsHvkcIncremental)
{
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    void *fs = fileSpaceNode(t);
    ASSERT_NE(nullptr, fs);
    void *sub = below(t, fs, "/sub");
    ASSERT_NE(nullptr, sub);
    void *three = below(t, sub, "/three.txt");
    void *two = below(t, fs, "/two.txt");
    ASSERT_TRUE(three && two);
    // The two files lie in different directories, so the run has to gather marks from more than
    // one branch.
    t->cgSetSelectionState(three, SEL_ALL, 1);
    t->cgSetSelectionState(two, SEL_ALL, 1);
    run(c, 2);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    std::set<std::string> files;
    // Only names with a file ending are kept. Directories such as /sub may be listed too, and they
    // are not what this test judges.
    for (const std::string &o : queried())
        if (o.find(".txt") != std::string::npos || o.find(".bin") != std::string::npos)
            files.insert(o);
    EXPECT_EQ((std::set<std::string>{"/sub/three.txt", "/two.txt"}), files);
    // The first function is ended before a second controller starts on the same session.
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);

    // The rest through the GUI's incremental equals hvkc's incremental of the same tree.
    DcgBackupController c2(&parent, &app, nullptr, sess);
    c2.cgListenToInforms(BACKUP_OPEN, nullptr);
    void *fs3 = fileSpaceNode(c2.cgGetTree());
    c2.cgGetTree()->cgSetSelectionState(fs3, SEL_ALL, 1);
    run(c2, 0);
    // Taken before hvkc runs. Had the GUI missed an object, hvkc's incremental would add it and
    // the two sets would differ.
    std::set<std::string> gui = queried();
    std::string text;
    EXPECT_EQ(0, hvkc("incremental '" + vm + "/'", &text)) << text;
    EXPECT_EQ(gui, queried());
    // The root is left out of the count if it is listed: 9 names with "/" or 8 without it both
    // give the 8 of EVERY_OBJECT.
    EXPECT_EQ(EVERY_OBJECT.size(), gui.size() - (gui.count("/") ? 1 : 0)) << testing::PrintToString(gui);
}

TEST_F(GuiRunE2E, WithoutABackupCopyGroupTheFunctionCloses)
{
    // Replaces the policy before the session is opened, so the session works with one that has no
    // backup copy group.
    loadPolicy(false);
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5006}), boxes());
    // No progress window was ever made: the run ended before it got that far.
    EXPECT_EQ(nullptr, windows->last);
    // The code arrives without an ACTIVITY_CLOSE, since there is no progress window to close.
    EXPECT_EQ((std::vector<unsigned short>{3003}), parent.codes);
    EXPECT_TRUE(queried().empty());
}

TEST_F(GuiRunE2E, AStopGivesItsBoxAndTheSelectionWindowReturns)
{
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    // The progress window answers Stop at its fifth update.
    windows->onMake = [](FakeActivityWindow *w) {
        // Four answers of 140 let the run go on, and the 101 behind them stops it.
        for (int i = 0; i < 4; i++)
            w->answers.push_back(140);
        w->answers.push_back(101);
    };
    run(c, 0);
    // A stopped run shows this box alone, without the 5014 of a completed one.
    EXPECT_EQ((std::vector<int>{5011}), boxes());
    // A stopped run is ended in its progress window too, so Stop becomes Close.
    EXPECT_EQ(1u, progress()->state.complete);
    EXPECT_EQ(std::string(nlmessage(15186)), progress()->updates.back().record.statusText);
    // Fewer than the eight objects are on the server, so the stop took effect in the middle of the
    // run and not after it.
    EXPECT_LT(queried().size(), EVERY_OBJECT.size());
    // Forgets the calls made up to here, so the "backup show" looked for next must stem from the
    // close.
    windows->calls.clear();
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "backup show"));
    EXPECT_TRUE(parent.codes.empty());
    // The next run follows the option again.
    EXPECT_EQ(0u, c.cgGetShowTreeAfterRun());
}

TEST_F(GuiRunE2E, ADirectoryWhosePathIsTooLongEndsTheRunWithNothingInItsPlace)
{
    std::string deep = vm;
    std::vector<std::string> parts;
    for (int i = 0; i < 6; i++) {
        // Each part is a slash and 200 equal letters, a to f, so six parts make 6 * 201 = 1206
        // bytes while each name stays below the usual limit of 255.
        parts.push_back("/" + std::string(200, char('a' + i)));
        deep += parts.back();
    }
    ASSERT_EQ(0, std::system(("mkdir -p '" + deep + "'").c_str()));
    spit(deep + "/leaf.txt", "leaf");
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    void *fs = fileSpaceNode(t);
    void *n = fs;
    // Walks down the first five directories only; i + 1 < 6 leaves the sixth for the node made by
    // hand.
    for (size_t i = 0; i + 1 < parts.size(); i++) {
        ASSERT_NE(nullptr, n);
        n = below(t, n, parts[i]);
    }
    ASSERT_NE(nullptr, n);
    // The sixth directory's path (1206 bytes below the file space) is put in as the view would.
    std::string last = parts.back();
    // The tree takes a writable char pointer, hence the local string and data() instead of
    // c_str().
    DcgBaseNode *d = t->cgCreateDirNode(last.data(), nullptr, nullptr, 1, SEL_NONE);
    ASSERT_NE(nullptr, d);
    void *tooLong = t->cgInsChild(n, d);
    ASSERT_NE(nullptr, tooLong);
    // A file marked before it: its backup stays, and nothing is sent in the long one's place.
    void *two = below(t, fs, "/two.txt");
    t->cgSetSelectionState(two, SEL_ALL, 1);
    t->cgSetSelectionState(tooLong, SEL_ALL, 1);
    run(c, 2);
    char expected[NL_MSGTEXT_SIZE];
    // The expected number comes from the GUI's own mapping of return code 128, not from a literal.
    ASSERT_EQ((std::vector<int>{DpsRCMap::ciMap(128)}), boxes());
    (void)expected;
    ASSERT_NE(nullptr, progress());
    // The progress window is told of the end on this error path too.
    EXPECT_EQ(1u, progress()->state.complete);
    std::set<std::string> files;
    for (const std::string &o : queried())
        if (o.find(".txt") != std::string::npos)
            files.insert(o);
    // leaf.txt exists on disk below the long path, so its absence here shows that the directory
    // was not backed up under some shortened name.
    EXPECT_EQ((std::set<std::string>{"/two.txt"}), files);
}

TEST_F(GuiRunE2E, DefaultDomainSkipsABadEntryAndEndsWithTheErrorWhenAllAreBad)
{
    // One good entry and one with a wildcard inside the path, which is refused.
    extraOptions = {"DOMAIN " + vm + " " + dir + "/no*where/x"};
    openSession();
    {
        // The controller lives in a block of its own, so it is destroyed before closeSession()
        // ends the session it was given.
        DcgBackupController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
        std::vector<std::string> texts = textBoxes();
        // One text box for the bad entry; the good entry still runs and gives the usual 5014
        // afterwards.
        ASSERT_EQ(1u, texts.size()) << testing::PrintToString(boxes()) << testing::PrintToString(texts);
        EXPECT_EQ(0u, texts[0].find("VEQ1071E")) << texts[0];
        EXPECT_EQ((std::vector<int>{5014}), boxes());
        EXPECT_TRUE(queried().count("/sub/three.txt"));
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        EXPECT_EQ((std::vector<unsigned short>{3003}), parent.codes);
    }
    closeSession();
    // boxes() and textBoxes() read what was shown so far, so the first half's entries must go
    // before the second half counts its own.
    prompts->shown.clear();
    extraOptions = {"DOMAIN " + dir + "/no*where/x"};
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
    EXPECT_TRUE(boxes().empty());
    std::vector<std::string> texts = textBoxes();
    // The single bad entry is reported twice with the same text: once when it is skipped and once
    // as the result of the whole run.
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(texts[0], texts[1]);
    // Nothing ran, yet the progress window is told the run is over.
    ASSERT_NE(nullptr, progress());
    EXPECT_EQ(1u, progress()->state.complete);
}

TEST_F(GuiRunE2E, DefaultDomainEntryWhoseFileSpaceIsNotRegisteredIsSkippedAndTheNextRuns)
{
    std::string vm2 = dir + "/fs2";
    sh("mkdir -p '" + vm2 + "'");
    spit(vm2 + "/five.txt", "five");
    // VIRTUALMOUNTPOINT makes the second directory a file space of its own, so the domain has two
    // entries that each need registering.
    extraOptions = {"VIRTUALMOUNTPOINT " + vm2, "DOMAIN " + vm + " " + vm2};
    openSession();
    // The server refuses the first commit: the first entry's file-space registration.
    auto knob = server.ctl({"knob", "txn-vote2", "1", "1"});
    ASSERT_EQ(0, knob.status) << knob.out;
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
    std::vector<std::string> texts = textBoxes();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(boxes());
    // The refusal's own mapped text.
    EXPECT_EQ(0u, texts[0].find("VEQ5029E")) << texts[0];
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    ASSERT_NE(nullptr, progress());
    EXPECT_EQ(1u, progress()->state.complete);
    // The refused entry sent nothing; the next one ran whole.
    EXPECT_TRUE(queried().empty());
    std::string text;
    // Asked separately because queried() covers the first file space only.
    hvkc("query backup '" + vm2 + "/*' -subdir=yes", &text);
    EXPECT_NE(std::string::npos, text.find(vm2 + "/five.txt")) << text;
}

TEST_F(GuiRunE2E, IncrementalByDateSendsOnlyWhatChangedAndNeedsTheServersFileSpace)
{
    std::string other = dir + "/fs2";
    sh("mkdir -p '" + other + "'");
    spit(other + "/o.txt", "o");
    extraOptions = {"VIRTUALMOUNTPOINT " + other};
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    run(c, 0);
    ASSERT_EQ((std::vector<int>{5014}), boxes());
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    // Changed after the server's completion date: a later modification time.
    sleep(1);
    spit(vm + "/two.txt", "two, changed");
    // Five seconds ahead of now, so the file is newer than the completion date even if the clocks
    // and their rounding differ a little.
    struct timespec later[2] = {{time(nullptr) + 5, 0}, {time(nullptr) + 5, 0}};
    utimensat(AT_FDCWD, (vm + "/two.txt").c_str(), later, 0);
    prompts->shown.clear();
    DcgBackupController d(&parent, &app, nullptr, sess);
    d.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *u = d.cgGetTree();
    u->cgSetSelectionState(fileSpaceNode(u), SEL_ALL, 1);
    run(d, 1);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    // Exactly one object: the other files are older than the completion date and are left alone.
    EXPECT_EQ(1u, progress()->updates.back().record.backedUp);
    std::string text;
    hvkc("query backup '" + vm + "/two.txt' -inactive", &text);
    // The inactive mark on the earlier copy shows that the file was sent as a new version.
    EXPECT_NE(std::string::npos, text.find(" I ")) << text;
    d.cgListenToInforms(ACTIVITY_CLOSE, nullptr);

    // A file space the server does not have yet has no completion date.
    prompts->shown.clear();
    DcgBackupController e(&parent, &app, nullptr, sess);
    e.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *w = e.cgGetTree();
    void *fs2 = nullptr;
    // File spaces sit two levels below the root, under groups that must be loaded before their
    // children can be walked. The outer loop ends as soon as the name is found.
    for (void *g = w->cgGetChild(w->cgGetRoot()); g && !fs2; g = w->cgGetSibling(g)) {
        w->cgLoadNode(g, 1, 0);
        for (void *v = w->cgGetChild(g); v; v = w->cgGetSibling(v))
            if (other == w->cgGetNodeName(v))
                fs2 = v;
    }
    ASSERT_NE(nullptr, fs2);
    w->cgSetSelectionState(fs2, SEL_ALL, 1);
    run(e, 1);
    EXPECT_EQ((std::vector<int>{DpsRCMap::ciMap(133)}), boxes());
    // The refused run must not have registered the file space on its way.
    EXPECT_EQ(std::string::npos, server.ctl({"filespace", "list", "NODE1"}).out.find(other));
}

TEST_F(GuiRunE2E, TwoFileSpacesRunOneAfterTheOtherWithFinalFiguresAfterEach)
{
    std::string other = dir + "/fs2";
    sh("mkdir -p '" + other + "'");
    spit(other + "/o.txt", "o");
    extraOptions = {"VIRTUALMOUNTPOINT " + other};
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    int marked = 0;
    // Goes through every group instead of using fileSpaceNode(), since two file spaces are wanted
    // and they may stand in different groups.
    for (void *g = t->cgGetChild(t->cgGetRoot()); g; g = t->cgGetSibling(g)) {
        t->cgLoadNode(g, 1, 0);
        for (void *v = t->cgGetChild(g); v; v = t->cgGetSibling(v))
            if (vm == t->cgGetNodeName(v) || other == t->cgGetNodeName(v)) {
                t->cgSetSelectionState(v, SEL_ALL, 1);
                marked++;
            }
    }
    // If a file space were missing from the tree, the count of final updates further down would
    // mean nothing.
    ASSERT_EQ(2, marked);
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    int finals = 0;
    // Only updates with exactly this flag value are counted; one is expected after each file
    // space, hence two, although a single box closes the run.
    for (const RecordedUpdate &u : progress()->updates)
        if (u.flags == 0x109e1u)
            finals++;
    EXPECT_EQ(2, finals);
    std::string text;
    hvkc("query backup '" + other + "/*'", &text);
    EXPECT_NE(std::string::npos, text.find("o.txt")) << text;
    EXPECT_TRUE(queried().count("/big.bin"));
}

TEST_F(GuiRunE2E, MountPromptAnsweredWaitCompletesAndCancelStops)
{
    // Answers the mount question with a fixed value and counts how often it is asked; other
    // prompts keep their scripted behaviour.
    class MountPrompts : public ScriptedPrompts {
    public:
        int doMountPrompt(const char *, const char *, const char *, hvBool_t, hvBool_t, GuiWindow *) override
        {
            asked++;
            return answer;
        }
        int answer = 908;
        int asked = 0;
    };
    // 908 is the answer to wait, after which the file is sent; 101 cancels, and the run ends with
    // the same box as a stop.
    for (int answer : {908, 101}) {
        SCOPED_TRACE(answer);
        // A fresh object for each pass, so asked starts at 0 and boxes() holds nothing from the
        // pass before.
        delete prompts;
        auto *mount = new MountPrompts;
        mount->answer = answer;
        prompts = mount;
        ASSERT_EQ(0, server.ctl({"knob", "obj-txn-vote2", "9"}).status);
        extraOptions = {"TAPEPROMPT yes"};
        openSession();
        DcgBackupController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(BACKUP_OPEN, nullptr);
        DcgClientFileSystemTree *t = c.cgGetTree();
        void *two = below(t, fileSpaceNode(t), "/two.txt");
        t->cgSetSelectionState(two, SEL_ALL, 1);
        run(c, 2);
        // Asked once and not again after the answer, whichever answer it was.
        EXPECT_EQ(1, mount->asked);
        if (answer == 908) {
            EXPECT_EQ((std::vector<int>{5014}), boxes());
            EXPECT_TRUE(queried().count("/two.txt"));
        } else {
            EXPECT_EQ((std::vector<int>{5011}), boxes());
        }
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        closeSession();
        // Clears the server's knobs, so the second pass starts from the same state as the first.
        server.ctl({"knob", "clear"});
    }
}

TEST_F(GuiRunE2E, AConfirmedSkipOfALargeFileLeavesItOffTheServer)
{
    {
        // Data that does not compress, written in pieces.
        std::ofstream f(vm + "/huge.bin", std::ios::binary);
        // The fixed seed gives the same bytes in each run of the test.
        std::mt19937 rng(5);
        std::string piece(1 << 20, '\0');
        // 64 pieces of 1 << 20 bytes make 64 MiB. The stream closes at the end of the surrounding
        // block, so the file is complete on disk before the backup reads it.
        for (int i = 0; i < 64; i++) {
            for (char &c : piece)
                c = char(rng());
            f << piece;
        }
    }
    // Slows the server's replies, which keeps the large file in transfer long enough for Skip to
    // be pressed while its data go.
    ASSERT_EQ(0, server.ctl({"knob", "delay-ms", "20"}).status);
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    void *fs = fileSpaceNode(t);
    for (const char *name : {"/huge.bin", "/two.txt"})
        t->cgSetSelectionState(below(t, fs, name), SEL_ALL, 1);
    // Skip is pressed at every update until the sink takes it: only while the data go.
    int skipAnswer = 0, pressed = 0;
    // A named std::function, so that the handler can install itself again by calling arm. It
    // captures the locals by reference and may only be used while this test's frame lives.
    std::function<void(FakeActivityWindow *)> arm = [&](FakeActivityWindow *w) {
        w->during = [&, w] {
            // Skip is pressed only while the newest update names the large file; during two.txt
            // nothing is pressed.
            if (std::string(w->updates.back().record.fileText).find("huge.bin") != std::string::npos) {
                pressed++;
                skipAnswer = w->controller->cgListenToInforms(ACTIVITY_SKIP, const_cast<char *>("huge.bin"));
            }
            // 159 is the answer of an accepted skip. With another answer the handler is set again
            // and tries at the next chance.
            if (skipAnswer != 159)
                arm(w);
        };
    };
    windows->onMake = arm;
    run(c, 2);
    // Removes the handler that refers to this test's local variables.
    windows->onMake = nullptr;
    EXPECT_EQ(159, skipAnswer) << pressed << " presses";
    std::vector<std::string> asked = textBoxes();
    ASSERT_FALSE(asked.empty());
    // The user is asked to confirm, and the question names the file.
    EXPECT_NE(std::string::npos, asked[0].find("huge.bin")) << asked[0];
    server.ctl({"knob", "delay-ms", "0"});
    std::set<std::string> listed = queried();
    // Only the skipped file is missing; the run went on and sent the other marked one.
    EXPECT_FALSE(listed.count("/huge.bin"));
    EXPECT_TRUE(listed.count("/two.txt"));
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
}
