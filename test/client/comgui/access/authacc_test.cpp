// The access rules model and the authorisation controller over a fake server: checks, reading, writing in the order revoke then grant, failures kept pending.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/access/dcgauthacc.h"
#include "client/comgui/access/dcgauthctl.h"
#include "client/comgui/shared/dunxtext.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmspec.h"
#include "test/client/comgui/comguifix.h"

namespace {

struct ServerRule {
    uint8 kind;
    std::string node, user, hl, ll;
    uint32 fsID;
};

// The server side: rules by id, and what the next calls answer.
struct FakeServer {
    std::map<uint32, ServerRule> rules;
    uint32 nextId = 1;
    std::vector<std::string> log;        // "del 3", "def 11 NODE1 /home/b/*"
    std::set<uint32> failDel;            // rule ids whose deletion is refused
    std::set<std::string> failDef;       // nodes whose grant is refused
    int validate = LIST_ACCESS_VALID;
    RetCode listEnd = 121;
    std::vector<ServerRule> listing;
    size_t listed = 0;
};
FakeServer *server = nullptr;

RetCode fCheck(Sess_o *, uint32) { return 0; }
RetCode fTable(CorrSTable *) { return 0; }
const char *fName(CorrSTable *, uint32 fsID) { return fsID == 4 ? "/home" : fsID == 5 ? "/" : nullptr; }
RetCode fQry(Sess_o *)
{
    server->listing.clear();
    for (auto &[id, r] : server->rules)
        server->listing.push_back(r);
    server->listed = 0;
    return 0;
}
RetCode fResp(Sess_o *, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize, char *user, size_t userSize, fileSpec_t *spec)
{
    if (server->listed >= server->listing.size())
        return server->listEnd;
    auto it = server->rules.begin();
    std::advance(it, long(server->listed));
    const ServerRule &r = server->listing[server->listed++];
    *ruleId = it->first;
    *kind = r.kind;
    snprintf(node, nodeSize, "%s", r.node.c_str());
    snprintf(user, userSize, "%s", r.user.c_str());
    fmSetPathName(spec, r.hl.c_str());
    fmSetFileName(spec, r.ll.c_str());
    fmSetfsID(spec, r.fsID);
    return 0;
}
RetCode fDef(Sess_o *, uint8 kind, const char *node, const char *user, const fileSpec_t *spec)
{
    server->log.push_back("def " + std::to_string(kind) + " " + node + " " + user + " " + spec->fs + spec->hl + spec->ll);
    if (server->failDef.count(node))
        return 175;
    server->rules[server->nextId++] = {kind, node, user, spec->hl, spec->ll, spec->fsID};
    return 0;
}
RetCode fDel(Sess_o *, uint32 id)
{
    server->log.push_back("del " + std::to_string(id));
    if (server->failDel.count(id))
        return 2;
    server->rules.erase(id);
    return 0;
}
int fValidate(Sess_o *, int, fileSpec_t **spec, CorrSTable *, const char *)
{
    *spec = fmNewFileSpec("/home", "/b/", "/*");
    return server->validate;
}
fileSpec_t *fParse(const char *operand, const char *, char *, CorrSTable *, Sess_o *)
{
    if (strstr(operand, "{"))
        return nullptr;
    std::string p = operand;
    size_t slash = p.rfind('/');
    return fmNewFileSpec("/home", p.substr(5, slash - 5).c_str(), p.substr(slash).c_str());
}
const DcgAuthorisationCalls fakeCalls = {fCheck, fTable, fName, fQry, fResp, fDef, fDel, fValidate, fParse};

struct AccessTest : GuiLogicTest {
    FakeServer fake;
    Sess_o *sess = nullptr;
    DcgAppState *state = nullptr;
    void SetUp() override
    {
        GuiLogicTest::SetUp();
        server = &fake;
        DcgAuthorisationAccess::cgSetCalls(&fakeCalls);
        sess = new_SessionObject(nullptr);
        sess->sessSetString(sess, SATTR_NODENAME, "NODE2");
        sess->sessSetString(sess, SATTR_OWNER, "bob");
        state = new DcgAppState;
        state->cgSetCurrentSession(sess);
        gSoup.appState = state;
    }
    void TearDown() override
    {
        gSoup.appState = nullptr;
        delete state;
        delete_SessionObject(sess);
        DcgAuthorisationAccess::cgSetCalls(nullptr);
        server = nullptr;
        GuiLogicTest::TearDown();
    }
    static DcgAuthorisationAccessEntry *rule(const char *node, const char *path, const char *name, int type = 0,
                                             const char *user = "")
    {
        auto *e = new DcgAuthorisationAccessEntry;
        e->cgSetNode(node);
        e->cgSetUser(user);
        e->cgSetPath(path);
        e->cgSetFileName(name);
        e->type = type;
        return e;
    }
};

TEST_F(AccessTest, MakeFileString)
{
    struct Case {
        const char *path, *name, *out;
    } cases[] = {
        {"", "", "*"},          {"*", "*", "*"},          {"/home/b", "", "/home/b/*"},
        {"/home/b", "x.txt", "/home/b/x.txt"}, {"/home/b", "/x", "/home/b/x"}, {"*", "a", "*/a"},
        {"/home/b/", "", "/home/b/*"}, {"/home/b/", "x", "/home/b/x"},
    };
    for (const Case &c : cases) {
        DcgAuthorisationAccessEntry e;
        e.cgSetPath(c.path);
        e.cgSetFileName(c.name);
        char out[256];
        DcgAuthorisationAccess::MakeFileString(&e, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.path << " " << c.name;
    }
}

TEST_F(AccessTest, DuplicatesAndServerChecks)
{
    DcgAuthorisationAccess model;
    ASSERT_EQ(model.cgAddEntry(rule("NODE1", "/home/b", "*"), 1), 1);
    EXPECT_EQ(model.cgAddEntry(rule("NODE1", "/home/b", "*"), 1), 0);
    struct Case {
        int validate, type, msgno;
    } cases[] = {{LIST_ACCESS_NO_FS, 0, 15791},     {LIST_ACCESS_NO_FS, 1, 15792},  {LIST_ACCESS_NOTHING, 0, 15794},
                 {LIST_ACCESS_NOTHING, 1, 15795},   {LIST_ACCESS_QRY_FAILED, 0, 15793},
                 {LIST_ACCESS_BAD_OPERAND, 0, 5082}};
    for (const Case &c : cases) {
        fake.validate = c.validate;
        EXPECT_EQ(model.cgAddEntry(rule("NODE3", "/home/c", "*", c.type), 1), 0);
    }
    fake.validate = LIST_ACCESS_VALID;
    EXPECT_EQ(model.cgAddEntry(rule("", "/home/c", "*"), 1), 0);
    EXPECT_EQ(prompts.messages(), (std::vector<int>{15790, 15791, 15792, 15794, 15795, 15793, 5082, 15796}));
    EXPECT_EQ(model.cgGetEntryCount(), 1);
    // A refused change keeps the old rule.
    fake.validate = LIST_ACCESS_NOTHING;
    EXPECT_EQ(model.cgChangeEntry(0, rule("NODE1", "/home/b/sub", "*")), 0);
    EXPECT_STREQ(model.cgGetEntry(0)->path, "/home/b");
    // The arrays grow past their first ten slots.
    fake.validate = LIST_ACCESS_VALID;
    for (int i = 0; i < 25; i++)
        ASSERT_EQ(model.cgAddEntry(rule(("N" + std::to_string(i)).c_str(), "/home/b", "*"), 1), 1);
    EXPECT_EQ(model.cgGetEntryCount(), 26);
}

TEST_F(AccessTest, ReadShowsAnyUserAndTheEverythingRule)
{
    fake.rules[7] = {CU_RULE_BACKUP, "NODE1", "", "/b/", "/*", 4};
    fake.rules[8] = {CU_RULE_ARCHIVE, "NODE3", "carol", "*", "/*", 0};
    fake.rules[9] = {CU_RULE_BACKUP, "NODE4", "", "/etc/", "/x", 5};
    DcgAuthorisationAccess model;
    ASSERT_EQ(model.cgReadEntries(), 0);
    ASSERT_EQ(model.cgGetEntryCount(), 3);
    DcgAuthorisationAccessEntry *a = model.cgGetEntry(0), *b = model.cgGetEntry(1), *c = model.cgGetEntry(2);
    EXPECT_STREQ(a->path, "/home/b/");
    EXPECT_STREQ(a->fileName, "*");
    EXPECT_EQ(std::string(a->user), std::string(dUnxTextGet(15526)));
    EXPECT_EQ(a->stored, 1);
    EXPECT_EQ(a->ruleId, 7u);
    EXPECT_EQ(b->type, 1);
    EXPECT_STREQ(b->path, "*");
    EXPECT_STREQ(b->fileName, "*");
    EXPECT_STREQ(c->path, "/etc/");
    EXPECT_STREQ(c->fileName, "x");
    // A failed read is reported.
    fake.listEnd = 136;
    DcgAuthorisationAccess broken;
    EXPECT_EQ(broken.cgReadEntries(), 136);
}

TEST_F(AccessTest, WriteRevokesFirstAndKeepsFailuresPending)
{
    fake.rules[1] = {CU_RULE_BACKUP, "NODE1", "", "/b/", "/*", 4};
    fake.nextId = 2;
    DcgAuthorisationAccess model;
    ASSERT_EQ(model.cgReadEntries(), 0);
    // Deleted and added again unchanged in one opening: the rule stays granted.
    model.cgDeleteEntry(0);
    ASSERT_EQ(model.cgAddEntry(rule("NODE1", "/home/b/", "*", 0, dUnxTextGet(15526)), 1), 1);
    ASSERT_EQ(model.cgWriteEntries(), 0);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"del 1", "def 11 NODE1  /home/b/*"}));
    EXPECT_EQ(fake.rules.size(), 1u);
    EXPECT_EQ(model.cgGetRemovedCount(), 0);

    // A refused revocation and a refused grant: both shown, both kept; the rest is written.
    fake.log.clear();
    fake.rules[5] = {CU_RULE_BACKUP, "NODE5", "", "/c/", "/*", 4};
    fake.rules[6] = {CU_RULE_BACKUP, "NODE6", "", "/d/", "/*", 4};
    DcgAuthorisationAccess second;
    ASSERT_EQ(second.cgReadEntries(), 0);
    ASSERT_EQ(second.cgGetEntryCount(), 3);
    fake.failDel = {5};
    fake.failDef = {"NODE7"};
    second.cgDeleteEntry(2);   // rule 6
    second.cgDeleteEntry(1);   // rule 5: refused
    ASSERT_EQ(second.cgAddEntry(rule("NODE7", "/home/x", "*"), 1), 1);
    ASSERT_EQ(second.cgAddEntry(rule("NODE8", "/home/y", "*"), 1), 1);
    ASSERT_EQ(second.cgAddEntry(rule("NODE9", "{bad", "*"), 0), 1);
    prompts.shown.clear();
    EXPECT_NE(second.cgWriteEntries(), 0);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"del 6", "del 5", "def 11 NODE7 * /home/x/*", "def 11 NODE8 * /home/y/*"}));
    EXPECT_EQ(prompts.messages().size(), 3u);
    EXPECT_EQ(prompts.messages()[2], 5082);
    EXPECT_EQ(second.cgGetRemovedCount(), 1);
    EXPECT_EQ(second.cgGetEntry(1)->stored, 0);   // NODE7
    EXPECT_EQ(second.cgGetEntry(2)->stored, 1);   // NODE8
    EXPECT_EQ(second.cgGetEntry(3)->stored, 0);   // the bad pattern
    // Once the server takes them, a later write sends only what is pending.
    fake.failDel.clear();
    fake.failDef.clear();
    fake.log.clear();
    second.cgDeleteEntry(3);
    EXPECT_EQ(second.cgWriteEntries(), 0);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"del 5", "def 11 NODE7 * /home/x/*"}));
}

TEST_F(AccessTest, ControllerOpensOneWindowAndSetsTheUser)
{
    struct AuthWindows : RecordingWindows {
        std::vector<FakeWindow *> made;
        GuiWindow *createAuthorisationWindow(GuiWindow *) override
        {
            made.push_back(new FakeWindow("auth"));
            return made.back();
        }
        void destroyWindow(GuiWindow *w) override
        {
            destroyed++;
            delete w;
        }
        int destroyed = 0;
    } authWindows;
    DcgAuthorisationController ctl(nullptr, nullptr, nullptr);
    EXPECT_EQ(ctl.cgListenToInforms(3800, nullptr), 0);
    EXPECT_EQ(ctl.cgListenToInforms(3800, nullptr), 0);
    ASSERT_EQ(authWindows.made.size(), 1u);
    EXPECT_EQ(authWindows.made[0]->fronts, 1);
    EXPECT_EQ(authWindows.made[0]->controller, &ctl);
    EXPECT_EQ(ctl.cgListenToInforms(3801, nullptr), 0);
    EXPECT_EQ(authWindows.destroyed, 1);
    EXPECT_EQ(ctl.cgGetWindow(), nullptr);

    struct SetUserPrompts : ScriptedPrompts {
        int answer = 0;
        std::string node, owner, shownNode;
        int ciDoSetUser(char *n, char *o) override
        {
            shownNode = n;
            if (answer == 0) {
                snprintf(n, 65, "%s", node.c_str());
                snprintf(o, 65, "%s", owner.c_str());
            }
            return answer;
        }
    } setUser;
    state->cgSetFromNodeOwner("NODE2", "bob");
    setUser.node = "NODE1";
    ctl.cgListenToInforms(3802, nullptr);
    EXPECT_STREQ(state->cgFromNode(), "NODE1");
    EXPECT_STREQ(state->cgFromOwner(), "");
    EXPECT_EQ(setUser.shownNode, "NODE2");
    setUser.answer = 101;
    ctl.cgListenToInforms(3802, nullptr);
    EXPECT_STREQ(state->cgFromNode(), "NODE1");
    setUser.answer = 140;
    ctl.cgListenToInforms(3802, nullptr);
    EXPECT_STREQ(state->cgFromNode(), "NODE2");
    EXPECT_STREQ(state->cgFromOwner(), "bob");

    // Through the application controller: the set user's node reaches the session on opening a
    // restore-kind function.
    DcgAuthorisationController::cgRegister();
    EXPECT_EQ(DcgApplicationController::cgIsCodeAvailable(3014), 1);
    EXPECT_EQ(DcgApplicationController::cgIsCodeAvailable(3802), 1);
    DcgApplicationController app(nullptr);
    setUser.answer = 0;
    setUser.node = "NODE1";
    app.cgListenToInforms(3802, nullptr);
    EXPECT_STREQ(state->cgFromNode(), "NODE1");
    EXPECT_EQ(app.cgSetUpFromNodeOwner(1), 0);
    EXPECT_STREQ(sess->sessGetString(sess, SATTR_ACCESSNODE), "NODE1");
    DcgApplicationController::cgRegisterFunction(DCG_FN_AUTHORISATION, nullptr);
}

}  // namespace
