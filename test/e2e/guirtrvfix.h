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
#include "client/comgui/run/dcgactivity.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/delete/dcgardelctl.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/restore/dcgrtrvctl.h"
#include "client/comgui/tree/dcgrtrvtree.h"
#include "client/comgui/shared/dcursor.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"
#include "test/client/comgui/restfakes.h"
#include "test/e2e/guicasefix.h"
#include "test/tools/srvclient/clientopts.h"

namespace rtrvfix {

using guie2e::Parent;
using guie2e::sh;
using guie2e::spit;

// Records what the archive-delete and retrieve controllers do to their windows, and prepares the
// server data they work on. The fake windows append a word for most calls to one log, owned by the
// factory that makes them, and keep the pointers they are given, so a test can check both the
// order of calls and the objects passed. The log has to outlive the windows, because their
// destructors write to it as well. ArchiveFixture starts the server, loads the policy, archives
// the tree and creates the fakes, in that order, before a test opens its session.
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

// Works like the archive-delete fake, with the retrieve options in addition: the pointer given to
// ciInitializeOptions is kept and handed back by ciGetOptions, and it is null until then.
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
    // Borrowed, like the controller and the options: the window deletes none of them.
    DcgServerFileSystemTree *tree = nullptr;
};

// Hands out fake windows and remembers the newest of each kind, so a test can reach a window that
// the controller asked for.
class ArchiveDeleteWindows : public RestWindows {
public:
    RetrieveWindowIf *createRetrieveWindow() override
    {
        // Counting the windows lets a test tell a second window from the first one being raised
        // again.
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

class ArchiveFixture : public guie2e::GuiRunCase<ArchiveDeleteWindows, RestPrompts> {
protected:
    void SetUp() override
    {
        // Trace is global and would carry settings over from an earlier test in the same process.
        memset(Trace, 0, sizeof(Trace));
        openCatalogue();
        // A failed ASSERT inside a helper leaves only that helper, so SetUp has to ask after each
        // step and stop by itself.
        if (HasFatalFailure())
            return;
        startServer("guiardel-e2e");
        if (HasFatalFailure())
            return;
        loadPolicy(guie2e::policyHead() + guie2e::archiveGroup());
        if (HasFatalFailure())
            return;
        // Also the name of the file space node, by which description() and the tests look it up in
        // the tree.
        vm = dir + "/fs";
        writeOptionFiles();
        if (HasFatalFailure())
            return;
        // The directories come first, since the files below are written into them.
        sh("mkdir -p '" + vm + "/A/s1/deep' '" + vm + "/A/s2'");
        spit(vm + "/A/top.txt", std::string(3000, 't'));
        spit(vm + "/A/s1/one.txt", "one");
        spit(vm + "/A/s1/deep/two.txt", "two");
        spit(vm + "/A/s2/three.txt", "three");
        std::string text;
        // d1 takes the four files of A, d2 only one.txt and deep/two.txt below s1, so those two
        // have a copy under each description.
        ASSERT_EQ(0, hvkc("archive '" + vm + "/A/*' -subdir=yes -description=d1", &text)) << text;
        ASSERT_EQ(0, hvkc("archive '" + vm + "/A/s1/*' -subdir=yes -description=d2", &text)) << text;
        makeFakes();
    }

    // The archive copies hvkc lists under A for a description: their names below the file space.
    std::set<std::string> archived(const std::string &description)
    {
        // The result is a set: a name with several archive copies under the description counts
        // once.
        std::string text;
        hvkc("query archive '" + vm + "/A/*' -subdir=yes -description=" + description, &text);
        return listedNames(text, true);
    }

    // The node of a description: the machine's child (descriptions above file spaces), or the
    // file space's child (file spaces above descriptions).
    void *description(DcgServerRtrvFileSystemTree *t, const std::string &name)
    {
        // Needs no question about the layout: d1 is first sought as a child of the root, and only
        // if it is not there as a child of the file space vm. Null means that neither place has
        // it.
        void *m = t->cgGetRoot();
        if (void *d = below(t, m, name))
            return d;
        void *fs = below(t, m, vm);
        return fs ? below(t, fs, name) : nullptr;
    }
    // Sends the open inform and checks that it produced both a window and a tree. It is void
    // because of the ASSERT macros.
    void openController(DcgArchiveDeleteController &c)
    {
        c.cgListenToInforms(ARDEL_OPEN, nullptr);
        ASSERT_NE(nullptr, windows->window);
        ASSERT_NE(nullptr, c.cgGetTree());
    }
    // Message numbers of the boxes shown so far. Tests compare the whole vector, so an unexpected
    // extra box fails them as surely as a missing one.
    std::vector<int> boxes() { return prompts->messages(); }
};
}  // namespace rtrvfix
