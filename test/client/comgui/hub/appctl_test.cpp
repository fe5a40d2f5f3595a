// Tests of the application controller's table with fake function controllers and a scripted session check.
#include "test/client/comgui/comguifix.h"
#include <map>
#include <new>
#include "client/comgui/hub/dcgappctl.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/hub/dcghubctl.h"
#include "client/comgui/shared/dcgsecret.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"

namespace {

// Stands in for a function's controller. It notes each inform it gets and answers with a fixed
// value; its destructor reports to the registry, which is how tests see when the application
// controller frees it.
struct FakeController : DcgBaseController {
    DcgFunction function;
    std::vector<unsigned short> informs;
    int answer = 0;
    // Runs inside the inform, to play a user who acts while the function is still working.
    std::function<void()> during;
    // Runs while the controller is destroyed, as a window that reports its closing would.
    std::function<void()> whenDestroyed;
    explicit FakeController(DcgFunction f) : function(f) {}
    ~FakeController() override;
    int cgListenToInforms(unsigned short code, void *data) override
    {
        // Function controllers get no data, even when the opening code was sent with the
        // application object.
        EXPECT_EQ(data, nullptr);
        // Noted before the hook runs, so an inform sent from inside the hook would be listed after
        // this one.
        informs.push_back(code);
        if (during)
            during();
        return answer;
    }
};

// The factories are plain functions with no test object to write to, so what they make and what
// they should answer is kept in this one global. SetUp replaces it before each test.
struct Registry {
    std::vector<FakeController *> alive;
    // Both lists are in order and keep duplicates, so a controller made or freed twice shows up as
    // a repeated entry.
    std::vector<DcgFunction> made, destroyed;
    std::map<DcgFunction, int> answers;
    GuiWindow *lastHub = nullptr;
    Sess_o *lastSession = nullptr;
} reg;

FakeController::~FakeController()
{
    // The hook runs before the destruction is noted and while the object is still listed as alive.
    if (whenDestroyed)
        whenDestroyed();
    reg.destroyed.push_back(function);
    std::erase(reg.alive, this);
}

// The factory's arguments do not say which function is wanted, so the function is a template
// parameter and each registration gets its own instance.
template <DcgFunction F> DcgBaseController *makeFake(DcgBaseController *, GuiApp *, GuiWindow *hub, Sess_o *s)
{
    FakeController *c = new FakeController(F);
    // The lookup goes through count first, because operator[] alone would add an entry for a
    // function the test never mentioned.
    c->answer = reg.answers.count(F) ? reg.answers[F] : 0;
    reg.alive.push_back(c);
    reg.made.push_back(F);
    reg.lastHub = hub;
    reg.lastSession = s;
    return c;
}

// What the scripted session check returns, and how often it was asked. The hook plays the nested
// event loop of a log-on dialog.
struct CheckScript {
    int calls = 0;
    RetCode rc = 0;
    std::function<void()> during;
} check;

RetCode fakeCheck(Sess_o *, uint32 full)
{
    EXPECT_EQ(full, 1u);
    // Counted before the hook runs, so the hook can tell by calls == 1 that it is inside the first
    // check.
    check.calls++;
    if (check.during)
        check.during();
    return check.rc;
}

struct PasswordScript {
    int calls = 0;
    std::string current;
    RetCode rc = 0;
    int conninfo = 0;
} pw;

// Takes the place of the password change on the server. It keeps the current password it was
// handed and expects no new one, since the controller passes null for it.
RetCode fakeNewPassword(Sess_o *, const char *current, const char *newPassword)
{
    pw.calls++;
    pw.current = current ? current : "";
    EXPECT_EQ(newPassword, nullptr);
    return pw.rc;
}

void fakeConnInfo(Sess_o *) { pw.conninfo++; }

// Every test starts with a session for NODE1 and alice, the same pair as from-node and owner, and
// a large hub that is already open. Tests that need another node change only the state object.
class AppControllerTest : public GuiLogicTest {
protected:
    Sess_o *sess = nullptr;
    DcgAppState *state = nullptr;
    DcgApplicationController *ctl = nullptr;

    void SetUp() override
    {
        GuiLogicTest::SetUp();
        // These scripts are globals, so leftovers of the previous test have to be cleared before
        // any controller is made.
        reg = Registry();
        check = CheckScript();
        pw = PasswordScript();
        // Static because only the address is handed over; the table has to stay valid until
        // TearDown sets the pointer back to null.
        static const DcgSessionCalls calls = {fakeCheck, fakeNewPassword, fakeConnInfo};
        DcgApplicationController::cgSetSessionCalls(&calls);
        // Only these six functions get a factory. Others, such as retrieve, stay without one, and
        // one test relies on that.
        DcgApplicationController::cgRegisterFunction(DCG_FN_BACKUP, makeFake<DCG_FN_BACKUP>);
        DcgApplicationController::cgRegisterFunction(DCG_FN_ARCHIVE, makeFake<DCG_FN_ARCHIVE>);
        DcgApplicationController::cgRegisterFunction(DCG_FN_RESTORE, makeFake<DCG_FN_RESTORE>);
        DcgApplicationController::cgRegisterFunction(DCG_FN_ARCHIVE_DELETE, makeFake<DCG_FN_ARCHIVE_DELETE>);
        DcgApplicationController::cgRegisterFunction(DCG_FN_AUTHORISATION, makeFake<DCG_FN_AUTHORISATION>);
        DcgApplicationController::cgRegisterFunction(DCG_FN_FILESPACE_DELETE, makeFake<DCG_FN_FILESPACE_DELETE>);
        sess = new_SessionObject(nullptr);
        ASSERT_NE(sess, nullptr);
        sess->sessSetString(sess, SATTR_NODENAME, "NODE1");
        sess->sessSetString(sess, SATTR_OWNER, "alice");
        state = new DcgAppState();
        state->cgSetCurrentSession(sess);
        state->cgSetFromNodeOwner("NODE1", "alice");
        // The state is published before the controller is built and the hub is opened, so both can
        // find it.
        gSoup.appState = state;
        ctl = new DcgApplicationController(&app);
        ctl->cgListenToInforms(APP_OPEN_HUB, &app);
    }

    void TearDown() override
    {
        // The controller goes first, while the state and the session it works with still exist.
        // Its destruction also frees function controllers that a test left open.
        delete ctl;
        gSoup.appState = nullptr;
        delete state;
        delete_SessionObject(sess);
        // Registrations belong to the class and not to the object, so deleting the controller does
        // not remove them.
        for (int f = 0; f < DCG_FN_COUNT; f++)
            DcgApplicationController::cgRegisterFunction(DcgFunction(f), nullptr);
        DcgApplicationController::cgSetSessionCalls(nullptr);
        GuiLogicTest::TearDown();
    }

    // The cast holds because the recording windows make nothing but FakeWindow objects as hubs.
    // The result is read afresh on each call, since the current view can change.
    FakeWindow *hub() { return static_cast<FakeWindow *>(ctl->cgGetHubController()->cgGetCurrentHubView()); }
    // Null while the function is not open, which the tests use to see that a controller is gone.
    FakeController *controller(DcgFunction f) { return static_cast<FakeController *>(ctl->cgGetController(f)); }
};

TEST_F(AppControllerTest, OpeningChecksTheSessionSendsTheInformAndHidesTheHub)
{
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(hub()->kind, "hubLarge");
    EXPECT_EQ(hub()->data, &app);
    EXPECT_EQ(ctl->cgListenToInforms(APP_OPEN_BACKUP, &app), 0);
    EXPECT_EQ(check.calls, 1);
    ASSERT_NE(controller(DCG_FN_BACKUP), nullptr);
    // Opening backup reaches its controller as inform 3200, not as the application's own code.
    EXPECT_EQ(controller(DCG_FN_BACKUP)->informs, std::vector<unsigned short>{3200});
    EXPECT_EQ(reg.lastHub, hub());
    EXPECT_EQ(reg.lastSession, sess);
    EXPECT_FALSE(hub()->visible);
    // A second opening sends the inform again to the same controller.
    ctl->cgListenToInforms(APP_OPEN_BACKUP, nullptr);
    // The open controller is used again: still one made, but two informs received.
    EXPECT_EQ(reg.made.size(), 1u);
    EXPECT_EQ(controller(DCG_FN_BACKUP)->informs, (std::vector<unsigned short>{3200, 3200}));
    ctl->cgListenToInforms(APP_CLOSE_BACKUP, nullptr);
    EXPECT_EQ(controller(DCG_FN_BACKUP), nullptr);
    EXPECT_EQ(reg.destroyed, std::vector<DcgFunction>{DCG_FN_BACKUP});
    EXPECT_TRUE(hub()->visible);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AppControllerTest, ControllerClosedAgainWhileItGoesIsFreedOnce)
{
    // The close that arrives from inside the controller's own destruction finds no controller,
    // whether it is going on a close of its own or with the application controller.
    for (DcgFunction f : {DCG_FN_BACKUP, DCG_FN_ARCHIVE}) {
        ctl->cgListenToInforms(f == DCG_FN_BACKUP ? APP_OPEN_BACKUP : APP_OPEN_ARCHIVE, nullptr);
        ASSERT_NE(controller(f), nullptr) << f;
        // The function is captured by value because the loop variable is gone when the hook runs.
        // The lookup must already give null there, so the application controller has to clear its
        // entry before it deletes the object.
        controller(f)->whenDestroyed = [this, f] {
            EXPECT_EQ(controller(f), nullptr) << f;
            ctl->cgListenToInforms(f == DCG_FN_BACKUP ? APP_CLOSE_BACKUP : APP_CLOSE_ARCHIVE, nullptr);
        };
    }
    ctl->cgListenToInforms(APP_CLOSE_BACKUP, nullptr);
    EXPECT_EQ(reg.destroyed, std::vector<DcgFunction>{DCG_FN_BACKUP});
    // The archive controller is still open and goes down with its owner. Its hook calls back
    // through ctl, so the pointer may only be cleared after the delete has finished.
    delete ctl;
    ctl = nullptr;
    // One entry for each function: a second delete would have added another.
    EXPECT_EQ(reg.destroyed, (std::vector<DcgFunction>{DCG_FN_BACKUP, DCG_FN_ARCHIVE}));
    EXPECT_TRUE(reg.alive.empty());
}

TEST_F(AppControllerTest, FailedSessionCheckShowsTheMappedMessageAndOpensNothing)
{
    // A failing check returns its own code to the caller unchanged, while the user sees message
    // 5085.
    check.rc = 137;
    EXPECT_EQ(ctl->cgListenToInforms(APP_OPEN_RESTORE, nullptr), 137);
    EXPECT_EQ(prompts.messages(), std::vector<int>{5085});
    EXPECT_TRUE(reg.made.empty());
    EXPECT_TRUE(hub()->visible);
    // The failure path must release the busy mark too, or every later opening would be ignored.
    EXPECT_EQ(ctl->cgIsBusy(), 0);
}

TEST_F(AppControllerTest, SecondOpeningWhileTheFirstWaitsDoesNothing)
{
    // The login dialog of the check runs a nested loop in which the user asks again.
    int nestedAnswer = -1;
    // The condition keeps the hook from nesting without end should the inner opening reach the
    // check as well.
    check.during = [&] {
        if (check.calls == 1)
            nestedAnswer = ctl->cgListenToInforms(APP_OPEN_BACKUP, nullptr);
    };
    ctl->cgListenToInforms(APP_OPEN_BACKUP, nullptr);
    EXPECT_EQ(nestedAnswer, 0);
    EXPECT_EQ(check.calls, 1);
    EXPECT_EQ(reg.made.size(), 1u);
    EXPECT_EQ(controller(DCG_FN_BACKUP)->informs.size(), 1u);
    // Also while the function's own inform runs.
    ctl->cgListenToInforms(APP_CLOSE_BACKUP, nullptr);
    reg.answers[DCG_FN_ARCHIVE] = 0;
    // The first opening only creates the controller, so that there is an object to hang the hook
    // on. The second one sends the inform again and runs the hook, whose password request must be
    // dropped.
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE, nullptr);
    controller(DCG_FN_ARCHIVE)->during = [&] { ctl->cgListenToInforms(APP_CHANGE_PASSWORD, nullptr); };
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE, nullptr);
    EXPECT_EQ(pw.calls, 0);
    EXPECT_EQ(ctl->cgIsBusy(), 0);
}

TEST_F(AppControllerTest, FromNodeQuestionAndOtherNodeFunctions)
{
    // Only the application state changes here; the session learns of the other node when a
    // function opens.
    state->cgSetFromNodeOwner("OTHER", "bob");
    // Restore may work on another node's data: no question, the node goes to the session.
    ctl->cgListenToInforms(APP_OPEN_RESTORE, nullptr);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_STREQ(sess->sessGetString(sess, SATTR_ACCESSNODE), "OTHER");
    EXPECT_STREQ(sess->sessGetString(sess, SATTR_ACCESSOWNER), "bob");
    ctl->cgListenToInforms(APP_CLOSE_RESTORE, nullptr);

    // Backup asks 5146; the second button leaves everything as it was.
    prompts.push(0);
    ctl->cgListenToInforms(APP_OPEN_BACKUP, nullptr);
    EXPECT_EQ(prompts.messages(), std::vector<int>{5146});
    EXPECT_EQ(prompts.shown.back().kind, 4);
    EXPECT_EQ(controller(DCG_FN_BACKUP), nullptr);
    EXPECT_TRUE(hub()->visible);
    EXPECT_STREQ(state->cgFromNode(), "OTHER");

    // The first button goes back to the own node.
    prompts.push(1);
    ctl->cgListenToInforms(APP_OPEN_BACKUP, nullptr);
    ASSERT_NE(controller(DCG_FN_BACKUP), nullptr);
    EXPECT_STREQ(state->cgFromNode(), "NODE1");
    EXPECT_STREQ(state->cgFromOwner(), "alice");
    // Going back has to reach the session as well as the state, because the restore above had left
    // OTHER there.
    EXPECT_STREQ(sess->sessGetString(sess, SATTR_ACCESSNODE), "NODE1");
}

TEST_F(AppControllerTest, ArchiveDeleteRefusedByTheServerShows5139)
{
    // The two sign-on calls differ only in their fifth value after the session: with 2 the opening
    // is refused, with 1 it goes through.
    sess->sessFillSCBsignon(sess, 0, 0, 0, 2, 1, 0, 0, 0);
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE_DELETE, nullptr);
    EXPECT_EQ(prompts.messages(), std::vector<int>{5139});
    EXPECT_EQ(controller(DCG_FN_ARCHIVE_DELETE), nullptr);
    sess->sessFillSCBsignon(sess, 0, 0, 0, 1, 1, 0, 0, 0);
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE_DELETE, nullptr);
    ASSERT_NE(controller(DCG_FN_ARCHIVE_DELETE), nullptr);
    EXPECT_EQ(controller(DCG_FN_ARCHIVE_DELETE)->informs, std::vector<unsigned short>{3600});
}

TEST_F(AppControllerTest, ArchiveDeleteWithAnotherNodeChosenAsksToGoBackToTheOwnNode)
{
    // Archive delete follows the rule of backup, not that of restore: it works on the own node
    // only and asks 5146 first.
    state->cgSetFromNodeOwner("OTHER", "bob");
    prompts.push(0);
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE_DELETE, nullptr);
    EXPECT_EQ(prompts.messages(), std::vector<int>{5146});
    EXPECT_EQ(controller(DCG_FN_ARCHIVE_DELETE), nullptr);
    EXPECT_TRUE(hub()->visible);
    prompts.push(1);
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE_DELETE, nullptr);
    ASSERT_NE(controller(DCG_FN_ARCHIVE_DELETE), nullptr);
    EXPECT_STREQ(sess->sessGetString(sess, SATTR_ACCESSNODE), "NODE1");
    EXPECT_STREQ(state->cgFromNode(), "NODE1");
}

TEST_F(AppControllerTest, HubRulesOfTheOtherCodes)
{
    // Archive hides the hub only when its controller answers 0.
    reg.answers[DCG_FN_ARCHIVE] = 1;
    ctl->cgListenToInforms(APP_OPEN_ARCHIVE, nullptr);
    EXPECT_TRUE(hub()->visible);
    ctl->cgListenToInforms(APP_CLOSE_ARCHIVE, nullptr);

    // 4000 answered -1: nothing ran, the hub comes back and no controller is left behind.
    reg.answers[DCG_FN_RESTORE] = -1;
    ctl->cgListenToInforms(APP_OPEN_RESTARTABLE, nullptr);
    EXPECT_EQ(controller(DCG_FN_RESTORE), nullptr);
    ASSERT_FALSE(reg.destroyed.empty());
    EXPECT_EQ(reg.destroyed.back(), DCG_FN_RESTORE);
    // The refused archive never hid the hub, so this single hide belongs to the restartable
    // opening. It shows that the hub went away and came back, not that it was left alone.
    EXPECT_EQ(hub()->hides, 1);
    EXPECT_TRUE(hub()->visible);

    // The default domain: hub hidden first, then 3208.
    ctl->cgListenToInforms(APP_OPEN_BACKUP_DOMAIN, nullptr);
    EXPECT_EQ(controller(DCG_FN_BACKUP)->informs, std::vector<unsigned short>{3208});
    EXPECT_FALSE(hub()->visible);
    ctl->cgListenToInforms(APP_CLOSE_BACKUP, nullptr);

    // Access rules need no check and leave the hub alone, in both forms.
    int before = check.calls;
    ctl->cgListenToInforms(APP_OPEN_AUTHORISATION, nullptr);
    ctl->cgListenToInforms(APP_OPEN_SET_USER, nullptr);
    EXPECT_EQ(check.calls, before);
    // Both codes share one controller: the second opening makes no new one but sends 3802 where
    // the first sent 3800.
    EXPECT_EQ(controller(DCG_FN_AUTHORISATION)->informs, (std::vector<unsigned short>{3800, 3802}));
    // This controller is made without a session, in keeping with the skipped check.
    EXPECT_EQ(reg.lastSession, nullptr);
    EXPECT_TRUE(hub()->visible);
    ctl->cgListenToInforms(APP_CLOSE_AUTHORISATION, nullptr);
    EXPECT_EQ(controller(DCG_FN_AUTHORISATION), nullptr);
}

TEST_F(AppControllerTest, FileSpaceDeleteKeepsNoController)
{
    // The controller lives only for the length of this call: it is made, informed and freed before
    // the inform returns.
    ctl->cgListenToInforms(APP_DELETE_FILESPACES, nullptr);
    EXPECT_EQ(reg.made, std::vector<DcgFunction>{DCG_FN_FILESPACE_DELETE});
    EXPECT_EQ(reg.destroyed, std::vector<DcgFunction>{DCG_FN_FILESPACE_DELETE});
    EXPECT_TRUE(reg.alive.empty());
    // With no controller left, code 3017 finds nothing to do and still answers 0.
    EXPECT_EQ(ctl->cgListenToInforms(3017, nullptr), 0);
    EXPECT_TRUE(hub()->visible);
}

TEST_F(AppControllerTest, FunctionsWithoutAControllerDoNothing)
{
    EXPECT_FALSE(DcgApplicationController::cgIsCodeAvailable(APP_OPEN_RETRIEVE));
    EXPECT_FALSE(DcgApplicationController::cgIsCodeAvailable(APP_OPEN_MGMTCLASS));
    EXPECT_TRUE(DcgApplicationController::cgIsCodeAvailable(APP_OPEN_BACKUP));
    // Connection info is handled without a function controller, so it is available with nothing
    // registered for it.
    EXPECT_TRUE(DcgApplicationController::cgIsCodeAvailable(APP_CONNECTION_INFO));
    EXPECT_EQ(ctl->cgListenToInforms(APP_OPEN_RETRIEVE, nullptr), 0);
    // An unavailable function is dropped before the session check, so the user is not asked to log
    // on for nothing.
    EXPECT_EQ(check.calls, 0);
    EXPECT_TRUE(reg.made.empty());
    EXPECT_EQ(ctl->cgListenToInforms(3011, nullptr), 0);
}

TEST_F(AppControllerTest, PasswordConnectionInfoAndGettingStarted)
{
    // The current password comes from the session, which is why the scripted call can compare it.
    // A failing change shows the same message, 5085, as a failing check with code 137.
    sess->sessSetPassword(sess, "SECRET");
    pw.rc = 137;
    ctl->cgListenToInforms(APP_CHANGE_PASSWORD, nullptr);
    EXPECT_EQ(pw.calls, 1);
    EXPECT_EQ(pw.current, "SECRET");
    EXPECT_EQ(prompts.messages(), std::vector<int>{5085});
    ctl->cgListenToInforms(APP_CONNECTION_INFO, nullptr);
    EXPECT_EQ(pw.conninfo, 1);
    FakeHelp help("%s/hvkhelp.txt", "%s/hvkgetst.txt");
    gSoup.help = &help;
    ctl->cgListenToInforms(APP_GETTING_STARTED, nullptr);
    // The help object lives on the stack, so the shared pointer is cleared before it goes out of
    // scope.
    gSoup.help = nullptr;
    EXPECT_EQ(help.calls, std::vector<std::string>{"gettingstarted"});
}
// The change-password work copy holds the password while it is handed on and nothing after.
TEST(SecretCopyTest, HoldsTheTextBoundedAndIsWipedWhenDone)
{
    // Raw storage outlives the object built in it, so its bytes can still be read after the
    // destructor has run. It needs the object's alignment for the placement new.
    alignas(DcgSecretCopy<8>) unsigned char storage[sizeof(DcgSecretCopy<8>)];
    auto *copy = new (storage) DcgSecretCopy<8>("SECRET-PASSWORD");
    // Eight bytes hold seven characters and the terminator, so "SECRET-PASSWORD" is cut after the
    // dash.
    EXPECT_STREQ(copy->get(), "SECRET-");
    // Placement new is paired with a direct destructor call; delete would try to free storage that
    // was never allocated.
    copy->~DcgSecretCopy<8>();
    for (unsigned char b : storage)
        EXPECT_EQ(b, 0);
    // A null text gives an empty string, so callers need no check of their own.
    DcgSecretCopy<8> none(nullptr);
    EXPECT_STREQ(none.get(), "");
}
}  // namespace
