// The client's object verbs against the stand-in server: file spaces, backup, queries, retrieve, update, rebind, delete, archive, access rules, a server restart.
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmaccrule.h"
#include "common/cu/cuarchvb.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cufs.h"
#include "common/cu/cuobjio.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/fio/fioattr.h"
#include "common/opt/optobj.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/cu/objverbs.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

// The one file space of these tests. registerFileSpace creates it under this name, and the object
// specs below combine it with the id the server gave it.
const char *const kFs = "/data";

// One object of a query answer as the client's readers deliver it.
struct Found {
    // The readers fill fsID, attrib and sAttr directly, while path and name are copied from local
    // buffers and description is set by archive queries only.
    uint32 fsID = 0;
    std::string path, name, description;
    Attrib attrib{};
    ServerAttrib sAttr{};
    // Joins the two low words of the object id into the 64-bit number that cuObjRtrv and cuArchDel
    // take. With word[3] = 1 and word[4] = 5 the result is 0x100000005. The cast comes before the
    // shift, so the upper half is not lost in 32-bit arithmetic.
    uint64 id() const { return (uint64)sAttr.objId.word[3] << 32 | sAttr.objId.word[4]; }
};

// What came back of one object of a retrieve.
struct Fetched {
    uint64 id = 0;
    Bytes data;
    // Starts at a value that no test expects, so an object whose EndObjData never arrived can't
    // pass for one that ended with status 0.
    uint8 status = 255;
    bool sawExtended = false;
};

// Pseudo-random bytes that depend only on n and seed, so a test can rebuild the expected data with
// a second call, as payload(600, 6) does, rather than keep the first copy. n must be at least 1,
// because the first byte is written without a check.
Bytes payload(size_t n, uint32 seed)
{
    Bytes b(n);
    uint32 x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        b[i] = (uint8)(x >> 16);
    }
    b[0] = 0;                           // not compressed
    return b;
}

// The block with another file mode in its dependent part.
Bytes withMode(Bytes block, uint32 mode)
{
    // The mode is stored as four big-endian bytes, 5 bytes into the dependent part that follows
    // the fixed header. The block is passed by value, so the caller's copy keeps its old mode; it
    // must reach at least 9 bytes past the header.
    Bytes m = be32(mode);
    std::copy(m.begin(), m.end(), block.begin() + NET_ATTRIB_HDR_LEN + 5);
    return block;
}

// Gives every test its own server process, two registered nodes and a session signed on as NODE1.
// The helpers work on the current sess and fsID, so a test calls registerFileSpace before it backs
// up or queries, and a helper that replaces the session leaves fsID as it is.
class ObjVerbsE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    uint32 fsID = 0;

    void SetUp() override
    {
        // The order matters: the server must run before ctl can reach it, the nodes must exist
        // before the sign-on, and the option object must be filled before a session is made from
        // it.
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        ASSERT_EQ(0, ctl({"node", "add", "NODE2", "other"}));
        ASSERT_EQ(0, ctl({"knob", "large-buffers", "on"}));
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        clientOptions *v = opt->values;
        snprintf(v->tcpserveraddress, sizeof(v->tcpserveraddress), "127.0.0.1");
        v->commmethod = COMM_TCPIP;
        v->largecommbuffers = bTrue;
        v->passwordaccess = SESS_PASSWORD_PROMPT;
        // An ASSERT inside a helper leaves only that helper. This wrapper is what stops the caller
        // as well, and the tests use it around helpers for the same reason.
        ASSERT_NO_FATAL_FAILURE(signOn("NODE1", "secret"));
    }

    // Runs even when SetUp stopped at a failed assertion, so sess and opt may still be null here.
    // The session goes before the options it was created from, and the communication layer is shut
    // down last.
    void TearDown() override
    {
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        // The server's log is printed only for a failed test, when it helps to see the other side
        // of the exchange.
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }
    // Counts the log lines that contain the text; a line with several matches counts once. Callers
    // end the text with a space, so that "code=7 " does not also match a code such as 70.
    size_t serverVerbs(const std::string &what)
    {
        std::istringstream in(server.verbLogText());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line.find(what) != std::string::npos;
        return n;
    }

    // A new session of node against the server as it runs now.
    void signOn(const char *node, const char *password)
    {
        delete_SessionObject(sess);
        // Cleared at once, so that a failure further down does not leave TearDown with a pointer
        // to a deleted session.
        sess = nullptr;
        clientOptions *v = opt->values;
        // Read anew on each sign-on, because a restarted server may listen on another port.
        v->tcpport = server.port();
        snprintf(v->nodeName, sizeof(v->nodeName), "%s", node);
        snprintf(v->curVerifier, sizeof(v->curVerifier), "%s", password);
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
    }

    // Whatever a test finds after this call was kept by the server across its stop, since the
    // client brings over only fsID and its options. The session is closed first, and the stop
    // itself must report status 0.
    void restartServer()
    {
        delete_SessionObject(sess);
        sess = nullptr;
        ASSERT_EQ(0, server.stop());
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_NO_FATAL_FAILURE(signOn("NODE1", "secret"));
    }

    void registerFileSpace()
    {
        char type[] = "EXT4";
        const uint8 info[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_EQ(0u, cuFSAdd(sess, kFs, type, info, sizeof(info), '/', 0, 1ull << 34, 1ull << 30));
        // The id is assigned by the server, so the new file space is queried by name to learn it.
        // The answer goes straight into fsID, which later specs use.
        ASSERT_EQ(0u, cuFSQry(sess, nullptr, kFs));
        char name[1025];
        char gotType[CU_FSTYPE_MAX + 1];
        uint8 delim = 0;
        ASSERT_EQ(0u, cuGetFSQryResp(sess, name, sizeof(name), &fsID, gotType, sizeof(gotType),
                                     nullptr, 0, nullptr, &delim, nullptr, nullptr, nullptr));
        EXPECT_STREQ(kFs, name);
        EXPECT_STREQ("EXT4", gotType);
        EXPECT_EQ('/', delim);
        EXPECT_NE(0u, fsID);
        // Exactly one file space may match the name: the second read has to give the end code, not
        // another answer.
        EXPECT_EQ(121u, cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0,
                                       nullptr, nullptr, nullptr, nullptr, nullptr));
    }

    // The object's data as the engine sends it: short Data verbs of at most 32,764 bytes, or
    // ExtendedData verbs of up to a megabyte.
    void sendData(const Bytes &data, bool extended)
    {
        uint8 *buf = sessGetBufferP(sess);
        uint32 header = extended ? VB_EXT_HDR : VB_SHORT_HDR;
        // The limit covers the whole verb, so the header is taken off to get the room for data. By
        // the sizes above, 100,000 bytes go out as three verbs of 32,764 bytes and a last one of
        // 1,708. Empty data sends no verb at all.
        size_t chunk = (extended ? VB_EXT_DATA_MAX : VB_DATA_MAX) - header;
        for (size_t at = 0; at < data.size(); at += chunk) {
            uint32 n = (uint32)std::min(chunk, data.size() - at);
            cuVerbWriter w;
            // Each verb is built in the session's own buffer, so it must be sent before the next
            // round writes over it.
            cuWriterInit(&w, buf, sessGetBufferSize(sess), header, extended ? bTrue : bFalse);
            ASSERT_NE(nullptr, cuAppend(&w, data.data() + at, n));
            ASSERT_EQ(0u, cuWriterFinish(&w, extended ? VB_ExtendedData : VB_Data, nullptr));
            ASSERT_EQ(0u, sess->sessSendVerb(sess, buf));
        }
    }

    // A refused transaction is not an error of cuEndTxn: the call still returns 0, and the refusal
    // shows only in vote and reason. A test that expects one passes the values it wants, as in
    // commit(2, 2).
    void commit(uint8 wantVote = 1, uint8 wantReason = 0)
    {
        uint8 vote = 1, reason = 0;
        ASSERT_EQ(0u, cuEndTxn(sess, &vote, &reason));
        EXPECT_EQ(wantVote, vote);
        EXPECT_EQ(wantReason, reason);
    }

    void backup(const char *hl, const char *ll, const Bytes &data, bool extended = false,
                uint32 mode = 0100644)
    {
        SpecHolder s(kFs, hl, ll, fsID);
        // The mode goes into the attribute block, from where the queries are expected to return
        // it; the default is a regular file with permissions 0644.
        Bytes attr = withMode(ownAttribBlock(6, 1, 0, (uint32)data.size()), mode);
        ASSERT_EQ(0u, cuBeginTxn(sess));
        // The 2 and the 21 come back from queries as mcId and cgId. The length announced here is
        // that of the data sent next, in the same transaction.
        ASSERT_EQ(0u, cuBackIns(sess, s.spec, CU_OBJ_FILE, 2, 21, "", attr.data(),
                                (uint16)attr.size(), data.size(), 0));
        ASSERT_NO_FATAL_FAILURE(sendData(data, extended));
        ASSERT_NO_FATAL_FAILURE(commit());
    }

    // BackQry of node's objects under /src and /doc; the last answer code in *end.
    std::vector<Found> backQuery(uint8 state, const nfDate *pit = nullptr, const char *node = "NODE1",
                                 RetCode *end = nullptr, uint32 fs = 0)
    {
        std::vector<Found> out;
        // An fs of 0 means the fixture's own file space. The pattern covers any path and name in
        // it, so tests narrow the answer by state, date or node.
        SpecHolder pat(kFs, "/*", "/*", fs ? fs : fsID);
        EXPECT_EQ(0u, cuBeginTxn(sess));
        EXPECT_EQ(0u, cuBackQry(sess, node, pat.spec, CU_OBJ_ANY, 0, 0, nullptr, state, 0, pit));
        RetCode rc;
        for (;;) {
            // A fresh object for each answer, so no field of the previous one can show through.
            Found f;
            char path[1024], name[256];
            rc = cuGetBackQryResp(sess, &f.fsID, path, sizeof(path), name, sizeof(name), &f.attrib,
                                  &f.sAttr);
            if (rc != 0)
                break;
            f.path = path;
            f.name = name;
            out.push_back(f);
        }
        // A caller that passes end judges the closing code itself, which a refused query needs.
        // Otherwise the check is made here, so a query that breaks off is not taken for a short
        // list.
        if (end != nullptr)
            *end = rc;
        else
            EXPECT_TRUE(rc == RC_FINISHED || rc == 2) << rc;
        return out;
    }

    std::vector<Found> archQuery(const char *description)
    {
        std::vector<Found> out;
        // Every path and name matches, so the description pattern alone selects the archived
        // objects.
        SpecHolder pat(kFs, "/*", "/*", fsID);
        EXPECT_EQ(0u, cuBeginTxn(sess));
        EXPECT_EQ(0u, cuArchQry(sess, "NODE1", pat.spec, CU_OBJ_ANY, 0, 0, nullptr, 1, nullptr,
                                nullptr, nullptr, nullptr, description));
        RetCode rc;
        for (;;) {
            Found f;
            char path[1024], name[256], desc[256];
            rc = cuGetArchQryResp(sess, &f.fsID, path, sizeof(path), name, sizeof(name), &f.attrib,
                                  &f.sAttr, desc, sizeof(desc));
            if (rc != 0)
                break;
            f.path = path;
            f.name = name;
            f.description = desc;
            out.push_back(f);
        }
        EXPECT_TRUE(rc == RC_FINISHED || rc == 2) << rc;
        return out;
    }

    // BeginTxn, ObjRtrv and the stream it starts, read verb by verb up to the closing EndTxn.
    std::vector<Fetched> retrieve(const std::vector<uint64> &ids, uint8 copyType, uint8 *vote)
    {
        std::vector<Fetched> out;
        EXPECT_EQ(0u, cuBeginTxn(sess));
        EXPECT_EQ(0u, cuObjRtrv(sess, ids.data(), (uint16)ids.size(), copyType, 1));
        uint8 *buf = sessGetBufferP(sess);
        // Points to the object being received and is null between objects; this is how data or an
        // end verb in the wrong place is noticed. Growing the vector may move its elements, so cur
        // is taken anew from back() after each insertion.
        Fetched *cur = nullptr;
        for (;;) {
            RetCode rc = sess->sessRecvVerb(sess, buf, sessGetBufferSize(sess));
            // A failed receive ends the read at once, since waiting for the EndTxn could otherwise
            // go on without end. What has arrived so far is returned, and the failure is already
            // recorded.
            if (rc != 0) {
                ADD_FAILURE() << "receive " << rc;
                return out;
            }
            cuVerbReader r;
            EXPECT_EQ(0u, cuReaderInit(&r, buf, sessGetBufferSize(sess)));
            switch (r.code) {
            case VB_BeginObjData:
                EXPECT_EQ(nullptr, cur);
                out.emplace_back();
                cur = &out.back();
                cur->id = cuGetU64(&r, 4);
                break;
            case VB_Data:
            case VB_ExtendedData:
                if (cur == nullptr) {
                    ADD_FAILURE() << "data outside an object";
                    return out;
                }
                EXPECT_LE(r.length - r.headerSize, r.code == VB_Data ? 32764u : 65536u);
                // The header size comes from the reader because short and extended verbs have
                // headers of different length; the data is what lies between it and the verb's
                // end.
                cur->data.insert(cur->data.end(), buf + r.headerSize, buf + r.length);
                cur->sawExtended |= r.code == VB_ExtendedData;
                break;
            case VB_EndObjData:
                // The end verb repeats the object's id. It must match the one that was opened, or
                // data could be credited to the wrong object.
                if (cur == nullptr || cuGetU64(&r, 4) != cur->id) {
                    ADD_FAILURE() << "EndObjData of another object";
                    return out;
                }
                cur->status = cuGetU8(&r, 12);
                cur = nullptr;
                break;
            case VB_EndTxn: {
                uint8 reason = 0;
                // The server's vote goes to the caller, who knows whether it asked for something
                // that can't be served. The transaction may not close while an object is still
                // open.
                EXPECT_EQ(0u, cuEndTxnFields(&r, vote, &reason));
                EXPECT_EQ(nullptr, cur);
                return out;
            }
            default:
                ADD_FAILURE() << "unexpected verb " << r.code;
                return out;
            }
            // Catches a field read that ran past the verb's end, which the getters above don't
            // report through their return value.
            EXPECT_EQ(0u, r.rc);
        }
    }

    static nfDate now()
    {
        nfDate d;
        dateLocal(&d);
        return d;
    }
    // Waits until the local clock shows a later second than d.
    static void passSecond(const nfDate &d)
    {
        // Dates here count whole seconds, so two events within one second can't be told apart.
        // With d at 10:00:05 the loop ends once the clock shows 10:00:06, checking every 20 ms.
        for (;;) {
            nfDate n = now();
            if (dateCmp(&n, &d) > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

const Found *byName(const std::vector<Found> &v, const std::string &path, const std::string &name)
{
    // The result points into the caller's vector and is valid only as long as that vector lives
    // unchanged. It is null when nothing matches, so tests check it before use.
    for (const Found &f : v)
        if (f.path == path && f.name == name)
            return &f;
    return nullptr;
}

TEST_F(ObjVerbsE2E, BackupQueryAndRetrieveAcrossARestart)
{
    ASSERT_NO_FATAL_FAILURE(registerFileSpace());
    const Bytes small = payload(4000, 1);
    const Bytes mid = payload(100000, 2);            // several short Data verbs
    const Bytes big = payload(1500000, 3);           // two ExtendedData verbs
    const Bytes first = payload(300, 4);
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/a.c", first));
    // Taken after the first version is committed and before the second one is sent. The wait then
    // puts everything that follows into a later second, so the date separates the two versions
    // clearly.
    nfDate between = now();
    passSecond(between);
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/a.c", small));
    ASSERT_NO_FATAL_FAILURE(backup("/doc", "/b.txt", mid));
    ASSERT_NO_FATAL_FAILURE(backup("/doc", "/big.iso", big, true));

    // Enhanced answers: the active versions, then the one the new one replaced.
    std::vector<Found> active = backQuery(CU_STATE_ACTIVE);
    // Four backups give three active versions, because /src/a.c was stored twice and its second
    // version replaced the first.
    ASSERT_EQ(3u, active.size());
    const Found *a = byName(active, "/src", "/a.c");
    const Found *b = byName(active, "/doc", "/b.txt");
    const Found *c = byName(active, "/doc", "/big.iso");
    ASSERT_TRUE(a && b && c);
    for (const Found *f : {a, b, c}) {
        EXPECT_EQ(fsID, f->fsID);
        EXPECT_EQ(1, f->sAttr.state);
        EXPECT_EQ(1u, f->sAttr.objId.word[0]);      // volume of the backup data
        EXPECT_EQ(2u, f->attrib.mcId);
        EXPECT_EQ(21u, f->attrib.cgId);
        EXPECT_EQ(0100644u, f->attrib.dep.mode);
    }
    EXPECT_EQ(small.size(), a->sAttr.size);
    EXPECT_EQ(big.size(), c->attrib.size);
    std::vector<Found> inactive = backQuery(CU_STATE_INACTIVE);
    ASSERT_EQ(1u, inactive.size());
    EXPECT_EQ("/a.c", inactive[0].name);
    EXPECT_EQ(2, inactive[0].sAttr.state);
    EXPECT_EQ(first.size(), inactive[0].sAttr.size);
    // State 0 does not filter: three active versions and one inactive.
    EXPECT_EQ(4u, backQuery(0).size());

    // At a point in time before the second version, the first one was the active one.
    std::vector<Found> then = backQuery(0, &between);
    // The two /doc files were stored after that moment, so they are missing here as well.
    ASSERT_EQ(1u, then.size());
    EXPECT_EQ(inactive[0].id(), then[0].id());

    // Plain answers carry the same id in their two low words.
    ASSERT_EQ(0, ctl({"knob", "plain-answers", "on"}));
    std::vector<Found> plain = backQuery(CU_STATE_ACTIVE);
    ASSERT_EQ(3u, plain.size());
    const Found *pa = byName(plain, "/src", "/a.c");
    ASSERT_NE(nullptr, pa);
    // The plain form has no volume in word[0], where the enhanced form had 1, so only the id can
    // be compared between the two.
    EXPECT_EQ(0u, pa->sAttr.objId.word[0]);
    EXPECT_EQ(a->id(), pa->id());
    EXPECT_EQ(1, pa->sAttr.state);
    ASSERT_EQ(0, ctl({"knob", "plain-answers", "off"}));

    ASSERT_NO_FATAL_FAILURE(restartServer());

    std::vector<Found> after = backQuery(0);
    ASSERT_EQ(4u, after.size());
    uint8 vote = 0;
    // The ids were learned before the restart and must still be valid. One request asks for active
    // and inactive versions together, and the objects are expected back in the order asked for.
    std::vector<Fetched> got = retrieve({a->id(), b->id(), c->id(), inactive[0].id()}, 11, &vote);
    EXPECT_EQ(1, vote);
    ASSERT_EQ(4u, got.size());
    const Bytes *want[] = {&small, &mid, &big, &first};
    uint64 ids[] = {a->id(), b->id(), c->id(), inactive[0].id()};
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ids[i], got[i].id);
        EXPECT_EQ(0, got[i].status);
        EXPECT_TRUE(got[i].data == *want[i]) << got[i].data.size();
    }
    EXPECT_TRUE(got[2].sawExtended);
    // Only the big payload was sent as extended data, so the count is exact. It was sent before
    // the restart, so the log has to reach back beyond it.
    EXPECT_EQ(2u, serverVerbs("recv code=256 "));     // the big payload in two verbs
    EXPECT_LE(4u, serverVerbs("recv code=7 "));       // the middle one in short ones
    // What the server stored is what was sent.
    tcli::ServerProcess::CtlResult stored =
        server.ctl({"object", "NODE1", std::to_string(fsID), "/doc/", "b.txt"});
    ASSERT_EQ(0, stored.status);
    EXPECT_TRUE(Bytes(stored.out.begin(), stored.out.end()) == mid);

    // An id nobody has: the rest of the request is still served.
    got = retrieve({0x7FFFFFFFFFFFull, b->id()}, 11, &vote);
    ASSERT_EQ(2u, got.size());
    // The unknown id still gets its own entry, with status 2, and the vote for the whole request
    // becomes 2 although the second object arrives intact.
    EXPECT_EQ(2, got[0].status);
    EXPECT_EQ(0, got[1].status);
    EXPECT_TRUE(got[1].data == mid);
    EXPECT_EQ(2, vote);
}

TEST_F(ObjVerbsE2E, UpdateRebindAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(registerFileSpace());
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/a.c", payload(500, 5)));
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/gone.c", payload(600, 6)));

    SpecHolder a(kFs, "/src", "/a.c", fsID);
    // Differs from the 0100644 of the backup, so the query below can show that the update took
    // effect.
    Bytes attr = withMode(ownAttribBlock(6, 1, 0, 500), 0100600);
    ASSERT_EQ(0u, cuBeginTxn(sess));
    ASSERT_EQ(0u, cuBackUpd(sess, a.spec, CU_OBJ_FILE, 21, nullptr, attr.data(), (uint16)attr.size(),
                            CU_BACKUPD_ATTRIBS));
    // The order is the reverse of cuBackIns: 31 comes back as cgId and 3 as mcId. Update and
    // rebind share one transaction and are committed together.
    ASSERT_EQ(0u, cuBackRebind(sess, a.spec, CU_OBJ_FILE, 31, 3));
    ASSERT_NO_FATAL_FAILURE(commit());

    SpecHolder gone(kFs, "/src", "/gone.c", fsID);
    ASSERT_EQ(0u, cuBeginTxn(sess));
    // Deleting does not remove the object: its active version becomes inactive, gets an expiration
    // date and can still be retrieved, as checked below.
    ASSERT_EQ(0u, cuBackDel(sess, gone.spec, CU_OBJ_FILE, 21));
    ASSERT_NO_FATAL_FAILURE(commit());

    ASSERT_NO_FATAL_FAILURE(restartServer());

    std::vector<Found> active = backQuery(CU_STATE_ACTIVE);
    ASSERT_EQ(1u, active.size());
    EXPECT_EQ("/a.c", active[0].name);
    EXPECT_EQ(0100600u, active[0].attrib.dep.mode);
    EXPECT_EQ(3u, active[0].attrib.mcId);
    EXPECT_EQ(31u, active[0].attrib.cgId);
    std::vector<Found> inactive = backQuery(CU_STATE_INACTIVE);
    ASSERT_EQ(1u, inactive.size());
    EXPECT_EQ("/gone.c", inactive[0].name);
    EXPECT_EQ(2, inactive[0].sAttr.state);
    // Either byte of the year being nonzero is enough to show that a date was set.
    EXPECT_NE(0, inactive[0].sAttr.expDate.year[0] | inactive[0].sAttr.expDate.year[1]);

    // The inactive version still gives its data back.
    uint8 vote = 0;
    std::vector<Fetched> got = retrieve({inactive[0].id()}, 11, &vote);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0, got[0].status);
    EXPECT_TRUE(got[0].data == payload(600, 6));

    // An update of an object without an active version is refused at the commit.
    ASSERT_EQ(0u, cuBeginTxn(sess));
    // The verb itself is accepted with 0 because the server's refusal comes only with the vote at
    // the end of the transaction.
    ASSERT_EQ(0u, cuBackUpd(sess, gone.spec, CU_OBJ_FILE, 21, nullptr, attr.data(),
                            (uint16)attr.size(), CU_BACKUPD_ATTRIBS));
    ASSERT_NO_FATAL_FAILURE(commit(2, 2));
}

TEST_F(ObjVerbsE2E, ArchiveByDescriptionAndArchiveDelete)
{
    ASSERT_NO_FATAL_FAILURE(registerFileSpace());
    const Bytes one = payload(70000, 7), two = payload(2000, 8);
    SpecHolder s1(kFs, "/src", "/a.c", fsID), s2(kFs, "/doc", "/b.txt", fsID);
    Bytes attr = ownAttribBlock(6, 1, 0, 70000);
    ASSERT_EQ(0u, cuBeginTxn(sess));
    // Two objects share this transaction. The data of each must directly follow its own insert, as
    // nothing in the data verbs says which object they belong to.
    ASSERT_EQ(0u, cuArchIns(sess, s1.spec, CU_OBJ_FILE, 2, 22, "", "Monthly set", attr.data(),
                            (uint16)attr.size(), one.size(), 0));
    ASSERT_NO_FATAL_FAILURE(sendData(one, false));
    ASSERT_EQ(0u, cuArchIns(sess, s2.spec, CU_OBJ_FILE, 2, 22, "", "Yearly set", attr.data(),
                            (uint16)attr.size(), two.size(), 0));
    ASSERT_NO_FATAL_FAILURE(sendData(two, false));
    ASSERT_NO_FATAL_FAILURE(commit());

    ASSERT_EQ(0u, cuBeginTxn(sess));
    // The pattern matches the end of both descriptions. Each description is one answer with the
    // number of its objects, here 1.
    ASSERT_EQ(0u, cuArchDescQry(sess, "NODE1", nullptr, nullptr, nullptr, "*set"));
    std::vector<std::string> descs;
    RetCode rc;
    for (;;) {
        char desc[256], fsName[1025], owner[65];
        uint32 count = 0;
        rc = cuGetArchDescQryResp(sess, desc, sizeof(desc), fsName, sizeof(fsName), &count, owner,
                                  sizeof(owner), nullptr, nullptr, 1);
        if (rc != 0)
            break;
        descs.push_back(desc);
        EXPECT_STREQ(kFs, fsName);
        EXPECT_EQ(1u, count);
    }
    EXPECT_EQ((uint32)RC_FINISHED, rc);
    EXPECT_EQ((std::vector<std::string>{"Monthly set", "Yearly set"}), descs);

    std::vector<Found> monthly = archQuery("Monthly*");
    ASSERT_EQ(1u, monthly.size());
    EXPECT_EQ("/src", monthly[0].path);
    EXPECT_EQ("/a.c", monthly[0].name);
    EXPECT_EQ("Monthly set", monthly[0].description);
    EXPECT_EQ(2u, monthly[0].sAttr.objId.word[0]);   // volume of the archive data
    uint8 vote = 0;
    // Archive copies are asked for with copy type 10, where the backup tests pass 11.
    std::vector<Fetched> got = retrieve({monthly[0].id()}, 10, &vote);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0, got[0].status);
    EXPECT_TRUE(got[0].data == one);

    ASSERT_EQ(0u, cuBeginTxn(sess));
    // An archived object is deleted by its id, not by path and name, so the other one must be left
    // alone.
    ASSERT_EQ(0u, cuArchDel(sess, monthly[0].id()));
    ASSERT_NO_FATAL_FAILURE(commit());
    // From here on the answers come in the plain form, which also has to carry the description and
    // the state.
    ASSERT_EQ(0, ctl({"knob", "plain-answers", "on"}));
    std::vector<Found> left = archQuery("*");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ("Yearly set", left[0].description);
    EXPECT_EQ("/b.txt", left[0].name);
    EXPECT_EQ(1, left[0].sAttr.state);
    EXPECT_TRUE(archQuery("Monthly*").empty());
}

TEST_F(ObjVerbsE2E, AnotherNodesObjectsOnlyThroughAnAccessRule)
{
    ASSERT_NO_FATAL_FAILURE(registerFileSpace());
    const Bytes data = payload(5000, 9);
    ASSERT_NO_FATAL_FAILURE(backup("/src", "/a.c", data));
    ASSERT_NO_FATAL_FAILURE(backup("/doc", "/b.txt", payload(100, 10)));
    std::vector<Found> own = backQuery(CU_STATE_ACTIVE);
    const Found *mine = byName(own, "/src", "/a.c");
    ASSERT_NE(nullptr, mine);
    // Kept as a plain number, because NODE2 later tries it directly without having found it by a
    // query.
    uint64 id = mine->id();
    uint32 fs1 = fsID;

    ASSERT_NO_FATAL_FAILURE(signOn("NODE2", "other"));
    RetCode end = 0;
    // The refusal arrives as the closing code of the query, so end is passed to keep the helper
    // from treating 175 as a failure.
    EXPECT_TRUE(backQuery(CU_STATE_ACTIVE, nullptr, "NODE1", &end, fs1).empty());
    EXPECT_EQ(175u, end);
    uint8 vote = 0;
    // Knowing the id is not enough: the object is answered with status 175 and no data.
    std::vector<Fetched> got = retrieve({id}, 11, &vote);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(175, got[0].status);
    EXPECT_TRUE(got[0].data.empty());

    ASSERT_NO_FATAL_FAILURE(signOn("NODE1", "secret"));
    SpecHolder rule(kFs, "/src", "/*", fs1);
    // The node name is given in lower case, but the rule read back below names it in upper case.
    ASSERT_EQ(0u, cuAuthDef(sess, CU_RULE_BACKUP, "node2", "*", rule.spec));
    ASSERT_EQ(0u, cuAuthQry(sess));
    uint32 ruleId = 0;
    uint8 kind = 0;
    char node[65], user[65];
    SpecHolder back(kFs, "/", "/x", 0);
    ASSERT_EQ(0u, cuGetAuthQryResp(sess, &ruleId, &kind, node, sizeof(node), user, sizeof(user),
                                   back.spec));
    EXPECT_EQ(CU_RULE_BACKUP, kind);
    EXPECT_STREQ("NODE2", node);
    EXPECT_STREQ("*", user);
    // The one rule defined is the only one listed.
    EXPECT_EQ((uint32)RC_FINISHED, cuGetAuthQryResp(sess, &ruleId, &kind, node, sizeof(node), user,
                                                    sizeof(user), back.spec));

    // The rule opens /src to NODE2, and nothing else.
    ASSERT_NO_FATAL_FAILURE(signOn("NODE2", "other"));
    std::vector<Found> seen = backQuery(CU_STATE_ACTIVE, nullptr, "NODE1", nullptr, fs1);
    // NODE1 has two active objects, but /doc/b.txt lies outside the rule's /src path, so only one
    // is seen.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("/src", seen[0].path);
    EXPECT_EQ("/a.c", seen[0].name);
    got = retrieve({seen[0].id()}, 11, &vote);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0, got[0].status);
    // With the rule in place, the object that was refused before comes back complete.
    EXPECT_TRUE(got[0].data == data);
    EXPECT_EQ(1, vote);
}

}  // namespace
