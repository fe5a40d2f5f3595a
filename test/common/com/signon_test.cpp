// Sign-on control over scripted slots: the challenge exchange, Logon's tries, expired stored passwords, open registration and re-opening.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "common/com/authent.h"
#include "common/com/loginhook.h"
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/com/reopen.h"
#include "common/com/sessattr.h"
#include "common/com/sessstate.h"
#include "common/com/signon.h"
#include "common/cu/cusignon.h"
#include "common/cu/cuverbs.h"
#include "common/unx/pspswd.h"
#include "common/unx/psproc.h"
#include "common/ut/descrypt.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/deskeys.h"
#include "common/ut/timer.h"
#include "test/common/cu/verbplay.h"

// The login hook of this test program's host: it records every request and answers through the
// test's handler (default: done, or no password for request 3).
struct HookCall {
    uint16 request;
    // Filled for LOGIN_REQ_STATUS only; 0 for the other requests.
    uint16 subCode;
};
// Shared by all tests here; SetUp empties it, and tests clear it again between their steps.
static std::vector<HookCall> gHookCalls;
static std::function<uint32(uint16, loginStruct_t *)> gHookAnswer;

static uint32 recordingLogin(uint16 request, loginStruct_t *login)
{
    // Recorded before the handler answers, so a request that the test cancels is counted too. The
    // status part of the structure is read only when the request is a status report.
    gHookCalls.push_back({request, request == LOGIN_REQ_STATUS ? login->u.status.subCode : (uint16)0});
    if (gHookAnswer)
        return gHookAnswer(request, login);
    return request == LOGIN_REQ_PASSWORD ? (uint32)RC_AUTH_FAILURE : 0u;
}

namespace {

// State-only stand-ins of the connection slots, and a negotiation that plays scripted results.
struct FakeSlots {
    uint32 inits = 0, opens = 0, closes = 0, terminates = 0, negotiations = 0;
    // Each open takes one result from the front. Once the queue is empty opens succeed, so a test
    // that expects endless failure must queue more results than it expects tries.
    std::deque<RetCode> openRcs;        // empty: 0
    std::deque<RetCode> negotiateRcs;   // empty: 0
    // Runs before the scripted result is taken, so a test can change the session as a sign-on
    // would.
    std::function<void(Sess_o *)> onNegotiate;
};
FakeSlots gSlots;

RetCode fakeInit(Sess_o *s)
{
    gSlots.inits++;
    s->scb->state = sInit;
    return 0;
}
// Success goes straight to signed on, without any exchange. A failure leaves the state as it was,
// so the next attempt starts from the same point.
RetCode fakeOpen(Sess_o *s)
{
    gSlots.opens++;
    RetCode rc = 0;
    if (!gSlots.openRcs.empty()) {
        rc = gSlots.openRcs.front();
        gSlots.openRcs.pop_front();
    }
    if (rc == 0)
        s->scb->state = sSignedOn;
    return rc;
}
// Counts every call, but an uninitialised session stays uninitialised; otherwise a close would
// make it look ready to open.
RetCode fakeClose(Sess_o *s)
{
    gSlots.closes++;
    if (s->scb->state != sUninit)
        s->scb->state = sInit;
    return 0;
}
RetCode fakeTerminate(Sess_o *s)
{
    gSlots.terminates++;
    s->scb->state = sUninit;
    return 0;
}
RetCode fakeNegotiate(Sess_o *s)
{
    gSlots.negotiations++;
    if (gSlots.onNegotiate)
        gSlots.onNegotiate(s);
    RetCode rc = 0;
    if (!gSlots.negotiateRcs.empty()) {
        rc = gSlots.negotiateRcs.front();
        gSlots.negotiateRcs.pop_front();
    }
    // A refused negotiation closes through the session's slot, so it shows in gSlots.closes and
    // puts the session back to sInit, ready for another open.
    if (rc != 0)
        s->sessClose(s);
    return rc;
}

// A clock that runs as fast as the test wants.
int64 gFakeSeconds = 0;
// With the default of 0 the clock stands still.
int64 gFakeStep = 0;
// Hands out the current value and then advances it: from 1000 with a step of 7 the readings are
// 1000, 1007, 1014 and so on. Time passes only when the code looks at the clock.
void fakeClock(timeValue *now)
{
    now->sec = gFakeSeconds;
    now->usec = 0;
    gFakeSeconds += gFakeStep;
}

// Lists the status reports in the order they came, leaving out the other requests.
std::vector<uint16> subCodes()
{
    std::vector<uint16> out;
    for (const HookCall &c : gHookCalls)
        if (c.request == LOGIN_REQ_STATUS)
            out.push_back(c.subCode);
    return out;
}

size_t requests(uint16 request)
{
    size_t n = 0;
    for (const HookCall &c : gHookCalls)
        n += c.request == request;
    return n;
}

// Joins the scripted verb exchange of VerbPlayTest with the recording login hook, a directory of
// its own for password files, and, where a test asks for them, the fake slots. What it changes
// outside the session is process-wide, so TearDown has to put it back.
class SignOnControl : public VerbPlayTest {
protected:
    char dir[64] = "";
    // Copy of the process-wide privilege record that authorised() changes; TearDown writes it
    // back.
    psPrivRecord_t savedPriv{};

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        // Static, so that the address given to hvSetHost stays valid after SetUp returns.
        static const hvHost_t host = {nullptr, recordingLogin, nullptr, nullptr, nullptr};
        hvSetHost(&host);
        gHookCalls.clear();
        gHookAnswer = nullptr;
        gSlots = FakeSlots();
        savedPriv = *hvGetSystemInfo()->privRecord;
        snprintf(dir, sizeof(dir), "%s/signon-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        // mkdtemp replaces the X's in place, so dir then holds the real name, which both the file
        // paths and the removal in TearDown use.
        ASSERT_NE(nullptr, mkdtemp(dir));
    }
    void TearDown() override
    {
        *hvGetSystemInfo()->privRecord = savedPriv;
        // Restored here as well as in the test, because a failed ASSERT leaves a test body before
        // its own reset.
        hvClockSource = hvMonotonicClock;
        psSetPswdSysFuncs(nullptr);
        std::string cmd = std::string("rm -rf '") + dir + "'";
        EXPECT_EQ(0, system(cmd.c_str()));
        // A handler may hold references to locals of the test body, which are gone by now, so it
        // is dropped before the base class takes the session down.
        gHookAnswer = nullptr;
        gSlots = FakeSlots();
        VerbPlayTest::TearDown();
    }

    // Replaces only the connection and negotiation slots. The verb slots keep what VerbPlayTest
    // gave them, so tests can still script answers and inspect what the client sent.
    void useFakeSlots()
    {
        sess->sessInit = fakeInit;
        sess->sessOpen = fakeOpen;
        sess->sessClose = fakeClose;
        sess->sessTerminate = fakeTerminate;
        sess->NegotiateSession = fakeNegotiate;
    }
    void authorised(uint32 yes) { hvGetSystemInfo()->privRecord->pswdAuthorised = yes; }

    // A stored-password record for the session whose file lies in the test's directory.
    std::string storedPassword(bool createFile)
    {
        std::string path = std::string(dir) + "/NODE1.PWD";
        static const uint8 key[PS_PSWD_KEY_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8};
        pswdFI *record = pswdFIconstructor(sess, (int)sess->scb->poolHandle, path.c_str(), "",
                                           key, 0, 0, 0, 0);
        EXPECT_NE(nullptr, record);
        // The control block refers to the record by offset and not by pointer, hence the
        // conversion.
        sess->scb->pswdFIoff = sessOffsetOf(sess, record);
        // The file is left empty; the tests look only at whether it still exists afterwards.
        if (createFile) {
            int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
            EXPECT_GE(fd, 0);
            close(fd);
        }
        return path;
    }
    static bool exists(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

// The server's side of the challenge exchange, computed from what the client sent.
struct AuthServer {
    // Upper case on purpose: the tests give the client "secret", and the exchange works only if
    // the client folds it before deriving its key.
    std::string password = "SECRET";
    // Makes the server return a changed client challenge, as one that does not know the password
    // would.
    bool wrongEcho = false;
    Bytes sessionKey, serverChallenge = {9, 8, 7, 6, 5, 4, 3, 2};
};
AuthServer gAuth;

// Takes the data by value and ciphers that copy in place, so the caller's bytes stay as they were.
// Both directions use the same fixed IV.
Bytes des(int mode, const Bytes &key, Bytes data)
{
    CryptObj *c = new_CryptObj();
    c->desCipherData(c, mode, key.data(), desFixedIV, data.data(), (uint32)data.size());
    delete_CryptObj(c);
    return data;
}

// Plays the server for one receive. It recovers the session key from the client's first verb and
// builds the answer from it, which a script written beforehand could not do because the client
// picks a new key each time.
RetCode authServerRecv(Sess_o *s, uint8 *buffer, uint32 capacity)
{
    // Only the receive that follows the client's first verb is computed; others go to the script.
    // A test that authenticates twice must therefore empty fromClient in between.
    if (gPlayer.fromClient.size() != 1)
        return playRecv(s, buffer, capacity);
    CryptObj *c = new_CryptObj();
    uint8 pk[8];
    c->desUtEncKey(c, gAuth.password.data(), (uint32)gAuth.password.size(), pk);
    delete_CryptObj(c);
    const Bytes &first = gPlayer.fromClient[0];
    // The first verb is 24 bytes: 4 of verb header, 4 for the item's offset and length, and 16
    // enciphered under the password key. Deciphered, these are the 8-byte session key and the
    // client's 8-byte challenge.
    Bytes plain = des(DES_DECIPHER, Bytes(pk, pk + 8), Bytes(first.begin() + 8, first.end()));
    gAuth.sessionKey.assign(plain.begin(), plain.begin() + 8);
    Bytes echo(plain.begin() + 8, plain.end());
    // One changed byte is enough to make the echo differ from the challenge.
    if (gAuth.wrongEcho)
        echo[0] ^= 0x5A;
    // The answer is enciphered under the session key, so a correct echo shows that the server
    // could decipher the first verb and therefore knows the password.
    Bytes answer = des(DES_ENCIPHER, gAuth.sessionKey, cat({echo, gAuth.serverChallenge}));
    Bytes verb = itemVerb(VB_SignOnAuth, 8, answer);
    memcpy(buffer, verb.data(), verb.size());
    return 0;
}

TEST_F(SignOnControl, AuthenticateProvesTheUpperCasedPasswordBothWays)
{
    gAuth = AuthServer();
    sess->sessRecvVerb = authServerRecv;
    sess->sessSetPassword(sess, "secret");
    ASSERT_EQ(0u, Authenticate(sess));
    ASSERT_EQ(2u, gPlayer.fromClient.size());
    EXPECT_EQ(24u, gPlayer.fromClient[0].size());
    // The session must hold the very key that the server deciphered, not merely one of the right
    // length.
    EXPECT_EQ(Bytes(sess->sessGetSessKey(sess), sess->sessGetSessKey(sess) + 8), gAuth.sessionKey);
    const Bytes &second = gPlayer.fromClient[1];
    // The client proves itself in turn by sending the server's challenge back under the session
    // key: 4 + 4 + 8 = 16 bytes, with the item at offset 0 and 8 long.
    EXPECT_EQ(cat({Bytes{0, 16, VB_SignOnAuth, 0xA5}, be16(0), be16(8),
                   des(DES_ENCIPHER, gAuth.sessionKey, gAuth.serverChallenge)}),
              second);
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_AUTHENTICATED));

    // Two sign-ons never share a session key.
    Bytes firstKey = gAuth.sessionKey;
    gPlayer.fromClient.clear();
    ASSERT_EQ(0u, Authenticate(sess));
    EXPECT_NE(firstKey, gAuth.sessionKey);
}

TEST_F(SignOnControl, AuthenticateAnswersBeforeJudgingAWrongEcho)
{
    gAuth = AuthServer();
    gAuth.wrongEcho = true;
    sess->sessRecvVerb = authServerRecv;
    sess->sessSetPassword(sess, "secret");
    EXPECT_EQ(RC_AUTH_FAILURE, Authenticate(sess));
    // The second verb goes out although the echo is wrong; the failure and the error flag come
    // after it.
    EXPECT_EQ(2u, gPlayer.fromClient.size());
    EXPECT_EQ(1, sess->sessGetUint8(sess, SATTR_ERRORFLAG));
    EXPECT_NE(1, sess->sessGetUint8(sess, SATTR_AUTHENTICATED));
}

TEST_F(SignOnControl, AuthenticateRefusesAnAnswerOfTheWrongShape)
{
    sess->sessSetPassword(sess, "secret");
    struct Case {
        Bytes verb;
        const char *what;
    } cases[] = {{itemVerb(VB_SignOnAuth, 8, Bytes(12, 1)), "12 bytes"},
                 {itemVerb(VB_SignOnAuth, 8, Bytes(24, 1)), "24 bytes"},
                 {shortVerb(VB_SignOnAuth, cat({be16(0), be16(16), Bytes(8, 0)})), "outside"},
                 {shortVerb(VB_AuthResult, Bytes(8, 0)), "another verb"}};
    for (const Case &c : cases) {
        gPlayer.fromClient.clear();
        serverSends(c.verb);
        EXPECT_EQ(RC_PROTOCOL_ERROR, Authenticate(sess)) << c.what;
        EXPECT_EQ(1u, gPlayer.fromClient.size()) << c.what;   // no answer to a bad challenge
    }
    // Without a password there is nothing to prove and nothing is sent.
    gPlayer.fromClient.clear();
    sess->sessClearPassword(sess);
    EXPECT_EQ(RC_AUTH_FAILURE, Authenticate(sess));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    // With no password in the session the hook is asked once. Its default answer is a refusal, and
    // that becomes the result.
    EXPECT_EQ(1u, requests(LOGIN_REQ_PASSWORD));
}

TEST_F(SignOnControl, AuthenticationOffReadsAuthResultAndZeroesTheKey)
{
    useFakeSlots();
    // Non-zero, so that the test can tell a cleared key from one that was left alone.
    const uint8 stale[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    sess->sessSetSessKey(sess, stale);
    // The seventh number, 0 here, is the authentication setting; the call further down differs
    // only in passing 2 there.
    sess->sessFillSCBsignon(sess, 2, 3, 3, 1, 1, 2, 0, 256);
    serverSends(shortVerb(VB_AuthResult, {7, 0xE8, 1, 1, 0, 0, 0, 1}));
    ASSERT_EQ(0u, scAuthenticateTheSession(sess));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    EXPECT_EQ(Bytes(8, 0), Bytes(sess->sessGetSessKey(sess), sess->sessGetSessKey(sess) + 8));
    EXPECT_EQ(0, sess->sessGetUint8(sess, SATTR_AUTHENTICATED));

    // An authentication setting the client does not know ends the sign-on.
    sess->scb->state = sSignedOn;
    sess->sessFillSCBsignon(sess, 2, 3, 3, 1, 1, 2, 2, 256);
    EXPECT_EQ(RC_PROTOCOL_ERROR, scAuthenticateTheSession(sess));
    // This close belongs to the unknown setting alone; reading the AuthResult closed nothing.
    EXPECT_EQ(1u, gSlots.closes);
    // A registration session is not authenticated at all.
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, 2);
    // Succeeds although the unknown setting is still in place, so the session type is judged
    // before the setting.
    EXPECT_EQ(0u, scAuthenticateTheSession(sess));
}

TEST_F(SignOnControl, LogonStopsAfterThreeOpensWhateverTheStoredPasswordDoes)
{
    useFakeSlots();
    // Without a stored password: three opens, three reports that the server refused.
    gSlots.negotiateRcs = {137, 137, 137, 137};
    // Four refusals are queued for three tries. With only three, a wrong fourth try would find the
    // queue empty and succeed, hiding the cause.
    EXPECT_EQ(RC_AUTH_FAILURE, Logon(sess));
    EXPECT_EQ(3u, gSlots.opens);
    EXPECT_EQ(std::vector<uint16>({LOGIN_SC_CONNECTING, 10, 10, 10}), subCodes());
    EXPECT_FALSE(sess->sessIsSignedOn(sess));
    EXPECT_EQ(0u, requests(LOGIN_REQ_SUCCESS));

    // With a stored password and a process that may handle it: the file goes, and the "open
    // once more" counts too, so a server that keeps refusing cannot hold the client.
    authorised(1);
    std::string path = storedPassword(true);
    // Fresh counters, so that the limit of three is measured for this Logon alone.
    gSlots = FakeSlots();
    gHookCalls.clear();
    gSlots.negotiateRcs = {137, 137, 137, 137, 137};
    EXPECT_EQ(RC_AUTH_FAILURE, Logon(sess));
    EXPECT_EQ(3u, gSlots.opens);
    EXPECT_FALSE(exists(path));
}

TEST_F(SignOnControl, LogonRetriesWithTheNextPasswordAndReportsSuccess)
{
    useFakeSlots();
    snprintf(opt->values->curVerifier, sizeof(opt->values->curVerifier), "first");
    gSlots.negotiateRcs = {137, 0};
    ASSERT_EQ(0u, Logon(sess));
    EXPECT_EQ(2u, gSlots.opens);
    // The second try opens without a new init, because the close after the refusal leaves the
    // session initialised.
    EXPECT_EQ(1u, gSlots.inits);
    EXPECT_EQ(1u, requests(LOGIN_REQ_LOGIN));
    EXPECT_EQ(1u, requests(LOGIN_REQ_SUCCESS));
    // The refused password left the session.
    EXPECT_STREQ("", sess->sessGetPasswordAddr(sess));
    EXPECT_EQ(std::string("NODE1"), sess->sessGetString(sess, SATTR_NODENAME));

    // A cancelled login hook ends Logon before anything is opened.
    sess->scb->state = sUninit;
    gSlots = FakeSlots();
    // Cancels only the login request; the other requests get 0, so the 101 that Logon returns can
    // come from nowhere else.
    gHookAnswer = [](uint16 r, loginStruct_t *) { return r == LOGIN_REQ_LOGIN ? 101u : 0u; };
    EXPECT_EQ(101u, Logon(sess));
    EXPECT_EQ(0u, gSlots.opens);
}

TEST_F(SignOnControl, CheckSessionWithoutFullOnASignedOnSessionOnlyPings)
{
    sess->scb->state = sSignedOn;
    // The reply is queued before the call, as CheckSession sends and receives in one go on this
    // thread.
    serverSends(shortVerb(VB_Ping, {}));
    ASSERT_EQ(0u, CheckSession(sess, 0));
    ASSERT_EQ(1u, gPlayer.fromClient.size());
    EXPECT_EQ(Bytes({0, 4, VB_Ping, 0xA5}), gPlayer.fromClient[0]);
    EXPECT_TRUE(gHookCalls.empty());
}

TEST_F(SignOnControl, ExpiredStoredPasswordIsDeletedOnlyWhenTheServerRefusedIt)
{
    useFakeSlots();
    authorised(1);
    std::string path = storedPassword(true);
    sess->scb->state = sInit;

    // A lost connection says nothing about the password, so the file must survive it. The failed
    // negotiation also puts the session back to sInit, which lets the second call start from the
    // same state.
    gSlots.negotiateRcs = {RC_COMM_FAILED};
    EXPECT_EQ(RC_COMM_FAILED, PasswordExpiredGenerate(sess));
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(4, sess->sessGetUint8(sess, SATTR_SESSIONTYPE));

    gSlots.negotiateRcs = {RC_AUTH_FAILURE};
    EXPECT_EQ(RC_AUTH_FAILURE, PasswordExpiredGenerate(sess));
    EXPECT_FALSE(exists(path));
}

// The system's open, except that nothing can be created.
int refuseCreate(const char *path, int flags, unsigned mode)
{
    if (flags & O_CREAT) {
        errno = EACCES;
        return -1;
    }
    return psSystemPswdSysFuncs()->open(path, flags, mode);
}

TEST_F(SignOnControl, ExpiredStoredPasswordIsNotChangedWhenTheFileCannotBeWritten)
{
    useFakeSlots();
    authorised(1);
    std::string path = storedPassword(true);
    sess->scb->state = sInit;
    // Copies the system's table and changes one entry, leaving the other functions real.
    psPswdSysFuncs_t funcs = *psSystemPswdSysFuncs();
    funcs.open = refuseCreate;
    psSetPswdSysFuncs(&funcs);
    EXPECT_EQ(RC_PSWD_FILE_OPEN, PasswordExpiredGenerate(sess));
    // The file is tried before the server is contacted. In the other order the server could take a
    // new password that the client then fails to store.
    EXPECT_EQ(0u, gSlots.opens);
    EXPECT_EQ(std::vector<uint16>({LOGIN_SC_FILE_WRITE}), subCodes());
    EXPECT_TRUE(exists(path));
}

TEST_F(SignOnControl, PasswordOperationsThatNeverReachTheServer)
{
    useFakeSlots();
    // A user who may not handle the node's password and did not name the node himself.
    authorised(0);
    // Refused before the hook is asked for a change, so the user sees only the status report.
    EXPECT_EQ(RC_AUTH_FAILURE, NewPassword(sess, "old", "new"));
    EXPECT_EQ(std::vector<uint16>({LOGIN_SC_NOT_ALLOWED}), subCodes());
    EXPECT_EQ(0u, requests(LOGIN_REQ_CHANGE));
    EXPECT_EQ(RC_SIGNON_NODE_UNKNOWN, OpenRegistration(sess));

    // Cancelled in the hook: no verb, and a cancelled registration leaves the session
    // terminated.
    authorised(1);
    // Status reports are still accepted, so 101 comes from a request that the user can cancel.
    gHookAnswer = [](uint16 r, loginStruct_t *) { return r == LOGIN_REQ_STATUS ? 0u : 101u; };
    EXPECT_EQ(101u, NewPassword(sess, "old", "new"));
    sess->scb->state = sInit;
    EXPECT_EQ(101u, OpenRegistration(sess));
    EXPECT_TRUE(sess->sessIsUninit(sess));
    EXPECT_EQ(0u, gSlots.opens);

    // A password in the session is not asked for again.
    gHookCalls.clear();
    sess->sessSetPassword(sess, "x");
    EXPECT_EQ(0u, GetPassword(sess));
    EXPECT_TRUE(gHookCalls.empty());
}

TEST_F(SignOnControl, ConnectionInfoOfAClosedSession)
{
    sess->sessSetString(sess, SATTR_NODENAME, "NODE1");
    sess->sessSetString(sess, SATTR_OWNER, "alice");
    std::string name, node, owner, accessNode;
    // The strings are copied while the hook runs, since the structure belongs to the caller.
    // Capturing by reference brings them out to the checks below.
    gHookAnswer = [&](uint16 r, loginStruct_t *l) {
        if (r == LOGIN_REQ_CONNINFO) {
            name = l->u.connInfo.serverName;
            node = l->u.connInfo.nodeName;
            owner = l->u.connInfo.owner;
            accessNode = l->u.connInfo.accessNode;
        }
        return 0u;
    };
    ConnectionInfo(sess);
    EXPECT_EQ("NOT CONNECTED", name);
    EXPECT_EQ("NODE1", node);
    EXPECT_EQ("alice", owner);
    // No access node was set, so the node's own name is reported in its place.
    EXPECT_EQ("NODE1", accessNode);
}

// The re-open callback: records the phases and answers from a script (default: go on).
std::vector<uint8> gPhases;
// Answers are used up from the front, one per call. RC_MORE_DATA means go on; other values stop
// the re-open.
std::deque<uint32> gAnswers;
// Grows together with gPhases, so the same index gives the phase and the text of one call.
std::vector<std::string> gTexts;
uint32 reopenCallback(Sess_o *, uint8 phase, void *, char *text)
{
    gPhases.push_back(phase);
    gTexts.push_back(text);
    if (gAnswers.empty())
        return RC_MORE_DATA;
    uint32 a = gAnswers.front();
    gAnswers.pop_front();
    return a;
}

// Starts each test from an initialised, closed session with a re-open time limit of 1 and no
// interval. Without an interval the wait phase does not occur, so the phase lists hold only the
// start, the attempts and the end.
class Reopen : public SignOnControl {
protected:
    void SetUp() override
    {
        SignOnControl::SetUp();
        useFakeSlots();
        sess->scb->state = sInit;
        gPhases.clear();
        gAnswers.clear();
        gTexts.clear();
        opt->values->commrestartduration = 1;
        opt->values->commrestartinterval = 0;
    }
};

TEST_F(Reopen, SwitchedOffOrStoppedAtOnceIsNeverSuccess)
{
    opt->values->commrestartduration = 0;
    // A duration of 0 switches the re-open off before the callback is called even once.
    EXPECT_EQ(RC_REOPEN_IMPOSSIBLE, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_TRUE(gPhases.empty());

    // An answer of 0 stops the re-open; it must not read as "signed on again".
    opt->values->commrestartduration = 1;
    gAnswers = {0};
    EXPECT_EQ(RC_REOPEN_IMPOSSIBLE, ReopenSess(sess, reopenCallback, nullptr));
    gAnswers = {101};
    EXPECT_EQ(101u, ReopenSess(sess, reopenCallback, nullptr));
    // One start phase for each of the two calls. A stop at the start gives no phase 5, unlike a
    // stop later on.
    EXPECT_EQ(std::vector<uint8>({1, 1}), gPhases);
    EXPECT_EQ(0u, gSlots.opens);
}

TEST_F(Reopen, ConnectionFailuresAreRetriedUntilTheOpenSucceeds)
{
    gSlots.openRcs = {RC_COMM_FAILED, RC_COMM_FAILED, 0};
    ASSERT_EQ(0u, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(3u, gSlots.opens);
    // Each attempt is announced with its number before it is made.
    EXPECT_EQ(std::vector<uint8>({1, 6, 6, 6, 4}), gPhases);
    EXPECT_EQ(std::vector<std::string>({"", "1", "2", "3", ""}), gTexts);
    // Counts successful re-opens and not attempts: three opens led to one sign-on, so the count is
    // 1.
    EXPECT_EQ(1u, sess->sessGetUint32(sess, SATTR_REOPENCOUNT));
    sess->scb->state = sInit;
    ASSERT_EQ(0u, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(2u, sess->sessGetUint32(sess, SATTR_REOPENCOUNT));
}

TEST_F(Reopen, RefusalNoticeAndRunningOutOfTime)
{
    // The server's refusal is final.
    gSlots.negotiateRcs = {RC_AUTH_FAILURE};
    EXPECT_EQ(RC_AUTH_FAILURE, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(1u, gSlots.opens);
    // A refusal ends in phase 5 after a single attempt, whereas connection failures are tried
    // again.
    EXPECT_EQ(std::vector<uint8>({1, 6, 5}), gPhases);

    // Result 19 at the new sign-on: the session is closed and 69 returned.
    gPhases.clear();
    gSlots = FakeSlots();
    // The negotiation itself returns 0, so only the flag tells the re-open that this sign-on must
    // not be kept.
    gSlots.onNegotiate = [](Sess_o *s) { s->sessSetBool(s, SATTR_RESULT19, 1); };
    EXPECT_EQ(69u, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(std::vector<uint8>({1, 6, 3, 5}), gPhases);
    EXPECT_EQ(1u, gSlots.closes);
    // The flag is cleared again, so it cannot spoil a later sign-on.
    EXPECT_FALSE(sess->sessGetBool(sess, SATTR_RESULT19));

    // Only connection failures, and the minute runs out: 500.
    gPhases.clear();
    gSlots = FakeSlots();
    sess->scb->state = sInit;
    // More failures than the time limit allows attempts; an emptied queue would let an open
    // succeed.
    for (int i = 0; i < 100; i++)
        gSlots.openRcs.push_back(RC_COMM_FAILED);
    gFakeSeconds = 1000;
    // At 7 seconds per reading the minute is over by the tenth reading, 1000 + 9 * 7 = 1063, so
    // the test ends quickly and the number of opens stays bounded.
    gFakeStep = 7;
    hvClockSource = fakeClock;
    EXPECT_EQ(RC_REOPEN_IMPOSSIBLE, ReopenSess(sess, reopenCallback, nullptr));
    hvClockSource = hvMonotonicClock;
    EXPECT_GT(gSlots.opens, 1u);
    EXPECT_LT(gSlots.opens, 20u);
    // Each open is announced once; the two extra calls are the start and the end.
    EXPECT_EQ(gSlots.opens + 2, gPhases.size());
    EXPECT_EQ(5, gPhases.back());
}

TEST_F(Reopen, TheWaitCountsDownAndTheCallbackMayStopIt)
{
    opt->values->commrestartinterval = 1;
    // The first answer lets the re-open start; the second is used up by the first call of the
    // wait, phase 2, and stops it.
    gAnswers = {RC_MORE_DATA, 101};
    EXPECT_EQ(101u, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(std::vector<uint8>({1, 2, 5}), gPhases);
    EXPECT_EQ(0u, gSlots.opens);
    // The wait's text is the time left, "hh:mm:ss" with the locale's separator.
    EXPECT_EQ(8u, gTexts[1].size());

    // A stop at the attempt's announcement: nothing is opened.
    gPhases.clear();
    opt->values->commrestartinterval = 0;
    // The same answers as before, but without an interval the second one meets phase 6, the
    // announcement of the first attempt.
    gAnswers = {RC_MORE_DATA, 101};
    EXPECT_EQ(101u, ReopenSess(sess, reopenCallback, nullptr));
    EXPECT_EQ(std::vector<uint8>({1, 6, 5}), gPhases);
    EXPECT_EQ(0u, gSlots.opens);
}

}  // namespace
