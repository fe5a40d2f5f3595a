// Sending single objects to the stand-in server: stored payloads decoded and compared with the files (plain, LZW, LZW that grows), link targets, Confirm verbs on a slow transfer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "common/ba/confirm.h"
#include "common/ba/sendobj.h"
#include "common/ba/txnlist.h"
#include "common/com/commobj.h"
#include "common/com/loginhook.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cufs.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"
#include "test/tools/srvclient/srvclient.h"

namespace {

void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), (std::streamsize)data.size());
}

// Repetitive text LZW shrinks, and random bytes it makes larger.
std::string textData(size_t n)
{
    // Whole lines are added until the size is reached and the last one is then cut, so the text
    // may end mid-line. The pattern itself repeats after 97 * 13 = 1,261 lines.
    std::string s;
    for (size_t i = 0; s.size() < n; i++)
        s += "line " + std::to_string(i % 97) + " of the quarterly report, column " +
             std::to_string(i % 13) + "\n";
    s.resize(n);
    return s;
}
std::string randomData(size_t n, uint32 seed)
{
    std::string s(n, '\0');
    // A xorshift state of zero would stay zero for good; the + 1 gives seed 0 a usable state of 1.
    // The same seed yields the same bytes on every run, which keeps verb counts and growth under
    // LZW repeatable.
    uint64 x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s[i] = (char)(x >> 24);
    }
    return s;
}

// The whole LZW stream expanded, or an error text.
bool lzwExpand(const std::string &in, std::string *out, std::string *why)
{
    Expansion *e = cmNewExpansion();
    if (e == nullptr || e->cmInitExpand(e, 16) != 0) {
        *why = "no expander";
        cmDeleteExpansion(e);
        return false;
    }
    std::vector<uint8> buf(65536);
    const uint8 *src = (const uint8 *)in.data();
    uint32 srcLen = (uint32)in.size();
    // The input is offered whole, and the loop never advances src. The first request for more
    // input switches to null and 0, meaning the end; a second request after that means the stream
    // was cut short.
    bool drained = false;
    // The bound keeps an expander that makes no progress from hanging the test. Running out of
    // rounds is not reported here; the length check in decodePayload is what notices missing
    // output.
    for (int guard = 0; guard < 1000000; guard++) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = e->cmExpandData(e, drained ? nullptr : src, drained ? 0 : srcLen, buf.data(),
                                     (uint32)buf.size(), &produced, &status);
        if (rc != 0 && rc != RC_FINISHED) {
            *why = "expansion failed, rc " + std::to_string(rc);
            cmDeleteExpansion(e);
            return false;
        }
        if (status == CM_STATUS_OUTPUT || rc == RC_FINISHED)
            out->append((const char *)buf.data(), produced);
        if (rc == RC_FINISHED || status == CM_STATUS_DONE)
            break;
        if (status == CM_STATUS_NEED_INPUT) {
            if (drained) {
                *why = "expander wants input after the end";
                cmDeleteExpansion(e);
                return false;
            }
            drained = true;
        }
    }
    cmDeleteExpansion(e);
    return true;
}

// A stored payload taken apart: the indicator, then the object data stream of one main-data
// block; *content gets the block's bytes.
::testing::AssertionResult decodePayload(const std::string &payload, int *indicator,
                                         std::string *content)
{
    // Must come first, since the indicator is read from byte 0. An empty object stores nothing at
    // all, so its test compares the stored string directly and does not come through here.
    if (payload.empty())
        return ::testing::AssertionFailure() << "empty payload";
    *indicator = (uint8)payload[0];
    std::string stream = payload.substr(1);
    if (*indicator == SEND_IND_LZW) {
        std::string expanded, why;
        if (!lzwExpand(stream, &expanded, &why))
            return ::testing::AssertionFailure() << why;
        stream = expanded;
    } else if (*indicator != SEND_IND_PLAIN) {
        return ::testing::AssertionFailure() << "indicator " << *indicator;
    }
    // The stream opens with one byte of 4, one byte of 2 and an 8-byte length, so anything under
    // 10 bytes cannot be read. This also keeps the size() - 10 below from wrapping around.
    if (stream.size() < 10 || stream[0] != 4 || stream[1] != 2)
        return ::testing::AssertionFailure() << "no main header and main-data block";
    // The length is big-endian. For a 100-byte file the eight bytes are seven zeros and 0x64, the
    // stream is 110 bytes and the payload with its indicator 111.
    uint64 len = 0;
    for (int i = 2; i < 10; i++)
        len = len << 8 | (uint8)stream[i];
    // Exact equality, so that both missing bytes and extra bytes behind the block fail.
    if (len != stream.size() - 10)
        return ::testing::AssertionFailure()
               << "block of " << len << " bytes, " << stream.size() - 10 << " present";
    *content = stream.substr(10);
    return ::testing::AssertionSuccess();
}

// What the test's notify callback saw, and how slow it makes each data verb.
struct NotifyLog {
    int dataVerbs = 0;
    int reads = 0;
    // Zero means no delay. A sleep in the callback stretches the transfer, which lets the Confirm
    // test reach its interval without needing a huge file.
    int sleepMsPerVerb = 0;
};
int notifyCb(int id, void *data, void *cbData)
{
    NotifyLog *log = (NotifyLog *)cbData;
    if (id == TXN_NOTIFY_TIMER) {
        const txnTimerReport_t *r = (const txnTimerReport_t *)data;
        if (r->kind == TXN_REPORT_DATAVERB) {
            log->dataVerbs++;
            if (log->sleepMsPerVerb > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(log->sleepMsPerVerb));
        } else if (r->kind == TXN_REPORT_READ) {
            log->reads++;
        }
    }
    return RC_MORE_DATA;
}

// GoogleTest builds a new fixture for each test, so every test has its own server, file space and
// verb log. A test calls connect() first, then makeItem() and sendAlone() for each object, and
// looks at the result through stored() and verbLines().
class SendObjE2E : public ::testing::Test {
protected:
    tcli::ServerProcess server;
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    // Stays 0 until connect() has asked the server for it; makeItem() and stored() both depend on
    // it.
    uint32 fsID = 0;
    std::string fsDir;
    Transaction txn{};
    NotifyLog log;

    void SetUp() override
    {
        tcli::installNoPromptHost();
        // The trace and test-flag arrays are globals that outlive a test. Tests set entries in
        // trTestVec, so it is cleared here and again in TearDown to keep a setting from reaching
        // the next test.
        memset(Trace, 0, sizeof(Trace));
        memset(trTestVec, 0, sizeof(trTestVec));
        ASSERT_TRUE(server.start()) << server.serverLogText();
        ASSERT_EQ(0, ctl({"node", "add", "NODE1", "secret"}));
        // Allowed on the server for every test, so that the client option set in connect() decides
        // which kind of data verb is used.
        ASSERT_EQ(0, ctl({"knob", "large-buffers", "on"}));
        fsDir = server.tempDir() + "/fs";
        ASSERT_EQ(0, mkdir(fsDir.c_str(), 0700));
        ASSERT_EQ(0, mkdir((fsDir + "/d").c_str(), 0700));
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        txn.idObj = new_idObject();
        // The callback gets the fixture's own log as its data, so a test can change the delay
        // between objects.
        txn.notifyFunc = notifyCb;
        txn.cbData = &log;
    }

    void TearDown() override
    {
        hvDestroyConfirmSettings(txn.confirmSettings);
        delete_idObject(txn.idObj);
        // The session was created from the values inside opt, so it goes before the options do.
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
        memset(trTestVec, 0, sizeof(trTestVec));
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }

    int ctl(const std::vector<std::string> &args) { return server.ctl(args).status; }

    // Signs on with short verbs only or with large buffers (ExtendedData), and registers the
    // test's file space.
    void connect(bool large)
    {
        clientOptions *v = opt->values;
        tcli::pointAtServer(v, server.port(), "NODE1", "secret");
        v->largecommbuffers = large ? bTrue : bFalse;
        sess = new_SessionObject(v);
        ASSERT_NE(nullptr, sess);
        ASSERT_EQ(0u, CheckSession(sess, 1));
        // Checks what the sign-on really settled on. Without it, a session that fell back to short
        // verbs would let the extended cases pass without testing them.
        ASSERT_EQ(large ? 1u : 0u, sess->sessGetBool(sess, SATTR_LARGEBUFFERS));
        txn.sess = sess;
        char type[] = "EXT4";
        const uint8 info[8] = {0};
        RetCode rc = cuFSAdd(sess, fsDir.c_str(), type, info, sizeof(info), '/', 0, 1ull << 34,
                             1ull << 30);
        // A test may connect twice to the same server, as StoredPayloadsDecodeToTheFiles does, and
        // then the file space is already there. That is why 19 is accepted beside 0.
        ASSERT_TRUE(rc == 0 || rc == 19) << rc;
        ASSERT_EQ(0u, cuFSQry(sess, nullptr, fsDir.c_str()));
        char name[1025];
        ASSERT_EQ(0u, cuGetFSQryResp(sess, name, sizeof(name), &fsID, nullptr, 0, nullptr, 0,
                                     nullptr, nullptr, nullptr, nullptr, nullptr));
        // Reads the remaining responses until the call returns non-zero, so that none is left on
        // the session for the next request. The ID pointer is null here, which leaves fsID as the
        // first response set it.
        while (cuGetFSQryResp(sess, name, sizeof(name), nullptr, nullptr, 0, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr) == 0) {
        }
    }

    // An item of the kind for fsDir/d/<name>, its attributes read as the list reads them.
    struct Item {
        // The item owns the file spec in its block and deletes it at the end of scope. Pass it by
        // pointer: a copy would delete the same spec twice.
        TxnBlock block{};
        ~Item() { fmDeleteFileSpec(block.fileSpec); }
    };
    // The assertions only leave this helper, not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void makeItem(Item *it, const std::string &name, int kind, uint8 compress)
    {
        it->block.kind = kind;
        it->block.fileSpec = fmNewFileSpec(fsDir.c_str(), "/d", ("/" + name).c_str());
        fmSetfsID(it->block.fileSpec, fsID);
        // Read from the disk, so the object must exist by now. Later changes to it are not seen in
        // these attributes.
        ASSERT_EQ(0u, fioGetAttrib(it->block.fileSpec, &it->block.attrib, 0));
        it->block.attrib.mcId = 2;
        it->block.attrib.cgId = 21;
        it->block.compress = compress;
        it->block.mountWait = 1;
    }

    // One item in a transaction of its own: sendIt's result, and the vote of the server.
    RetCode sendAlone(TxnBlock *item, uint8 *vote)
    {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The transaction is ended also when sendIt fails, so the same session
        // can carry another attempt.
        EXPECT_EQ(0u, cuBeginTxn(sess));
        RetCode rc = sendIt(&txn, item);
        *vote = rc == 0 ? 1 : 2;
        // A failed object is voted down with 2 and reason 3. The vote is passed by pointer, so the
        // caller sees the value that cuEndTxn leaves there.
        uint8 reason = rc == 0 ? 0 : 3;
        EXPECT_EQ(0u, cuEndTxn(sess, vote, &reason));
        return rc;
    }

    std::string stored(const std::string &name)
    {
        tcli::ServerProcess::CtlResult r =
            server.ctl({"object", "NODE1", std::to_string(fsID), "/d/", name});
        EXPECT_EQ(0, r.status) << name;
        return r.out;
    }

    // Counts short (7) and extended (256) data verbs since the server started, so a test that
    // wants the number for one object takes the difference. The trailing blank keeps code=7 from
    // matching a code such as 70.
    size_t dataVerbs() { return verbLines("recv code=7 ") + verbLines("recv code=256 "); }

    size_t verbLines(const std::string &what)
    {
        std::istringstream in(server.verbLogText());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line.find(what) != std::string::npos;
        return n;
    }
};

struct FileCase {
    const char *name;
    std::string data;
    uint8 compress;
    int wantIndicator;
    int wantVerbs;                     // data verbs of the object; -1: not checked
};

// Every file reaches the server whole: plain, compressed, and compressed-but-grown (which goes
// plain in the same insert), over short and extended data verbs.
TEST_F(SendObjE2E, StoredPayloadsDecodeToTheFiles)
{
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "extended verbs" : "short verbs");
        // connect() overwrites sess, so the session of the first pass has to be deleted before the
        // second.
        if (sess != nullptr) {
            delete_SessionObject(sess);
            sess = nullptr;
        }
        ASSERT_NO_FATAL_FAILURE(connect(large));
        // For "onefull" the payload is 1 indicator byte + 10 header bytes + 32,753 data bytes =
        // 32,764. "grows" is small enough for the growth to show before any verb has gone out, so
        // it can still switch to plain and needs one verb.
        const std::vector<FileCase> cases = {
            {"hundred", std::string(100, 'x'), 0, SEND_IND_PLAIN, 1},
            // The stream of a 32,753-byte file fills one short verb exactly; a byte more
            // needs a second one.
            {"onefull", randomData(32753, 1), 0, SEND_IND_PLAIN, 1},
            {"spills", randomData(32754, 2), 0, SEND_IND_PLAIN, large ? 1 : 2},
            {"plain", randomData(300000, 3), 0, SEND_IND_PLAIN, -1},
            {"text", textData(400000), SEND_IND_LZW, SEND_IND_LZW, -1},
            {"grows", randomData(20000, 4), SEND_IND_LZW, SEND_IND_PLAIN, 1},
        };
        for (const FileCase &c : cases) {
            // The suffix keeps the two passes apart on the server; otherwise the second would send
            // objects under names already stored by the first.
            std::string name = std::string(c.name) + (large ? ".x" : ".s");
            SCOPED_TRACE(name);
            writeFile(fsDir + "/d/" + name, c.data);
            Item it;
            ASSERT_NO_FATAL_FAILURE(makeItem(&it, name, TXN_KIND_FILE, c.compress));
            size_t verbsBefore = dataVerbs();
            uint8 vote = 0;
            ASSERT_EQ(0u, sendAlone(&it.block, &vote));
            EXPECT_EQ(1, vote);
            if (c.wantVerbs >= 0) {
                EXPECT_EQ((size_t)c.wantVerbs, dataVerbs() - verbsBefore);
            }
            std::string payload = stored(name);
            // bytesSent includes the indicator and the 10 header bytes: 111 for the 100-byte file.
            EXPECT_EQ(payload.size(), it.block.bytesSent);
            int indicator = -1;
            std::string content;
            ASSERT_TRUE(decodePayload(payload, &indicator, &content));
            EXPECT_EQ(c.wantIndicator, indicator);
            // Compared inside EXPECT_TRUE so that a failure prints two sizes and not hundreds of
            // kilobytes of binary data.
            EXPECT_TRUE(content == c.data) << content.size() << " vs " << c.data.size();
            if (indicator == SEND_IND_LZW) {
                EXPECT_LT(it.block.bytesSent, it.block.bytesRead);
                // For compressed objects bytesRead counts the 10 header bytes but not the
                // indicator: 400,010 for the text file. For plain ones it equals bytesSent,
                // indicator included, so "grows" gives 20,011 for both.
                EXPECT_EQ(c.data.size() + 10, it.block.bytesRead);
            } else {
                EXPECT_EQ(it.block.bytesSent, it.block.bytesRead);
            }
        }
    }
    EXPECT_GT(verbLines("recv code=256 "), 0u);
}

// Extended data verbs are 1 MiB long (1,048,564 payload bytes), or carry what the SENDVERBSIZE
// test flag asks for; the server takes them whole.
TEST_F(SendObjE2E, ExtendedVerbSizes)
{
    ASSERT_NO_FATAL_FAILURE(connect(true));
    // With indicator and header this makes 1,572,875 payload bytes. At 1,048,564 a verb, one full
    // verb goes out and 524,311 bytes are left for a shorter one.
    std::string data = randomData(1572864, 7);
    for (int kb : {0, 128}) {
        SCOPED_TRACE(kb);
        // For 0 the entry is switched off and the default size applies; for 128 it is on with that
        // value.
        trTestVec[TF_SENDVERBSIZE] = {(uint8)(kb != 0), kb};
        std::string name = "sized" + std::to_string(kb);
        writeFile(fsDir + "/d/" + name, data);
        Item it;
        ASSERT_NO_FATAL_FAILURE(makeItem(&it, name, TXN_KIND_FILE, 0));
        uint8 vote = 0;
        ASSERT_EQ(0u, sendAlone(&it.block, &vote));
        EXPECT_EQ(1, vote);
        int indicator = -1;
        std::string content;
        ASSERT_TRUE(decodePayload(stored(name), &indicator, &content));
        EXPECT_TRUE(content == data);
    }
    // The log covers both passes, and the lengths tell them apart. A full default verb is
    // 1,048,564 bytes plus 12 of verb header.
    EXPECT_EQ(1u, verbLines("recv code=256 name=ExtendedData len=1048576 "));
    // At 128 KiB a verb, 12 * 131,072 covers exactly 1,572,864 bytes; the last 11 payload bytes go
    // in a thirteenth, much shorter verb that this line does not count.
    EXPECT_EQ(12u, verbLines("recv code=256 name=ExtendedData len=131084 "));
    EXPECT_EQ(0u, verbLines("recv code=256 name=ExtendedData len=65548 "));
}

// An empty file and a directory announce nothing and send no data verb.
TEST_F(SendObjE2E, EmptyObjectsSendNoData)
{
    ASSERT_NO_FATAL_FAILURE(connect(false));
    writeFile(fsDir + "/d/empty", "");
    Item file;
    ASSERT_NO_FATAL_FAILURE(makeItem(&file, "empty", TXN_KIND_FILE, SEND_IND_LZW));
    uint8 vote = 0;
    ASSERT_EQ(0u, sendAlone(&file.block, &vote));
    EXPECT_EQ(1, vote);
    EXPECT_EQ(0u, file.block.bytesSent);
    // Not even an indicator or a block header is stored, although compression was asked for.
    EXPECT_EQ("", stored("empty"));
    EXPECT_EQ(0u, verbLines("name=Data "));
}

// Data that LZW makes larger, discovered after verbs went out, is the transaction's to resend
// (155); with COMPRESSALWAYS it stays compressed and is still whole on the server.
TEST_F(SendObjE2E, GrowingDataAfterVerbsAndCompressAlways)
{
    ASSERT_NO_FATAL_FAILURE(connect(false));
    std::string data = randomData(200000, 9);
    writeFile(fsDir + "/d/big", data);
    Item it;
    ASSERT_NO_FATAL_FAILURE(makeItem(&it, "big", TXN_KIND_FILE, SEND_IND_LZW));
    uint8 vote = 0;
    // At 200,000 bytes part of the compressed data has already left when the growth is found, so
    // this insert can no longer change to plain. The 20,000-byte "grows" case above is the one
    // that still can.
    EXPECT_EQ((RetCode)RC_OBJ_GREW, sendAlone(&it.block, &vote));
    EXPECT_EQ(2, vote);
    EXPECT_GT(it.block.bytesSent, 0u);

    txn.compressAlways = 1;
    // A new item, because the first one carries the byte counts of the failed attempt.
    Item again;
    ASSERT_NO_FATAL_FAILURE(makeItem(&again, "big", TXN_KIND_FILE, SEND_IND_LZW));
    ASSERT_EQ(0u, sendAlone(&again.block, &vote));
    EXPECT_EQ(1, vote);
    // Shows that the data really did grow and was sent compressed all the same.
    EXPECT_GT(again.block.bytesSent, again.block.bytesRead);
    int indicator = -1;
    std::string content;
    ASSERT_TRUE(decodePayload(stored("big"), &indicator, &content));
    EXPECT_EQ(SEND_IND_LZW, indicator);
    EXPECT_TRUE(content == data);
}

// A link's whole target is stored, also beyond 1,344 bytes, as one short Data verb.
TEST_F(SendObjE2E, LinkTargetsAreStoredWhole)
{
    ASSERT_NO_FATAL_FAILURE(connect(true));
    for (size_t len : {size_t(9), size_t(1344), size_t(2000), size_t(4000)}) {
        std::string target;
        // The running number makes the components differ, so a piece that was lost, repeated or
        // moved would show in the comparison. The target need not exist, as only the link itself
        // is sent.
        while (target.size() < len)
            target += "/component" + std::to_string(target.size());
        target.resize(len);
        std::string name = "link" + std::to_string(len);
        ASSERT_EQ(0, symlink(target.c_str(), (fsDir + "/d/" + name).c_str()));
        Item it;
        ASSERT_NO_FATAL_FAILURE(makeItem(&it, name, TXN_KIND_SYMLINK, SEND_IND_LZW));
        uint8 vote = 0;
        ASSERT_EQ(0u, sendAlone(&it.block, &vote)) << len;
        EXPECT_EQ(1, vote);
        // The target is stored bare, with no indicator or block header and uncompressed even
        // though LZW was requested, so decodePayload is not used.
        EXPECT_TRUE(stored(name) == target) << len;
        // For links the count is four above the target length, for example 13 for 9 bytes, unlike
        // files, where it equals the stored size.
        EXPECT_EQ(len + 4, it.block.bytesSent);
    }
}

// A link that is gone by the time its data is read fails the object with 152.
TEST_F(SendObjE2E, VanishedLinkIs152)
{
    ASSERT_NO_FATAL_FAILURE(connect(false));
    ASSERT_EQ(0, symlink("/somewhere", (fsDir + "/d/gone").c_str()));
    Item it;
    ASSERT_NO_FATAL_FAILURE(makeItem(&it, "gone", TXN_KIND_SYMLINK, 0));
    // Removed only after makeItem has read the attributes, so the item looks valid until sendIt
    // turns to the link itself.
    ASSERT_EQ(0, unlink((fsDir + "/d/gone").c_str()));
    uint8 vote = 0;
    EXPECT_NE(0u, sendAlone(&it.block, &vote));
    EXPECT_EQ(2, vote);
    // The attributes are read again before the insert, so it ends there already.
    EXPECT_EQ(0u, verbLines("name=BackIns"));
}

// On a slow transfer a Confirm goes between data verbs once the first interval has passed, and
// is answered (through a server that answers late); a server that says no ends the object
// with 157.
TEST_F(SendObjE2E, ConfirmOnASlowTransfer)
{
    trTestVec[TF_CONFIRMINIT] = {1, 1};
    trTestVec[TF_CONFIRMTXNTIME] = {1, 1};
    ASSERT_NO_FATAL_FAILURE(connect(false));
    // Set after connect(), so that sign-on and the file-space calls are not slowed down.
    ASSERT_EQ(0, ctl({"knob", "delay-ms", "200"}));
    txn.confirmSettings = hvCreateConfirmSettings(0, 60, 0);
    hvSetupConfirmThresholds(txn.confirmSettings);
    // The 400,011 payload bytes of the plain file need 13 short verbs, so at 150 ms each the
    // transfer lasts close to two seconds.
    log.sleepMsPerVerb = 150;
    for (uint8 compress : {(uint8)0, (uint8)SEND_IND_LZW}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        std::string name = compress ? "slow.z" : "slow";
        // The compressed case starts from far more data because the text shrinks; a small file
        // would leave too few verbs for a Confirm to fall between them.
        std::string data = compress ? textData(3000000) : randomData(400000, 5);
        writeFile(fsDir + "/d/" + name, data);
        Item it;
        ASSERT_NO_FATAL_FAILURE(makeItem(&it, name, TXN_KIND_FILE, compress));
        // Count and timer start afresh for each file, so the check for at least one Confirm below
        // cannot be met by the file before.
        hvInitNumberOfConfirmsDone(txn.confirmSettings);
        hvStartTxnConfirmTimer(txn.confirmSettings);
        uint8 vote = 0;
        ASSERT_EQ(0u, sendAlone(&it.block, &vote));
        EXPECT_EQ(1, vote);
        EXPECT_GE(hvGetNumberOfConfirmsDone(txn.confirmSettings), 1u);
        int indicator = -1;
        std::string content;
        ASSERT_TRUE(decodePayload(stored(name), &indicator, &content));
        EXPECT_TRUE(content == data);
    }
    EXPECT_GE(verbLines("recv code=9 name=Confirm"), 2u);
    // Each Confirm must have its answer. A late answer left unread would otherwise be taken for
    // the response to a later verb.
    EXPECT_EQ(verbLines("recv code=9 name=Confirm"), verbLines("send code=10 name=ConfirmResp"));

    // Changed only after the counts above are checked. The verb delay and the server's late
    // answers stay in force, so this file is also slow enough to bring on a Confirm.
    ASSERT_EQ(0, ctl({"knob", "confirm-answer", "2"}));
    writeFile(fsDir + "/d/refused", randomData(400000, 6));
    Item it;
    ASSERT_NO_FATAL_FAILURE(makeItem(&it, "refused", TXN_KIND_FILE, 0));
    hvStartTxnConfirmTimer(txn.confirmSettings);
    uint8 vote = 0;
    EXPECT_EQ((RetCode)RC_CONFIRM_NO, sendAlone(&it.block, &vote));
    EXPECT_EQ(2, vote);
}

} // namespace
