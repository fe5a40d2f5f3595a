// The common ground of the GUI controller tests against the stand-in server: a case directory of its own with a server and node NODE1 in it, the option files hvkc reads, the session the controllers use, the GUI globals, and the shell helpers.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/opt/optobj.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/ut/hvhost.h"
#include "common/ut/trace.h"
#include "test/client/comgui/guifakes.h"
#include "test/e2e/apie2e.h"
#include "test/tools/srvclient/clientopts.h"

namespace guie2e {

// The command's output with its errors; its exit status in *status (-1 when it did not exit).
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

// The controllers' parent: records the informs it gets.
class Parent : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<unsigned short> codes;
};

// The head of the STANDARD policy: domain, policy set and class, before the class's copy groups.
inline std::string policyHead()
{
    return "domain STANDARD\npolicy-set STANDARD\nactivated 2026-01-01 08:00:00\n"
           "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
           "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
           "class STANDARD\n  id 2\n  description Default management class\n  space-management none\n";
}
inline std::string backupGroup()
{
    return "  backup-group STANDARD\n    id 21\n    frequency 0\n    versions 10\n    versions-deleted 10\n"
           "    retain-extra 100\n    retain-only 100\n    serialization shared-static\n    mode modified\n"
           "    destination BACKUPPOOL\n";
}
inline std::string archiveGroup()
{
    return "  archive-group STANDARD\n    id 22\n    frequency 0\n    retention 365\n"
           "    serialization shared-static\n    mode modified\n    destination ARCHIVEPOOL\n";
}

class GuiServerCase : public ::testing::Test {
protected:
    // The session's requests answered through the case's prompts, as in hvk.
    GuiServerCase() { guiInstallHost(nullptr); }
    ~GuiServerCase() override { hvSetHost(nullptr); }

    apie2e::Server server;
    std::string dir, vm;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    DCursor cursor;
    DcgAppState state;

    // The case directory /tmp/<prefix>-XXXXXX, its server and the node NODE1.
    void startServer(const char *prefix)
    {
        std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
        std::vector<char> tmpl(name.begin(), name.end());
        tmpl.push_back('\0');
        ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
        dir = tmpl.data();
        ASSERT_TRUE(server.start(dir)) << apie2e::readFile(dir + "/server.log");
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", "secret"}).status);
    }

    void loadPolicy(const std::string &text)
    {
        spit(dir + "/policy", text);
        auto pol = server.ctl({"policy", "load", dir + "/policy"});
        ASSERT_EQ(0, pol.status) << pol.out;
    }

    // The catalogue link and the option files of hvkc runs in dir: the system file points at the
    // server as NODE1 with vm as virtual mount point; the user file holds userOptions.
    void writeOptionFiles(const std::string &userOptions = "")
    {
        ASSERT_EQ(0, symlink(HV_CATALOG_DIR "/en_US", (dir + "/en_US").c_str()));
        spit(dir + "/hvk.sys", "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " + std::to_string(server.port) +
                                   "\nNODENAME NODE1\nPASSWORDACCESS prompt\nPASSWORD secret\nVIRTUALMOUNTPOINT " + vm +
                                   "\n");
        spit(dir + "/hvk.opt", "SERVERNAME TEST\n" + userOptions);
    }

    void setGlobals()
    {
        gSoup.cursor = &cursor;
        gSoup.appState = &state;
    }

    // The case's end once its session and server are gone: the globals, then the directory (the
    // server's log shown first when the test failed).
    void removeCase()
    {
        gSoup.cursor = nullptr;
        gSoup.appState = nullptr;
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

    // The option object pointed at the server as NODE1, global as the session expects.
    void newOptions()
    {
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        tcli::pointAtServer(opt->values, server.port, "NODE1", "secret");
    }

    // The statements as from the options file, then the session signed on and made current.
    void openSessionWith(const std::vector<std::string> &statements)
    {
        for (std::string statement : statements)
            ASSERT_EQ(0u, opt->optValidateOptionStr(opt, statement.data(), 1, OPT_SRC_FILE)) << statement;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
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

    // The names below vm of the object lines (they begin with the size) hvkc's query printed;
    // whole lines from the name on unless nameOnly, which stops at the next blank.
    std::set<std::string> listedNames(const std::string &text, bool nameOnly) const
    {
        std::set<std::string> got;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            size_t at = l.find(vm + "/");
            size_t first = l.find_first_not_of(' ');
            if (at == std::string::npos || first == std::string::npos || !isdigit((unsigned char)l[first]))
                continue;
            got.insert(nameOnly ? l.substr(at + vm.size(), l.find(' ', at) - at - vm.size()) : l.substr(at + vm.size()));
        }
        return got;
    }

    // A child or pet of node by name, loading it first.
    template <class Tree> static void *below(Tree *t, void *node, const std::string &name)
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
};

// A case that runs a controller: the built catalogue (the boxes and progress windows show its
// texts), the fake windows and scripted prompts in use, the application that defers deletions,
// and the controller's parent.
template <class Windows, class Prompts> class GuiRunCase : public GuiServerCase {
protected:
    Prompts *prompts = nullptr;
    Windows *windows = nullptr;
    CountingApp app;
    Parent parent;
    std::vector<std::string> extraOptions;   // statements of the next session's options

    void openCatalogue()
    {
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(nlinit(repository, 20, nullptr, HV_CATALOG_DIR), 0);
    }

    // Made last: these are the seams in use.
    void makeFakes()
    {
        setGlobals();
        windows = new Windows;
        prompts = new Prompts;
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
        removeCase();
    }

    // The option object with vm as virtual mount point and the extra statements.
    void newSessionOptions()
    {
        newOptions();
        if (HasFatalFailure())
            return;
        std::vector<std::string> statements{"VIRTUALMOUNTPOINT " + vm};
        statements.insert(statements.end(), extraOptions.begin(), extraOptions.end());
        openSessionWith(statements);
    }

    void openSession()
    {
        newSessionOptions();
        if (HasFatalFailure())
            return;
        state.cgSetCurrentSession(sess);
    }
};

}  // namespace guie2e
