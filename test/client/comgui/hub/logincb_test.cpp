// Tests of the login hook through the scripted prompts: which requests ask, what they fill and the notices.
#include "test/client/comgui/comguifix.h"
#include <cstring>
#include "common/com/loginhook.h"

namespace {

// Runs gsLoginCallback against scripted prompts and checks its return code, the prompts it showed
// and the buffers it filled. A test queues any answers it needs before the call, hands in a
// loginStruct_t whose filled part of u goes with the request code, and then reads the record in
// prompts.shown. The log-on requests point at the fixture's own user and password arrays, so
// whatever the hook writes there can be read back after the call.
class LoginCallbackTest : public GuiLogicTest {
protected:
    char user[LOGIN_NAME_SIZE] = "";
    char password[LOGIN_PASSWORD_SIZE] = "";

    loginStruct_t logon(const char *name, const char *given, bool ask)
    {
        // The struct returned below holds pointers to the fixture arrays, not copies. A second
        // logon() therefore also changes what an earlier struct refers to; the tests reassign b
        // each time.
        snprintf(user, sizeof user, "%s", name);
        snprintf(password, sizeof password, "%s", given);
        loginStruct_t b{};
        b.u.login.nodeName = user;
        b.u.login.nodeNameSize = sizeof user;
        b.u.login.password = password;
        b.u.login.passwordSize = sizeof password;
        b.u.login.askPassword = ask;
        return b;
    }
};

TEST_F(LoginCallbackTest, LogOnAsksOnlyWhenSomethingIsMissing)
{
    // An empty password alone is no reason to ask: with askPassword false the request returns 0
    // without a prompt.
    loginStruct_t b = logon("NODE1", "", false);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_LOGIN, &b), 0u);
    b = logon("NODE1", "given", true);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_LOGIN, &b), 0u);
    EXPECT_TRUE(prompts.shown.empty());
    // The count rises once for each of the two requests, although neither showed a prompt.
    EXPECT_EQ(app.switches, 2);

    // Now the password is empty and asking is allowed, so one prompt appears. The answer sets only
    // a password, and the user name must come through unchanged.
    b = logon("NODE1", "", true);
    ScriptedAnswer a;
    a.password = "Typed";
    prompts.answers.push_back(a);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_LOGIN, &b), 0u);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].call, "login");
    EXPECT_EQ(prompts.shown[0].node, "NODE1");
    EXPECT_STREQ(password, "Typed");
    EXPECT_STREQ(user, "NODE1");
}

TEST_F(LoginCallbackTest, CancelLeavesNoPasswordBehind)
{
    loginStruct_t b = logon("", "", true);
    ScriptedAnswer a;
    a.rc = LOGIN_CANCELLED;
    // The answer carries text as well as the cancel code, so the test can tell whether cancelled
    // input reaches the caller's buffer.
    a.password = "typed-then-cancelled";
    prompts.answers.push_back(a);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_LOGIN, &b), uint32(LOGIN_CANCELLED));
    // Every byte is compared, because a terminator in the first one would hide text left after it.
    for (char c : password)
        EXPECT_EQ(c, '\0');

    char node[] = "NODE1";
    char pw[LOGIN_PASSWORD_SIZE] = "";
    loginStruct_t p{};
    p.u.needPassword.nodeName = node;
    p.u.needPassword.password = pw;
    p.u.needPassword.passwordSize = sizeof pw;
    // The same cancelled answer is queued again, since this request has its own buffer.
    prompts.answers.push_back(a);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_PASSWORD, &p), uint32(LOGIN_CANCELLED));
    for (char c : pw)
        EXPECT_EQ(c, '\0');
}

TEST_F(LoginCallbackTest, PasswordRequestsReachTheirDialogs)
{
    char node[] = "NODE1";
    char old[LOGIN_PASSWORD_SIZE] = "", fresh[LOGIN_PASSWORD_SIZE] = "", contact[LOGIN_CONTACT_SIZE] = "";
    loginStruct_t b{};
    b.u.expired.nodeName = node;
    b.u.expired.currentPassword = old;
    b.u.expired.newPassword = fresh;
    b.u.expired.newPasswordSize = sizeof fresh;
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_EXPIRED, &b), 0u);
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_CHANGE, &b), 0u);
    loginStruct_t r{};
    r.u.registration.nodeName = node;
    r.u.registration.password = fresh;
    r.u.registration.passwordSize = sizeof fresh;
    r.u.registration.contact = contact;
    r.u.registration.contactSize = sizeof contact;
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_REGISTER, &r), 0u);
    loginStruct_t c{};
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_CONNINFO, &c), 0u);
    ASSERT_EQ(prompts.shown.size(), 4u);
    EXPECT_EQ(prompts.shown[0].call, "change");
    EXPECT_EQ(prompts.shown[0].kind, 1);   // expired
    EXPECT_EQ(prompts.shown[1].call, "change");
    EXPECT_EQ(prompts.shown[1].kind, 0);
    EXPECT_EQ(prompts.shown[2].call, "register");
    EXPECT_EQ(prompts.shown[3].call, "conninfo");
    EXPECT_EQ(app.switches, 4);
}

TEST_F(LoginCallbackTest, NoticesShowTheirMessages)
{
    // A msgno of 0 marks a code that must show nothing; kind is not compared for it.
    struct Case {
        uint16 code;
        int msgno;
        int kind;
    } cases[] = {
        {1, 5001, 1}, {2, 5002, 1}, {4, 5000, 1}, {13, 5157, 1}, {5, 5143, 3}, {8, 15528, 3}, {9, 15529, 3},
        {3, 0, 0},    {6, 0, 0},    {7, 0, 0},    {10, 0, 0},
    };
    for (const Case &c : cases) {
        // The record grows from call to call, so it is emptied for the size check to count this
        // code's notice alone.
        prompts.shown.clear();
        loginStruct_t b{};
        b.u.status.subCode = c.code;
        EXPECT_EQ(gsLoginCallback(LOGIN_REQ_STATUS, &b), 0u) << c.code;
        if (c.msgno == 0) {
            EXPECT_TRUE(prompts.shown.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(prompts.shown.size(), 1u) << c.code;
        EXPECT_EQ(prompts.shown[0].msgno, c.msgno) << c.code;
        EXPECT_EQ(prompts.shown[0].kind, c.kind) << c.code;
        EXPECT_EQ(prompts.shown[0].text.find("??"), std::string::npos) << prompts.shown[0].text;
    }
    prompts.shown.clear();
    loginStruct_t f{};
    f.u.status.subCode = LOGIN_SC_FILE_WRITE;
    f.u.status.insert = "/etc/holv/pwfile";
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_STATUS, &f), 0u);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].call, "alertString");
    EXPECT_EQ(prompts.shown[0].kind, 3);
    EXPECT_NE(prompts.shown[0].text.find("/etc/holv/pwfile"), std::string::npos);
    // A successful login and unknown requests show nothing.
    prompts.shown.clear();
    loginStruct_t s{};
    EXPECT_EQ(gsLoginCallback(LOGIN_REQ_SUCCESS, &s), 0u);
    EXPECT_EQ(gsLoginCallback(99, &s), 0u);
    EXPECT_TRUE(prompts.shown.empty());
}
}  // namespace
