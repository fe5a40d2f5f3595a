// Archive delete over a scripted server: one ArchDel per listed copy and hard-link member, entries already done left out, the busy and empty cases, and a failure of the last transaction.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ba/ardel.h"
#include "common/ba/restobj.h"
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "ardel_test.cpp";

namespace {

// What the server saw, and how it answers the commit votes.
struct ArDelServer {
    std::vector<std::string> log;
    uint8 vote = 1, reason = 0;
    bool loseAtEndTxn = false;
    bool lost = false;
};
ArDelServer gArDel;

RetCode arSend(Sess_o *, uint8 *verb)
{
    if (gArDel.lost)
        return RC_COMM_FAILED;
    switch (verb[2]) {
    case 18:
        gArDel.log.push_back("begin");
        break;
    case 136: {
        uint64 id = 0;
        for (int i = 0; i < 8; i++)
            id = id << 8 | verb[4 + i];
        gArDel.log.push_back("del " + std::to_string(id));
        break;
    }
    case 19:
        gArDel.log.push_back("end");
        if (gArDel.loseAtEndTxn)
            gArDel.lost = true;
        break;
    default:
        break;
    }
    return 0;
}

RetCode arRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    if (gArDel.lost || capacity < 6)
        return RC_COMM_FAILED;
    const uint8 v[6] = {0, 6, 19, 0xA5, gArDel.vote, gArDel.reason};
    memcpy(buffer, v, sizeof v);
    return 0;
}

RetCode arFlush(Sess_o *) { return 0; }

struct Notified {
    std::vector<std::string> names;
    int failed = 0;
};
int arNotify(int id, void *data, void *cbData)
{
    Notified *n = static_cast<Notified *>(cbData);
    if (id == 64) {
        const TxnBlock *b = static_cast<const TxnBlock *>(data);
        n->names.push_back(std::string(b->fileSpec->fs) + b->fileSpec->hl + b->fileSpec->ll);
    } else if (id == 66) {
        n->failed++;
    }
    return 140;
}

class ArchiveDelete : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    RestoreObj *ro = nullptr;
    restSpec_t spec{};
    std::vector<restEntry_t> entries;
    std::vector<std::string> names;
    Notified seen;

    void SetUp() override
    {
        memset(Trace, 0, sizeof(Trace));
        gArDel = ArDelServer{};
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        opt->values->commrestartduration = 0;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = arSend;
        sess->sessRecvVerb = arRecv;
        sess->sessFlushVerb = arFlush;
        sess->scb->itemLimit = 16;
        ro = new_RestoreObj(sess, RM_COPY_BACKUP, nullptr, nullptr);
        ASSERT_NE(nullptr, ro);
        spec.source = fmNewFileSpec("/fs", "/d", "/*");
        spec.kind = RM_KIND_ARCHDEL;
    }
    void TearDown() override
    {
        rmDestroyRestSpec(&spec);
        delete_RestoreObj(ro);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
    }
    // Entries with object ids 1..n, named /d/f1 ...; the array is the restore object's.
    void list(int n)
    {
        entries.assign((size_t)n, restEntry_t{});
        names.resize((size_t)n);
        for (int i = 0; i < n; i++) {
            names[(size_t)i] = "/f" + std::to_string(i + 1);
            entries[(size_t)i].versId = (uint64)(i + 1);
            entries[(size_t)i].fsID = 3;
            entries[(size_t)i].path = "/d";
            entries[(size_t)i].name = names[(size_t)i].data();
        }
    }
    // The first count entries go in the array; the rest hang on chains the test builds.
    void attach(int count)
    {
        ro->entries = static_cast<restEntry_t **>(HV_MALLOC((int32)(count * sizeof(restEntry_t *))));
        ASSERT_NE(nullptr, ro->entries);
        for (int i = 0; i < count; i++)
            ro->entries[i] = &entries[(size_t)i];
        ro->numEntries = ro->capacity = (uint32)count;
    }
};

using Strings = std::vector<std::string>;

TEST_F(ArchiveDelete, EveryCopyAndHardLinkMemberButTheDoneOnes)
{
    list(5);
    // Entry 2 carries the hard-link members 4 and 5; entry 3 was left out by the pick list.
    entries[1].nextLink = &entries[3];
    entries[3].nextLink = &entries[4];
    entries[2].done = 1;
    attach(3);
    ASSERT_EQ(0u, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_EQ((Strings{"begin", "del 1", "del 2", "del 4", "del 5", "end"}), gArDel.log);
    EXPECT_EQ((Strings{"/fs/d/f1", "/fs/d/f2", "/fs/d/f4", "/fs/d/f5"}), seen.names);
    // The list is gone and the object free for the next run.
    EXPECT_EQ(0u, ro->numEntries);
    EXPECT_EQ(nullptr, ro->entries);
    EXPECT_EQ(0u, ro->busy);
}

TEST_F(ArchiveDelete, TwoCopiesOfOneFileAreBothDeleted)
{
    list(2);
    entries[1].name = names[0].data();  // the same name, another copy (another description)
    attach(2);
    ASSERT_EQ(0u, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_EQ((Strings{"begin", "del 1", "del 2", "end"}), gArDel.log);
}

TEST_F(ArchiveDelete, BusyEmptyAndRoomlessListsSendNothing)
{
    EXPECT_EQ(0u, rpDoArDel(ro, &spec, arNotify, &seen));
    list(1);
    attach(1);
    ro->busy = 1;
    EXPECT_EQ(113u, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_TRUE(gArDel.log.empty());
    EXPECT_EQ(1u, ro->numEntries);  // a busy object keeps its list
    ro->busy = 0;
    // A session that allows no items per transaction gets no list, and no crash.
    sess->scb->itemLimit = 0;
    EXPECT_EQ((RetCode)RC_NO_MEMORY, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_TRUE(gArDel.log.empty());
    EXPECT_EQ(0u, ro->numEntries);
}

TEST_F(ArchiveDelete, RefusedTransactionIsTheResult)
{
    list(2);
    attach(2);
    gArDel.vote = 2;
    gArDel.reason = 175;
    // The server's abort reason ends the delete; the copies stay on the server.
    EXPECT_EQ(175u, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_EQ((Strings{"begin", "del 1", "del 2", "end"}), gArDel.log);
    EXPECT_EQ(0u, ro->numEntries);
}

TEST_F(ArchiveDelete, LostSessionAtTheLastTransactionIsTheResult)
{
    list(2);
    attach(2);
    gArDel.loseAtEndTxn = true;
    EXPECT_NE(0u, rpDoArDel(ro, &spec, arNotify, &seen));
    EXPECT_EQ(0u, ro->numEntries);
    EXPECT_EQ(0u, ro->busy);
}

}  // namespace
