// The fixture of the GUI's archive-delete and retrieve tests against the stand-in server: a server with a node and an archive policy, a tree A archived under two descriptions by hvkc, a session, the fake windows and the scripted prompts.
#pragma once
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
#include "client/comgui/dcgrtrvctl.h"
#include "client/comgui/dcgrtrvtree.h"
#include "client/comgui/dcursor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"
#include "test/client/comgui/restfakes.h"
#include "test/e2e/apie2e.h"
#include "test/tools/srvclient/clientopts.h"

namespace rtrvfix {

inline std::string sh(const std::string &cmd, int *status = nullptr)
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

inline void spit(const std::string &path, const std::string &data)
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

class FakeRetrieveWindow : public RetrieveWindowIf {
public:
    explicit FakeRetrieveWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeRetrieveWindow() override { calls->push_back("retrieve destroyed"); }
    void ciHideWindow() override { calls->push_back("retrieve hide"); }
    void ciShowWindow() override { calls->push_back("retrieve show"); }
    void ciWindowToFront() override { calls->push_back("retrieve front"); }
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    void ciInitializeOptions(DcgRestOptions *o) override
    {
        options = o;
        calls->push_back("retrieve options");
    }
    DcgRestOptions *ciGetOptions() override { return options; }
    void ciInitializeWindowItems() override { calls->push_back("retrieve items"); }
    void ciInitializeListboxes(DcgServerFileSystemTree *t) override
    {
        tree = t;
        calls->push_back("retrieve listboxes");
    }
    void ciStatusMessage(char *) override {}
    void ciUpdateFilterStatusButton(int) override {}
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgRestOptions *options = nullptr;
    DcgServerFileSystemTree *tree = nullptr;
};

class ArchiveDeleteWindows : public RestWindows {
public:
    RetrieveWindowIf *createRetrieveWindow() override
    {
        retrieveMade++;
        retrieve = new FakeRetrieveWindow(&calls);
        return retrieve;
    }
    FakeRetrieveWindow *retrieve = nullptr;
    int retrieveMade = 0;
    ArchiveDeleteWindowIf *createArchiveDeleteWindow() override
    {
        made++;
        window = new FakeArchiveDeleteWindow(&calls);
        return window;
    }
    FakeArchiveDeleteWindow *window = nullptr;
    int made = 0;
};

class ArchiveFixture : public ::testing::Test {
protected:
    apie2e::Server server;
    std::string dir, vm;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    DCursor cursor;
    DcgAppState state;
    RestPrompts *prompts = nullptr;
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
        prompts = new RestPrompts;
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
}  // namespace rtrvfix
