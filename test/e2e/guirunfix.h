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
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dcursor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"
#include "test/client/comgui/runfakes.h"
#include "test/e2e/guicasefix.h"
#include "test/tools/srvclient/clientopts.h"

namespace guirun {

using guie2e::Parent;
using guie2e::sh;
using guie2e::spit;

class GuiRunE2E : public guie2e::GuiRunCase<RunAndBackupWindows, ScriptedPrompts> {
protected:
    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        openCatalogue();
        if (HasFatalFailure())
            return;
        startServer("guirun-e2e");
        if (HasFatalFailure())
            return;
        loadPolicy(true);
        vm = dir + "/fs";
        writeOptionFiles();
        if (HasFatalFailure())
            return;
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
        makeFakes();
    }

    void loadPolicy(bool withBackupGroup)
    {
        GuiRunCase::loadPolicy(guie2e::policyHead() + (withBackupGroup ? guie2e::backupGroup() : "") +
                                  guie2e::archiveGroup());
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

    // What hvkc lists of the file space's active backup versions: their names under vm.
    std::set<std::string> queried(const std::string &kind = "backup", const std::string &extra = "")
    {
        std::string text;
        hvkc("query " + kind + " '" + vm + "/*' -subdir=yes " + extra, &text);
        return listedNames(text, false);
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
