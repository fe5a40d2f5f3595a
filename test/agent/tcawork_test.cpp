// The agent's checks of what a user hands it: the segment's layout at attach, the control block and option copy taken in, what goes back, the server and mail program of the trusted system options, the queued sends and the verbs received ahead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "agent/tcawork.h"
#include "common/com/commobj.h"
#include "common/com/hvcore.h"
#include "common/com/pswdfi.h"
#include "common/com/sessattr.h"
#include "common/com/sessverb.h"
#include "common/opt/optobj.h"

namespace {

// Plays the client's side of the shared segment and checks what the agent accepts from it, copies
// in, hands back and serves. The fixture adopts a well-formed segment first and then opens a
// session over an in-memory options file; pulls and requests depend on both. The tests then alter
// the segment, the file or the request and look at return codes and at the bytes that moved. For
// sends and receives, fakes replace the session's network functions; they share the globals
// declared beside them, so each test sets or clears those before it serves a request.
const uint32 kUid = 4242;
// Stands for both the segment's creator and the client pid written in the area; adoption wants
// each to equal the agent's parent.
const int32 kParent = 777;
// Offsets from the segment's start, then its size. The size leaves 1114112 - 1048576 = 65536 bytes
// for the verb buffer.
const uint64 kScb = 64, kArea = 4096, kVerb = 1048576, kSize = 1114112;

// A client segment that adoption accepts as it stands. It is over a megabyte, so the tests
// allocate it on the heap. The alignment of the bytes makes an offset's own alignment decide that
// of the address.
struct Segment {
    alignas(16) uint8 bytes[kSize];
    sessCB_t *scb() { return reinterpret_cast<sessCB_t *>(bytes + kScb); }
    TcaObj *area() { return reinterpret_cast<TcaObj *>(bytes + kArea); }
    Segment()
    {
        // Zeroing comes first, so every text offset not set below reads as absent and the state is
        // 0.
        memset(bytes, 0, sizeof(bytes));
        scb()->cbLayout = SESS_CB_LAYOUT;
        scb()->tcaArea = (intptr_t)kArea;
        scb()->verbBuffer = (intptr_t)kVerb;
        scb()->bufferSize = SESS_BUFFER_SIZE;
        area()->clientPid = kParent;
        area()->semId = 5;
    }
};
// If the area's type grows past this gap, the build stops here instead of the tests overwriting
// their own verb buffer.
static_assert(kArea + sizeof(TcaObj) <= kVerb, "the test's area fits before its verb buffer");
static_assert(kVerb + SESS_BUFFER_SIZE <= kSize, "the test's verb buffer fits the segment");

TcaIpcFacts segFacts()
{
    // Both uids are the user's own and the mode admits nobody else; the table below spoils these
    // one by one.
    return TcaIpcFacts{kUid, kUid, 0600, kParent, kSize};
}
TcaIpcFacts semFacts()
{
    // The -1 and 0 fill the creating pid and the size, which a System V semaphore set does not
    // record.
    return TcaIpcFacts{kUid, kUid, 0600, -1, 0};
}

// Every row starts from the accepted segment and changes one thing, so a refusal is due to that
// change. The first row changes nothing and proves the starting point good.
TEST(TcaAgentAdopt, TakesOnlyAWellFormedSegmentOfItsParent)
{
    struct Case {
        const char *what;
        // The arguments are the segment, then the facts about the segment, then those about the
        // semaphores; a row names only the one it alters.
        std::function<void(Segment &, TcaIpcFacts &, TcaIpcFacts &)> change;
        uint32 rc;
    };
    // Some rows sit right at an edge: a verb buffer at kSize - SESS_BUFFER_SIZE + 1 would end one
    // byte past the segment. Mode 0644 shows that read permission for others is already enough for
    // a refusal.
    const std::vector<Case> cases = {
        {"the client's own segment", [](Segment &, TcaIpcFacts &, TcaIpcFacts &) {}, 0},
        {"another layout word", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->cbLayout++; }, 200},
        {"no area", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->tcaArea = 0; }, 200},
        {"an area past the end", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->tcaArea = (intptr_t)(kSize - 100); }, 200},
        {"a negative area offset", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->tcaArea = -4096; }, 200},
        {"a misaligned area", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->tcaArea = (intptr_t)kArea + 4; }, 200},
        {"a verb buffer of another size", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->bufferSize = 40000; }, 200},
        {"a large buffer the segment cannot hold", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->bufferSize = SESS_LARGE_BUFFER_SIZE; }, 200},
        {"a verb buffer one byte over the end", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.scb()->verbBuffer = (intptr_t)(kSize - SESS_BUFFER_SIZE + 1); }, 200},
        {"a client pid that is not the parent", [](Segment &s, TcaIpcFacts &, TcaIpcFacts &) { s.area()->clientPid = kParent + 1; }, 200},
        {"a segment of mode 0644", [](Segment &, TcaIpcFacts &g, TcaIpcFacts &) { g.mode = 0644; }, 200},
        {"root's segment", [](Segment &, TcaIpcFacts &g, TcaIpcFacts &) { g.creatorUid = 0; }, 200},
        {"a segment another process made", [](Segment &, TcaIpcFacts &g, TcaIpcFacts &) { g.creatorPid = kParent + 1; }, 200},
        {"a segment too small for the block", [](Segment &, TcaIpcFacts &g, TcaIpcFacts &) { g.size = kScb + 10; }, 200},
        {"semaphores of another user", [](Segment &, TcaIpcFacts &, TcaIpcFacts &m) { m.ownerUid = kUid + 1; }, 200},
        {"semaphores of mode 0660", [](Segment &, TcaIpcFacts &, TcaIpcFacts &m) { m.mode = 0660; }, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new segment for each row keeps one row's change from reaching the next.
        auto *s = new Segment;
        TcaIpcFacts g = segFacts(), m = semFacts();
        c.change(*s, g, m);
        TcaAgent agent;
        // Cleared first, so the offsets and the semaphore id compared below can only come from the
        // adoption.
        memset(&agent, 0, sizeof(agent));
        EXPECT_EQ(c.rc, tcaAgentAdopt(&agent, s->bytes, g, m, kScb, kUid, kParent));
        if (c.rc == 0) {
            EXPECT_EQ(kArea, agent.areaOffset);
            EXPECT_EQ(kVerb, agent.verbOffset);
            EXPECT_EQ(5, agent.semId);
        }
        delete s;
    }
    // The block itself must lie inside and be aligned.
    auto *s = new Segment;
    TcaAgent agent;
    memset(&agent, 0, sizeof(agent));
    // kSize - 8 is aligned but leaves eight bytes, too few for the block.
    EXPECT_EQ(200u, tcaAgentAdopt(&agent, s->bytes, segFacts(), semFacts(), kSize - 8, kUid, kParent));
    // Offset 68 has ample room behind it but is not a multiple of 8, so alignment alone is refused
    // here.
    EXPECT_EQ(200u, tcaAgentAdopt(&agent, s->bytes, segFacts(), semFacts(), kScb + 4, kUid, kParent));
    delete s;
}

// An agent that has adopted a good segment and holds a session whose options file agrees with the
// client's options. Tests start from this state and disturb it.
class TcaAgentWork : public ::testing::Test {
protected:
    Segment *seg = nullptr;
    TcaAgent agent;

    // Runs once, ahead of the first SetUp, because the sessions are created there.
    static void SetUpTestSuite() { hvCoreInit(); }

    void SetUp() override
    {
        seg = new Segment;
        memset(&agent, 0, sizeof(agent));
        // A fatal failure in SetUp keeps the test body from running, so no test works on an agent
        // that was not adopted.
        ASSERT_EQ(0u, tcaAgentAdopt(&agent, seg->bytes, segFacts(), semFacts(), kScb, kUid, kParent));
        agent.shmId = 9;
        // These values match the stanza given to session() below; a test that wants the two to
        // disagree overwrites one side.
        snprintf(seg->area()->options.tcpServerAddress, TCA_ADDRESS_SIZE, "127.0.0.1");
        snprintf(seg->area()->options.nodeName, TCA_NAME_SIZE, "NODE1");
        snprintf(seg->area()->options.serverName, TCA_NAME_SIZE, "SRV");
        seg->area()->options.tcpPort = 1500;
        ASSERT_EQ(0u, session("SERVERNAME SRV\n TCPSERVERADDRESS 127.0.0.1\n TCPPORT 1500\n"));
    }
    void TearDown() override { delete seg; }

    // The private session over a system options file of the given text, taken as trusted.
    RetCode session(const std::string &sysText)
    {
        // fmemopen reads from the buffer it is given and makes no copy, so the text is kept in a
        // member that outlives the stream.
        sysFile = sysText;
        FILE *f = fmemopen(sysFile.data(), sysFile.size(), "r");
        RetCode rc = tcaAgentSession(&agent, "/nonexistent/pw/", f, "/opt/hvk/hvk.sys");
        if (f != nullptr)
            fclose(f);
        // This is only the result of making the session. Whether a usable server was found is told
        // apart from it, in agent.trusted.rc.
        return rc;
    }
    std::string sysFile;

    // A text in the segment at offset, named by field.
    void place(intptr_t sessCB_t::*field, uint64 offset, const char *text, size_t n)
    {
        // The block stores offsets, not addresses, and zero means no text. The count n must
        // include the NUL if the text is to be terminated: "NODE1" is passed with 6.
        memcpy(seg->bytes + offset, text, n);
        seg->scb()->*field = (intptr_t)offset;
    }
};

// Each refusal is followed by putting the field back, so the next 136 has a cause of its own.
TEST_F(TcaAgentWork, PullRefusesTextsAndOptionsThatLeaveTheirPlace)
{
    EXPECT_EQ(0u, tcaAgentPull(&agent));
    clientOptions *v = agent.options->values;
    EXPECT_STREQ("NODE1", v->nodeName);
    EXPECT_EQ(1500, v->tcpport);
    // Nothing in the fixture sets this to 1; it does not come from the client's options.
    EXPECT_EQ(1, v->passwordaccess);

    place(&sessCB_t::nodeName, 60000, "NODE1", 6);
    EXPECT_EQ(0u, tcaAgentPull(&agent));
    EXPECT_STREQ("NODE1", agent.sess->sessGetString(agent.sess, SATTR_NODENAME));
    // A text that runs to the segment's end without its NUL.
    memset(seg->bytes + kSize - 10, 'x', 10);
    // The ten bytes of x reach the very end, so a search for the NUL would leave the segment.
    seg->scb()->nodeName = (intptr_t)(kSize - 10);
    EXPECT_EQ(136u, tcaAgentPull(&agent));
    // An offset equal to the size is the first one outside; -1 covers the other side.
    seg->scb()->nodeName = (intptr_t)kSize;
    EXPECT_EQ(136u, tcaAgentPull(&agent));
    seg->scb()->nodeName = -1;
    EXPECT_EQ(136u, tcaAgentPull(&agent));
    seg->scb()->nodeName = 0;

    // The state is a number the client writes, so it is checked too: everything else is good here,
    // and 5 alone causes the refusal.
    seg->scb()->state = 5;
    EXPECT_EQ(136u, tcaAgentPull(&agent));
    seg->scb()->state = 0;

    // Filling all TCA_NAME_SIZE bytes leaves no NUL inside the field. The successful pull at the
    // end shows that a refusal does not spoil the agent for later requests.
    memset(seg->area()->options.serverName, 'S', TCA_NAME_SIZE);
    EXPECT_EQ(136u, tcaAgentPull(&agent));
    snprintf(seg->area()->options.serverName, TCA_NAME_SIZE, "SRV");
    EXPECT_EQ(0u, tcaAgentPull(&agent));
}

TEST_F(TcaAgentWork, TheWorkingBlockPointsOnlyAtPrivateCopies)
{
    // In a control block these fields would lead to objects, and the client can write any value
    // there. The pull has to succeed and ignore them, not refuse them.
    seg->scb()->commObject = 12345;
    seg->scb()->pswdFIoff = 999999999;
    seg->scb()->options = 0x4141414141;
    seg->scb()->optionsMoved = 1;
    ASSERT_EQ(0u, tcaAgentPull(&agent));
    Sess_o *sess = agent.sess;
    EXPECT_EQ(agent.comm, sessGetCommt(sess));
    EXPECT_EQ(agent.pswdRecord, sessGetpswdFIp(sess));
    EXPECT_EQ(agent.options->values, sessGetOptions(sess));
    uint8 *buffer = sessGetBufferP(sess);
    // The buffer's address must lie before or behind the whole segment, so the client cannot alter
    // a verb while the session works on it.
    EXPECT_TRUE(buffer < seg->bytes || buffer >= seg->bytes + kSize) << "the verb buffer is private";
    EXPECT_EQ(SESS_BUFFER_SIZE, sessGetBufferSize(sess));
    // The password file lies in the built-in directory, named by the checked server name.
    EXPECT_STREQ("/nonexistent/pw/SRV", pswdFIgetPath(sess, agent.pswdRecord));
}

TEST_F(TcaAgentWork, PushHandsBackStateButNeverSecretsOrOffsets)
{
    ASSERT_EQ(0u, tcaAgentPull(&agent));
    Sess_o *sess = agent.sess;
    // The password and key enter the private session after the pull, so only the push could carry
    // them into the segment.
    sess->sessSetPassword(sess, "TOPSECRET");
    // No byte of the key is zero, so a zero in the shared block cannot be a copied byte.
    const uint8 key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sess->sessSetSessKey(sess, key);
    sess->scb->state = sSignedOn;
    sess->sessSetString(sess, SATTR_SERVERNAME, "HVKSERV");
    tcaAgentPush(&agent);
    sessCB_t *shared = seg->scb();
    EXPECT_EQ((uint32)sSignedOn, shared->state);
    EXPECT_STREQ("HVKSERV", shared->serverName);
    // The private block has its own buffer and area; the shared one must still hold the client's
    // offsets and no address of the agent.
    EXPECT_EQ((intptr_t)kVerb, shared->verbBuffer);
    EXPECT_EQ((intptr_t)kArea, shared->tcaArea);
    EXPECT_EQ(0, shared->commObject);
    for (uint8 b : shared->sessKey)
        EXPECT_EQ(0, b);
    // The whole segment is searched, not just the password field, so a copy left in the area or
    // the verb buffer would be found as well. The explicit length carries the search past NUL
    // bytes.
    std::string all(reinterpret_cast<char *>(seg->bytes), kSize);
    EXPECT_EQ(std::string::npos, all.find("TOPSECRET"));
    // The agent keeps them for itself until it wipes them.
    EXPECT_STREQ("TOPSECRET", sess->sessGetPasswordAddr(sess));
    // It takes no agent, yet it must reach the password held in this session.
    tcaAgentWipeSecrets();
    EXPECT_STREQ("", sess->sessGetPasswordAddr(sess));
}

TEST_F(TcaAgentWork, UnknownIdsAndMalformedVerbs)
{
    int done = 0;
    // An unknown id is refused without ending the agent: done has to stay 0.
    for (uint32 id : {0u, 8u, 11u, 0xFFFFFFFFu})
        EXPECT_EQ(295u, tcaAgentServe(&agent, id, &done)) << id;
    EXPECT_EQ(0, done);
    // A verb whose header claims more than its buffer holds is never sent.
    seg->area()->smallBuffer = 1;
    uint8 *v = seg->area()->smallVerb;
    // Byte 2 holding 8 selects the extended header, whose length lies in bytes 8 to 11, not 0 to
    // 1.
    v[0] = 0;
    v[1] = 0;
    v[2] = 8;
    v[3] = 0xA5;
    // This is 1048576, stored as 00 10 00 00.
    uint32 huge = 0x00100000;
    v[8] = (uint8)(huge >> 24);
    v[9] = (uint8)(huge >> 16);
    v[10] = (uint8)(huge >> 8);
    v[11] = (uint8)huge;
    EXPECT_EQ(136u, tcaAgentServe(&agent, TCA_REQ_SEND, &done));
    // Any other code means the short header again. Its length bytes 00 02 claim two bytes, fewer
    // than the four of the header itself.
    v[2] = 0x20;
    v[0] = 0;
    v[1] = 2;
    EXPECT_EQ(136u, tcaAgentServe(&agent, TCA_REQ_SEND, &done)) << "shorter than its header";
}

TEST_F(TcaAgentWork, TheServerComesOnlyFromTheTrustedStanza)
{
    // The odd layout is deliberate: lower-case keyword and stanza name, leading and trailing
    // blanks, and one stanza without a port. The mail program must lose its outer blanks but keep
    // those between its words.
    const std::string twoServers =
        "DEFAULTSERVER SRV2\n"
        "SERVERNAME SRV\n TCPSERVERADDRESS 127.0.0.1\n TCPPORT 1600\n"
        "   mailprog   /usr/bin/mail -s note root  \n"
        "SERVERNAME srv2\n TCPSERVERADDRESS trusted.example\n";
    struct Case {
        const char *what;
        std::string file;
        const char *clientServer;
        RetCode rc;
        // For a refused stanza these are expected empty and the port 0, so no half-read server
        // remains for later code to use.
        const char *server, *address;
        int32 port;
        const char *mail;
    };
    // The name "../X" matches a stanza but is refused, since the name also becomes the password
    // file's name and would lead out of that directory. An address comes back in capitals, and a
    // missing port becomes 1500.
    const std::vector<Case> cases = {
        {"the client's stanza", twoServers, "SRV", 0, "SRV", "127.0.0.1", 1600, "/usr/bin/mail -s note root"},
        {"another stanza, its default port", twoServers, "SRV2", 0, "SRV2", "TRUSTED.EXAMPLE", 1500, ""},
        {"no name: the default server", twoServers, "", 0, "SRV2", "TRUSTED.EXAMPLE", 1500, ""},
        {"a name root wrote no stanza for", twoServers, "ELSEWHERE", 409, "", "", 0, ""},
        {"a stanza without an address", "SERVERNAME SRV\n TCPPORT 1600\n", "SRV", 405, "", "", 0, ""},
        {"a port out of range", "SERVERNAME SRV\n TCPSERVERADDRESS h\n TCPPORT 80\n", "SRV", 400, "", "", 0, ""},
        {"a relative mail program", "SERVERNAME SRV\n TCPSERVERADDRESS h\n MAILPROG mail\n", "SRV", 400, "", "", 0, ""},
        {"a stanza name unfit for a file", "SERVERNAME ../X\n TCPSERVERADDRESS h\n", "../X", 409, "", "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The name must be in the segment before the session is made, because that is when the
        // stanza is chosen.
        snprintf(seg->area()->options.serverName, TCA_NAME_SIZE, "%s", c.clientServer);
        ASSERT_EQ(0u, session(c.file));
        EXPECT_EQ(c.rc, agent.trusted.rc);
        EXPECT_STREQ(c.server, agent.trusted.serverName);
        EXPECT_STREQ(c.address, agent.trusted.address);
        EXPECT_EQ(c.port, agent.trusted.port);
        EXPECT_STREQ(c.mail, agent.trusted.mailProg);
        EXPECT_STREQ("/opt/hvk/hvk.sys", agent.trusted.file);
        if (c.rc == 0) {
            // The path ends in the stanza's name even when the client gave none and the default
            // server was taken.
            EXPECT_EQ("/nonexistent/pw/" + std::string(c.server), pswdFIgetPath(agent.sess, agent.pswdRecord));
        }
    }
}

TEST_F(TcaAgentWork, TheClientsServerAndPortAreReplaced)
{
    // Port 1600 differs from the fixture's 1500 and from the client's 31337, so finding it later
    // proves that it came from the file.
    ASSERT_EQ(0u, session("SERVERNAME SRV\n TCPSERVERADDRESS 127.0.0.1\n TCPPORT 1600\n"));
    snprintf(seg->area()->options.tcpServerAddress, TCA_ADDRESS_SIZE, "evil.example");
    seg->area()->options.tcpPort = 31337;
    // The client can name a server in its option copy and in its control block; both are set,
    // since replacing only one would leave the other in force. The 13 bytes include the NUL.
    place(&sessCB_t::serverAddress, 60000, "evil.example", 13);
    seg->scb()->serverPort = 31337;
    ASSERT_EQ(0u, tcaAgentPull(&agent));
    clientOptions *v = agent.options->values;
    EXPECT_STREQ("127.0.0.1", v->tcpserveraddress);
    EXPECT_EQ(1600, v->tcpport);
    EXPECT_STREQ("SRV", v->servername);
    Sess_o *sess = agent.sess;
    EXPECT_STREQ("127.0.0.1", sess->sessGetString(sess, SATTR_SERVERADDRESS));
    EXPECT_EQ(1600u, sess->sessGetServerPort(sess));
    // The client's own texts stay where they were.
    tcaAgentPush(&agent);
    // The replacement stays private: the push must not write the file's address over the client's
    // text or change its offset.
    EXPECT_EQ(60000, seg->scb()->serverAddress);
    EXPECT_STREQ("evil.example", reinterpret_cast<char *>(seg->bytes + 60000));
}

TEST_F(TcaAgentWork, WithoutATrustedServerOnlyTheEndIsServed)
{
    seg->scb()->state = 0;
    // A null stream stands for an options file that could not be opened. The session is still
    // made, with 406 noted for later requests.
    FILE *none = nullptr;
    ASSERT_EQ(0u, tcaAgentSession(&agent, "/nonexistent/pw/", none, "/opt/hvk/hvk.sys"));
    EXPECT_EQ(406u, agent.trusted.rc);
    int done = 0;
    for (uint32 id : {TCA_REQ_INIT, TCA_REQ_OPEN, TCA_REQ_RECV, TCA_REQ_SEND, TCA_REQ_FLUSH,
                      TCA_REQ_NEGOTIATE, TCA_REQ_PASSEXP})
        EXPECT_EQ(295u, tcaAgentServe(&agent, id, &done)) << id;
    EXPECT_EQ(0, done);
    // The client must still be able to finish in order, so closing succeeds although no session
    // was ever opened.
    EXPECT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_CLOSE, &done));
    // The return code is left alone here; what counts is that done becomes 1.
    tcaAgentServe(&agent, TCA_REQ_TERMINATE, &done);
    EXPECT_EQ(1, done);
}

// A password directory that another user could change: nothing that would read or write the
// stored password is served, the session's end still is; a directory only its owner can change
// serves as before.
TEST_F(TcaAgentWork, AnUntrustedPasswordDirectoryServesOnlyTheEnd)
{
    // mkdtemp writes the final name into this array, so it cannot be a literal. It creates the
    // directory with mode 0700, which is why the first check finds nothing to refuse.
    char base[] = "/tmp/tcapw-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(base));
    const uint32 me = (uint32)geteuid();
    // The directory ends in a slash because the server's name is appended to it directly.
    snprintf(agent.pswdDir, sizeof(agent.pswdDir), "%s/", base);
    tcaAgentCheckPasswordDir(&agent, me);
    EXPECT_STREQ("", agent.refusal);

    ASSERT_EQ(0, chmod(base, 0770));
    tcaAgentCheckPasswordDir(&agent, me);
    EXPECT_NE(nullptr, strstr(agent.refusal, "may be written by its group or by others")) << agent.refusal;
    // Asking on behalf of another uid tests ownership without needing root to change the owner.
    // The mode is still 0770 here, so the text also shows that ownership is reported ahead of the
    // mode.
    tcaAgentCheckPasswordDir(&agent, me + 1);
    EXPECT_NE(nullptr, strstr(agent.refusal, "belongs to user")) << agent.refusal;
    int done = 0;
    // The refusal kept from the last check is what stops these requests; the check itself is not
    // repeated by the test.
    for (uint32 id : {TCA_REQ_INIT, TCA_REQ_OPEN, TCA_REQ_NEGOTIATE, TCA_REQ_PASSEXP})
        EXPECT_EQ(295u, tcaAgentServe(&agent, id, &done)) << id;
    EXPECT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_CLOSE, &done));
    EXPECT_EQ(0, done);

    // Back to 0700, so neither mode nor owner can be the reason for the next refusal.
    ASSERT_EQ(0, chmod(base, 0700));
    snprintf(agent.pswdDir, sizeof(agent.pswdDir), "%s/missing/", base);
    tcaAgentCheckPasswordDir(&agent, me);
    EXPECT_NE(nullptr, strstr(agent.refusal, "does not exist")) << agent.refusal;
    rmdir(base);
}

TEST(TcaTrustedFile, OnlyARegularFileOfRootThatNobodyElseWrites)
{
    char dir[] = "/tmp/tcasys-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::string file = std::string(dir) + "/hvk.sys";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs("SERVERNAME X\n TCPSERVERADDRESS h\n", f);
    fclose(f);
    // Only whether a stream comes back matters; it is closed at once so that the rows do not pile
    // up open files.
    auto opens = [](const std::string &path) {
        FILE *t = tcaOpenTrustedFile(path.c_str());
        if (t != nullptr)
            fclose(t);
        return t != nullptr;
    };
    // Only root can create a file that root owns. For any other tester the first two rows
    // therefore expect a refusal, through the variable in their last column.
    const bool root = geteuid() == 0;
    struct Case {
        const char *what;
        mode_t mode;
        uid_t owner;
        bool trusted;
    } cases[] = {
        {"root's, mode 0644", 0644, 0, root},
        {"root's, mode 0600", 0600, 0, root},
        {"group may write", 0664, 0, false},
        {"others may write", 0646, 0, false},
        {"another user's", 0644, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Giving the file to uid 1 needs root, so this row is left out for other users.
        if (c.owner != 0 && !root)
            continue;
        if (root) {
            ASSERT_EQ(0, chown(file.c_str(), c.owner, c.owner));
        }
        // chmod is not subject to the umask, so the file gets exactly the row's mode.
        ASSERT_EQ(0, chmod(file.c_str(), c.mode));
        EXPECT_EQ(c.trusted, opens(file));
    }
    if (!root) {
        EXPECT_FALSE(opens(file)) << "a file the tester owns is not root's";
    }
    EXPECT_FALSE(opens(std::string(dir) + "/none"));
    // fopen can open a directory for reading on Linux, so a successful open proves nothing about
    // the kind. Under root, the owner and mode 0700 are both acceptable here, leaving the kind as
    // the only reason.
    EXPECT_FALSE(opens(dir)) << "a directory";
    unlink(file.c_str());
    rmdir(dir);
}

} // namespace

namespace {

// A verb of n bytes (at least 4; extended above 65535) whose body bytes say which verb it is.
std::string shortVerb(uint32 n, uint8 mark)
{
    // Starts as n copies of the mark, then the header is laid over the front. For n = 40 the verb
    // begins 00 28 30 A5.
    std::string v(n, (char)mark);
    if (n > 0xFFFF) {
        v[0] = 0;
        v[1] = 0;
        v[2] = 8;
        for (int i = 0; i < 4; i++) {
            v[4 + i] = 0;
            // Writes the length high byte first: 70000 becomes 00 01 11 70.
            v[8 + i] = (char)(n >> (24 - 8 * i));
        }
        // In the extended form the verb's code fills bytes 4 to 7, so 0x30 goes into the last of
        // them.
        v[7] = 0x30;
    } else {
        v[0] = (char)(n >> 8);
        v[1] = (char)n;
        v[2] = 0x30;
    }
    v[3] = (char)0xA5;
    return v;
}

// Verbs as their lengths and marks: what a failure prints.
std::vector<std::string> summary(const std::vector<std::string> &verbs)
{
    // The last byte serves as the mark. A verb of four bytes has no body, so shortVerb(4, 3) shows
    // as "4:165", the 0xA5 of its header; the text "flush" shows as "5:104".
    std::vector<std::string> out;
    for (const std::string &v : verbs)
        out.push_back(std::to_string(v.size()) + ":" + std::to_string((int)(uint8)v.back()));
    return out;
}

// What the fake session was asked to send, in order; and a received stream it serves verbs from.
std::vector<std::string> sentVerbs;
std::string stream;
RetCode recordSend(Sess_o *, uint8 *verb)
{
    // The length comes from the verb's own header, so the record holds what a real send would have
    // put on the line.
    sentVerbs.emplace_back(reinterpret_cast<const char *>(verb), vbLength(verb));
    return 0;
}
RetCode streamRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    // A real receive would wait for the rest. Failing instead exposes an agent that asks for a
    // verb that has not arrived whole.
    if (stream.size() < 4 || vbLength(reinterpret_cast<const uint8 *>(stream.data())) > stream.size())
        return 121;
    uint32 n = vbLength(reinterpret_cast<const uint8 *>(stream.data()));
    // The verb stays in the stream when it is refused for size, so a test can still find it there.
    if (n > capacity)
        return 136;
    memcpy(buffer, stream.data(), n);
    stream.erase(0, n);
    return 0;
}
int32 streamHeld(commObj *, uint8 *copy, uint32 length)
{
    // This only looks: nothing is taken from the stream. The result is the full amount held, which
    // may exceed what was copied.
    memcpy(copy, stream.data(), stream.size() < length ? stream.size() : length);
    return (int32)stream.size();
}

// The queued sends go out in order, each checked as a single send is, before the request they
// travel with; a batch whose count or size lies about its verbs sends nothing past the lie.
TEST_F(TcaAgentWork, QueuedSendsGoInOrderAndALyingBatchIsRefused)
{
    Sess_o *sess = agent.sess;
    // The agent calls the session through its function pointers, so replacing one is enough to
    // catch what would go to the network.
    sess->sessSendVerb = recordSend;
    TcaObj *a = seg->area();
    // Packs the verbs back to back and records a true count and size; the cases below falsify them
    // afterwards. The verbs together must fit TCA_BATCH_ROOM, as the copy is not bounded here.
    auto queue = [&](const std::vector<std::string> &verbs) {
        std::string all;
        for (const std::string &v : verbs)
            all += v;
        memcpy(a->batch, all.data(), all.size());
        a->batchCount = (uint32)verbs.size();
        a->batchUsed = (uint32)all.size();
    };
    int done = 0;
    // Full verbs of the session's buffer, the last verb a header alone at the very end of the room.
    std::string full = shortVerb(SESS_BUFFER_SIZE, 2);
    // Sized so that 100 bytes, three full verbs, this one and the final 4 add up to exactly
    // TCA_BATCH_ROOM.
    std::string filler = shortVerb(TCA_BATCH_ROOM - 4 - 100 - 3 * SESS_BUFFER_SIZE, 4);
    queue({shortVerb(100, 1), full, full, full, filler, shortVerb(4, 3)});
    sentVerbs.clear();
    a->batchThen = TCA_REQ_FLUSH;
    // The flush goes into the same list as the verbs, so its place at the end shows that it ran
    // after all of them.
    sess->sessFlushVerb = [](Sess_o *) -> RetCode {
        sentVerbs.emplace_back("flush");
        return 0;
    };
    EXPECT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_BATCH, &done));
    EXPECT_EQ(summary({shortVerb(100, 1), full, full, full, filler, shortVerb(4, 3), "flush"}), summary(sentVerbs));
    // The summary sees only lengths and last bytes, so two of the verbs are also compared in full.
    EXPECT_TRUE(sentVerbs.size() == 7 && sentVerbs[1] == full && sentVerbs[4] == filler);

    struct Case {
        const char *what;
        std::function<void()> lie;
        // How many verbs go out before the lie shows. Those ahead of it are not held back.
        size_t sent;
    };
    // The honest batch is 100 + 50 = 150 bytes. Forty verbs would need at least 160 for their
    // headers, so nothing is sent. A size of 120 leaves 20 bytes for the second verb, so one is
    // sent. Bytes 100 and 101 are the second verb's length.
    const std::vector<Case> cases = {
        {"more verbs than bytes", [&] { a->batchCount = 40; }, 0},
        {"a size past the room", [&] { a->batchUsed = TCA_BATCH_ROOM + 1; }, 0},
        {"a verb past the size", [&] { a->batchUsed = 120; }, 1},
        {"bytes left over", [&] { a->batchCount = 1; }, 1},
        {"no verb at all", [&] { a->batchCount = 0; }, 0},
        {"a verb shorter than its header", [&] { a->batch[100] = 0; a->batch[101] = 2; }, 1},
    };
    for (const Case &c : cases) {
        // The batch is rebuilt for every row, since some rows damage its bytes or its count.
        queue({shortVerb(100, 1), shortVerb(50, 2)});
        a->batchThen = TCA_REQ_FLUSH;
        c.lie();
        sentVerbs.clear();
        EXPECT_EQ(136u, tcaAgentServe(&agent, TCA_REQ_BATCH, &done)) << c.what;
        EXPECT_EQ(c.sent, sentVerbs.size()) << c.what;
    }
    // No verb longer than the session's buffer, whatever room the batch has.
    queue({shortVerb(100, 1), shortVerb(SESS_BUFFER_SIZE + 1, 2)});
    // No request follows here, so the refusal can only come from the second verb's length.
    a->batchThen = 0;
    sentVerbs.clear();
    EXPECT_EQ(136u, tcaAgentServe(&agent, TCA_REQ_BATCH, &done));
    EXPECT_EQ(1u, sentVerbs.size());
    // The request after them is one of the three that may carry them.
    queue({shortVerb(100, 1)});
    // Ending the agent may not ride on a batch: the request is refused and done stays 0.
    a->batchThen = TCA_REQ_TERMINATE;
    EXPECT_EQ(295u, tcaAgentServe(&agent, TCA_REQ_BATCH, &done));
    EXPECT_EQ(0, done);
}

// A receive hands over with its verb those behind it that are already whole in the receive
// buffer, up to the room and the receive's capacity; a verb still arriving stays for later, and
// nothing is read that the network has not delivered.
TEST_F(TcaAgentWork, AReceiveTakesTheWholeVerbsAlreadyReceived)
{
    Sess_o *sess = agent.sess;
    sess->sessRecvVerb = streamRecv;
    commObj *comm = agent.comm;
    // The agent learns through this call what is already received; the fake reports the whole
    // remaining stream.
    comm->func.commHeld = streamHeld;
    TcaObj *a = seg->area();
    a->smallBuffer = 0;
    int done = 0;
    struct Case {
        const char *what;
        // The first verb answers the request itself; the ones after it are candidates for the
        // ahead room.
        std::vector<std::string> held;
        std::string partial;                   // a verb only partly received
        uint32 ahead;
    };
    std::string full = shortVerb(SESS_BUFFER_SIZE, 7);
    // Behind the first verb, full verbs and one shorter verb that fill the room exactly.
    std::vector<std::string> roomFull = {shortVerb(40, 1)};
    const uint32 room = TCA_AHEAD_ROOM, verbRoom = SESS_BUFFER_SIZE;
    for (uint32 i = 0; i < room / verbRoom; i++)
        roomFull.push_back(full);
    // The remainder after the full verbs, so the room is used to its last byte.
    roomFull.push_back(shortVerb(room % verbRoom, 8));
    // Counted before the 300-byte verb is added, as that one must find no room; the first verb is
    // left out because it goes to the verb buffer.
    const uint32 roomVerbs = (uint32)roomFull.size() - 1;
    roomFull.push_back(shortVerb(300, 5));
    // The partial verb has 30 of its 80 bytes: its header is readable, so the agent must compare
    // the claimed length with what is there.
    const std::vector<Case> cases = {
        {"nothing behind", {shortVerb(40, 1)}, "", 0},
        {"two whole verbs behind", {shortVerb(40, 1), shortVerb(60, 2), shortVerb(4, 3)}, "", 2},
        {"a partial verb stays", {shortVerb(40, 1), shortVerb(60, 2)}, shortVerb(80, 4).substr(0, 30), 1},
        {"the room is full", roomFull, "", roomVerbs},
        {"a verb above the buffer stays", {shortVerb(40, 1), shortVerb(SESS_BUFFER_SIZE + 1, 6)}, "", 0},
    };
    for (const Case &c : cases) {
        stream.clear();
        for (const std::string &v : c.held)
            stream += v;
        stream += c.partial;
        EXPECT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_RECV, &done)) << c.what;
        EXPECT_EQ(0, memcmp(seg->bytes + kVerb, c.held[0].data(), c.held[0].size())) << c.what;
        EXPECT_EQ(c.ahead, a->aheadCount) << c.what;
        std::string got(reinterpret_cast<const char *>(a->ahead), a->aheadUsed);
        std::string want;
        for (uint32 i = 1; i <= c.ahead; i++)
            want += c.held[i];
        EXPECT_TRUE(want == got) << c.what << ": " << want.size() << " bytes wanted, " << got.size() << " taken";
        // A verb left behind is no error; it waits for the next receive.
        EXPECT_EQ(0u, a->aheadResult) << c.what;
    }
    // A small buffer's capacity bounds the verbs taken with it.
    stream = shortVerb(40, 1) + shortVerb(200, 2);
    a->smallBuffer = 1;
    // The 40-byte verb fits, while the one of 200 exceeds the capacity and must remain in the
    // stream untouched.
    a->smallCapacity = 100;
    EXPECT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_RECV, &done));
    EXPECT_EQ(0u, a->aheadCount);
    EXPECT_TRUE(shortVerb(200, 2) == stream);
}

// A receive buffer of heldRoom bytes: what lies beyond it is the system's (queued), of which
// queuedShort bytes have not arrived yet.
uint32 heldRoom = 0, queuedShort = 0;
int32 streamHeldSmall(commObj *, uint8 *copy, uint32 length)
{
    // At most heldRoom bytes count as held, so a longer verb shows only its beginning here.
    uint32 held = stream.size() < heldRoom ? (uint32)stream.size() : heldRoom;
    memcpy(copy, stream.data(), held < length ? held : length);
    return (int32)held;
}
int32 streamQueued(commObj *)
{
    uint32 held = stream.size() < heldRoom ? (uint32)stream.size() : heldRoom;
    // With 5000 bytes in the stream, a heldRoom of 1000 and queuedShort 1, the answer is 3999.
    return (int32)(stream.size() - held - queuedShort);
}

// Verbs longer than the receive buffer (a restore's data) are taken ahead too once the system
// has all of their bytes; one still arriving, or whose bytes the system cannot count, stays.
TEST_F(TcaAgentWork, AVerbLongerThanTheReceiveBufferIsTakenOnceItHasArrived)
{
    Sess_o *sess = agent.sess;
    sess->sessRecvVerb = streamRecv;
    agent.comm->func.commHeld = streamHeldSmall;
    TcaObj *a = seg->area();
    a->smallBuffer = 0;
    int done = 0;
    struct Case {
        const char *what;
        uint32 room;
        uint32 shortBy;
        bool counted;
        uint32 ahead;
    };
    // With one byte missing, the first long verb is complete and the second is not, hence 1. When
    // the system reports 0, neither long verb can be known to be whole. In the last row the buffer
    // holds everything, so that answer does not matter.
    const Case cases[] = {
        {"all arrived", 1000, 0, true, 2},
        {"the last byte still on the way", 1000, 1, true, 1},
        {"the system cannot tell", 1000, 0, false, 0},
        {"all in the buffer", 100000, 0, false, 2},
    };
    const std::string big1 = shortVerb(SESS_BUFFER_SIZE, 2), big2 = shortVerb(20000, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        heldRoom = c.room;
        queuedShort = c.shortBy;
        // The plus sign turns the lambda into a plain function pointer, so both arms of the choice
        // have the same type.
        agent.comm->func.commQueued = c.counted ? streamQueued : +[](commObj *) -> int32 { return 0; };
        stream = shortVerb(40, 1) + big1 + big2;
        ASSERT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_RECV, &done));
        EXPECT_EQ(c.ahead, a->aheadCount);
        std::string want = c.ahead >= 1 ? big1 : "";
        if (c.ahead >= 2)
            want += big2;
        EXPECT_TRUE(want == std::string(reinterpret_cast<const char *>(a->ahead), a->aheadUsed));
    }
    // Globals outlive the test, so they are put back to their starting values.
    heldRoom = queuedShort = 0;
}

// Where each receive of a request put its verb, and with what capacity.
std::vector<std::pair<const uint8 *, uint32>> recvInto;
RetCode streamRecvNoted(Sess_o *sess, uint8 *buffer, uint32 capacity)
{
    // Notes the target and capacity before passing the call on, so a receive that fails is
    // recorded too.
    recvInto.emplace_back(buffer, capacity);
    return streamRecv(sess, buffer, capacity);
}

// The received verbs go straight where the client reads them (the verb buffer, the small room
// or the room of verbs received ahead), each receive bounded by the room it fills: no private
// copy on the way, since a restore's data would cross the memory once more for nothing.
TEST_F(TcaAgentWork, AReceiveLandsWhereTheClientReadsIt)
{
    Sess_o *sess = agent.sess;
    sess->sessRecvVerb = streamRecvNoted;
    agent.comm->func.commHeld = streamHeld;
    TcaObj *a = seg->area();
    int done = 0;
    struct Case {
        const char *what;
        uint32 small;
        uint32 smallCapacity;
        const uint8 *into;
        uint32 capacity;
    };
    // The rows differ in where the first verb lands; the verbs behind it go to the ahead room in
    // both.
    const Case cases[] = {
        {"the verb buffer", 0, 0, seg->bytes + kVerb, SESS_BUFFER_SIZE},
        {"the small room", 1, 500, a->smallVerb, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stream = shortVerb(40, 1) + shortVerb(60, 2) + shortVerb(80, 3);
        a->smallBuffer = c.small;
        a->smallCapacity = c.smallCapacity;
        recvInto.clear();
        ASSERT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_RECV, &done));
        // Fatal on a mismatch, because the lines below index three entries.
        ASSERT_EQ(3u, recvInto.size());
        EXPECT_EQ(c.into, recvInto[0].first);
        EXPECT_EQ(c.capacity, recvInto[0].second);
        EXPECT_EQ(a->ahead, recvInto[1].first);
        // The second verb's 60 bytes set where the third begins; 60 + 80 then gives the 140 bytes
        // used.
        EXPECT_EQ(a->ahead + 60, recvInto[2].first);
        // The request's own capacity also bounds the verbs taken ahead: 500 in the small case,
        // however much of the ahead room is free.
        EXPECT_EQ(c.capacity, recvInto[2].second);
        EXPECT_EQ(0, memcmp(c.into, shortVerb(40, 1).data(), 40));
        EXPECT_EQ(2u, a->aheadCount);
        EXPECT_EQ(140u, a->aheadUsed);
    }
    // Near the end of the ahead room a receive may fill only what is left of it.
    const uint32 room = TCA_AHEAD_ROOM, verbRoom = SESS_BUFFER_SIZE;
    // The number of full verbs that fit behind the 100-byte one; what remains is shorter than a
    // full verb.
    const uint32 fulls = (room - 100) / verbRoom;
    const uint32 before = 100 + fulls * verbRoom;
    // shortVerb() writes a four-byte header, so a smaller remainder would not hold the last verb.
    ASSERT_GE(room - before, 4u) << "the last verb has room for its header";
    stream = shortVerb(40, 1) + shortVerb(100, 2);
    for (uint32 i = 0; i < fulls; i++)
        stream += shortVerb(SESS_BUFFER_SIZE, 3);
    stream += shortVerb(room - before, 4);
    a->smallBuffer = 0;
    recvInto.clear();
    ASSERT_EQ(0u, tcaAgentServe(&agent, TCA_REQ_RECV, &done));
    // The 40-byte verb, the 100-byte one, the full ones and the last make fulls + 3 receives; all
    // but the first are counted as ahead.
    ASSERT_EQ(fulls + 3, recvInto.size());
    EXPECT_EQ(a->ahead + before, recvInto.back().first);
    // Here the space left, not the session's buffer size, is the smaller limit. A full capacity at
    // this point would let a receive write past the ahead room.
    EXPECT_EQ(room - before, recvInto.back().second);
    EXPECT_LT(recvInto.back().second, verbRoom);
    EXPECT_EQ(fulls + 2, a->aheadCount);
    EXPECT_EQ((uint32)TCA_AHEAD_ROOM, a->aheadUsed);
}

} // namespace
