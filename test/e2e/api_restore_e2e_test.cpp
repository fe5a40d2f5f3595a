// libApiHV's restore and retrieve against a stand-in server of each test's own: objects stored plain or compressed, over short or extended verbs, come back (cmp) through buffers of 1 byte to 1 MiB whatever the server's verb sizes and Confirms; hand-made streams, ranges, the limits and the order of the calls.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "api/hvkapi.h"
#include "test/e2e/apie2e.h"

using namespace apie2e;

namespace {

const char kPassword[] = "Heron52x";
// The attribute block of an object this library stored: form 5, no information.
const char kApiAttr[] = "0505140000" "0C" "FF02" "0000000000000000" "0001" "0000";

ApiObjName objName(const char *hl, const char *ll)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    snprintf(n.fs, sizeof(n.fs), "/apifs");
    snprintf(n.hl, sizeof(n.hl), "%s", hl);
    snprintf(n.ll, sizeof(n.ll), "%s", ll);
    n.objType = HVK_OBJ_FILE;
    return n;
}

hvkUint64 u64(uint64_t v)
{
    return hvkUint64{(uint32_t)(v >> 32), (uint32_t)v};
}

// Text with a random part, so that it compresses but not to nothing.
std::string content(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        s[i] = (i / 64) % 3 == 0 ? (char)(seed >> 16) : "restored bytes, compared\n"[i % 25];
    }
    return s;
}

class ApiRestoreE2E : public ::testing::Test {
protected:
    std::string dir;
    Server server;
    uint32_t handle = 0;
    int restores = 0;
    std::string fsid;

    void SetUp() override
    {
        dir = makeCaseDir("apirest");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(server.start(dir)) << readFile(dir + "/server.log");
        writeSystemFile("");
        std::ofstream(dir + "/hvk.opt") << "SERVERNAME " << serverName() << "\n";
        useCaseDir(dir);
        ASSERT_EQ(0, server.ctl({"node", "add", "NODE1", kPassword}).status);
        Server::Result fs = server.ctl({"filespace", "add", "NODE1", "/apifs", "API:T"});
        ASSERT_EQ(0, fs.status) << fs.out;
        fsid = fs.out.substr(5, fs.out.find('\n') - 5);
    }

    void TearDown() override
    {
        if (handle != 0)
            hvkTerminate(handle);
        hvkCleanUp(0);
        server.stop();
        EXPECT_TRUE(endCaseDir(dir, HasFailure()));
    }

    void writeSystemFile(const std::string &extra)
    {
        std::ofstream f(dir + "/hvk.sys");
        f << "SERVERNAME " << serverName() << "\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT "
          << server.port << "\nNODENAME NODE1\nPASSWORDACCESS "
          << (agentDir() != nullptr ? "generate" : "prompt") << "\n" << extra;
    }

    static std::string serverName()
    {
        return agentDir() != nullptr ? getenv("HV_E2E_AGENT_SERVER") : "TEST";
    }

    // A session over the system file's current lines; through the agent the stored password
    // signs on for the real user.
    int16_t init(const char *owner = nullptr)
    {
        if (handle != 0)
            hvkTerminate(handle);
        handle = 0;
        hvkCleanUp(0);
        if (agentDir() != nullptr)
            return hvkInit(&handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return hvkInit(&handle, nullptr, nullptr, owner, kPassword, nullptr, nullptr, nullptr);
    }

    void knob(const std::string &name, const std::string &value)
    {
        Server::Result r = value.empty() ? server.ctl({"knob", "clear", name})
                                         : server.ctl({"knob", name, value});
        ASSERT_EQ(0, r.status) << r.out;
    }

    // Sends data as a backup (or archive) and gives back its object id.
    uint64_t send(const char *ll, const std::string &data, bool archive = false)
    {
        ApiObjName name = objName("/r", ll);
        const uint8_t type = archive ? HVK_SEND_ARCHIVE : HVK_SEND_BACKUP;
        ApiMcBindKey key{};
        key.version = 1;
        EXPECT_EQ(0, hvkBindMC(handle, &name, type, &key));
        EXPECT_EQ(0, hvkBeginTxn(handle));
        ApiObjAttr attr{};
        attr.version = 1;
        attr.sizeEstimate = u64(data.size());
        ApiSndArchiveData arch{HVK_ARCHDATA_VERSION, const_cast<char *>("d")};
        EXPECT_EQ(0, hvkSendObj(handle, type, &arch, &name, &attr, nullptr));
        for (size_t at = 0; at < data.size(); at += 100000) {
            DataBlk blk{};
            blk.version = 1;
            blk.bufferLen = (uint32_t)std::min<size_t>(100000, data.size() - at);
            blk.bufferPtr = const_cast<char *>(data.data() + at);
            EXPECT_EQ(0, hvkSendData(handle, &blk));
        }
        EXPECT_EQ(0, hvkEndSendObj(handle));
        uint16_t reason = 0;
        EXPECT_EQ(0, hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
        return idOf(ll, archive);
    }

    uint64_t idOf(const char *ll, bool archive)
    {
        ApiObjName pattern = objName("/r", ll);
        ApiBackQry bq{};
        bq.version = 1;
        bq.objName = &pattern;
        bq.objState = HVK_STATE_ACTIVE;
        ApiArchQry aq{};
        aq.version = 1;
        aq.objName = &pattern;
        aq.insDateUpperBound.year = 65535;
        aq.expDateUpperBound.year = 65535;
        aq.descr = const_cast<char *>("*");
        EXPECT_EQ(0, hvkBeginQuery(handle, archive ? HVK_QRY_ARCHIVE : HVK_QRY_BACKUP,
                                   archive ? (void *)&aq : (void *)&bq));
        std::vector<char> buf(sizeof(ApiArchQryResp));
        uint16_t version = 2;
        memcpy(buf.data(), &version, 2);
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = (uint32_t)buf.size();
        blk.bufferPtr = buf.data();
        EXPECT_EQ(HVK_RC_MORE_DATA, hvkGetNextQObj(handle, &blk));
        hvkUint64 id = archive ? reinterpret_cast<ApiArchQryResp *>(buf.data())->objId
                               : reinterpret_cast<ApiBackQryResp *>(buf.data())->objId;
        EXPECT_EQ(0, hvkEndQuery(handle));
        return ((uint64_t)id.hi << 32) | id.lo;
    }

    // The object's bytes through a buffer of bufSize, with the result of the last call.
    std::string restore(uint64_t id, uint32_t bufSize, int16_t *last, bool archive = false)
    {
        hvkUint64 ids[1] = {u64(id)};
        hvkGetList list{};
        list.version = 1;
        list.numObjId = 1;
        list.objId = ids;
        EXPECT_EQ(0, hvkBeginGetData(handle, 0, archive ? HVK_GET_ARCHIVE : HVK_GET_BACKUP, &list));
        std::string out = readObject(ids[0], bufSize, last);
        EXPECT_EQ(0, hvkEndGetObj(handle));
        EXPECT_EQ(0, hvkEndGetData(handle));
        return out;
    }

    // hvkGetObj, then hvkGetData while 2200 comes back; every 2200 fills the buffer.
    std::string readObject(hvkUint64 id, uint32_t bufSize, int16_t *last)
    {
        std::vector<char> buf(bufSize);
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = bufSize;
        blk.bufferPtr = buf.data();
        std::string out;
        int16_t rc = hvkGetObj(handle, &id, &blk);
        while (rc == HVK_RC_MORE_DATA) {
            EXPECT_EQ(bufSize, blk.numBytes);
            out.append(buf.data(), blk.numBytes);
            rc = hvkGetData(handle, &blk);
        }
        if (rc == HVK_RC_FINISHED)
            out.append(buf.data(), blk.numBytes);
        *last = rc;
        return out;
    }

    // cmp of what came back against the source.
    bool same(const std::string &source, const std::string &restored)
    {
        const std::string a = dir + "/source", b = dir + "/restored" + std::to_string(++restores);
        std::ofstream(a, std::ios::binary) << source;
        std::ofstream(b, std::ios::binary) << restored;
        const bool equal = system(("cmp -s " + quote(a) + " " + quote(b)).c_str()) == 0;
        unlink(b.c_str());
        return equal;
    }

    // A hand-made payload stored as an API object of the name ll: its id.
    uint64_t seed(const char *ll, const std::string &payload)
    {
        const std::string file = dir + "/seed.dat";
        std::ofstream(file, std::ios::binary) << payload;
        Server::Result r = server.ctl({"seed", "backup", "NODE1", "/apifs", "/r/", ll + 1,
                                       "--inserted", "2026-01-02 03:04:05", "--attr-hex",
                                       kApiAttr, "--data", file});
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_EQ(0u, r.out.rfind("id ", 0)) << r.out;
        return std::stoull(r.out.substr(3));
    }

    void everyForm(bool compressed, bool extended)
    {
        writeSystemFile(std::string(compressed ? "COMPRESSION yes\n" : "") +
                        (extended ? "LARGECOMMBUFFERS yes\n" : ""));
        ASSERT_EQ(0, init());
        // Larger than the expander's buffer, so that its output overflows mid-verb too.
        const std::string data = content(40000, compressed ? 3 : 4);
        const uint64_t id = send("/form", data);
        // Stored as the form says: the compression byte first.
        Server::Result stored = server.ctl({"object", "NODE1", fsid, "/r/", "form"});
        ASSERT_EQ(0, stored.status) << stored.out;
        ASSERT_FALSE(stored.out.empty());
        EXPECT_EQ(compressed ? 2 : 0, stored.out[0]);
        for (const char *chunk : {"1", "3", "10", ""}) {
            knob("rtrv-chunk", chunk);
            for (uint32_t size : {1u, 7u, 4096u, 65536u, 1u << 20}) {
                SCOPED_TRACE(std::string("rtrv-chunk ") + (chunk[0] ? chunk : "default") +
                             ", buffer " + std::to_string(size));
                int16_t last = 0;
                std::string got = restore(id, size, &last);
                EXPECT_EQ(HVK_RC_FINISHED, last);
                EXPECT_TRUE(same(data, got)) << got.size() << " bytes";
            }
        }
        EXPECT_EQ(extended, readFile(server.verbLog).find("name=ExtendedData") !=
                                std::string::npos);
    }

    // The bytes of one range request.
    std::string range(uint64_t id, uint64_t offset, uint64_t length, int16_t *last)
    {
        hvkUint64 ids[1] = {u64(id)};
        ApiPartialObj part{};
        part.partialObjOffset = u64(offset);
        part.partialObjLength = u64(length);
        hvkGetList list{};
        list.version = HVK_GETLIST_PARTIAL_VERSION;
        list.numObjId = 1;
        list.objId = ids;
        list.partialObj = &part;
        EXPECT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
        std::string out = readObject(ids[0], 777, last);
        EXPECT_EQ(0, hvkEndGetObj(handle));
        EXPECT_EQ(0, hvkEndGetData(handle));
        return out;
    }
};

TEST_F(ApiRestoreE2E, PlainShortVerbs) { everyForm(false, false); }
TEST_F(ApiRestoreE2E, PlainExtendedVerbs) { everyForm(false, true); }
TEST_F(ApiRestoreE2E, CompressedShortVerbs) { everyForm(true, false); }
TEST_F(ApiRestoreE2E, CompressedExtendedVerbs) { everyForm(true, true); }

// Blocks of 5, 0 and 6 bytes: the headers between them are no data, wherever verbs and
// buffers end.
TEST_F(ApiRestoreE2E, SeveralBlocksComeOutAsTheirData)
{
    std::string payload("\0\2", 2);
    auto block = [&](const std::string &data) {
        payload += '\2';
        payload += std::string(7, '\0');
        payload += (char)data.size();
        payload += data;
    };
    block("abcde");
    block("");
    block("fghijk");
    const uint64_t id = seed("/blocks", payload);
    ASSERT_EQ(0, init());
    for (const char *chunk : {"1", "4", ""}) {
        knob("rtrv-chunk", chunk);
        for (uint32_t size = 1; size <= 16; size++) {
            SCOPED_TRACE(std::string("rtrv-chunk ") + chunk + ", buffer " + std::to_string(size));
            int16_t last = 0;
            EXPECT_EQ("abcdefghijk", restore(id, size, &last));
            EXPECT_EQ(HVK_RC_FINISHED, last);
        }
    }
}

// What another program stored (a stream of version 4) is refused, and the next object of the
// same stream still comes.
TEST_F(ApiRestoreE2E, ForeignStreamGives150)
{
    const uint64_t foreign = seed("/foreign", std::string("\0\4\2\0\0\0\0\0\0\0\3abc", 14));
    ASSERT_EQ(0, init());
    const std::string data = content(5000, 9);
    const uint64_t ours = send("/ours", data);
    hvkUint64 ids[2] = {u64(foreign), u64(ours)};
    hvkGetList list{};
    list.version = 2;
    list.numObjId = 2;
    list.objId = ids;
    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    int16_t last = 0;
    readObject(ids[0], 100, &last);
    EXPECT_EQ(150, last);
    EXPECT_TRUE(same(data, readObject(ids[1], 100, &last)));
    EXPECT_EQ(HVK_RC_FINISHED, last);
    EXPECT_EQ(0, hvkEndGetObj(handle));
    EXPECT_EQ(0, hvkEndGetData(handle));
}

// A NULL block, or one without room, only positions: the data start at their first byte.
TEST_F(ApiRestoreE2E, PositioningBlocks)
{
    ASSERT_EQ(0, init());
    const std::string data = content(3000, 5);
    const uint64_t id = send("/pos", data);
    char spare[4];
    for (int form = 0; form < 3; form++) {
        SCOPED_TRACE(form);
        hvkUint64 ids[1] = {u64(id)};
        hvkGetList list{};
        list.version = 1;
        list.numObjId = 1;
        list.objId = ids;
        ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
        DataBlk empty{};
        empty.version = 1;
        empty.bufferPtr = form == 1 ? spare : nullptr;
        empty.bufferLen = form == 2 ? 4 : 0;
        EXPECT_EQ(HVK_RC_MORE_DATA, hvkGetObj(handle, &ids[0], form == 0 ? nullptr : &empty));
        std::vector<char> buf(1000);
        DataBlk blk{};
        blk.version = 1;
        blk.bufferLen = 1000;
        blk.bufferPtr = buf.data();
        std::string got;
        int16_t rc;
        while ((rc = hvkGetData(handle, &blk)) == HVK_RC_MORE_DATA)
            got.append(buf.data(), blk.numBytes);
        EXPECT_EQ(HVK_RC_FINISHED, rc);
        got.append(buf.data(), blk.numBytes);
        EXPECT_TRUE(same(data, got));
        EXPECT_EQ(0, hvkEndGetObj(handle));
        EXPECT_EQ(0, hvkEndGetData(handle));
    }
}

// Objects come in the order asked for: one already passed gives 121 and the stream goes on;
// hvkEndGetData reads what is left, and the session is ready for the next request.
TEST_F(ApiRestoreE2E, OrderAndEarlyEnd)
{
    ASSERT_EQ(0, init());
    const std::string a = content(2000, 1), b = content(70000, 2), c = content(10, 3);
    const uint64_t idA = send("/a", a);
    hvkUint64 ids[3] = {u64(idA), u64(send("/b", b)), u64(send("/c", c))};
    hvkGetList list{};
    list.version = 2;
    list.numObjId = 3;
    list.objId = ids;
    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    int16_t last = 0;
    EXPECT_TRUE(same(b, readObject(ids[1], 4096, &last)));
    EXPECT_EQ(0, hvkEndGetObj(handle));
    readObject(ids[0], 4096, &last);
    EXPECT_EQ(HVK_RC_FINISHED, last);
    // Out of sequence: no object is open.
    EXPECT_EQ(HVK_RC_OUT_OF_SEQUENCE, hvkEndGetObj(handle));
    EXPECT_TRUE(same(c, readObject(ids[2], 4096, &last)));
    EXPECT_EQ(0, hvkEndGetObj(handle));
    EXPECT_EQ(0, hvkEndGetData(handle));

    // Ended at once, and in the middle of an object.
    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    EXPECT_EQ(0, hvkEndGetData(handle));
    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    std::vector<char> buf(100);
    DataBlk blk{};
    blk.version = 1;
    blk.bufferLen = 100;
    blk.bufferPtr = buf.data();
    EXPECT_EQ(HVK_RC_MORE_DATA, hvkGetObj(handle, &ids[1], &blk));
    EXPECT_EQ(0, hvkEndGetData(handle));
    EXPECT_EQ(idA, idOf("/a", false));
    EXPECT_TRUE(same(a, restore(idA, 512, &last)));
}

// An object on a volume that must be mounted: a request that may wait gets it; one that may not
// gets the server's 9 once, and nothing is read past the stream's end.
TEST_F(ApiRestoreE2E, MountWait)
{
    ASSERT_EQ(0, init());
    const std::string data = content(3000, 8);
    hvkUint64 ids[2] = {u64(send("/early", "e")), u64(send("/tape", data))};
    knob("rtrv-offline", "tape");
    hvkGetList list{};
    list.version = 2;
    list.numObjId = 2;
    list.objId = ids;
    int16_t last = 0;
    ASSERT_EQ(0, hvkBeginGetData(handle, 1, HVK_GET_BACKUP, &list));
    EXPECT_EQ("e", readObject(ids[0], 10, &last));
    EXPECT_EQ(0, hvkEndGetObj(handle));
    EXPECT_TRUE(same(data, readObject(ids[1], 10, &last)));
    EXPECT_EQ(0, hvkEndGetObj(handle));
    EXPECT_EQ(0, hvkEndGetData(handle));

    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    EXPECT_EQ("e", readObject(ids[0], 10, &last));
    EXPECT_EQ(0, hvkEndGetObj(handle));
    readObject(ids[1], 10, &last);
    EXPECT_EQ(9, last);
    readObject(ids[1], 10, &last);
    EXPECT_EQ(HVK_RC_FINISHED, last);
    EXPECT_EQ(0, hvkEndGetData(handle));
    // The session is in step: a query works.
    knob("rtrv-offline", "");
    EXPECT_EQ(((uint64_t)ids[1].hi << 32 | ids[1].lo), idOf("/tape", false));
}

TEST_F(ApiRestoreE2E, ListLimits)
{
    ASSERT_EQ(0, init());
    const uint64_t id = send("/lim", "x");
    struct Case {
        uint16_t version;
        uint32_t count;
        int16_t rc;
    };
    const Case cases[] = {{2, 4080, 0}, {2, 4081, 2029}, {1, 4081, 2029},
                          {3, 1300, 0}, {3, 1301, 2029}};
    std::vector<hvkUint64> ids(4081, u64(id));
    std::vector<ApiPartialObj> parts(4081);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.count));
        hvkGetList list{};
        list.version = c.version;
        list.numObjId = c.count;
        list.objId = ids.data();
        list.partialObj = parts.data();
        EXPECT_EQ(c.rc, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
        if (c.rc == 0) {
            EXPECT_EQ(0, hvkEndGetData(handle));
        }
    }
    hvkGetList none{};
    none.version = 2;
    none.objId = ids.data();
    EXPECT_EQ(2063, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &none));
    none.numObjId = 1;
    none.version = 4;
    EXPECT_EQ(2065, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &none));
}

TEST_F(ApiRestoreE2E, Ranges)
{
    writeSystemFile("COMPRESSION yes\n");
    ASSERT_EQ(0, init());
    const std::string data = content(60000, 7);
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "compressed" : "plain");
        // Below the size the library compresses from, the object goes plain.
        const std::string source = packed ? data : data.substr(0, 2000);
        const uint64_t id = send(packed ? "/packed" : "/plain", source);
        struct Case {
            uint64_t offset, length;
            size_t from, count;
        };
        const Case cases[] = {
            {0, 10, 0, 10},
            {0, 0, 0, source.size()},
            {1000, 500, 1000, 500},
            {source.size() - 5, 100, source.size() - 5, 5},
            {source.size() + 10, 5, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
            int16_t last = 0;
            EXPECT_TRUE(same(source.substr(c.from, c.count), range(id, c.offset, c.length, &last)));
            EXPECT_EQ(HVK_RC_FINISHED, last);
        }
    }
    // Offset 0 with a length goes as offset 1, and 0 with 0 as it is: the request's first
    // range, as the verb log shows it (ids at 10, the offset's low half at 22).
    std::string offsets;
    std::istringstream log(readFile(server.verbLog));
    std::string line;
    while (std::getline(log, line)) {
        size_t at = line.find(" recv code=73 ");
        if (at != std::string::npos)
            offsets += line.substr(line.find("bytes=") + 6 + 44, 8) + " ";
    }
    EXPECT_EQ(0u, offsets.find("00000001 00000000 000003e9 ")) << offsets;

    ASSERT_EQ(0, server.ctl({"knob", "function-map-bit3", "off"}).status);
    ASSERT_EQ(0, init());
    hvkUint64 ids[1] = {u64(1)};
    ApiPartialObj part{};
    hvkGetList list{};
    list.version = 3;
    list.numObjId = 1;
    list.objId = ids;
    list.partialObj = &part;
    EXPECT_EQ(2231, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    // Nothing was left half-asked.
    list.version = 1;
    EXPECT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    EXPECT_EQ(0, hvkEndGetData(handle));
}

TEST_F(ApiRestoreE2E, ConfirmsChangeNothing)
{
    writeSystemFile("COMPRESSION yes\n");
    ASSERT_EQ(0, init());
    const std::string data = content(50000, 11), small = content(1500, 12);
    const uint64_t packed = send("/packed", data), plain = send("/plain", small);
    knob("rtrv-chunk", "700");
    knob("rtrv-confirm", "2");
    for (uint32_t size : {1u, 5000u}) {
        SCOPED_TRACE(size);
        int16_t last = 0;
        EXPECT_TRUE(same(data, restore(packed, size, &last)));
        EXPECT_EQ(HVK_RC_FINISHED, last);
        EXPECT_TRUE(same(small, restore(plain, size, &last)));
        EXPECT_EQ(HVK_RC_FINISHED, last);
        EXPECT_EQ(small.substr(100, 300), range(plain, 100, 300, &last));
    }
    EXPECT_NE(std::string::npos, readFile(server.verbLog).find("name=ConfirmResp"));
}

// The server's status for an object it may not give is the object's result, and the rest of
// the request still comes: another node's object, and another owner's of this node (through the
// trusted agent for the real user when the agent driver runs this case).
TEST_F(ApiRestoreE2E, OtherOwnersObjects)
{
    ASSERT_EQ(0, server.ctl({"node", "add", "NODE2", kPassword}).status);
    ASSERT_EQ(0, server.ctl({"filespace", "add", "NODE2", "/apifs", "API:T"}).status);
    Server::Result r = server.ctl({"seed", "backup", "NODE2", "/apifs", "/r/", "other",
                                   "--inserted", "2026-01-02 03:04:05", "--api"});
    ASSERT_EQ(0, r.status) << r.out;
    const uint64_t otherNode = std::stoull(r.out.substr(3));
    std::ofstream(dir + "/theirs", std::ios::binary) << std::string("\0\2\2\0\0\0\0\0\0\0\3abc", 14);
    r = server.ctl({"seed", "backup", "NODE1", "/apifs", "/r/", "theirs", "--inserted",
                    "2026-01-02 03:04:05", "--attr-hex", kApiAttr, "--owner", "someoneelse",
                    "--data", dir + "/theirs"});
    ASSERT_EQ(0, r.status) << r.out;
    const uint64_t otherOwner = std::stoull(r.out.substr(3));
    ASSERT_EQ(0, init("me"));
    const std::string data = content(100, 1);
    hvkUint64 ids[3] = {u64(otherNode), u64(otherOwner), u64(send("/mine", data))};
    hvkGetList list{};
    list.version = 2;
    list.numObjId = 3;
    list.objId = ids;
    ASSERT_EQ(0, hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list));
    int16_t last = 0;
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i == 0 ? "another node's" : "another owner's");
        EXPECT_EQ("", readObject(ids[i], 64, &last));
        EXPECT_EQ(175, last);
    }
    EXPECT_TRUE(same(data, readObject(ids[2], 64, &last)));
    EXPECT_EQ(HVK_RC_FINISHED, last);
    EXPECT_EQ(0, hvkEndGetObj(handle));
    EXPECT_EQ(0, hvkEndGetData(handle));
    if (agentDir() != nullptr) {
        // The session was the real user's, carried by the agent.
        struct passwd *pw = getpwuid(getuid());
        ASSERT_NE(nullptr, pw);
        EXPECT_NE(std::string::npos, server.ctl({"dump"}).out.find("owner=\"" +
                                                                   std::string(pw->pw_name)))
            << server.ctl({"dump"}).out;
    }
}

}  // namespace
