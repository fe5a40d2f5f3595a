// The shared login hook of the terminal programs: each request reaches the program's handler or the shared one, the status lines with their inserts, a program's own line before the shared one, and the password prompt's refusals.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "client/comclc/cllogin.h"
#include "common/com/loginhook.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"

namespace {
std::vector<std::string> calls;

uint32 fakeLogin(char *name, uint16 size)
{
    calls.push_back("login " + std::string(name) + " " + std::to_string(size));
    return 11;
}
void fakeNotice() { calls.push_back("notice"); }
bool fakeGiven(char *password, uint16 size)
{
    calls.push_back("given");
    snprintf(password, size, "%s", "GIVEN");
    return true;
}
uint32 fakeRegistration(const char *node, char *, uint16, char *, uint16)
{
    calls.push_back("register " + std::string(node));
    return 12;
}
uint32 fakeConnInfo(const loginStruct_t *)
{
    calls.push_back("conninfo");
    return 13;
}

// What fn writes to standard error, caught in a temporary file.
template <typename F>
std::string stderrOf(F fn)
{
    fflush(stderr);
    const char *dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/cllogin-XXXXXX";
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    int saved = dup(2);
    dup2(fd, 2);
    fn();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fd);
    unlink(path.c_str());
    return out;
}

class LoginHookTest : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    void SetUp() override
    {
        ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR));
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        snprintf(opt->values->servername, sizeof opt->values->servername, "%s", "SRVONE");
        optionObjectP = opt;
        calls.clear();
    }
    void TearDown() override
    {
        optionObjectP = nullptr;
        delete_optionObject(opt);
        nlterm();
        destroyNlsGlobalObject();
    }
    static std::string text(unsigned msgno, const char *insert = "")
    {
        char t[NL_MSGTEXT_SIZE];
        nlsprintf(t, msgno, insert);
        return t;
    }
};

TEST_F(LoginHookTest, EachRequestReachesItsHandler)
{
    const clLoginProgram_t full = {.passwordPrompt = 11085, .login = fakeLogin, .expiredNotice = fakeNotice,
                                   .givenPassword = fakeGiven, .registration = fakeRegistration,
                                   .connectionInfo = fakeConnInfo};
    const clLoginProgram_t bare = {.passwordPrompt = 18021};
    char name[LOGIN_NAME_SIZE] = "NODE1";
    char password[LOGIN_PASSWORD_SIZE] = "";
    struct Case {
        const clLoginProgram_t *program;
        uint16 request;
        uint32 answer;
        std::vector<std::string> calls;
    } cases[] = {
        {&full, LOGIN_REQ_LOGIN, 11, {"login NODE1 65"}},
        {&bare, LOGIN_REQ_LOGIN, 0, {}},
        {&full, LOGIN_REQ_PASSWORD, 0, {"given"}},
        {&full, LOGIN_REQ_REGISTER, 12, {"register NODE1"}},
        {&bare, LOGIN_REQ_REGISTER, 0, {}},
        // The connection facts are shown, but the request always answers 0.
        {&full, LOGIN_REQ_CONNINFO, 0, {"conninfo"}},
        {&bare, LOGIN_REQ_CONNINFO, 0, {}},
        {&full, 9, 0, {}},
        {&full, 0xFFFF, 0, {}},
    };
    for (const Case &k : cases) {
        calls.clear();
        loginStruct_t block{};
        switch (k.request) {
        case LOGIN_REQ_LOGIN:
            block.u.login.nodeName = name;
            block.u.login.nodeNameSize = sizeof name;
            break;
        case LOGIN_REQ_PASSWORD:
            block.u.needPassword.nodeName = name;
            block.u.needPassword.password = password;
            block.u.needPassword.passwordSize = sizeof password;
            break;
        case LOGIN_REQ_REGISTER:
            block.u.registration.nodeName = name;
            block.u.registration.password = password;
            block.u.registration.passwordSize = sizeof password;
            break;
        default: break;
        }
        EXPECT_EQ(k.answer, clLoginCallback(*k.program, k.request, &block)) << k.request;
        EXPECT_EQ(k.calls, calls) << k.request;
    }
    EXPECT_STREQ("GIVEN", password);
}

TEST_F(LoginHookTest, StatusLinesWithTheirInsertsAndTheProgramsOwnFirst)
{
    const clStatusLine_t own[] = {
        {LOGIN_SC_NOT_CHANGED, 1507, 0},
        {LOGIN_SC_FILE_WRITE, 1834, 0, clStatusLine_t::REQUEST_TEXT},
    };
    const clLoginProgram_t program = {.passwordPrompt = 11085, .status = own, .statusCount = 2};
    struct Case {
        uint16 subCode;
        std::string shown;
    } cases[] = {
        {LOGIN_SC_NO_REGISTER, text(1801) + text(1507)},
        {LOGIN_SC_REGISTER_FAILED, text(1801)},
        // The program's own line for a shared sub-code takes its place.
        {LOGIN_SC_NOT_CHANGED, text(1507)},
        {LOGIN_SC_CHANGED, text(11313)},
        // The stored-password message names the server it is kept for.
        {12, text(1503, "SRVONE")},
        {LOGIN_SC_FILE_WRITE, text(1834, "/etc/pw.file")},
        {LOGIN_SC_CONNECTING, ""},
        {LOGIN_SC_NOT_ALLOWED, ""},
        {99, ""},
    };
    for (const Case &k : cases) {
        loginStruct_t block{};
        block.u.status.subCode = k.subCode;
        block.u.status.insert = "/etc/pw.file";
        uint32 answer = 1;
        std::string err = stderrOf([&] { answer = clLoginCallback(program, LOGIN_REQ_STATUS, &block); });
        EXPECT_EQ(0u, answer) << k.subCode;
        EXPECT_EQ(k.shown, err) << k.subCode;
    }
    EXPECT_NE(std::string::npos, text(1503, "SRVONE").find("SRVONE"));
}
TEST_F(LoginHookTest, APasswordIsNeverAskedForFromTheBackground)
{
    // The tests run without a controlling terminal in their foreground: as a scheduled run would.
    if (psCanPrompt() == 0)
        GTEST_SKIP() << "run from a terminal's foreground";
    const clLoginProgram_t program = {.passwordPrompt = 11085};
    char password[LOGIN_PASSWORD_SIZE] = "KEPT";
    loginStruct_t block{};
    block.u.needPassword.nodeName = const_cast<char *>("NODE1");
    block.u.needPassword.password = password;
    block.u.needPassword.passwordSize = sizeof password;
    uint32 answer = 0;
    std::string err = stderrOf([&] { answer = clLoginCallback(program, LOGIN_REQ_PASSWORD, &block); });
    EXPECT_EQ(uint32(RC_AUTH_FAILURE), answer);
    EXPECT_EQ("", err);
    EXPECT_STREQ("KEPT", password);
}
}  // namespace
