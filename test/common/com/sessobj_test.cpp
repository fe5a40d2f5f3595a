// The session object: what a new session holds, its pool (private and shared), and what deletion gives back.
#include <sys/ipc.h>
#include <sys/shm.h>
#include "common/com/password.h"
#include "common/com/pswdfi.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "sess_fixture.h"

static const char trSrcFile[] = "sessobj_test.cpp";

namespace {

TEST_F(SessTest, NewSessionStartsUninitialisedWithItsDefaults)
{
    EXPECT_TRUE(sess->sessIsUninit(sess));
    EXPECT_EQ(4, sess->sessGetUint8(sess, SATTR_SESSIONTYPE));
    EXPECT_EQ(2, sess->sessGetUint8(sess, SATTR_SIGNONKIND));
    EXPECT_STREQ("OMBREL Tessaro", sess->sessGetString(sess, SATTR_PLATFORM));
    EXPECT_EQ(0u, sess->sessGetBool(sess, SATTR_RESULT19));
    EXPECT_EQ(nullptr, sess->sessGetString(sess, SATTR_SERVERADDRESS));

    // Bits 0, 1, 3, 4, 5, 6, 7, 8, 9.
    const uint8 *map = reinterpret_cast<const uint8 *>(sess->sessGetString(sess, SATTR_CLIENTMAP));
    uint8 expected[16] = {0xDF, 0xC0};
    EXPECT_EQ(0, memcmp(expected, map, sizeof(expected)));

    EXPECT_EQ(SESS_BUFFER_SIZE, sessGetBufferSize(sess));
    EXPECT_EQ(-1, sess->scb->shmId);
    EXPECT_EQ(SESS_CB_LAYOUT, sess->scb->cbLayout);
    EXPECT_STREQ("Ping", sess->SessVerbType(VB_Ping));
}

TEST_F(SessTest, EverySlotButTheEmptyOnesIsFilled)
{
    void *const *slots = reinterpret_cast<void *const *>(sess);
    for (int i = 0; i < 72; i++) {
        bool empty = i == 13 || i == 53 || i == 54 || i == 71;
        EXPECT_EQ(empty, slots[i] == nullptr) << "slot " << i;
    }
    EXPECT_EQ(reinterpret_cast<void *>(&GetPassword), slots[9]);
}

// Offsets are taken from the pool base in a private pool too: what an accessor gives back is
// what the pool handed out, and every piece lies in the session's pool.
TEST_F(SessTest, AccessorsGiveBackThePoolsAddresses)
{
    sessCB_t *scb = sess->scb;
    uint8 *base = sess->poolBase;
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base, mpGetShmPoolAddr((int)scb->poolHandle));
    EXPECT_EQ(base + scb->verbBuffer, sess->sessGetBufferP(sess));
    EXPECT_EQ(reinterpret_cast<commObj *>(base + scb->commObject), sess->sessGetCommt(sess));
    EXPECT_EQ(sess, sess->sessGetCommt(sess)->sess);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(sess->sessGetCommt(sess)) % 16);
    EXPECT_EQ(nullptr, sess->sessGetpswdFIp(sess));
    EXPECT_EQ(opts.get(), sess->sessGetOptions(sess));

    // The whole buffer is the session's to fill.
    uint8 *buf = sess->sessGetBufferP(sess);
    buf[0] = 1;
    buf[SESS_BUFFER_SIZE - 1] = 2;
}

TEST_F(SessTest, LargeBuffersGiveAMegabyteBuffer)
{
    opts->largecommbuffers = 1;
    Sess_o *large = makeSession();
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(SESS_LARGE_BUFFER_SIZE, sessGetBufferSize(large));
    uint8 *buf = large->sessGetBufferP(large);
    buf[SESS_LARGE_BUFFER_SIZE - 1] = 0x5A;
    EXPECT_EQ(0x5A, buf[1048583]);
    delete_SessionObject(large);
}

// A process that may not read the stored password itself keeps its session in a private
// shared-memory segment; deleting the session removes the segment.
TEST_F(SessTest, GeneratedPasswordWithoutRightsUsesASharedPool)
{
    opts->passwordaccess = SESS_PASSWORD_GENERATE;
    Sess_o *shared = makeSession();
    ASSERT_NE(nullptr, shared);
    int32 id = shared->scb->shmId;
    ASSERT_NE(-1, id);
    struct shmid_ds ds = {};
    ASSERT_EQ(0, shmctl(id, IPC_STAT, &ds));
    EXPECT_EQ(0600u, ds.shm_perm.mode & 0777);
    EXPECT_GE(ds.shm_segsz, (size_t)SESS_BUFFER_SIZE);

    // Every piece the agent must find lies inside the segment.
    uint8 *base = shared->poolBase;
    uint8 *end = base + ds.shm_segsz;
    auto inside = [&](const void *p) { return (const uint8 *)p >= base && (const uint8 *)p < end; };
    EXPECT_TRUE(inside(shared->scb));
    EXPECT_TRUE(inside(shared->sessGetBufferP(shared) + SESS_BUFFER_SIZE - 1));
    EXPECT_TRUE(inside(shared->sessGetCommt(shared)));
    EXPECT_TRUE(inside(shared->sessGetString(shared, SATTR_PLATFORM)));
    shared->sessSetString(shared, SATTR_NODENAME, "");
    EXPECT_TRUE(inside(shared->sessGetString(shared, SATTR_NODENAME)));

    // Either the agent carries the session, or the stored-password fetch sits in slot 9.
    if (shared->sessGetBool(shared, SATTR_AGENTNEEDED)) {
        EXPECT_NE(nullptr, shared->NewTcaObj);
    } else {
        EXPECT_EQ(reinterpret_cast<void *>(&pswdFGetPassword),
                  reinterpret_cast<void *>(shared->sessPswdFetch));
    }

    delete_SessionObject(shared);
    EXPECT_EQ(-1, shmctl(id, IPC_STAT, &ds));
}

TEST_F(SessTest, DeletionGivesBackEveryHeapBlock)
{
    delete_SessionObject(makeSession());
    uint32 before = heapBusyBlocks();
    Sess_o *s = makeSession();
    ASSERT_NE(nullptr, s);
    s->sessSetString(s, SATTR_NODENAME, "NODE1");
    s->sessCacheEvent(s, HV_MALLOC(16));
    EXPECT_GT(heapBusyBlocks(), before);
    delete_SessionObject(s);
    EXPECT_EQ(before, heapBusyBlocks());
}

// The agent binding moves the option values into the shared pool; they must outlive it.
TEST_F(SessTest, OptionsMovedIntoThePoolOutliveTheSession)
{
    optionObject *oo = new_optionObject(0, nullptr);
    ASSERT_NE(nullptr, oo);
    Sess_o *s = new_SessionObject(oo->values);
    ASSERT_NE(nullptr, s);

    auto *moved = static_cast<clientOptions *>(mpAlloc((int)s->scb->poolHandle, sizeof(clientOptions)));
    ASSERT_NE(nullptr, moved);
    memcpy(moved, oo->values, sizeof(*moved));
    if (oo->priv->optionsAllocated)
        HV_FREE(oo->values);
    oo->priv->optionsAllocated = 0;
    oo->values = moved;
    s->scb->options = sessOffsetOf(s, moved);
    s->scb->optionsMoved = 1;
    moved->tcpport = 4242;
    EXPECT_EQ(moved, s->sessGetOptions(s));

    delete_SessionObject(s);
    ASSERT_NE(moved, oo->values);
    EXPECT_EQ(4242, oo->values->tcpport);
    EXPECT_EQ(oo, oo->values->optObjP);
    delete_optionObject(oo);
}

} // namespace
