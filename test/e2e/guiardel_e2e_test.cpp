// The GUI's archive delete against the stand-in server: the real controller, archive tree, engine and statistics with a fake window and scripted prompts; what is deleted is checked with hvkc's archive query.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/dcgactivity.h"
#include "client/comgui/dcgappst.h"
#include "client/comgui/dcgardelctl.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/dcgrtrvtree.h"
#include "client/comgui/dcursor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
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

class FakeArchiveDeleteWindow : public ArchiveDeleteWindowIf {
public:
    explicit FakeArchiveDeleteWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeArchiveDeleteWindow() override { calls->push_back("ardel destroyed"); }
    void ciHideWindow() override { calls->push_back("ardel hide"); }
    void ciShowWindow() override { calls->push_back("ardel show"); }
    void ciWindowToFront() override { calls->push_back("ardel front"); }
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    void ciInitializeWindowItems() override { calls->push_back("ardel items"); }
    void ciInitializeListboxes(DcgServerFileSystemTree *t) override
    {
        tree = t;
        calls->push_back("ardel listboxes");
    }
    void ciStatusMessage(char *) override {}
    void ciUpdateFilterStatusButton(int) override {}
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgServerFileSystemTree *tree = nullptr;
};

class ArchiveDeleteWindows : public RunWindows {
public:
    ArchiveDeleteWindowIf *createArchiveDeleteWindow() override
    {
        made++;
        window = new FakeArchiveDeleteWindow(&calls);
        return window;
    }
    FakeArchiveDeleteWindow *window = nullptr;
    int made = 0;
};

class GuiArchiveDeleteE2E : public ::testing::Test {
protected:
    apie2e::Server server;
    std::string dir, vm;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    DCursor cursor;
    DcgAppState state;
    ScriptedPrompts *prompts = nullptr;
    ArchiveDeleteWindows *windows = nullptr;
    CountingApp app;
    Parent parent;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(nlinit(repository, 20, nullptr, HV_CATALOG_DIR), 0);
        char tmpl[] = "/tmp/guiardel-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_TRUE(server.start(dir)) << apie2e::readFile(dir + "/server.log");
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", "secret"}).status);
        std::string p = "domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
                        "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
                        "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
                        "class STANDARD\n  id 2\n  description Default management class\n  space-management none\n"
                        "  archive-group STANDARD\n    id 22\n    frequency 0\n    retention 365\n"
                        "    serialization shared-static\n    mode modified\n    destination ARCHIVEPOOL\n";
        spit(dir + "/policy", p);
        ASSERT_EQ(0, server.ctl({"policy", "load", dir + "/policy"}).status);
        vm = dir + "/fs";
        ASSERT_EQ(0, symlink(HV_CATALOG_DIR "/en_US", (dir + "/en_US").c_str()));
        spit(dir + "/hvk.sys", "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " + std::to_string(server.port) +
                                   "\nNODENAME NODE1\nPASSWORDACCESS prompt\nPASSWORD secret\nVIRTUALMOUNTPOINT " + vm +
                                   "\n");
        spit(dir + "/hvk.opt", "SERVERNAME TEST\n");
        sh("mkdir -p '" + vm + "/A/s1/deep' '" + vm + "/A/s2'");
        spit(vm + "/A/top.txt", std::string(3000, 't'));
        spit(vm + "/A/s1/one.txt", "one");
        spit(vm + "/A/s1/deep/two.txt", "two");
        spit(vm + "/A/s2/three.txt", "three");
        std::string text;
        ASSERT_EQ(0, hvkc("archive '" + vm + "/A/*' -subdir=yes -description=d1", &text)) << text;
        ASSERT_EQ(0, hvkc("archive '" + vm + "/A/s1/*' -subdir=yes -description=d2", &text)) << text;
        gSoup[GSOUP_CURSOR] = &cursor;
        gSoup[GSOUP_APPSTATE] = &state;
        windows = new ArchiveDeleteWindows;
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
        std::string statement = "VIRTUALMOUNTPOINT " + vm;
        ASSERT_EQ(0u, opt->optValidateOptionStr(opt, statement.data(), 1, OPT_SRC_FILE));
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

    // The archive copies hvkc lists under A for a description: their names below the file space.
    std::set<std::string> archived(const std::string &description)
    {
        std::string text;
        hvkc("query archive '" + vm + "/A/*' -subdir=yes -description=" + description, &text);
        std::set<std::string> got;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            size_t at = l.find(vm + "/");
            size_t first = l.find_first_not_of(' ');
            if (at != std::string::npos && first != std::string::npos && isdigit((unsigned char)l[first]))
                got.insert(l.substr(at + vm.size(), l.find(' ', at) - at - vm.size()));
        }
        return got;
    }

    // A child of node by name, loading it first.
    static void *below(DcgServerRtrvFileSystemTree *t, void *node, const std::string &name)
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
    // The node of a description: the machine's child (descriptions above file spaces), or the
    // file space's child (file spaces above descriptions).
    void *description(DcgServerRtrvFileSystemTree *t, const std::string &name)
    {
        void *m = t->cgGetRoot();
        if (void *d = below(t, m, name))
            return d;
        void *fs = below(t, m, vm);
        return fs ? below(t, fs, name) : nullptr;
    }
    void openController(DcgArchiveDeleteController &c)
    {
        c.cgListenToInforms(ARDEL_OPEN, nullptr);
        ASSERT_NE(nullptr, windows->window);
        ASSERT_NE(nullptr, c.cgGetTree());
    }
    std::vector<int> boxes() { return prompts->messages(); }
};

const std::set<std::string> D2{"/A/s1", "/A/s1/deep", "/A/s1/deep/two.txt", "/A/s1/one.txt"};

TEST_F(GuiArchiveDeleteE2E, NothingMarkedAsksNothingAndDeletesNothing)
{
    openSession();
    std::set<std::string> before = archived("d1");
    DcgArchiveDeleteController c(&parent, &app, nullptr, sess);
    openController(c);
    EXPECT_EQ((std::vector<std::string>{"ardel items", "ardel listboxes"}), windows->calls);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    std::vector<int> shown = boxes();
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
    prompts->push(0);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140}), boxes());
    EXPECT_EQ(4, prompts->shown[0].kind);
    EXPECT_EQ(nullptr, windows->last);
    EXPECT_EQ(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "ardel hide"));
    EXPECT_EQ(1, c.cgGetTreeAfterRun());
    EXPECT_EQ(D2, archived("d2"));
}

// Both layouts of the archive tree: descriptions above the file spaces, and below them.
class GuiArchiveDeleteLayouts : public GuiArchiveDeleteE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(GuiArchiveDeleteLayouts, YesDeletesTheMarkedDescriptionOnly)
{
    if (!GetParam()) {
        ASSERT_EQ(0, server.ctl({"knob", "function-map-bit6", "off"}).status);
    }
    openSession();
    std::set<std::string> d1 = archived("d1");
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
    if (t->UseV2Query())
        n = below(t, n, vm);
    for (const char *part : {"/A", "/s1"}) {
        ASSERT_NE(nullptr, n) << part;
        n = below(t, n, part);
    }
    ASSERT_NE(nullptr, n);
    void *one = below(t, n, "/one.txt");
    ASSERT_NE(nullptr, one);
    t->cgSetSelectionState(one, SEL_ALL, 1);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140, 5138}), boxes());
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
    windows->calls.clear();
    c.cgListenToInforms(ACTIVITY_CLOSE, nullptr);
    EXPECT_NE(windows->calls.end(), std::find(windows->calls.begin(), windows->calls.end(), "ardel show"));
    EXPECT_TRUE(parent.codes.empty());
    // The next run follows the option again (off).
    EXPECT_EQ(0, c.cgGetTreeAfterRun());
    // A second open only raises the window.
    c.cgListenToInforms(ARDEL_OPEN, nullptr);
    EXPECT_EQ(1, windows->made);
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
    ASSERT_EQ(0, server.ctl({"knob", "archive-delete", "2"}).status);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    std::vector<int> shown = boxes();
    ASSERT_EQ(2u, shown.size()) << testing::PrintToString(shown);
    EXPECT_EQ(5140, shown[0]);
    EXPECT_EQ(DpsRCMap::ciMap(175), shown[1]);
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
    void *fs = t->UseV2Query() ? below(t, d2, vm) : d2;
    ASSERT_NE(nullptr, fs);
    void *a = below(t, fs, "/A");
    ASSERT_NE(nullptr, a);
    // A directory whose path does not fit the names the tree builds, marked after a real one.
    std::string longName = "/" + std::string(1100, 'x');
    DcgBaseNode *d = t->cgCreateDirNode(longName.data(), nullptr, nullptr, 1, SEL_NONE);
    ASSERT_NE(nullptr, d);
    void *tooLong = t->cgInsChild(a, d);
    ASSERT_NE(nullptr, tooLong);
    void *s1 = below(t, a, "/s1");
    ASSERT_NE(nullptr, s1);
    t->cgSetSelectionState(s1, SEL_ALL, 1);
    t->cgSetSelectionState(tooLong, SEL_ALL, 1);
    c.cgListenToInforms(ARDEL_RUN, nullptr);
    EXPECT_EQ((std::vector<int>{5140, DpsRCMap::ciMap(128)}), boxes());
    EXPECT_EQ(D2, archived("d2"));
    EXPECT_EQ(0, cursor.ciGetCursorState());
}
}  // namespace
