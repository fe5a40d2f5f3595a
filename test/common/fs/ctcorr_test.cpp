// The server correlation table object: an empty table, the switch to another node, release.
#include <gtest/gtest.h>
#include "common/fs/ctcorr.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "test/common/opt/heapcount.h"

namespace {

TEST(CtCorr, EmptyTableNodeSwitchAndRelease)
{
    // Runs a pool once before counting, so that anything it keeps allocated is part of the
    // starting figure.
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    CorrSTable *table = new_CorrSTable(nullptr, "NODE1");
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("NODE1", table->priv->nodeName);
    // Without a session there is nothing to load from.
    EXPECT_EQ((RetCode)RC_INVALID_PARM, table->ctGetTable(table));
    // The failed load must leave a table that can still be asked. Counts and ids come back as 0,
    // and entries, names and the index array as null.
    EXPECT_EQ(0u, table->ctGetNumEntries(table));
    EXPECT_EQ(nullptr, table->ctGetNextItem(table, nullptr));
    EXPECT_EQ(nullptr, table->ctFindItem(table, 0, "/home"));
    EXPECT_EQ(nullptr, table->ctFindItem(table, 0, nullptr));
    EXPECT_EQ(nullptr, table->ctMakeIndexArray(table));
    EXPECT_EQ(0u, table->ctGetfsID(table, nullptr));
    EXPECT_EQ(nullptr, table->ctGetFilespaceName(table, nullptr));

    int marker = 0;
    // Only the address matters: it gives a non-null session to recognise again. There is no
    // session behind it, so the node switch may store the pointer but must not use it.
    Sess_o *other = reinterpret_cast<Sess_o *>(&marker);
    EXPECT_EQ(RC_OK, ctTempSetFromNode(table, other, "NODE2"));
    EXPECT_STREQ("NODE2", table->priv->nodeName);
    EXPECT_EQ(other, table->priv->sess);
    EXPECT_EQ(RC_OK, table->ctRemTable(table));
    delete_CorrSTable(table);
    delete_CorrSTable(nullptr);
    // The count is back at its start, so the replaced node name has been released too.
    EXPECT_EQ(before, HeapBusyBlocks());
}

} // namespace
