// The backup controller's opening part: the window it makes and fills, its closing, the estimate and status informs, and the options the server forces.
#include <algorithm>
#include <cstring>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/backup/dcgbackctl.h"
#include "client/comgui/tree/dcgclitree.h"
#include "common/com/sessobj.h"
#include "common/opt/optids.h"
#include "common/opt/optobj.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/treefix.h"

namespace {
// Every logged call goes as a word into a list that the window only points to. The list belongs to
// the factory below, because the destructor logs "destroyed" and the tests read that entry after
// the window is gone, so the list has to outlive the window.
class FakeBackupWindow : public BackupWindowIf {
public:
    explicit FakeBackupWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeBackupWindow() override { calls->push_back("destroyed"); }
    void ciHideWindow() override { calls->push_back("hide"); }
    void ciShowWindow() override { calls->push_back("show"); }
    void ciWindowToFront() override { calls->push_back("front"); }
    // Informs sent straight to the window leave no entry, so the exact comparisons of the log say
    // nothing about them.
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    // Opening passes the controller and closing passes null, yet both log the same word. A test
    // that has to tell them apart looks at the stored pointer.
    void ciSetController(DcgBaseController *c) override
    {
        controller = c;
        calls->push_back("controller");
    }
    void ciInitializeOptions(DcgBaOptions o) override
    {
        options = o;
        calls->push_back("options");
    }
    DcgBaOptions ciGetOptions() override { return options; }
    void ciInitializeWindowItems() override { calls->push_back("items"); }
    void ciInitializeListboxes(DcgClientFileSystemTree *t) override
    {
        tree = t;
        calls->push_back("listboxes");
    }
    // A null text is logged as "status " because building a std::string from a null pointer is
    // undefined. The tests recognise status entries by that prefix, including its space.
    void ciStatusMessage(char *text) override { calls->push_back(std::string("status ") + (text ? text : "")); }
    void ciUpdateFilterStatusButton(int on) override { calls->push_back("filter " + std::to_string(on)); }

    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgBaOptions options{};
    DcgClientFileSystemTree *tree = nullptr;
};

// Hands the controller fake windows that share one log. The pointer to the newest window is not
// reset when that window is destroyed, so after a deferred destruction it may no longer be
// followed.
class BackupWindows : public RecordingWindows {
public:
    BackupWindowIf *createBackupWindow() override
    {
        made.push_back("backup");
        last = new FakeBackupWindow(&calls);
        return last;
    }
    std::vector<std::string> calls;
    FakeBackupWindow *last = nullptr;
};

// Stands in for the estimation dialog: it notes which window and tree it was given and returns 0
// at once, so an empty list proves that the controller never got that far.
class EstimatingPrompts : public ScriptedPrompts {
public:
    int doEstimation(GuiWindow *parent, DcgFileSystemTree *tree) override
    {
        estimations.push_back({parent, tree});
        return 0;
    }
    std::vector<std::pair<GuiWindow *, DcgFileSystemTree *>> estimations;
};

// Keeps the codes in the order of arrival and drops the data pointer, so a test can check both
// which informs reached the parent and how often.
class ParentController : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<unsigned short> codes;
};

class BackupControllerTest : public GuiLogicTest {
protected:
    BackupWindows *factory = nullptr;
    EstimatingPrompts *estimating = nullptr;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    ParentController parent;

    void SetUp() override
    {
        // The base comes first because it sets up the host, the message catalogue and the error
        // log before any option or session object is made.
        GuiLogicTest::SetUp();
        // Made last: these are the seams in use.
        factory = new BackupWindows;
        estimating = new EstimatingPrompts;
        opt = new_optionObject(ctCLBackup, nullptr);
        // A fatal failure here ends SetUp, and the framework then skips the test body but still
        // runs TearDown.
        ASSERT_NE(nullptr, opt);
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSetString(sess, SATTR_NODENAME, "WORKSTATION");
        // With 3 the server forces nothing, as the first row of the mask table below shows, so the
        // other tests start without a forced compression.
        setCompression(3);
        optionObjectP = opt;
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object behind it is deleted. The session goes
        // before the options, whose values it was made from, and the base is torn down last.
        optionObjectP = nullptr;
        delete estimating;
        delete factory;
        delete_SessionObject(sess);
        delete_optionObject(opt);
        GuiLogicTest::TearDown();
    }
    // What the sign-on stores for the server's compression setting.
    void setCompression(uint8 value)
    {
        sess->scb->signOnSettings[1] = value;
        // Reading the value back through the session's own getter ties the raw index above to the
        // attribute. If the two drift apart, the failure shows here and not as a puzzling mask
        // later.
        ASSERT_EQ(value, sess->sessGetUint8(sess, SATTR_COMPRESSION));
    }
    RetCode force(uint16 id, const char *value)
    {
        // The option call gets a writable buffer, which a string literal cannot provide, hence the
        // local copy. The tests take a result of 0 as acceptance.
        std::string copy = value;
        return opt->optApplyServerOption(opt, id, copy.data(), 1);
    }
};
}  // namespace

TEST_F(BackupControllerTest, OpeningTwiceMakesOneWindowAndBringsItToTheFront)
{
    DcgBackupController c(&parent, &app, nullptr, sess);
    EXPECT_EQ(0, c.cgListenToInforms(BACKUP_OPEN, nullptr));
    ASSERT_NE(nullptr, factory->last);
    FakeBackupWindow *w = factory->last;
    EXPECT_EQ(&c, w->controller);
    // The load's status texts may come between; the order of the window's set-up is fixed.
    std::vector<std::string> setUp;
    // rfind with position 0 can match only at the very start, so this drops the entries that begin
    // with "status " and keeps the rest in order.
    for (const std::string &call : factory->calls)
        if (call.rfind("status ", 0) != 0)
            setUp.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"controller", "options", "items", "listboxes"}), setUp);
    // The window got the tree: a backup tree whose root is the node, loaded and expanded.
    ASSERT_NE(nullptr, w->tree);
    // The tree handed to the list boxes has to be the controller's own and not a second one, since
    // later selections are made through the controller's tree.
    EXPECT_EQ(c.cgGetTree(), w->tree);
    EXPECT_EQ(FUNC_BACKUP, w->tree->cgGetFuncState());
    void *root = w->tree->cgGetRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("WORKSTATION", w->tree->cgGetNodeName(root));
    EXPECT_EQ(DCG_NODE_MACHINE, w->tree->cgGetNodeType(root));
    EXPECT_TRUE(w->tree->cgIsExpanded(root));
    EXPECT_TRUE(w->tree->cgIsNodeLoaded(root));
    EXPECT_EQ(&c, w->tree->cgGetController());
    EXPECT_EQ(15004u, w->options.kinds[0].msgNumber);
    EXPECT_EQ(uint32_t(BACK_SELECTIVE), w->options.kinds[2].kind);

    // Emptying the log isolates the second open: a lone "front" then proves that no set-up step
    // was repeated, and the count below that no second window was made.
    factory->calls.clear();
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    EXPECT_EQ(w, factory->last);
    EXPECT_EQ((std::vector<std::string>{"front"}), factory->calls);
    EXPECT_EQ(1, std::count(factory->made.begin(), factory->made.end(), "backup"));
}

TEST_F(BackupControllerTest, ClosingDestroysWindowAndTreeAndTellsTheParent)
{
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    factory->calls.clear();
    // The expected order is the controller first and the hiding second, so the window no longer
    // has a controller to call back by the time it is hidden.
    c.cgListenToInforms(BACKUP_CLOSE, nullptr);
    // Hidden at once, cut off from the controller, and destroyed with its tree once the handler
    // that closed it has returned.
    EXPECT_EQ((std::vector<std::string>{"controller", "hide"}), factory->calls);
    // The window can still be read here because its destruction has only been queued. After the
    // deferred work has run, the log is the one remaining witness.
    EXPECT_EQ(nullptr, factory->last->controller);
    ASSERT_EQ(1u, app.deferred.size());
    app.runDeferred();
    EXPECT_EQ((std::vector<std::string>{"controller", "hide", "destroyed"}), factory->calls);
    EXPECT_EQ(nullptr, c.cgGetWindow());
    EXPECT_EQ(nullptr, c.cgGetTree());
    // The parent has heard of the close exactly once, although the work was split between the
    // handler and the deferred step.
    EXPECT_EQ((std::vector<unsigned short>{APP_CLOSE_BACKUP}), parent.codes);
    // Without a window the parent still hears of the close.
    c.cgListenToInforms(BACKUP_CLOSE, nullptr);
    EXPECT_EQ(2u, parent.codes.size());
}

TEST_F(BackupControllerTest, EstimateNeedsASelectionAndStatusInformsReachTheWindow)
{
    DcgBackupController c(&parent, &app, nullptr, sess);
    c.cgListenToInforms(BACKUP_OPEN, nullptr);
    factory->calls.clear();
    // Nothing is selected yet, so the controller shows message 15124 and does not call the
    // estimation.
    c.cgListenToInforms(BACKUP_ESTIMATE, nullptr);
    EXPECT_EQ((std::vector<int>{15124}), estimating->messages());
    EXPECT_TRUE(estimating->estimations.empty());
    // The empty selection also clears the status text through the controller.
    ASSERT_FALSE(factory->calls.empty());
    EXPECT_EQ(0u, factory->calls[0].rfind("status ", 0));

    DcgClientFileSystemTree *t = c.cgGetTree();
    void *group = t->cgGetChild(t->cgGetRoot());
    ASSERT_NE(nullptr, group);
    // Selecting the first child of the root is enough to let the same inform through to the
    // estimation.
    t->cgSetSelectionState(group, SEL_ALL, 1);
    c.cgListenToInforms(BACKUP_ESTIMATE, nullptr);
    ASSERT_EQ(1u, estimating->estimations.size());
    // The recorded parent is a GuiWindow pointer, so the fake window is converted to that base
    // before the two are compared.
    EXPECT_EQ(static_cast<GuiWindow *>(factory->last), estimating->estimations[0].first);
    EXPECT_EQ(t, estimating->estimations[0].second);

    factory->calls.clear();
    char text[] = "Opened /d1";
    int on = 1;
    // The data pointer's type depends on the code: 3603 takes a text and 3610 the address of an
    // int. With on = 1 the second arrives in the log as "filter 1".
    c.cgListenToInforms(3603, text);
    c.cgListenToInforms(3610, &on);
    EXPECT_EQ((std::vector<std::string>{"status Opened /d1", "filter 1"}), factory->calls);
    // A run without a server: the sign-on fails, its box is shown and the function closes.
    size_t boxes = estimating->shown.size();
    // The failed run takes the same two steps as a close: "hide" is the last entry until the
    // deferred work runs, then "destroyed". The number of boxes was taken beforehand because
    // earlier prompts in this test may already be in the list.
    c.cgListenToInforms(BACKUP_RUN, nullptr);
    EXPECT_EQ("hide", factory->calls.back());
    app.runDeferred();
    EXPECT_EQ("destroyed", factory->calls.back());
    EXPECT_LT(boxes, estimating->shown.size());
    EXPECT_EQ(1, estimating->shown.back().kind);
    EXPECT_EQ(nullptr, c.cgGetActivity());
}

TEST_F(BackupControllerTest, ForcedMaskFromTheServersCompressionAndForcedOptions)
{
    // Each row gives the server's compression setting, the options it forces and the expected
    // bits. Forcing counts whatever the value: "no" for OPT_COMPRESSALWAYS sets its bit just as
    // "yes" does. The last row combines compression 1 with two forced options and so expects all
    // three bits.
    struct Case {
        uint8 compression;
        std::vector<std::pair<uint16, const char *>> forced;
        uint32_t mask;
    } cases[] = {
        {3, {}, 0},
        {1, {}, BAOPT_FORCED_COMPRESSION},
        {3, {{OPT_COMPRESSION, "yes"}}, BAOPT_FORCED_COMPRESSION},
        {3, {{OPT_COMPRESSALWAYS, "no"}}, BAOPT_FORCED_COMPRESSALWAYS},
        {3, {{OPT_MEMORYEFFICIENTBACKUP, "yes"}}, BAOPT_FORCED_MEMORYEFFICIENT},
        {1, {{OPT_COMPRESSALWAYS, "yes"}, {OPT_MEMORYEFFICIENTBACKUP, "no"}},
         BAOPT_FORCED_COMPRESSION | BAOPT_FORCED_COMPRESSALWAYS | BAOPT_FORCED_MEMORYEFFICIENT},
    };
    for (const Case &k : cases) {
        // Forced options stay in the option object, so each row gets a new one. Without that, the
        // bit of row three would still be set in row four.
        delete_optionObject(opt);
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        // The global has to follow the replacement, or it would keep pointing at the deleted
        // object.
        optionObjectP = opt;
        for (const auto &f : k.forced)
            ASSERT_EQ(0u, force(f.first, f.second)) << f.first;
        setCompression(k.compression);
        // The controller is made after the options and the compression are in place, and its mask
        // is read without opening a window.
        DcgBackupController c(&parent, &app, nullptr, sess);
        EXPECT_EQ(k.mask, c.cgGetOptions().forcedMask) << int(k.compression) << " " << k.forced.size();
    }
    // The values follow the options.
    ASSERT_EQ(0u, force(OPT_COMPRESSION, "yes"));
    // This one is written straight into the values, without forcing, to show that the controller's
    // options mirror the current values and not just what the server sent.
    opt->values->compressalways = 1;
    DcgBackupController c(&parent, &app, nullptr, sess);
    EXPECT_EQ(1u, c.cgGetOptions().compression);
    EXPECT_EQ(1u, c.cgGetOptions().compressAlways);
    EXPECT_EQ(0, c.cgGetOptions().kindIndex);
    // No error when the forced settings could all be read.
    EXPECT_EQ(std::string::npos, slurp(errorLog()).find("obtaining server force setting"));
}

TEST_F(BackupControllerTest, RegisteringMakesTheHubsBackupEntriesAvailable)
{
    // Registrations are static and outlast a test, so a null one first removes whatever an earlier
    // test left behind. The one at the end does the same for the tests that follow.
    DcgApplicationController::cgRegisterFunction(DCG_FN_BACKUP, nullptr);
    EXPECT_EQ(0, DcgApplicationController::cgIsCodeAvailable(APP_OPEN_BACKUP));
    DcgBackupController::cgRegister();
    EXPECT_EQ(1, DcgApplicationController::cgIsCodeAvailable(APP_OPEN_BACKUP));
    // A single registration serves both the plain and the domain entry.
    EXPECT_EQ(1, DcgApplicationController::cgIsCodeAvailable(APP_OPEN_BACKUP_DOMAIN));
    DcgApplicationController::cgRegisterFunction(DCG_FN_BACKUP, nullptr);
}
