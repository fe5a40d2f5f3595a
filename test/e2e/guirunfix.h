// The fixture of the GUI's run tests against the stand-in server: a server and node of its own, a file space under a virtual mount point, the session, and the fake windows and scripted prompts the controllers use.
#pragma once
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

namespace guirun {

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

}  // namespace guirun
