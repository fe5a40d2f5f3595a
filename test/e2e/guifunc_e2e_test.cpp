// The file-space delete and policy controllers against the stand-in server: the dialog's marks and answers come from a script, the server's side is read back with hvkserv ctl.
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <map>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/delete/dcgfsdel.h"
#include "client/comgui/access/dcgmgmtcl.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/ut/hvlnklst.h"
#include "common/ut/trace.h"
#include "test/e2e/apie2e.h"
#include "test/e2e/guicasefix.h"

namespace {

// One thing a prompt showed: a catalogue number, or a formatted text with its kind.
struct Shown {
    int msgno;
    std::string text;
    int kind;
};

// Questions (kind 4) answer from a queue (empty: Yes); the file-space dialog runs a script.
class ScriptPrompts : public GuiPrompts {
public:
    std::deque<int> answers;
    // Questions that name one of these texts are answered No, before the queue is asked.
    std::vector<std::string> refuse;
    std::vector<Shown> shown;
    std::function<int(DcgBaseController *, DcgServerFileSystemTree *)> dialog;
    int dialogs = 0;

    int alertString(const char *text, int kind, const char *) override
    {
        shown.push_back({0, text ? text : "", kind});
        if (kind != 4 && kind != 2)
            return 1;
        for (const std::string &r : refuse)
            if (std::string(text ? text : "").find(r) != std::string::npos)
                return 0;
        int a = answers.empty() ? 1 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
    int alertNLS(unsigned short msgno, int kind, const char *) override
    {
        shown.push_back({msgno, "", kind});
        return 1;
    }
    int doLoginDialog(char *, uint16, char *, uint16, hvBool_t) override { return 101; }
    int doPassword(const char *, char *, uint16) override { return 101; }
    int doChangePassword(const char *, char *, char *, uint16, hvBool_t) override { return 101; }
    int doOpenRegistration(const char *, char *, uint16, char *, uint16) override { return 101; }
    int doConnectionInfo(loginStruct_t *) override { return 0; }
    void doPreferencesError(const char *, const char *, const char *, const char *, const char *) override {}
    void doAboutBox(GuiWindow *) override {}
    int selectPath(char *, const char *) override { return 101; }
    int ciDoFilespaceDelete(DcgBaseController *c, DcgServerFileSystemTree *t) override
    {
        dialogs++;
        return dialog ? dialog(c, t) : 101;
    }
    std::vector<int> messages() const
    {
        std::vector<int> out;
        for (const Shown &s : shown)
            if (s.msgno)
                out.push_back(s.msgno);
        return out;
    }
    int questions() const
    {
        int n = 0;
        for (const Shown &s : shown)
            n += s.kind == 4;
        return n;
    }
};

bool authorised = true;
int isAuthorised() { return authorised ? 1 : 0; }

class GuiFuncE2E : public guie2e::GuiServerCase {
protected:
    ScriptPrompts prompts;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
        char repository[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(nlinit(repository, 20, nullptr, HV_TEST_CATALOG_DIR), 0);
        ASSERT_NO_FATAL_FAILURE(startServer("guifunc-e2e"));
        setGlobals();
        authorised = true;
        const DcgFsDelCalls calls = {CheckSession, cuFSDelCall, isAuthorised};
        DcgFilespaceDeleteController::cgSetCalls(&calls);
    }

    static RetCode cuFSDelCall(Sess_o *s, uint32 fsID, uint8 kind);

    void TearDown() override
    {
        DcgFilespaceDeleteController::cgSetCalls(nullptr);
        closeSession();
        server.stop();
        nlterm();
        destroyNlsGlobalObject();
        removeCase();
    }

    // NODE1's session, current for the controllers.
    void openSession()
    {
        ASSERT_NO_FATAL_FAILURE(newOptions());
        ASSERT_NO_FATAL_FAILURE(openSessionWith({}));
        state.cgSetCurrentSession(sess);
    }

    void addFs(const std::string &name)
    {
        auto r = server.ctl({"filespace", "add", "NODE1", name});
        ASSERT_EQ(0, r.status) << r.out;
    }

    // The names hvkserv ctl lists for the node, in its order.
    std::string listed() { return server.ctl({"filespace", "list", "NODE1"}).out; }
    bool has(const std::string &fs) { return listed().find(fs + " ") != std::string::npos || listed().find(fs + "\n") != std::string::npos; }

    // The dialog marks the named file spaces (the machine itself for "*") and presses Delete.
    void markAndDelete(std::vector<std::string> names)
    {
        prompts.dialog = [names](DcgBaseController *c, DcgServerFileSystemTree *t) {
            void *root = t->cgGetRoot();
            for (const std::string &n : names) {
                if (n == "*") {
                    t->cgSetSelectionState(root, SEL_ALL, 1);
                    continue;
                }
                for (void *v = t->cgGetChild(root); v; v = t->cgGetSibling(v))
                    if (n == t->cgGetNodeName(v))
                        t->cgSetSelectionState(v, SEL_ALL, 1);
            }
            c->cgListenToInforms(FSDEL_DELETE, nullptr);
            return 0;
        };
    }

    void run()
    {
        DcgFilespaceDeleteController c(nullptr, nullptr, nullptr, sess);
        c.cgListenToInforms(FSDEL_OPEN, nullptr);
    }
};

std::vector<uint32> deleted;
RetCode GuiFuncE2E::cuFSDelCall(Sess_o *s, uint32 fsID, uint8 kind)
{
    deleted.push_back(fsID);
    return cuFSDel(s, fsID, kind);
}

}  // namespace

TEST_F(GuiFuncE2E, FileSpaceDeleteAsksPerFileSpaceAndStopsAtNo)
{
    for (const char *fs : {"/fsA", "/fsB", "/fsC"})
        ASSERT_NO_FATAL_FAILURE(addFs(fs));
    ASSERT_NO_FATAL_FAILURE(openSession());
    deleted.clear();
    markAndDelete({"/fsA", "/fsB", "/fsC"});
    // The file spaces come in the tree's order: whichever is asked second is refused.
    std::vector<std::string> asked;
    prompts.answers = {1, 0};
    run();
    for (const Shown &sh : prompts.shown)
        if (sh.kind == 4)
            for (const char *fs : {"/fsA", "/fsB", "/fsC"})
                if (sh.text.find(std::string(fs) + " ") != std::string::npos)
                    asked.push_back(fs);
    EXPECT_EQ(1, prompts.dialogs);
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(std::vector<int>{5132}, prompts.messages());
    ASSERT_EQ(4u, prompts.shown.size());
    // The first is confirmed as deleted by name in an information box.
    EXPECT_EQ(3, prompts.shown[1].kind);
    EXPECT_NE(std::string::npos, prompts.shown[1].text.find(asked[0]));
    EXPECT_EQ(1u, deleted.size());
    for (const char *fs : {"/fsA", "/fsB", "/fsC"})
        EXPECT_EQ(fs != asked[0], has(fs)) << fs << "\n" << listed();
}

TEST_F(GuiFuncE2E, FileSpaceDeleteNeedsAuthorityAndASelection)
{
    ASSERT_NO_FATAL_FAILURE(addFs("/fsA"));
    ASSERT_NO_FATAL_FAILURE(openSession());
    deleted.clear();
    // Not the authorised user, no node name of its own: nothing is asked, nothing goes.
    authorised = false;
    markAndDelete({"/fsA"});
    run();
    EXPECT_EQ(std::vector<int>{5157}, prompts.messages());
    EXPECT_EQ(0, prompts.questions());
    // A node name set for this client (the override) lets it go on to the server.
    opt->values->virtualMachine = 1;
    prompts.shown.clear();
    prompts.answers = {0};
    run();
    EXPECT_EQ(std::vector<int>{5132}, prompts.messages());
    opt->values->virtualMachine = 0;
    authorised = true;
    // Nothing marked, or only the machine row without its file spaces loaded below it.
    prompts.shown.clear();
    markAndDelete({});
    run();
    EXPECT_EQ(std::vector<int>{5130}, prompts.messages());
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(has("/fsA"));
}

TEST_F(GuiFuncE2E, FileSpaceDeleteOfTheWholeMachineOffersEachFileSpace)
{
    for (const char *fs : {"/fsA", "/fsB"})
        ASSERT_NO_FATAL_FAILURE(addFs(fs));
    ASSERT_NO_FATAL_FAILURE(openSession());
    deleted.clear();
    markAndDelete({"*"});
    prompts.answers = {1, 1};
    run();
    EXPECT_EQ(2, prompts.questions());
    EXPECT_EQ(2u, deleted.size());
    EXPECT_FALSE(has("/fsA"));
    EXPECT_FALSE(has("/fsB"));
}

TEST_F(GuiFuncE2E, FileSpaceDeleteRefusedByTheServerShows5134AndGoesOn)
{
    for (const char *fs : {"/fsA", "/fsB"})
        ASSERT_NO_FATAL_FAILURE(addFs(fs));
    ASSERT_NO_FATAL_FAILURE(openSession());
    ASSERT_EQ(0, server.ctl({"knob", "backup-delete", "2"}).status);
    deleted.clear();
    markAndDelete({"/fsA", "/fsB"});
    prompts.answers = {1, 1};
    run();
    EXPECT_EQ(2, prompts.questions());
    EXPECT_EQ((std::vector<int>{5134, 5134}), prompts.messages());
    EXPECT_EQ(2u, deleted.size());
    EXPECT_TRUE(has("/fsA"));
    EXPECT_TRUE(has("/fsB"));
}

namespace {
const char policySet[] =
    "domain OFFICE\npolicy-set WEEKDAYS\nactivated 2026-03-04 05:06:07\n"
    "default-class STANDARD\ndefault-class-id 1\ngrace-class-id 9\n"
    "grace-backup-retention 30\ngrace-archive-retention 365\n\n"
    "class STANDARD\n  id 2\n  description Default management class\n"
    "  space-management none\n  backup-group STANDARD\n    id 21\n    frequency 0\n"
    "    versions 10000\n    versions-deleted 9999\n    retain-extra 30\n"
    "    retain-only 60\n    serialization shared-static\n    mode modified\n"
    "    destination BACKUPPOOL\n  archive-group STANDARD\n    id 22\n    frequency 0\n"
    "    retention 365\n    serialization shared-static\n    mode absolute\n"
    "    destination ARCHIVEPOOL\n\n"
    "class ARCHONLY\n  id 4\n  description Archives only\n  space-management none\n"
    "  archive-group STANDARD\n    id 42\n    frequency 0\n    retention 10000\n"
    "    serialization static\n    mode modified\n    destination ARCHIVEPOOL\n\n"
    "class NOGROUPS\n  id 5\n  description Nothing kept\n  space-management none\n";

// label -> value of the controller's detail lines, and their labels in order.
std::map<std::string, std::string> lines(DcgMgmtClassController &c, std::vector<std::string> *order = nullptr)
{
    std::map<std::string, std::string> out;
    LinkedList_t *l = c.cgGetDetailLines();
    for (llNode_t *n = l ? l->llGetNextItem(l, nullptr) : nullptr; n; n = l->llGetNextItem(l, n)) {
        auto *p = static_cast<DcgPolicyLine *>(l->llGetData(l, n));
        out[p->label] = p->value;
        if (order)
            order->push_back(p->label);
    }
    return out;
}

std::vector<std::string> classes(DcgMgmtClassController &c)
{
    std::vector<std::string> out;
    LinkedList_t *l = c.cgGetClassList();
    for (llNode_t *n = l ? l->llGetNextItem(l, nullptr) : nullptr; n; n = l->llGetNextItem(l, n))
        out.push_back(static_cast<const char *>(l->llGetData(l, n)));
    return out;
}

std::string msg(unsigned n)
{
    char b[NL_MSGTEXT_SIZE];
    nlsnprintf(b, sizeof b, n);
    return b;
}
}  // namespace

TEST_F(GuiFuncE2E, PolicyTextsFollowTheServersPolicySet)
{
    std::ofstream(dir + "/policy") << policySet;
    auto load = server.ctl({"policy", "load", dir + "/policy"});
    ASSERT_EQ(0, load.status) << load.out;
    ASSERT_NO_FATAL_FAILURE(openSession());
    DcgMgmtClassController c(nullptr, nullptr, nullptr, sess);
    ASSERT_EQ(0, c.cgGetPolicyInfo());
    EXPECT_STREQ("OFFICE", c.cgGetDomainName());
    EXPECT_STREQ("WEEKDAYS", c.cgGetPolicySetName());
    EXPECT_STREQ("STANDARD", c.cgGetDefaultClassName());
    EXPECT_NE(nullptr, strstr(c.cgGetActivationLine(), "05:06:07")) << c.cgGetActivationLine();
    EXPECT_EQ((std::vector<std::string>{"ARCHONLY", "NOGROUPS", "STANDARD"}), classes(c));
    EXPECT_EQ(2, c.cgGetDefaultClassIndex());

    // The default class: 10000 is "no limit", 9999 the number with its separator.
    ASSERT_EQ(0, c.cgGetMgmtClassInfo(2));
    std::vector<std::string> order;
    auto l = lines(c, &order);
    EXPECT_EQ("STANDARD", l[msg(15925)]);
    EXPECT_EQ("Default management class", l[msg(15926)]);
    EXPECT_EQ(msg(15942), l[msg(15931)]);
    EXPECT_EQ("9,999", l[msg(15932)]);
    EXPECT_EQ("30 days", l[msg(15933)]);
    EXPECT_EQ(msg(15946), l[msg(15935)]);
    EXPECT_EQ(msg(15950), l[msg(15936)]);
    EXPECT_EQ("ARCHIVEPOOL", l[msg(15937)]);
    // Class, description, the backup section's eleven lines, the archive section's eight.
    EXPECT_EQ(21u, order.size());

    // An archive-only class has no backup section; its retention of 10000 has no limit either.
    ASSERT_EQ(0, c.cgGetMgmtClassInfo(0));
    order.clear();
    l = lines(c, &order);
    EXPECT_EQ(10u, order.size());
    EXPECT_EQ(msg(15952), l[msg(15929)]);
    EXPECT_EQ(msg(15942), l[msg(15938)]);
    EXPECT_EQ(0u, l.count(msg(15931)));
    // A class without copy groups: its name and description only; past the end nothing.
    ASSERT_EQ(0, c.cgGetMgmtClassInfo(1));
    order.clear();
    lines(c, &order);
    EXPECT_EQ((std::vector<std::string>{msg(15925), msg(15926)}), order);
    ASSERT_EQ(0, c.cgGetMgmtClassInfo(7));
    EXPECT_TRUE(lines(c).empty());
}

TEST_F(GuiFuncE2E, PolicyDefaultIndexAndLongTexts)
{
    ASSERT_NO_FATAL_FAILURE(openSession());
    DcgMgmtClassController c(nullptr, nullptr, nullptr, sess);
    ASSERT_EQ(0, c.cgGetPolicyInfo());
    // A default class the list does not hold selects the first class.
    PolicyObject *policy = sess->sessGetPolicy(sess);
    polHdr_t *hdr = policy->psqGetPolHdr(policy, 0);
    ASSERT_NE(nullptr, hdr);
    char missing[] = "NOSUCHCLASS";
    char *was = hdr->defaultMCName;
    hdr->defaultMCName = missing;
    ASSERT_EQ(0, c.cgGetPolicyInfo());
    hdr->defaultMCName = was;
    EXPECT_EQ(0, c.cgGetDefaultClassIndex());
    EXPECT_STREQ("NOSUCHCLASS", c.cgGetDefaultClassName());

    // A label text longer than the line's room is cut at 99 bytes, within its buffer.
    ASSERT_EQ(0, c.cgGetMgmtClassInfo(0));
    const std::string longText = msg(15882);
    ASSERT_GT(longText.size(), size_t(MGMT_TEXT_SIZE));
    c.AddStringLine(15882, "");
    std::vector<std::string> order;
    auto l = lines(c, &order);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(longText.substr(0, MGMT_TEXT_SIZE - 1), order.back());
    // An empty value shows as one blank.
    EXPECT_EQ(" ", l[order.back()]);
    // The same for a number's format.
    c.cgGetMgmtClassInfo(0);
    c.AddNumLine(15925, 9999, 0, 0, 15882);
    order.clear();
    l = lines(c, &order);
    EXPECT_EQ(longText.substr(0, MGMT_TEXT_SIZE - 1), l[order.back()]);
}
