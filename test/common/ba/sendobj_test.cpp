// Tests of sending one item over a session whose send slot records the verbs: verbs by kind, announced sizes, data verb layout and size, a failing compressor, the walk's record and the binding kept across a re-read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "common/ba/sendobj.h"
#include "common/ba/txnlist.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/nls/veqnls.h"
#include "common/unx/psident.h"
#include "common/pol/polobj.h"
#include "common/ut/cmcompr.h"
#include "test/common/ba/cmfault.h"
#include "test/common/cu/verbplay.h"

namespace {

uint64 u64At(const Bytes &v, size_t at)
{
    uint64 x = 0;
    for (size_t i = 0; i < 8; i++)
        x = x << 8 | v.at(at + i);
    return x;
}
uint32 codeOf(const Bytes &v) { return v.at(2) == 8 ? (uint32)v.at(7) | (uint32)v.at(6) << 8 : v.at(2); }

class SendObjTest : public VerbPlayTest {
protected:
    std::string dir;
    Transaction txn{};
    TxnBlock item{};

    void SetUp() override
    {
        VerbPlayTest::SetUp();
        memset(trTestVec, 0, sizeof(trTestVec));
        char tmpl[] = "/tmp/sendobj-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        txn.sess = sess;
        txn.idObj = new_idObject();
    }
    void TearDown() override
    {
        sdNewCompression = cmNewCompression;
        fmDeleteFileSpec(item.fileSpec);
        delete_idObject(txn.idObj);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, system(cmd.c_str()));
        VerbPlayTest::TearDown();
    }
    // The session a client gets once the server agreed to large buffers.
    void largeSession()
    {
        delete_SessionObject(sess);
        opt->values->largecommbuffers = bTrue;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = playSend;
        sess->sessRecvVerb = playRecv;
        sess->sessSetUint8(sess, SATTR_CODESET, 21);
        sess->sessSetBool(sess, SATTR_LARGEBUFFERS, 1);
        txn.sess = sess;
    }
    void file(const std::string &name, const std::string &data)
    {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << data;
    }
    void makeItem(const std::string &name, int kind, uint8 compress = 0)
    {
        item.kind = kind;
        item.fileSpec = fmNewFileSpec(dir.c_str(), "", ("/" + name).c_str());
        fmSetfsID(item.fileSpec, 5);
        ASSERT_EQ(0u, fioGetAttrib(item.fileSpec, &item.attrib, 0));
        item.attrib.mcId = 2;
        item.attrib.cgId = 21;
        item.compress = compress;
        item.mountWait = 1;
    }
};

// A 100-byte file: announced 1024 bytes (110 + 1, rounded up); one Data verb of 115 bytes with
// the indicator, the main header, the block header and the bytes. A larger estimate after the
// server found the object too big adds 102400.
TEST_F(SendObjTest, HundredByteFileLayout)
{
    std::string data(100, 'q');
    file("h", data);
    ASSERT_NO_FATAL_FAILURE(makeItem("h", TXN_KIND_FILE));
    ASSERT_EQ(0u, sendIt(&txn, &item));
    ASSERT_EQ(2u, gPlayer.fromClient.size());
    const Bytes &ins = gPlayer.fromClient[0];
    EXPECT_EQ((uint32)VB_BackIns, codeOf(ins));
    EXPECT_EQ(1024u, u64At(ins, 33));
    EXPECT_EQ(1, ins.at(42));
    const Bytes &d = gPlayer.fromClient[1];
    ASSERT_EQ(115u, d.size());
    EXPECT_EQ((uint32)VB_Data, codeOf(d));
    Bytes head(d.begin() + 4, d.begin() + 15);
    EXPECT_EQ((Bytes{0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 100}), head);
    EXPECT_EQ(data, std::string(d.begin() + 15, d.end()));
    EXPECT_EQ(111u, item.bytesSent);
    EXPECT_EQ(111u, item.bytesRead);

    gPlayer.fromClient.clear();
    item.bigEstimate = 1;
    ASSERT_EQ(0u, sendIt(&txn, &item));
    EXPECT_EQ(1024u + 102400u, u64At(gPlayer.fromClient.at(0), 33));
}

// The verb each kind of item goes as; a kind without one sends nothing and gives 131.
TEST_F(SendObjTest, VerbByKind)
{
    file("k", "abc");
    ASSERT_EQ(0, mkdir((dir + "/sub").c_str(), 0700));
    struct Case {
        int kind;
        const char *name;
        uint32 code;
        RetCode rc;
        size_t verbs;
    };
    const Case cases[] = {
        {TXN_KIND_EXPIRE, "k", VB_BackDel, 0, 1},
        {TXN_KIND_ARCHDEL, "k", VB_ArchDel, 0, 1},
        {TXN_KIND_REBIND, "k", VB_BackRebind, 0, 1},
        {TXN_KIND_UPDATTR, "k", VB_BackUpd, 0, 1},
        {TXN_KIND_ARCHFILE, "k", VB_ArchIns, 0, 2},
        {TXN_KIND_DIR, "sub", VB_BackIns, 0, 1},
        {TXN_KIND_SM_DEL, "k", 0, RC_UNKNOWN_ERROR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        gPlayer.fromClient.clear();
        fmDeleteFileSpec(item.fileSpec);
        item = TxnBlock{};
        ASSERT_NO_FATAL_FAILURE(makeItem(c.name, c.kind));
        item.objId = 77;
        item.newMgmtClass = 3;
        EXPECT_EQ(c.rc, sendIt(&txn, &item));
        ASSERT_EQ(c.verbs, gPlayer.fromClient.size());
        if (c.verbs > 0) {
            EXPECT_EQ(c.code, codeOf(gPlayer.fromClient[0]));
        }
    }
}

// The payload of a data verb: 1048564 bytes (a verb of 1 MiB) once large buffers are agreed,
// else a short verb's; the SENDVERBSIZE test flag asks for less, never for more.
TEST_F(SendObjTest, DataVerbSizeIsTheAgreedOne)
{
    EXPECT_EQ(32764u, sdDataVerbSize(sess));
    ASSERT_NO_FATAL_FAILURE(largeSession());
    struct Case {
        int agreed;
        int32 flagKb;       // 0: flag not set
        uint32 size;
    };
    const Case cases[] = {{1, 0, 1048564}, {0, 0, 32764}, {1, 64, 65536}, {1, 1024, 1048564},
                          {1, 4096, 1048564}, {0, 64, 32764}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flagKb);
        sess->sessSetBool(sess, SATTR_LARGEBUFFERS, c.agreed);
        trTestVec[TF_SENDVERBSIZE].set = c.flagKb != 0;
        trTestVec[TF_SENDVERBSIZE].value = c.flagKb;
        EXPECT_EQ(c.size, sdDataVerbSize(sess));
    }
}

// A file of 2.5 MiB over agreed large buffers goes in ExtendedData verbs of 1 MiB each, the
// last one holding the rest; together they carry the whole stream.
TEST_F(SendObjTest, LargeFileGoesInVerbsOfOneMiB)
{
    ASSERT_NO_FATAL_FAILURE(largeSession());
    std::string data;
    for (int i = 0; data.size() < 2621440; i++)
        data += std::to_string(i * 7919) + ",";
    data.resize(2621440);
    file("big", data);
    ASSERT_NO_FATAL_FAILURE(makeItem("big", TXN_KIND_FILE));
    ASSERT_EQ(0u, sendIt(&txn, &item));
    ASSERT_EQ(4u, gPlayer.fromClient.size());
    std::string stream;
    for (size_t i = 1; i < gPlayer.fromClient.size(); i++) {
        SCOPED_TRACE(i);
        const Bytes &v = gPlayer.fromClient[i];
        EXPECT_EQ((uint32)VB_ExtendedData, codeOf(v));
        if (i < 3) {
            EXPECT_EQ(1048576u, v.size());
        }
        stream.append(v.begin() + 12, v.end());
    }
    // The indicator, the main header and the block header stand before the bytes.
    ASSERT_EQ(data.size() + 11, stream.size());
    EXPECT_TRUE(stream.compare(11, std::string::npos, data) == 0);
    EXPECT_EQ(stream.size(), item.bytesSent);
}

// The walk's record of a plain file is the one sent: a file changed since the walk read it is
// found changed after its data (153, the item then holding the file's record) rather than read
// again before it; a file gone since is not found (104). Under static serialization, where any
// change fails the object, the record is read again before the insert, so only a change during
// the send counts.
TEST_F(SendObjTest, TheWalkRecordIsTheOneSent)
{
    bcgEntry_t bcg{};
    mcEntry_t mc{};
    mc.bcg = &bcg;
    struct Case {
        uint8 serialization;
        bool remove;
        RetCode rc;
    };
    const Case cases[] = {{0, false, 153}, {2, false, 153}, {4, false, 153}, {1, false, 0},
                          {2, true, RC_FILE_NOT_FOUND}, {1, true, RC_FILE_NOT_FOUND}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.serialization << " " << c.remove);
        gPlayer.fromClient.clear();
        file("w", std::string(5000, 'w'));
        fmDeleteFileSpec(item.fileSpec);
        item = TxnBlock{};
        ASSERT_NO_FATAL_FAILURE(makeItem("w", TXN_KIND_FILE));
        bcg.serialization = c.serialization;
        item.attrib.mcEntry = &mc;
        const uint32 fileMtime = item.attrib.dep.mtime;
        item.attrib.dep.mtime -= 60;       // the walk saw the file before its last change
        if (c.remove) {
            ASSERT_EQ(0, unlink((dir + "/w").c_str()));
        }
        EXPECT_EQ(c.rc, sendIt(&txn, &item));
        if (!c.remove) {
            EXPECT_EQ(fileMtime, item.attrib.dep.mtime);
            EXPECT_EQ(&mc, item.attrib.mcEntry);
            EXPECT_EQ(21u, item.attrib.cgId);
        }
    }
}

// An archive goes under the session's owner, "root" when it has none.
TEST_F(SendObjTest, ArchiveOwnerIsRootWithoutSessionOwner)
{
    file("a", "archive me");
    ASSERT_NO_FATAL_FAILURE(makeItem("a", TXN_KIND_ARCHFILE));
    ASSERT_EQ(0u, sendIt(&txn, &item));
    const Bytes &ins = gPlayer.fromClient.at(0);
    uint32 off = (uint32)ins.at(25) << 8 | ins.at(26);
    uint32 len = (uint32)ins.at(27) << 8 | ins.at(28);
    EXPECT_EQ("root", std::string(ins.begin() + 47 + off, ins.begin() + 47 + off + len));
}

// A compressor that fails (other than by finishing its stream) fails the object: the insert
// went out, but the result is the compressor's code, never success.
TEST_F(SendObjTest, CompressorFailureIsNotSuccess)
{
    std::string data;
    for (int i = 0; data.size() < 300000; i++)
        data += "row " + std::to_string(i % 50) + "\n";
    file("c", data);
    for (int calls : {0, 3}) {
        SCOPED_TRACE(calls);
        gPlayer.fromClient.clear();
        fmDeleteFileSpec(item.fileSpec);
        item = TxnBlock{};
        ASSERT_NO_FATAL_FAILURE(makeItem("c", TXN_KIND_FILE, 2));
        failAfterCalls = calls;
        sdNewCompression = failingCompression;
        EXPECT_EQ((RetCode)RC_CM_BAD_STATE, sendIt(&txn, &item));
        EXPECT_EQ((uint32)VB_BackIns, codeOf(gPlayer.fromClient.at(0)));
    }
}

// What the notify callback does to the file once its first data verb went out.
enum class Meddle { append, shrink, remove };
struct MeddleCtx {
    std::string path;
    Meddle what;
    bool done = false;
};
int meddleNotify(int id, void *data, void *cbData)
{
    MeddleCtx *m = (MeddleCtx *)cbData;
    const txnTimerReport_t *r = (const txnTimerReport_t *)data;
    if (id == TXN_NOTIFY_TIMER && r->kind == TXN_REPORT_DATAVERB && !m->done) {
        m->done = true;
        if (m->what == Meddle::append) {
            std::ofstream out(m->path, std::ios::app);
            out << "more";
        } else if (m->what == Meddle::shrink) {
            EXPECT_EQ(0, truncate(m->path.c_str(), 10));
        } else {
            EXPECT_EQ(0, unlink(m->path.c_str()));
        }
    }
    return RC_MORE_DATA;
}

// An object that changes while it is sent gives 153 with the item holding the fresh record
// (its binding kept); one that is gone afterwards gives 152.
TEST_F(SendObjTest, ChangedOrVanishedWhileSent)
{
    bcgEntry_t bcg{};
    bcg.serialization = 2;   // shared static
    mcEntry_t mc{};
    mc.bcg = &bcg;
    struct Case {
        Meddle what;
        RetCode rc;
        uint64 sizeAfter;
    };
    const Case cases[] = {{Meddle::append, 153, 100004}, {Meddle::shrink, 153, 10},
                          {Meddle::remove, 152, 100000}};
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.what);
        file("m", std::string(100000, 'm'));
        fmDeleteFileSpec(item.fileSpec);
        item = TxnBlock{};
        ASSERT_NO_FATAL_FAILURE(makeItem("m", TXN_KIND_FILE));
        item.attrib.mcEntry = &mc;
        MeddleCtx ctx{dir + "/m", c.what};
        txn.notifyFunc = meddleNotify;
        txn.cbData = &ctx;
        EXPECT_EQ(c.rc, sendIt(&txn, &item));
        EXPECT_EQ(c.sizeAfter, item.attrib.size);
        EXPECT_EQ(&mc, item.attrib.mcEntry);
        EXPECT_EQ(21u, item.attrib.cgId);
    }
}

// The send's trace lines come out of the catalogue with their inserts: sizes, the verb size,
// a long link target whole.
TEST_F(SendObjTest, TraceLinesCarryTheirInserts)
{
    ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
    char repository[NL_REPOSITORY_NAME_SIZE];
    ASSERT_EQ(0, nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR));
    std::string traceFile = dir + "/trace.out";
    ASSERT_EQ(0u, new_TraceObject());
    trReset();
    ASSERT_EQ(0, trBegin(traceFile.c_str()));
    Trace[TR_TXN] = 1;
    Trace[TR_CONFIRM] = 1;

    file("h", std::string(100, 'h'));
    ASSERT_NO_FATAL_FAILURE(makeItem("h", TXN_KIND_FILE, 2));
    EXPECT_EQ(0u, sendIt(&txn, &item));
    std::string target(2000, 't');
    ASSERT_EQ(0, symlink(target.c_str(), (dir + "/l").c_str()));
    fmDeleteFileSpec(item.fileSpec);
    item = TxnBlock{};
    ASSERT_NO_FATAL_FAILURE(makeItem("l", TXN_KIND_SYMLINK));
    EXPECT_EQ(0u, sendIt(&txn, &item));
    trClose();
    delete_TraceObject();
    memset(Trace, 0, sizeof(Trace));
    nlterm();
    destroyNlsGlobalObject();

    std::ifstream in(traceFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("DataVerbSize is 32764 Byte, 31 KByte.")) << text;
    EXPECT_NE(std::string::npos, text.find("Data verb of 32 bytes, payload 28 bytes.")) << text;
    EXPECT_NE(std::string::npos, text.find("110 bytes read, 28 bytes sent, 75% saved")) << text;
    EXPECT_NE(std::string::npos, text.find("target '" + target + "'")) << text;
    EXPECT_NE(std::string::npos, text.find("Data verb of 2004 bytes")) << text;
}

// A fresh attribute read keeps the item's binding and takes bits 1-4 of attrFlags from the
// file system.
TEST_F(SendObjTest, BindingSurvivesAReRead)
{
    Attrib old{}, fresh{};
    old.mcEntry = reinterpret_cast<mcEntry_t *>(0x1234);
    old.mcId = 7;
    old.cgId = 71;
    old.reserved1 = 9;
    old.attrFlags = 0xABCDEFFFu;
    fresh.attrFlags = 0x00000012u;
    fresh.size = 55;
    attrState_t saved;
    SaveAttrState(&saved, &old);
    RestoreAttrState(&fresh, &saved);
    EXPECT_EQ(old.mcEntry, fresh.mcEntry);
    EXPECT_EQ(7u, fresh.mcId);
    EXPECT_EQ(71u, fresh.cgId);
    EXPECT_EQ(9u, fresh.reserved1);
    EXPECT_EQ(0xABCDEFE1u | 0x12u, fresh.attrFlags);
    EXPECT_EQ(55u, fresh.size);
}

} // namespace
