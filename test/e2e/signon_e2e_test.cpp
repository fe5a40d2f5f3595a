// The client's sign-on against the stand-in server: authentication, refusals, password changes, open registration, re-opening.
#include <gtest/gtest.h>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/com/reopen.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/signon.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psproc.h"
#include "common/com/pswdfile.h"
#include "common/unx/pspswd.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

// The login hook of this program: records requests and answers through the test's handler.
struct HookCall {
    // request is the code the hook was called with; subCode is only filled for LOGIN_REQ_STATUS
    // and stays 0 for other requests, so it means nothing without request.
    uint16 request;
    uint16 subCode;
};
// In call order. It grows through a whole test, so a test that wants to count from a certain point
// clears it there first.
static std::vector<HookCall> gCalls;
// Empty means the default answers of recordingLogin. SetUp and TearDown both empty it, so a test's
// handler does not reach the next one.
static std::function<uint32(uint16, loginStruct_t *)> gAnswer;

// Records the call before answering, so a refused request is counted too. Without a handler a
// password prompt fails with RC_AUTH_FAILURE and other requests return 0; a sign-on that succeeds
// then did so without a prompted password.
static uint32 recordingLogin(uint16 request, loginStruct_t *login)
{
    gCalls.push_back({request, request == LOGIN_REQ_STATUS ? login->u.status.subCode : (uint16)0});
    if (gAnswer)
        return gAnswer(request, login);
    return request == LOGIN_REQ_PASSWORD ? (uint32)RC_AUTH_FAILURE : 0u;
}

namespace {

// A clock that runs fast, for waits the test does not want to sit through.
int64 gFastSeconds = 0;
// Time advances by the number of readings, not by waiting: each one adds 20 seconds, so four
// readings span 60. The counter is not reset between tests and therefore only moves forward.
void fastClock(timeValue *now)
{
    gFastSeconds += 20;
    now->sec = gFastSeconds;
    now->usec = 0;
}

std::vector<uint8> gPhases;
// Gives the same answer in each phase, so the sequence in gPhases comes from ReopenSess and the
// server, not from a choice made here.
uint32 reopenPhases(Sess_o *, uint8 phase, void *, char *)
{
    gPhases.push_back(phase);
    return RC_MORE_DATA;
}

// Each test gets its own server process, password directory and option object, but the hook, the
// clock, the privilege record and optionObjectP are process-wide. SetUp puts those into a known
// state and TearDown takes the test's changes back.
class SignOnE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    // Owned by the fixture: newSession() replaces it and TearDown deletes it, so tests must not
    // delete it themselves.
    Sess_o *sess = nullptr;
    char pwDir[80] = "";
    psPrivRecord_t savedPriv{};

    void SetUp() override
    {
        // Static, so the address handed to hvSetHost stays valid after SetUp returns.
        static const hvHost_t host = {nullptr, recordingLogin, nullptr, nullptr, nullptr};
        hvSetHost(&host);
        memset(Trace, 0, sizeof(Trace));
        gCalls.clear();
        gAnswer = nullptr;
        gPhases.clear();
        ASSERT_TRUE(server.start()) << server.serverLogText();
        // The same node and password go into the client options below, so a test that changes
        // nothing can sign on.
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        initGlobalTerminateTable();
        // Must come before pswdAuthorised is changed, since TearDown writes this copy back to the
        // shared record.
        savedPriv = *hvGetSystemInfo()->privRecord;
        // The tests act as a client that may keep the node's password itself.
        hvGetSystemInfo()->privRecord->pswdAuthorised = 1;
        snprintf(pwDir, sizeof(pwDir), "%s/signon-pw-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        // mkdtemp replaces the X's in place, so from here on pwDir holds the real directory name.
        ASSERT_NE(nullptr, mkdtemp(pwDir));
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        snprintf(v->hv_pw, sizeof(v->hv_pw), "%s/", pwDir);
        // One minute of re-opening with no pause between attempts keeps the re-open tests short.
        v->commrestartduration = 1;
        v->commrestartinterval = 0;
    }

    void TearDown() override
    {
        // Real time comes back first, so the clean-up below does not run on the fast clock.
        hvClockSource = hvMonotonicClock;
        // The table a test installs is a local variable of that test and gone by now, so it is
        // withdrawn before the session is deleted.
        psSetPswdSysFuncs(nullptr);
        // The session was built on opt->values, so it has to go before the options do.
        delete_SessionObject(sess);
        sess = nullptr;
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        *hvGetSystemInfo()->privRecord = savedPriv;
        std::string cmd = std::string("rm -rf '") + pwDir + "'";
        EXPECT_EQ(0, system(cmd.c_str()));
        gAnswer = nullptr;
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    // Gives only the exit status, 0 for success or a matching password check; a test that needs
    // the output calls server.ctl itself.
    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // Deletes the previous session first, so an older copy of the pointer is invalid afterwards.
    // The new object shares only the options and the files on disk with the old one, which lets it
    // stand for a new client process.
    Sess_o *newSession()
    {
        delete_SessionObject(sess);
        sess = new_SessionObject(opt->values);
        return sess;
    }

    // The verbs of the verb log as "recv Name" / "send Name", from line `from` on.
    std::vector<std::string> verbs(size_t from = 0)
    {
        std::vector<std::string> out;
        std::istringstream in(server.verbLogText());
        std::string line;
        while (std::getline(in, line)) {
            size_t dir = line.find(' ');
            size_t name = line.find("name=");
            // Skipped lines do not count, so `from` is an index into verbs, normally the size of
            // an earlier result, and not a line number of the log.
            if (dir == std::string::npos || name == std::string::npos)
                continue;
            std::string d = line.substr(dir + 1, 4);
            // For "T recv code=19 name=EndTxn len=6", dir is 1 and name is 15, giving "recv" and
            // the 26 - 15 - 5 = 6 characters "EndTxn". If no blank follows the name, the length
            // becomes huge and substr stops at the end of the line.
            std::string n = line.substr(name + 5, line.find(' ', name) - name - 5);
            out.push_back(d + " " + n);
        }
        // A start beyond the list gives an empty result instead of an iterator past the end.
        if (from > out.size())
            from = out.size();
        return std::vector<std::string>(out.begin() + (long)from, out.end());
    }
    // Compares whole entries, so "recv SignOn" does not also count "recv SignOnAuth".
    size_t count(const std::vector<std::string> &list, const std::string &what)
    {
        size_t n = 0;
        for (const std::string &s : list)
            n += s == what;
        return n;
    }
    // Waits until the server logged a verb (it logs after reading).
    bool awaitVerb(const std::string &what)
    {
        // 100 polls 50 ms apart, so about five seconds before giving up. The whole log is searched
        // each time, so a verb from earlier in the test also satisfies the wait.
        for (int i = 0; i < 100; i++) {
            if (count(verbs(), what) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::vector<uint16> subCodes()
    {
        std::vector<uint16> out;
        for (const HookCall &c : gCalls)
            if (c.request == LOGIN_REQ_STATUS)
                out.push_back(c.subCode);
        return out;
    }
    size_t requests(uint16 request)
    {
        size_t n = 0;
        for (const HookCall &c : gCalls)
            n += c.request == request;
        return n;
    }
    // Answers request 3 with a password; every other request as done.
    static std::function<uint32(uint16, loginStruct_t *)> givePassword(const std::string &pw)
    {
        // pw is captured by value because the handler stays in gAnswer after the argument is gone.
        return [pw](uint16 r, loginStruct_t *l) -> uint32 {
            if (r == LOGIN_REQ_PASSWORD) {
                snprintf(l->u.needPassword.password, l->u.needPassword.passwordSize, "%s", pw.c_str());
                return 0;
            }
            return 0;
        };
    }
    // In directory order, without names that start with a dot. An unreadable directory looks the
    // same as an empty one.
    std::vector<std::string> pwFiles()
    {
        std::vector<std::string> out;
        DIR *d = opendir(pwDir);
        if (d == nullptr)
            return out;
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(e->d_name);
        closedir(d);
        return out;
    }
    // Lets a Ping find out that the server went away without the TCP method's 10-second
    // patience with a silent peer.
    bool pingFailsFast()
    {
        // Two readings are already 20 seconds apart, more than the 10 seconds of patience. The
        // fast clock covers this one call only, so later steps run in real time.
        hvClockSource = fastClock;
        uint32 up = IsConnected(sess);
        hvClockSource = hvMonotonicClock;
        return up == 0;
    }
};

TEST_F(SignOnE2E, RightPasswordSignsOnWithMutualAuthenticationThenPingsAndSignsOff)
{
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_AUTHENTICATED));
    // The length is given explicitly, since a key byte may be zero and would end a C string early.
    EXPECT_NE(std::string(8, '\0'), std::string((char *)sess->sessGetSessKey(sess), 8));
    EXPECT_STREQ("HVKSERV", sess->sessGetString(sess, SATTR_SERVERNAME));
    PolicyObject *pol = sess->sessGetPolicy(sess);
    polHdr_t *set = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, set);
    EXPECT_STREQ("STANDARD", set->defaultMCName);

    // Directions are the server's. SignOnAuth goes client, server, client, so both sides prove
    // themselves before AuthResult; the option query and the policy query then run in a
    // transaction each.
    std::vector<std::string> expect = {
        "recv Identify",   "send IdentifyResp", "recv SignOn",     "recv SignOnEnhanced",
        "send SignOnEResp", "send SignOnResp",  "recv SignOnAuth", "send SignOnAuth",
        "recv SignOnAuth", "send AuthResult",   "recv BeginTxn",   "recv OptQry",
        "send EndTxn",     "recv BeginTxn",     "recv PSQry",      "send PSQryResp",
        "send EndTxn"};
    std::vector<std::string> seen = verbs();
    EXPECT_EQ(expect, seen);
    EXPECT_EQ(std::vector<uint16>({LOGIN_SC_CONNECTING}), subCodes());
    EXPECT_EQ(1u, requests(LOGIN_REQ_LOGIN));
    EXPECT_EQ(1u, requests(LOGIN_REQ_SUCCESS));
    EXPECT_EQ(0u, requests(LOGIN_REQ_PASSWORD));

    // Reuse: a Ping proves the session, nothing else is sent.
    ASSERT_EQ(0u, CheckSession(sess, 0));
    // seen holds the 17 verbs of the sign-on, so only what came after them is compared.
    EXPECT_EQ(std::vector<std::string>({"recv Ping", "send Ping"}), verbs(seen.size()));
    // Closing a signed-on session says goodbye.
    Logoff(sess);
    EXPECT_TRUE(awaitVerb("recv SignOff"));
}

TEST_F(SignOnE2E, WrongPasswordIsRefusedAfterThreeTriesAndAPromptedOneGetsIn)
{
    snprintf(opt->values->curVerifier, sizeof(opt->values->curVerifier), "wrong");
    gAnswer = givePassword("still-wrong");
    ASSERT_NE(nullptr, newSession());
    EXPECT_EQ(RC_AUTH_FAILURE, CheckSession(sess, 1));
    EXPECT_FALSE(sess->sessIsSignedOn(sess));
    // The first try uses the password from the options, the next two use prompted ones: three
    // connections, two prompts and three status calls with code 10. The third refusal brings no
    // further prompt.
    EXPECT_EQ(3u, count(verbs(), "recv Identify"));
    EXPECT_EQ(0u, count(verbs(), "recv PSQry"));
    EXPECT_EQ(std::vector<uint16>({LOGIN_SC_CONNECTING, 10, 10, 10}), subCodes());
    EXPECT_EQ(2u, requests(LOGIN_REQ_PASSWORD));

    // The next command asks for the password again, and the right one signs on.
    gAnswer = givePassword("secret");
    // The same session object is used again; a refused sign-on does not spoil it.
    EXPECT_EQ(0u, CheckSession(sess, 1));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
}

TEST_F(SignOnE2E, AuthenticationOffAndAClassicServer)
{
    ASSERT_EQ(0, ctl({"knob", "auth", "off"}));
    ASSERT_EQ(0, ctl({"knob", "function-map-bit6", "off"}));
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_EQ(0, sess->sessGetUint8(sess, SATTR_AUTHENTICATED));
    EXPECT_EQ(std::string(8, '\0'), std::string((char *)sess->sessGetSessKey(sess), 8));
    std::vector<std::string> expect = {"recv Identify",  "send IdentifyResp", "recv SignOn",
                                       "send SignOnResp", "send AuthResult",  "recv BeginTxn",
                                       "recv PSQry",     "send PSQryResp",    "send EndTxn"};
    // Nine verbs instead of the usual 17: no enhanced sign-on, no SignOnAuth exchange and no
    // option query, yet the policy set is still fetched.
    EXPECT_EQ(expect, verbs());
}

TEST_F(SignOnE2E, ServerForcedOptionIsAppliedAfterSignOn)
{
    ASSERT_EQ(0, ctl({"option", "force", "COMPRESSION", "yes"}));
    // Starts as false, so the true found below can only have come from the server.
    opt->values->compression = bFalse;
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_EQ(1u, count(verbs(), "send OptQryResp"));
    EXPECT_EQ(bTrue, opt->values->compression);
}

TEST_F(SignOnE2E, ExpiredPasswordIsChangedThroughThePrompt)
{
    // Sets the same password again but marked expired, so the client can still prove itself with
    // it before changing it.
    ASSERT_EQ(0, ctl({"node", "password", "NODE1", "secret", "--expired"}));
    gAnswer = [](uint16 r, loginStruct_t *l) -> uint32 {
        if (r == LOGIN_REQ_EXPIRED)
            snprintf(l->u.expired.newPassword, l->u.expired.newPasswordSize, "fresh1");
        return 0;
    };
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    EXPECT_EQ(4, sess->sessGetUint8(sess, SATTR_SESSIONTYPE));
    EXPECT_EQ(1u, count(verbs(), "recv VerUpd"));
    EXPECT_EQ(1u, requests(LOGIN_REQ_EXPIRED));
    // The handler typed "fresh1"; the check takes the upper-case form. The next check shows that
    // the old password was replaced, not kept beside the new one.
    EXPECT_EQ(0, ctl({"password", "check", "NODE1", "FRESH1"}));
    EXPECT_NE(0, ctl({"password", "check", "NODE1", "SECRET"}));
}

TEST_F(SignOnE2E, PasswordChangedOnRequestAndSignedOnAgainWithIt)
{
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    gCalls.clear();
    ASSERT_EQ(0u, NewPassword(sess, "secret", "changed1"));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    EXPECT_EQ(4, sess->sessGetUint8(sess, SATTR_SESSIONTYPE));
    EXPECT_EQ(1u, requests(LOGIN_REQ_CHANGE));
    std::vector<uint16> codes = subCodes();
    // Counted rather than compared as a whole list, because signing on again can add status calls
    // of its own.
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), (uint16)LOGIN_SC_CHANGED));
    EXPECT_EQ(0, ctl({"password", "check", "NODE1", "CHANGED1"}));

    // A wrong current password changes nothing and says so.
    gCalls.clear();
    EXPECT_NE(0u, NewPassword(sess, "not-it", "changed2"));
    codes = subCodes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), (uint16)LOGIN_SC_NOT_CHANGED));
    EXPECT_EQ(0, ctl({"password", "check", "NODE1", "CHANGED1"}));
}

TEST_F(SignOnE2E, ExpiredStoredPasswordIsGeneratedStoredAndUsedWithoutAPrompt)
{
    opt->values->passwordaccess = SESS_PASSWORD_GENERATE;
    // First sign-on: the password is asked for once and stored.
    gAnswer = givePassword("secret");
    ASSERT_NE(nullptr, newSession());
    ASSERT_NE(nullptr, sess->sessGetpswdFIp(sess));
    ASSERT_EQ(0u, CheckSession(sess, 1));
    // The options already carry "secret", yet in this mode the password is prompted for once.
    EXPECT_EQ(1u, requests(LOGIN_REQ_PASSWORD));
    ASSERT_EQ(1u, pwFiles().size());
    Logoff(sess);

    // The password expires: a new one is generated, sent, stored, and signed on with.
    ASSERT_EQ(0, ctl({"node", "password", "NODE1", "secret", "--expired"}));
    gCalls.clear();
    gAnswer = nullptr;                 // nobody to ask from now on
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_EQ(0u, requests(LOGIN_REQ_PASSWORD));
    // The count covers the whole log, including the first sign-on, which needed no change.
    EXPECT_EQ(1u, count(verbs(), "recv VerUpd"));
    EXPECT_NE(0, ctl({"password", "check", "NODE1", "SECRET"}));
    Logoff(sess);

    // The file holds the new password: a new process signs on with it unasked.
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_EQ(0u, requests(LOGIN_REQ_PASSWORD));
    ASSERT_EQ(0u, psReadPswdFile(sess));
    // Copied, because sessClearPassword below clears the session's own buffer.
    std::string stored = sess->sessGetPasswordAddr(sess);
    EXPECT_EQ(8u, stored.size());
    EXPECT_EQ(std::string::npos, stored.find_first_not_of(PSWDF_ALPHABET));
    // Checks the text read from the file against the server, so both must hold the same generated
    // password.
    EXPECT_EQ(0, ctl({"password", "check", "NODE1", stored}));
    sess->sessClearPassword(sess);
    ASSERT_EQ(1u, pwFiles().size());
}

// The system's open, except that nothing can be created.
int refuseCreate(const char *path, int flags, unsigned mode)
{
    // Only opens that may create a file are refused. Plain ones reach the system, so the password
    // stored earlier can still be read.
    if (flags & O_CREAT) {
        errno = EACCES;
        return -1;
    }
    return psSystemPswdSysFuncs()->open(path, flags, mode);
}

TEST_F(SignOnE2E, ExpiredStoredPasswordIsKeptWhenTheFileCannotBeWritten)
{
    opt->values->passwordaccess = SESS_PASSWORD_GENERATE;
    gAnswer = givePassword("secret");
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 1));
    Logoff(sess);
    ASSERT_EQ(0, ctl({"node", "password", "NODE1", "secret", "--expired"}));

    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.open = refuseCreate;
    // Installed only after the first sign-on, which had to create the file.
    psSetPswdSysFuncs(&funcs);
    gCalls.clear();
    gAnswer = nullptr;
    ASSERT_NE(nullptr, newSession());
    EXPECT_EQ(RC_PSWD_FILE_OPEN, CheckSession(sess, 1));
    EXPECT_FALSE(sess->sessIsSignedOn(sess));
    // The file is tried before the change is sent. In the other order the server could hold a
    // generated password that was stored nowhere.
    EXPECT_EQ(0u, count(verbs(), "recv VerUpd"));
    std::vector<uint16> codes = subCodes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), (uint16)LOGIN_SC_FILE_WRITE));
    EXPECT_EQ(0, ctl({"password", "check", "NODE1", "SECRET"}));
    EXPECT_EQ(1u, pwFiles().size());
}

TEST_F(SignOnE2E, UnknownNodeRegistersItselfWhenTheServerAllowsIt)
{
    snprintf(opt->values->nodeName, sizeof(opt->values->nodeName), "NEWNODE");
    opt->values->curVerifier[0] = '\0';
    gAnswer = [](uint16 r, loginStruct_t *l) -> uint32 {
        if (r == LOGIN_REQ_REGISTER) {
            snprintf(l->u.registration.password, l->u.registration.passwordSize, "regpw");
            snprintf(l->u.registration.contact, l->u.registration.contactSize, "the tester");
        }
        return 0;
    };
    // Closed registration: the node stays unknown.
    ASSERT_NE(nullptr, newSession());
    EXPECT_EQ(53u, CheckSession(sess, 1));
    // While registration is closed the user is not even asked for registration data.
    EXPECT_EQ(0u, requests(LOGIN_REQ_REGISTER));

    ASSERT_EQ(0, ctl({"knob", "open-registration", "on"}));
    // The knob acts on the running server, and the session that was just refused is used again.
    ASSERT_EQ(0u, CheckSession(sess, 1));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    EXPECT_EQ(1u, count(verbs(), "recv OpenReg"));
    EXPECT_EQ(0, ctl({"password", "check", "NEWNODE", "REGPW"}));
    EXPECT_NE(std::string::npos, server.ctl({"node", "list"}).out.find("the tester"));
}

TEST_F(SignOnE2E, DroppedConnectionIsReopenedAndTheCommandGoesOn)
{
    // The server closes the first session right after the sign-on's last verb.
    ASSERT_EQ(0, ctl({"knob", "drop-after-verbs", "5"}));
    ASSERT_NE(nullptr, newSession());
    // The five verbs received are Identify, SignOn, SignOnEnhanced and two SignOnAuth. The policy
    // query that CheckSession(sess, 1) makes would come after them, hence 0 here.
    ASSERT_EQ(0u, CheckSession(sess, 0));
    ASSERT_TRUE(pingFailsFast());
    EXPECT_FALSE(sess->sessIsSignedOn(sess));

    ASSERT_EQ(0u, ReopenSess(sess, reopenPhases, nullptr));
    // One attempt is enough, since the server is still running and accepts the new connection.
    EXPECT_EQ(std::vector<uint8>({REOPEN_PHASE_START, REOPEN_PHASE_ATTEMPT, REOPEN_PHASE_DONE}), gPhases);
    EXPECT_EQ(1u, sess->sessGetUint32(sess, SATTR_REOPENCOUNT));
    EXPECT_TRUE(sess->sessIsSignedOn(sess));
    ASSERT_EQ(0u, CheckSession(sess, 1));
    // Counted over both connections: the policy query is made only by the last CheckSession, the
    // one called with 1.
    EXPECT_EQ(1u, count(verbs(), "recv PSQry"));
}

TEST_F(SignOnE2E, ReopenGivesUpOnANoticeAndWhenTheServerStaysAway)
{
    ASSERT_EQ(0, ctl({"knob", "drop-after-verbs", "5"}));
    ASSERT_NE(nullptr, newSession());
    ASSERT_EQ(0u, CheckSession(sess, 0));
    // Set after the first sign-on, so that only the re-opening is refused.
    ASSERT_EQ(0, ctl({"knob", "refuse-signon", "19"}));
    ASSERT_TRUE(pingFailsFast());
    EXPECT_EQ(69u, ReopenSess(sess, reopenPhases, nullptr));
    // A notice ends the re-opening after a single attempt, although the minute has not run out.
    EXPECT_EQ(std::vector<uint8>({REOPEN_PHASE_START, REOPEN_PHASE_ATTEMPT, REOPEN_PHASE_NOTICE,
                                  REOPEN_PHASE_GAVE_UP}),
              gPhases);
    EXPECT_FALSE(sess->sessIsSignedOn(sess));

    // No server at all: the minute of COMMRESTARTDURATION runs out (on a fast clock).
    ASSERT_EQ(0, server.stop());
    gPhases.clear();
    opt->values->commrestartinterval = 1;
    hvClockSource = fastClock;
    RetCode rc = ReopenSess(sess, reopenPhases, nullptr);
    // The result is kept in rc so that the real clock is back before an assertion can leave the
    // test.
    hvClockSource = hvMonotonicClock;
    EXPECT_EQ(RC_REOPEN_IMPOSSIBLE, rc);
    // Has to be an ASSERT, since front() and back() are undefined on an empty vector.
    ASSERT_FALSE(gPhases.empty());
    EXPECT_EQ(REOPEN_PHASE_START, gPhases.front());
    // Only the first and last phase are checked; how many attempts fit in between depends on how
    // often the clock is read.
    EXPECT_EQ(REOPEN_PHASE_GAVE_UP, gPhases.back());
}

}  // namespace
