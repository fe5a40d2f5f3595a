// The store's transactions and its data files: what commits stays, what does not leaves
// nothing, and start-up clears files no row names.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "server/admcat.h"
#include "server/store.h"

using namespace srv;

namespace {

class TempStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *base = getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/hvkserv-store-XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back('\0');
        ASSERT_NE(mkdtemp(b.data()), nullptr);
        dir = b.data();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::set<std::string> dataFiles(Store &s)
    {
        std::set<std::string> out;
        for (auto &e : std::filesystem::directory_iterator(s.dataDir()))
            out.insert(e.path().filename().string());
        return out;
    }
    std::string dir;
};

}  // namespace

TEST_F(TempStore, DataFilesSurviveOnlyWhenACommittedRowNamesThem)
{
    std::string kept, lost, orphan;
    {
        Store s(dir + "/st");
        kept = s.writeDataFile(Bytes(1000, 0x42));
        {
            Store::Txn t(s);
            s.registerDataFile(kept, 1000);
            t.commit();
        }
        lost = s.writeDataFile(Bytes(10, 1));
        {
            Store::Txn t(s);
            s.registerDataFile(lost, 10);
            // no commit: rolled back
        }
        orphan = s.writeDataFile({});
        EXPECT_EQ(dataFiles(s), (std::set<std::string>{kept, lost, orphan}));
    }
    Store again(dir + "/st");
    EXPECT_EQ(again.removeUnreferencedDataFiles(), 2);
    EXPECT_EQ(dataFiles(again), (std::set<std::string>{kept}));
    EXPECT_EQ(std::filesystem::file_size(again.dataDir() + "/" + kept), 1000u);
}

TEST_F(TempStore, NestedTransactionIsPartOfTheOuterOne)
{
    Store s(dir + "/st");
    NodeRecord a;
    a.name = "A";
    a.passwordKey = Bytes(8, 1);
    NodeRecord b = a;
    b.name = "B";
    // A failure inside the nested one takes the whole outer transaction back.
    EXPECT_THROW(
        {
            Store::Txn outer(s);
            s.addNode(a);
            {
                Store::Txn inner(s);
                s.addNode(b);
                inner.commit();
                s.addNode(a);  // the name exists
            }
            outer.commit();
        },
        StoreError);
    EXPECT_FALSE(s.node("A"));
    EXPECT_FALSE(s.node("B"));
    {
        Store::Txn outer(s);
        s.addNode(a);
        {
            Store::Txn inner(s);
            s.addNode(b);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_TRUE(s.node("A"));
    EXPECT_TRUE(s.node("B"));
    // A second connection sees what the first committed, as ctl sees the server's work.
    Store other(dir + "/st");
    EXPECT_TRUE(other.node("A"));
    EXPECT_THROW(other.addNode(a), StoreError);
}

// A commit's objects ask whether their file space is there once, not once each: what is kept
// must never outlive a change of the file space, its node, or the transaction.
TEST_F(TempStore, AKeptFileSpaceAnswerFollowsEveryChange)
{
    Store s(dir + "/st");
    NodeRecord n;
    n.name = "A";
    n.passwordKey = Bytes(8, 1);
    s.addNode(n);
    auto addFs = [&](const std::string &name) {
        FileSpaceRecord f;
        f.node = "A";
        f.name = name;
        f.type = "EXT4";
        f.delimiter = '/';
        return s.addFileSpace(f);
    };
    struct Case {
        const char *what;
        std::function<void(uint32_t)> change;  // inside the write transaction
        bool commit;
        bool thereAfter;
    };
    const Case cases[] = {
        {"deleted in the transaction", [&](uint32_t id) { s.deleteFileSpace("A", id); }, true, false},
        {"its node removed", [&](uint32_t) { removeNode(s, "A"); }, false, false},
        {"renamed in the transaction",
         [&](uint32_t id) {
             FileSpaceRecord f = *s.fileSpace("A", id);
             f.name = "/renamed";
             s.updateFileSpace(f);
         },
         true, true},
    };
    for (const Case &c : cases) {
        uint32_t id = addFs(std::string("/") + c.what);
        Store::Txn t(s);
        EXPECT_TRUE(s.hasFileSpace("A", id)) << c.what;
        EXPECT_TRUE(s.hasFileSpace("A", id)) << c.what << ": asked again";
        EXPECT_FALSE(s.hasFileSpace("B", id)) << c.what << ": another node's";
        c.change(id);
        EXPECT_EQ(c.thereAfter, s.hasFileSpace("A", id)) << c.what;
        if (c.commit)
            t.commit();
    }

    // One added and kept in a transaction that rolls back is gone after it.
    uint32_t rolled = 0;
    {
        Store::Txn t(s);
        rolled = addFs("/rolled back");
        EXPECT_TRUE(s.hasFileSpace("A", rolled));
    }
    EXPECT_FALSE(s.hasFileSpace("A", rolled));

    // Outside a write transaction nothing is kept: another connection's delete shows at once.
    uint32_t id = addFs("/other connection");
    EXPECT_TRUE(s.hasFileSpace("A", id));
    {
        Store::Txn t(s);
        EXPECT_TRUE(s.hasFileSpace("A", id));
        t.commit();
    }
    Store other(dir + "/st");
    other.deleteFileSpace("A", id);
    EXPECT_FALSE(s.hasFileSpace("A", id));
}

TEST_F(TempStore, OneShotKnobsAreUsedUp)
{
    Store s(dir + "/st");
    KnobRecord k;
    k.name = "txn-vote2";
    k.value = "7";
    k.remaining = 2;
    s.setKnob(k);
    k.name = "delay-ms";
    k.value = "5";
    k.remaining.reset();
    s.setKnob(k);
    EXPECT_EQ(s.takeKnob("txn-vote2"), "7");
    EXPECT_EQ(s.takeKnob("txn-vote2"), "7");
    EXPECT_EQ(s.takeKnob("txn-vote2"), std::nullopt);
    // Settings are read as often as asked.
    EXPECT_EQ(s.takeKnob("delay-ms"), "5");
    EXPECT_EQ(s.takeKnob("delay-ms"), "5");
}
