// The GUI's backup runs against the stand-in server: the real backup controller, engine and statistics with fake windows and scripted prompts; what the GUI sends is what hvkc queries and restores.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgbackctl.h"
#include "client/comgui/dcgbackstat.h"
#include "client/comgui/dcgclitree.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/dcursor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"
#include "test/client/comgui/runfakes.h"
#include "test/e2e/apie2e.h"
#include "test/tools/srvclient/clientopts.h"

namespace {

std::string sh(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}


void spit(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary);
    f << data;
}

class Parent : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<unsigned short> codes;
};

class GuiRunE2E : public ::testing::Test {
protected:
    apie2e::Server server;
    std::string dir, vm;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    DCursor cursor;
    DcgAppState state;
    ScriptedPrompts *prompts = nullptr;
    RunAndBackupWindows *windows = nullptr;
    CountingApp app;
    Parent parent;
    std::vector<std::string> extraOptions;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        // The texts the boxes and the progress window show come from the built catalogue.
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(nlinit(repository, 20, nullptr, HV_CATALOG_DIR), 0);
        char tmpl[] = "/tmp/guirun-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_TRUE(server.start(dir)) << apie2e::readFile(dir + "/server.log");
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", "secret"}).status);
        loadPolicy(true);
        vm = dir + "/fs";
        ASSERT_EQ(0, symlink(HV_CATALOG_DIR "/en_US", (dir + "/en_US").c_str()));
        spit(dir + "/hvk.sys", "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " + std::to_string(server.port) +
                                   "\nNODENAME NODE1\nPASSWORDACCESS prompt\nPASSWORD secret\nVIRTUALMOUNTPOINT " + vm +
                                   "\n");
        spit(dir + "/hvk.opt", "SERVERNAME TEST\n");
        sh("mkdir -p '" + vm + "/sub/deeper'");
        spit(vm + "/one.txt", std::string(100, 'a'));
        spit(vm + "/two.txt", "two");
        spit(vm + "/sub/three.txt", std::string(5000, 'c'));
        spit(vm + "/sub/deeper/four.txt", "four");
        std::string big(1 << 20, '\0');
        for (size_t i = 0; i < big.size(); i++)
            big[i] = char(i * 7 + i / 4096);
        spit(vm + "/big.bin", big);
        ASSERT_EQ(0, symlink("one.txt", (vm + "/link").c_str()));
        gSoup[GSOUP_CURSOR] = &cursor;
        gSoup[GSOUP_APPSTATE] = &state;
        // Made last: these are the seams in use.
        windows = new RunAndBackupWindows;
        prompts = new ScriptedPrompts;
    }

    void TearDown() override
    {
        app.runDeferred();
        closeSession();
        server.stop();
        delete prompts;
        delete windows;
        nlterm();
        destroyNlsGlobalObject();
        gSoup[GSOUP_CURSOR] = nullptr;
        gSoup[GSOUP_APPSTATE] = nullptr;
        if (HasFailure())
            std::cerr << "--- server log ---\n" << apie2e::readFile(dir + "/server.log");
        if (!dir.empty())
            sh("chmod -R u+w '" + dir + "' ; rm -rf '" + dir + "'");
    }

    void loadPolicy(bool withBackupGroup)
    {
        std::string p = "domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
                        "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
                        "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
                        "class STANDARD\n  id 2\n  description Default management class\n  space-management none\n";
        if (withBackupGroup)
            p += "  backup-group STANDARD\n    id 21\n    frequency 0\n    versions 10\n    versions-deleted 10\n"
                 "    retain-extra 100\n    retain-only 100\n    serialization shared-static\n    mode modified\n"
                 "    destination BACKUPPOOL\n";
        p += "  archive-group STANDARD\n    id 22\n    frequency 0\n    retention 365\n"
             "    serialization shared-static\n    mode modified\n    destination ARCHIVEPOOL\n";
        spit(dir + "/policy", p);
        auto pol = server.ctl({"policy", "load", dir + "/policy"});
        ASSERT_EQ(0, pol.status) << pol.out;
    }

    int hvkc(const std::string &args, std::string *text = nullptr)
    {
        int st = -1;
        std::string o = sh("cd '" + dir + "' && HVK_DIR='" + dir + "' HVK_CONFIG='" + dir + "/hvk.opt' LANG=C " + HVKC_BIN +
                               " " + args,
                           &st);
        if (text)
            *text = o;
        return st;
    }

    void openSession()
    {
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        tcli::pointAtServer(opt->values, server.port, "NODE1", "secret");
        std::vector<std::string> statements{"VIRTUALMOUNTPOINT " + vm};
        statements.insert(statements.end(), extraOptions.begin(), extraOptions.end());
        for (std::string statement : statements)
            ASSERT_EQ(0u, opt->optValidateOptionStr(opt, statement.data(), 1, OPT_SRC_FILE)) << statement;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        state.cgSetCurrentSession(sess);
    }

    void closeSession()
    {
        if (!sess)
            return;
        state.cgSetCurrentSession(nullptr);
        delete_SessionObject(sess);
        sess = nullptr;
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
    }

    // The node of the virtual mount point in the controller's tree.
    void *fileSpaceNode(DcgClientFileSystemTree *t)
    {
        void *m = t->cgGetRoot();
        for (void *g = t->cgGetChild(m); g; g = t->cgGetSibling(g)) {
            if (t->cgGetNodeType(g) != DCG_NODE_LOCAL)
                continue;
            t->cgLoadNode(g, 1, 0);
            for (void *v = t->cgGetChild(g); v; v = t->cgGetSibling(v))
                if (vm == t->cgGetNodeName(v))
                    return v;
        }
        return nullptr;
    }
    // A child or pet of node by name, loading it first.
    static void *below(DcgClientFileSystemTree *t, void *node, const std::string &name)
    {
        t->cgLoadNode(node, 1, 0);
        for (void *c = t->cgGetChild(node); c; c = t->cgGetSibling(c))
            if (name == t->cgGetNodeName(c))
                return c;
        for (void *p = t->cgGetPet(node); p; p = t->cgGetSibling(p))
            if (name == t->cgGetNodeName(p))
                return p;
        return nullptr;
    }

    // What hvkc lists of the file space's active backup versions: their names under vm.
    std::set<std::string> queried(const std::string &kind = "backup", const std::string &extra = "")
    {
        std::string text;
        hvkc("query " + kind + " '" + vm + "/*' -subdir=yes " + extra, &text);
        std::set<std::string> got;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            size_t at = l.find(vm + "/");
            // Only the object lines: they begin with the size.
            size_t first = l.find_first_not_of(' ');
            if (at != std::string::npos && first != std::string::npos && isdigit((unsigned char)l[first]))
                got.insert(l.substr(at + vm.size()));
        }
        return got;
    }
    // The real run of a backup kind over the marked nodes; the window's options with kind.
    void run(DcgBackupController &c, int kindIndex)
    {
        windows->backup->options.kindIndex = uint8_t(kindIndex);
        c.cgListenToInforms(BACKUP_RUN, nullptr);
    }
    FakeActivityWindow *progress() { return windows->last; }
    // The message numbers of the boxes shown, and the texts of the text boxes.
    std::vector<int> boxes() { return prompts->messages(); }
    std::vector<std::string> textBoxes()
    {
        std::vector<std::string> out;
        for (const ShownPrompt &p : prompts->shown)
            if (p.call == "alertString")
                out.push_back(p.text);
        return out;
    }
};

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
    const DcgBackupStatus &last = progress()->updates.back().record;
    EXPECT_EQ(0u, last.failed);
    std::set<std::string> listed = queried();
    for (const std::string &o : EVERY_OBJECT)
        EXPECT_TRUE(listed.count(o)) << o;
    // Objects sent: every file, directory and link below the file space and its root.
    EXPECT_GE(last.backedUp, EVERY_OBJECT.size());
    EXPECT_EQ(std::string(nlmessage(15185)), last.statusText);
    // The marks are cleared after the file space's run.
    EXPECT_EQ(SEL_NONE, t->cgGetDataItem(fs)->selState);
    auto fsList = server.ctl({"filespace", "list", "NODE1"});
    EXPECT_NE(std::string::npos, fsList.out.find("backup-end")) << fsList.out;
    auto events = server.ctl({"events"});
    EXPECT_NE(std::string::npos, events.out.find("msg=14952")) << events.out;
    EXPECT_NE(std::string::npos, events.out.find("msg=14964")) << events.out;
    std::string out = dir + "/out";
    std::string text;
    EXPECT_EQ(0, hvkc("restore '" + vm + "/*' '" + out + "/' -subdir=yes", &text)) << text;
    int st = -1;
    std::string diff = sh("diff -r --no-dereference '" + vm + "' '" + out + "'", &st);
    EXPECT_EQ(0, st) << diff;
    // Closing the progress window ends the function (the option is off).
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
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
    t->cgSetSelectionState(three, SEL_ALL, 1);
    t->cgSetSelectionState(two, SEL_ALL, 1);
    run(c, 2);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    std::set<std::string> files;
    for (const std::string &o : queried())
        if (o.find(".txt") != std::string::npos || o.find(".bin") != std::string::npos)
            files.insert(o);
    EXPECT_EQ((std::set<std::string>{"/sub/three.txt", "/two.txt"}), files);
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);

    // The rest through the GUI's incremental equals hvkc's incremental of the same tree.
    DcgBackupController c2(&parent, &app, nullptr, sess);
    c2.cgListenToInforms(BACKUP_OPEN, nullptr);
    void *fs3 = fileSpaceNode(c2.cgGetTree());
    c2.cgGetTree()->cgSetSelectionState(fs3, SEL_ALL, 1);
    run(c2, 0);
    std::set<std::string> gui = queried();
    std::string text;
    EXPECT_EQ(0, hvkc("incremental '" + vm + "/'", &text)) << text;
    EXPECT_EQ(gui, queried());
    EXPECT_EQ(EVERY_OBJECT.size(), gui.size() - (gui.count("/") ? 1 : 0)) << testing::PrintToString(gui);
}

TEST_F(GuiRunE2E, WithoutABackupCopyGroupTheFunctionCloses)
{
    loadPolicy(false);
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *t = c.cgGetTree();
    t->cgSetSelectionState(fileSpaceNode(t), SEL_ALL, 1);
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5006}), boxes());
    EXPECT_EQ(nullptr, windows->last);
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
        for (int i = 0; i < 4; i++)
            w->answers.push_back(140);
        w->answers.push_back(101);
    };
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5011}), boxes());
    // A stopped run is ended in its progress window too, so Stop becomes Close.
    EXPECT_EQ(1u, progress()->state.complete);
    EXPECT_EQ(std::string(nlmessage(15186)), progress()->updates.back().record.statusText);
    EXPECT_LT(queried().size(), EVERY_OBJECT.size());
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
    for (size_t i = 0; i + 1 < parts.size(); i++) {
        ASSERT_NE(nullptr, n);
        n = below(t, n, parts[i]);
    }
    ASSERT_NE(nullptr, n);
    // The sixth directory's path (1206 bytes below the file space) is put in as the view would.
    std::string last = parts.back();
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
    ASSERT_EQ((std::vector<int>{DpsRCMap::ciMap(128)}), boxes());
    (void)expected;
    ASSERT_NE(nullptr, progress());
    EXPECT_EQ(1u, progress()->state.complete);
    std::set<std::string> files;
    for (const std::string &o : queried())
        if (o.find(".txt") != std::string::npos)
            files.insert(o);
    EXPECT_EQ((std::set<std::string>{"/two.txt"}), files);
}

TEST_F(GuiRunE2E, DefaultDomainSkipsABadEntryAndEndsWithTheErrorWhenAllAreBad)
{
    extraOptions = {"DOMAIN " + vm + " " + dir + "/no*where/x"};
    openSession();
    {
        DcgBackupController c(&parent, &app, nullptr, sess);
        c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
        std::vector<std::string> texts = textBoxes();
        ASSERT_EQ(1u, texts.size()) << testing::PrintToString(boxes()) << testing::PrintToString(texts);
        EXPECT_EQ(0u, texts[0].find("VEQ1071E")) << texts[0];
        EXPECT_EQ((std::vector<int>{5014}), boxes());
        EXPECT_TRUE(queried().count("/sub/three.txt"));
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        EXPECT_EQ((std::vector<unsigned short>{3003}), parent.codes);
    }
    closeSession();
    prompts->shown.clear();
    extraOptions = {"DOMAIN " + dir + "/no*where/x"};
    openSession();
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_DEFAULT_DOMAIN, nullptr);
    EXPECT_TRUE(boxes().empty());
    std::vector<std::string> texts = textBoxes();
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
    struct timespec later[2] = {{time(nullptr) + 5, 0}, {time(nullptr) + 5, 0}};
    utimensat(AT_FDCWD, (vm + "/two.txt").c_str(), later, 0);
    prompts->shown.clear();
    DcgBackupController d(&parent, &app, nullptr, sess);
    d.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *u = d.cgGetTree();
    u->cgSetSelectionState(fileSpaceNode(u), SEL_ALL, 1);
    run(d, 1);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    EXPECT_EQ(1u, progress()->updates.back().record.backedUp);
    std::string text;
    hvkc("query backup '" + vm + "/two.txt' -inactive", &text);
    EXPECT_NE(std::string::npos, text.find(" I ")) << text;
    d.cgListenToInforms(ACTIVITY_CLOSE, nullptr);

    // A file space the server does not have yet has no completion date.
    prompts->shown.clear();
    DcgBackupController e(&parent, &app, nullptr, sess);
    e.cgListenToInforms(BACKUP_OPEN, nullptr);
    DcgClientFileSystemTree *w = e.cgGetTree();
    void *fs2 = nullptr;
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
    for (void *g = t->cgGetChild(t->cgGetRoot()); g; g = t->cgGetSibling(g)) {
        t->cgLoadNode(g, 1, 0);
        for (void *v = t->cgGetChild(g); v; v = t->cgGetSibling(v))
            if (vm == t->cgGetNodeName(v) || other == t->cgGetNodeName(v)) {
                t->cgSetSelectionState(v, SEL_ALL, 1);
                marked++;
            }
    }
    ASSERT_EQ(2, marked);
    run(c, 0);
    EXPECT_EQ((std::vector<int>{5014}), boxes());
    int finals = 0;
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
    for (int answer : {908, 101}) {
        SCOPED_TRACE(answer);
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
        EXPECT_EQ(1, mount->asked);
        if (answer == 908) {
            EXPECT_EQ((std::vector<int>{5014}), boxes());
            EXPECT_TRUE(queried().count("/two.txt"));
        } else {
            EXPECT_EQ((std::vector<int>{5011}), boxes());
        }
        c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
        closeSession();
        server.ctl({"knob", "clear"});
    }
}
