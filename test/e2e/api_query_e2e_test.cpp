// libApiHV's queries against a stand-in server of each test's own: every field of the backup, archive and active records equals what was sent, the forms the library refuses, the end of an answer and the refusals of hvkBeginQuery.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>
#include "api/hvkapi.h"
#include "test/e2e/apie2e.h"

using namespace apie2e;

namespace {

// Tests store objects through the library, read them back with queries and compare the two. The
// fixture gives each test its own directory, server and node; init opens the session, whose handle
// the fixture's helpers share. send stores one object in a transaction of its own and notes the
// management class it was bound to, while dumpIds gets the object ids from the server itself, so
// ids are checked against a second source. A query runs as hvkBeginQuery, then next until the
// return code is no longer HVK_RC_MORE_DATA, then hvkEndQuery, which comes before another query on
// that handle.
const char kPassword[] = "Pelican64";

// Zeroing comes first, so the bytes behind each name are defined. snprintf cuts a name that is too
// long for its field and still ends it with a zero byte.
ApiObjName objName(const char *fs, const char *hl, const char *ll, uint8_t type = HVK_OBJ_FILE)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    snprintf(n.fs, sizeof(n.fs), "%s", fs);
    snprintf(n.hl, sizeof(n.hl), "%s", hl);
    snprintf(n.ll, sizeof(n.ll), "%s", ll);
    n.objType = type;
    return n;
}

// The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. With hi 1
// and lo 7 the result is 0x100000007, the size RecordsHoldWhatWasSent gives to /second.
uint64_t u64(hvkUint64 v)
{
    return ((uint64_t)v.hi << 32) | v.lo;
}

// One object as the test sent it.
struct Sent {
    std::string hl, ll, info, descr;
    bool archive;
    // Sent as the size estimate; it does not set how many bytes send transfers.
    uint64_t size;
    // Stays the last member, with a default, so that the six-value brace lists in the tests can
    // leave it out; send fills it in.
    std::string mcName = "";      // what hvkBindMC named
};

class ApiQueryE2E : public ::testing::Test {
protected:
    std::string dir;
    Server server;
    // 0 means that no session is open; init and TearDown test for it before they call
    // hvkTerminate.
    uint32_t handle = 0;

    void SetUp() override
    {
        dir = makeCaseDir("apiqry");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(server.start(dir)) << readFile(dir + "/server.log");
        // Written after the server has started, because the port is taken from the running server.
        std::ofstream f(dir + "/hvk.sys");
        f << "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " << server.port
          << "\nNODENAME NODE1\nPASSWORDACCESS prompt\n";
        // Flushes the lines to disk before the library can read them; the unnamed stream for
        // hvk.opt closes at the end of its own statement.
        f.close();
        std::ofstream(dir + "/hvk.opt") << "SERVERNAME TEST\nTRACEFILE " << dir
                                         << "/trace.txt\nTRACEFLAGS API\n";
        useCaseDir(dir);
        // The node has to exist before the file space that is registered under it, and its
        // password is the one init signs on with.
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", kPassword}).status);
        ASSERT_EQ(0, server.ctl({"filespace", "add", "NODE1", "/apifs", "API:T"}).status);
    }

    // Runs after a failed SetUp too, when handle is still 0. The session ends before the server
    // stops, so hvkTerminate still has a server to talk to.
    void TearDown() override
    {
        if (handle != 0)
            hvkTerminate(handle);
        hvkCleanUp(0);
        server.stop();
        EXPECT_TRUE(endCaseDir(dir, HasFailure()));
    }

    // Ends an open session first, so a test can call it again to sign on with another owner. The
    // return code goes to the caller, which checks it.
    int16_t init(const char *owner = nullptr, const char *options = nullptr)
    {
        if (handle != 0)
            hvkTerminate(handle);
        handle = 0;
        return hvkInit(&handle, nullptr, nullptr, owner, kPassword, nullptr, nullptr, options);
    }

    // Takes the object by reference because it stores mcName there for later comparison. The
    // ASSERT macros need a void function, and a failed one leaves send but not the test that
    // called it.
    void send(Sent &s)
    {
        ApiObjName name = objName("/apifs", s.hl.c_str(), s.ll.c_str());
        const uint8_t type = s.archive ? HVK_SEND_ARCHIVE : HVK_SEND_BACKUP;
        ApiMcBindKey key{};
        key.version = 1;
        ASSERT_EQ(0, hvkBindMC(handle, &name, type, &key));
        s.mcName = key.mcName;
        ASSERT_EQ(0, hvkBeginTxn(handle));
        ApiObjAttr attr{};
        attr.version = 1;
        // Splits the size into halves: 0x100000007 goes out as hi 1 and lo 7.
        attr.sizeEstimate.hi = (uint32_t)(s.size >> 32);
        attr.sizeEstimate.lo = (uint32_t)s.size;
        attr.objInfoLength = (uint16_t)s.info.size();
        attr.objInfo = const_cast<char *>(s.info.data());
        ApiSndArchiveData arch{HVK_ARCHDATA_VERSION, const_cast<char *>(s.descr.c_str())};
        ASSERT_EQ(0, hvkSendObj(handle, type, &arch, &name, &attr, nullptr));
        // The content depends on the name alone: /first sends 14 bytes under an estimate of 5000.
        // The size checks therefore compare estimates, not the amount of data.
        std::string data = "data of " + s.ll;
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = (uint32_t)data.size();
        blk.bufferPtr = data.data();
        ASSERT_EQ(0, hvkSendData(handle, &blk));
        ASSERT_EQ(0, hvkEndSendObj(handle));
        uint16_t reason = 0;
        ASSERT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
    }

    // Object ids by "hl ll" from the server's dump.
    std::map<std::string, uint64_t> dumpIds()
    {
        // The dump is read as a heading followed by its version or copy lines, so each id goes to
        // the names read last. If an object has several such lines, the last one wins.
        std::map<std::string, uint64_t> ids;
        std::istringstream in(server.ctl({"dump"}).out);
        std::string line, names;
        while (std::getline(in, line)) {
            size_t id = line.find(" id=");
            if (id != std::string::npos && line.find("  version ") == 0) {
                // Skips the four characters of " id="; stoull then stops at the first character
                // that is not a digit.
                ids[names] = std::stoull(line.substr(id + 4));
            } else if (id != std::string::npos && line.find("  copy ") == 0) {
                ids[names] = std::stoull(line.substr(id + 4));
            } else if (line.find(" fs=") != std::string::npos) {
                // "NODE fs=N type=T HL LL" heads an object's versions or copies.
                std::istringstream w(line);
                // Splitting at white space works as long as the names contain no blanks, which
                // holds for the objects of these tests.
                std::string node, fs, type, hl, ll;
                w >> node >> fs >> type >> hl >> ll;
                names = hl + " " + ll;
            }
        }
        return ids;
    }

    // hvkGetNextQObj into a buffer of `size` bytes whose first 16 bits are `version`.
    int16_t next(std::vector<char> &buf, uint16_t version, uint32_t *numBytes, size_t size)
    {
        // The buffer is refilled on each call, so a byte the library did not write still shows the
        // filler and nothing survives from the record before. The version has to be written after
        // the fill.
        buf.assign(size, '\x5A');
        memcpy(buf.data(), &version, sizeof(version));
        // Zeroed so that numBytes is defined for the caller even when the call fails without
        // setting it.
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = (uint32_t)size;
        blk.bufferPtr = buf.data();
        int16_t rc = hvkGetNextQObj(handle, &blk);
        *numBytes = blk.numBytes;
        return rc;
    }
};

// Every field of the three answer records, in both record versions, in both answer forms.
TEST_F(ApiQueryE2E, RecordsHoldWhatWasSent)
{
    ASSERT_EQ(0, init());
    // Two backups and two archive copies, hence the counts of 2 below. They include a size that
    // needs both 32-bit halves, information and a description of 255 characters, and empty
    // information.
    std::vector<Sent> objects = {
        {"/dir", "/first", "information one", "", false, 5000},
        {"/dir/sub", "/second", std::string(255, 'I'), "", false, 0x100000007ull},
        {"/dir", "/kept", "archived info", "a description", true, 1234},
        {"/dir", "/long", "", std::string(255, 'D'), true, 7},
    };
    // The loop needs a reference: with a copy, the mcName that send stores would be lost.
    for (Sent &s : objects)
        send(s);
    std::map<std::string, uint64_t> ids = dumpIds();
    // Insert dates are compared by year, in local time; tm_year counts from 1900, hence the 1900
    // added below.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);

    for (bool plain : {false, true}) {
        // Switches the server's form of answer while the session stays open, so one session has to
        // read both.
        ASSERT_EQ(0, server.ctl({"knob", "plain-answers", plain ? "on" : "off"}).status);
        for (uint16_t version : {1, 2}) {
            SCOPED_TRACE(std::string(plain ? "plain answers, " : "") + "version " +
                         std::to_string(version));
            // Backup versions.
            ApiObjName pattern = objName("/apifs", "/*", "/*", HVK_OBJ_ANY);
            ApiBackQry bq{};
            bq.version = 1;
            bq.objName = &pattern;
            bq.objState = HVK_STATE_ANY;
            ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
            std::vector<char> buf;
            uint32_t n = 0;
            int found = 0;
            int16_t rc;
            // 3000 bytes exceed the longest record here, 2988, so buf[n] is inside the buffer and
            // can be checked for the filler.
            while ((rc = next(buf, version, &n, 3000)) == HVK_RC_MORE_DATA) {
                EXPECT_EQ(version == 1 ? 2704u : 2732u, n);
                ApiBackQryResp r;
                // Copies the whole struct whatever the version. After a version 1 record the tail
                // holds filler, so the fields of version 2 are looked at under version == 2 alone.
                // Copying also avoids reading a struct from a char buffer that may not be aligned
                // for it.
                memcpy(&r, buf.data(), sizeof(r));
                // Nothing is written past the record's version.
                EXPECT_EQ('\x5A', buf[n]);
                const Sent *s = nullptr;
                for (const Sent &o : objects)
                    if (!o.archive && o.hl == r.objName.hl && o.ll == r.objName.ll)
                        s = &o;
                // Has to stop the test here, since s is dereferenced from now on.
                ASSERT_NE(nullptr, s) << r.objName.hl << r.objName.ll;
                found++;
                EXPECT_STREQ("/apifs", r.objName.fs);
                EXPECT_EQ(HVK_OBJ_FILE, r.objName.objType);
                EXPECT_EQ(s->mcName, r.mcName);
                EXPECT_STREQ("", r.owner);
                // The server keeps the slash at the end of the high-level name and the library at
                // the start of the low-level one: /dir with /first becomes the key "/dir/ first".
                EXPECT_EQ(ids[s->hl + "/ " + s->ll.substr(1)], u64(r.objId));
                EXPECT_EQ(HVK_STATE_ACTIVE, r.objState);
                EXPECT_EQ(local.tm_year + 1900, r.insDate.year);
                EXPECT_EQ(s->info.size(), r.objInfolen);
                // Built from the returned length, so the comparison does not depend on a
                // terminating zero.
                EXPECT_EQ(s->info, std::string(r.objInfo, r.objInfolen));
                if (version == 2) {
                    EXPECT_EQ(s->size, u64(r.sizeEstimate));
                    EXPECT_EQ(r.restoreOrder[3], r.restoreOrderExt[0]);
                    EXPECT_EQ(r.restoreOrder[4], r.restoreOrderExt[1]);
                    if (plain) {
                        // Joining the three words with OR gives 0 only if all of them are 0.
                        EXPECT_EQ(0u, r.restoreOrder[0] | r.restoreOrder[1] | r.restoreOrder[2]);
                    }
                }
            }
            EXPECT_EQ(HVK_RC_FINISHED, rc);
            EXPECT_EQ(2, found);
            EXPECT_EQ(0, hvkEndQuery(handle));

            // Archive copies.
            ApiArchQry aq{};
            aq.version = 1;
            aq.objName = &pattern;
            // 65535 is the largest 16-bit year. With the lower bounds left at zero and "*" as the
            // description, neither dates nor text leave out a copy.
            aq.insDateUpperBound.year = 65535;
            aq.expDateUpperBound.year = 65535;
            aq.descr = const_cast<char *>("*");
            ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_ARCHIVE, &aq));
            found = 0;
            while ((rc = next(buf, version, &n, 3000)) == HVK_RC_MORE_DATA) {
                // Both lengths are 256 more than those of the backup records, and version 2 again
                // adds 28 bytes.
                EXPECT_EQ(version == 1 ? 2960u : 2988u, n);
                ApiArchQryResp r;
                memcpy(&r, buf.data(), sizeof(r));
                EXPECT_EQ('\x5A', buf[n]);
                const Sent *s = nullptr;
                for (const Sent &o : objects)
                    if (o.archive && o.hl == r.objName.hl && o.ll == r.objName.ll)
                        s = &o;
                ASSERT_NE(nullptr, s) << r.objName.hl << r.objName.ll;
                found++;
                EXPECT_STREQ("/apifs", r.objName.fs);
                EXPECT_EQ(s->mcName, r.mcName);
                EXPECT_EQ(ids[s->hl + "/ " + s->ll.substr(1)], u64(r.objId));
                EXPECT_EQ(s->descr, std::string(r.descr));
                EXPECT_EQ(local.tm_year + 1900, r.insDate.year);
                EXPECT_GT(r.expDate.year, r.insDate.year);
                EXPECT_EQ(s->info, std::string(r.objInfo, r.objInfolen));
                if (version == 2) {
                    EXPECT_EQ(s->size, u64(r.sizeEstimate));
                }
            }
            EXPECT_EQ(HVK_RC_FINISHED, rc);
            EXPECT_EQ(2, found);
            EXPECT_EQ(0, hvkEndQuery(handle));
        }
    }

    // The active versions of the whole file space, with the query's file space and type.
    ApiObjName fsOnly = objName("/apifs", "/*", "/*", HVK_OBJ_ANY);
    // The plain-answers knob is still on from the last pass of the loop, so this query runs with
    // it.
    ApiActiveBackQry abq{1, &fsOnly};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_ACTIVEBACKUP, &abq));
    std::vector<char> buf;
    uint32_t n = 0;
    int found = 0;
    int16_t rc;
    // The buffer is exactly as long as the struct, so there may be no byte behind the record and
    // the filler is not checked here.
    while ((rc = next(buf, 1, &n, sizeof(ApiActiveBackQryResp))) == HVK_RC_MORE_DATA) {
        EXPECT_EQ(2680u, n);
        ApiActiveBackQryResp r;
        memcpy(&r, buf.data(), sizeof(r));
        EXPECT_STREQ("/apifs", r.objName.fs);
        // The objects were sent as HVK_OBJ_FILE, but the record carries the type the query asked
        // with.
        EXPECT_EQ(HVK_OBJ_ANY, r.objName.objType);
        const Sent *s = nullptr;
        for (const Sent &o : objects)
            if (!o.archive && o.hl == r.objName.hl && o.ll == r.objName.ll)
                s = &o;
        ASSERT_NE(nullptr, s) << r.objName.hl << r.objName.ll;
        found++;
        EXPECT_EQ(s->mcName, r.mcName);
        EXPECT_EQ(local.tm_year + 1900, r.insDate.year);
        EXPECT_EQ(s->info, std::string(r.objInfo, r.objInfolen));
    }
    EXPECT_EQ(HVK_RC_FINISHED, rc);
    EXPECT_EQ(2, found);
    EXPECT_EQ(0, hvkEndQuery(handle));
}

// Objects of other forms: form 3 reads, form 5 of kind 1 and form 6 give 122, and the next
// record still reads.
TEST_F(ApiQueryE2E, OtherAttributeFormsAndTheNextRecord)
{
    struct Seed {
        const char *ll;
        const char *hex;        // null: the --api form
        int16_t rc;
    };
    const std::vector<Seed> seeds = {
        {"a1", "0300000568656C6C6F", 0},                 // form 3, "hello"
        {"a2", nullptr, 122},                            // what hvkc shows of API objects
        {"a3", "0505140000" "0C" "FF01" "0000000000000009" "0001" "0000", 122},
        {"a4", "0505140003" "0C" "FF02" "0000000000000042" "0001" "0000" "414243", 0},
    };
    for (const Seed &s : seeds) {
        // The server is given "/seeded/" and "a1", which the library returns as "/seeded" and
        // "/a1"; the keys looked up below have that second form.
        std::vector<std::string> args = {"seed", "backup", "NODE1", "/apifs", "/seeded/", s.ll,
                                         "--inserted", "2026-01-02 03:04:05"};
        if (s.hex != nullptr) {
            args.push_back("--attr-hex");
            args.push_back(s.hex);
        } else {
            args.push_back("--api");
        }
        Server::Result r = server.ctl(args);
        ASSERT_EQ(0, r.status) << r.out;
    }
    ASSERT_EQ(0, init());
    ApiObjName pattern = objName("/apifs", "/seeded", "/*", HVK_OBJ_ANY);
    ApiBackQry bq{};
    bq.version = 1;
    bq.objName = &pattern;
    bq.objState = HVK_STATE_ANY;
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    std::map<std::string, int16_t> got;
    std::map<std::string, std::string> info;
    std::map<std::string, uint64_t> sizes;
    std::vector<char> buf;
    uint32_t n;
    int16_t rc;
    // Four records and the end need five calls. The limit keeps the test from running forever
    // should 122 come back without end.
    for (int i = 0; i < 10; i++) {
        rc = next(buf, 2, &n, sizeof(ApiBackQryResp));
        if (rc != HVK_RC_MORE_DATA && rc != 122)
            break;
        ApiBackQryResp r;
        memcpy(&r, buf.data(), sizeof(r));
        if (rc == 122) {
            EXPECT_EQ(0u, n);
            // A refused record brings no name, so the loop index makes its key unique. The two
            // refusals and the two readable records add up to the four entries expected below.
            got["refused" + std::to_string(i)] = rc;
            continue;
        }
        got[r.objName.ll] = rc;
        info[r.objName.ll] = std::string(r.objInfo, r.objInfolen);
        sizes[r.objName.ll] = u64(r.sizeEstimate);
    }
    EXPECT_EQ(HVK_RC_FINISHED, rc);
    EXPECT_EQ(4u, got.size());
    EXPECT_EQ("hello", info["/a1"]);
    // A missing key would read as 0 as well; the check of the information before it is what shows
    // that /a1 arrived.
    EXPECT_EQ(0u, sizes["/a1"]);
    EXPECT_EQ("ABC", info["/a4"]);
    EXPECT_EQ(0x42u, sizes["/a4"]);
    EXPECT_EQ(0, hvkEndQuery(handle));
}

// hvkEndQuery drains what is left, so the next query of the session reads its own answer.
TEST_F(ApiQueryE2E, EndingEarlyLeavesTheNextQueryCorrect)
{
    ASSERT_EQ(0, init());
    for (const char *ll : {"/x1", "/x2", "/x3"}) {
        Sent s{"/e", ll, "info", "", false, 10};
        send(s);
    }
    ApiObjName pattern = objName("/apifs", "/e", "/*", HVK_OBJ_ANY);
    ApiBackQry bq{};
    bq.version = 1;
    bq.objName = &pattern;
    bq.objState = HVK_STATE_ANY;
    std::vector<char> buf;
    uint32_t n;
    // Captures by reference, so it runs whatever query bq holds at the time of the call. It uses
    // EXPECT because ASSERT cannot be used in a lambda that returns a value.
    auto countAll = [&]() {
        EXPECT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
        int count = 0;
        int16_t rc;
        while ((rc = next(buf, 1, &n, 2704)) == HVK_RC_MORE_DATA)
            count++;
        EXPECT_EQ(HVK_RC_FINISHED, rc);
        EXPECT_EQ(0, hvkEndQuery(handle));
        return count;
    };
    // One record read, then the end.
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    // Two of the three records are still unread when the query ends. If they stayed in the
    // session, the full count after it would not be 3.
    EXPECT_EQ(HVK_RC_MORE_DATA, next(buf, 1, &n, 2704));
    EXPECT_EQ(0, hvkEndQuery(handle));
    EXPECT_EQ(3, countAll());
    // A buffer one byte short gives 2210 and reads nothing; the caller may go on or end.
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    EXPECT_EQ(2210, next(buf, 1, &n, 2703));
    EXPECT_EQ(0u, n);
    // The buffer is large enough this time, so 2065 is due to the record version. The next call,
    // with a valid version and size, must still get a record from the same query.
    EXPECT_EQ(2065, next(buf, 3, &n, 3000));
    EXPECT_EQ(HVK_RC_MORE_DATA, next(buf, 1, &n, 2704));
    EXPECT_EQ(2704u, n);
    EXPECT_EQ(0, hvkEndQuery(handle));
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    // One byte short of the 2732 of version 2; here the query ends right after the refusal, with
    // no record read.
    EXPECT_EQ(2210, next(buf, 2, &n, 2731));
    EXPECT_EQ(0, hvkEndQuery(handle));
    EXPECT_EQ(3, countAll());
    // An answer the library refuses (a path longer than its field): 136, and the session goes
    // on.
    ASSERT_EQ(0, server.ctl({"knob", "query-path", "/" + std::string(1100, 'p') + "/"}).status);
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    EXPECT_EQ(136, next(buf, 1, &n, 2704));
    EXPECT_EQ(0, hvkEndQuery(handle));
    EXPECT_EQ(3, countAll());
    // An empty answer ends with the server's reason 2.
    ApiObjName none = objName("/apifs", "/nothing", "/*", HVK_OBJ_ANY);
    // Changes the query that countAll would run too, so a count of the three objects has to come
    // before this.
    bq.objName = &none;
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    // The first call already returns the reason, where an answer with records ends in
    // HVK_RC_FINISHED.
    EXPECT_EQ(2, next(buf, 1, &n, 2704));
    EXPECT_EQ(0, hvkEndQuery(handle));
}

// The refusals of hvkBeginQuery, and a point in time of next year sent as none.
TEST_F(ApiQueryE2E, BeginRefusalsAndPointInTime)
{
    ASSERT_EQ(0, init());
    Sent one{"/p", "/one", "", "", false, 1};
    send(one);
    ApiObjName pattern = objName("/apifs", "/p", "/*", HVK_OBJ_ANY);
    ApiObjName unknownFs = objName("/elsewhere", "/p", "/*", HVK_OBJ_ANY);
    ApiObjName badType = objName("/apifs", "/p", "/*", 3);
    ApiBackQry bq{};
    bq.version = 1;
    bq.objState = HVK_STATE_ANY;
    struct Case {
        const char *what;
        uint32_t type;
        uint16_t version;
        ApiObjName *name;
        uint8_t state;
        int16_t rc;
    };
    // Each case departs from an acceptable request in one value, so the code returned can be tied
    // to that value.
    const std::vector<Case> cases = {
        {"unknown file space", HVK_QRY_BACKUP, 1, &unknownFs, HVK_STATE_ANY, 124},
        {"object type 3", HVK_QRY_BACKUP, 1, &badType, HVK_STATE_ANY, 2010},
        {"object state 3", HVK_QRY_BACKUP, 1, &pattern, 3, 2024},
        {"record version 3", HVK_QRY_BACKUP, 3, &pattern, HVK_STATE_ANY, 2065},
        {"query type 7", 7, 1, &pattern, HVK_STATE_ANY, 2090},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bq.version = c.version;
        bq.objName = c.name;
        bq.objState = c.state;
        // No hvkEndQuery follows a refusal: the next hvkBeginQuery on the same handle has to work
        // without one.
        EXPECT_EQ(c.rc, hvkBeginQuery(handle, c.type, &bq));
    }
    ApiArchQry aq{};
    aq.version = 1;
    aq.objName = &unknownFs;
    EXPECT_EQ(124, hvkBeginQuery(handle, HVK_QRY_ARCHIVE, &aq));

    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    bq.version = 2;
    bq.objName = &pattern;
    bq.objState = HVK_STATE_ANY;
    // 1 January of next year: in 2026 tm_year is 126, and 126 + 1901 gives 2027. The object must
    // be found all the same, once, before the answer ends.
    bq.pitDate = {(uint16_t)(local.tm_year + 1901), 1, 1, 0, 0, 0};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    std::vector<char> buf;
    uint32_t n;
    EXPECT_EQ(HVK_RC_MORE_DATA, next(buf, 1, &n, 2704));
    EXPECT_EQ(HVK_RC_FINISHED, next(buf, 1, &n, 2704));
    EXPECT_EQ(0, hvkEndQuery(handle));
    // A point in time before the object existed finds nothing.
    bq.pitDate = {(uint16_t)(local.tm_year + 1899), 1, 1, 0, 0, 0};
    ASSERT_EQ(0, hvkBeginQuery(handle, HVK_QRY_BACKUP, &bq));
    EXPECT_EQ(2, next(buf, 1, &n, 2704));
    EXPECT_EQ(0, hvkEndQuery(handle));

    // A session with an owner may not list the active versions of a whole file space.
    ASSERT_EQ(0, init("someone"));
    ApiObjName fsOnly = objName("/apifs", "/*", "/*", HVK_OBJ_ANY);
    ApiActiveBackQry abq{1, &fsOnly};
    EXPECT_EQ(2300, hvkBeginQuery(handle, HVK_QRY_ACTIVEBACKUP, &abq));
}

// The sample prints one line per object.
TEST_F(ApiQueryE2E, TheQuerySampleListsObjects)
{
    ASSERT_EQ(0, init());
    Sent one{"/s", "/one", "first info", "", false, 11};
    Sent two{"/s", "/two", "second info", "", false, 22};
    send(one);
    send(two);
    EXPECT_EQ(0, hvkTerminate(handle));
    // Keeps TearDown from ending the same session a second time.
    handle = 0;
    hvkCleanUp(0);
    std::ofstream(dir + "/pw") << kPassword << "\n";
    std::string cmd = quote(API_QUERY_BIN) + " backup /apifs '/*' '/*' -pwfile=" +
                      quote(dir + "/pw") + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char b[512];
    size_t got;
    // Reads to the end before pclose, so the sample can write all its output and does not meet a
    // closed pipe.
    while ((got = fread(b, 1, sizeof(b), p)) > 0)
        out.append(b, got);
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
    int st = pclose(p);
    EXPECT_EQ(0, WEXITSTATUS(st)) << out;
    std::map<std::string, uint64_t> ids = dumpIds();
    // The 11 is the size estimate: the data sent for /one are 12 bytes long. The closing line
    // break makes sure that nothing follows the information.
    EXPECT_NE(std::string::npos,
              out.find(std::to_string(ids["/s/ one"]) + " A " + one.mcName + " 11 /apifs /s /one first info\n"))
        << out;
    EXPECT_NE(std::string::npos,
              out.find(std::to_string(ids["/s/ two"]) + " A " + two.mcName + " 22 /apifs /s /two second info\n"))
        << out;
}

}  // namespace
