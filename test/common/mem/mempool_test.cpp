// Memory pools: handles, chunk sizes, piece placement, the full state, override and shared pools.
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include "common/mem/mempool.h"

namespace {

class MemPool : public ::testing::Test {
protected:
    void SetUp() override { mpPoolInit(); }
    // Releases every pool, shared segments included, whatever the test left.
    void TearDown() override
    {
        mpDestroyAll();
        mpPoolInit();
    }
};

mpChunk_t *FirstChunk(int h)
{
    return static_cast<mpChunk_t *>(mpGetShmPoolAddr(h));
}

// The pool's chunks in list order (the sentinel, with next NULL, is not included).
std::vector<mpChunk_t *> Chunks(int h)
{
    std::vector<mpChunk_t *> v;
    for (mpChunk_t *c = FirstChunk(h); c && c->next; c = c->next)
        v.push_back(c);
    return v;
}

bool InChunk(const mpChunk_t *c, const void *p)
{
    const char *base = reinterpret_cast<const char *>(c) + MP_CHUNK_HEAD;
    const char *q = static_cast<const char *>(p);
    return q >= base && q < base + c->used;
}

void ExpectDescending(int h)
{
    std::vector<mpChunk_t *> v = Chunks(h);
    for (size_t i = 1; i < v.size(); i++)
        EXPECT_GE(v[i - 1]->remaining, v[i]->remaining) << "chunk " << i;
}

bool SegmentExists(int id)
{
    struct shmid_ds ds;
    return shmctl(id, IPC_STAT, &ds) == 0;
}

} // namespace

TEST_F(MemPool, HandlesRunFromOneAndFreedHandleComesBackFirst)
{
    std::vector<int> handles;
    for (int i = 1; i < MP_MAX_POOLS; i++) {
        int h = mpCreate(4);
        ASSERT_EQ(i, h);
        handles.push_back(h);
    }
    EXPECT_EQ(-1, mpCreate(4)) << "all 511 handles in use";
    mpDestroy(200);
    mpDestroy(17);
    EXPECT_EQ(17, mpCreate(1));
    EXPECT_EQ(200, mpCreate(1));
    EXPECT_EQ(-1, mpCreate(1));

    // After everything is released the table is built again from handle 1.
    mpDestroyAll();
    EXPECT_EQ(1, mpCreate(2));
}

TEST_F(MemPool, ChunkPayloadsFollowTheCreationArgument)
{
    struct Case { int kb; int32 payload; } cases[] = {
        {-3, 2032}, {0, 2032}, {1, 2028}, {2, 2024}, {4, 4064}, {64, 65264},
    };
    for (const Case &k : cases) {
        int h = mpCreate(k.kb);
        ASSERT_GT(h, 0);
        ASSERT_NE(nullptr, mpAlloc(h, 1));
        mpChunk_t *c = FirstChunk(h);
        EXPECT_EQ(k.payload, c->used + c->remaining) << "kb " << k.kb;
        EXPECT_EQ(MP_ALIGN, c->used) << "a 1-byte piece takes one alignment unit";
        mpDestroy(h);
    }
}

TEST_F(MemPool, PiecesAreAlignedAndPacked)
{
    int h = mpCreate(4);
    char *prev = nullptr;
    int32 prevSize = 0;
    for (int32 size : {1, 7, 8, 9, 24, 3, 100, 16}) {
        char *p = static_cast<char *>(mpAlloc(h, size));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % MP_ALIGN) << size;
        memset(p, 0xA5, size);
        if (prev) {
            int32 rounded = (prevSize + MP_ALIGN - 1) / MP_ALIGN * MP_ALIGN;
            EXPECT_EQ(prev + rounded, p) << "no per-piece overhead";
        }
        prev = p;
        prevSize = size;
    }
    EXPECT_EQ(1u, Chunks(h).size());
}

TEST_F(MemPool, LargeRequestGetsChunkOfExactlyItsSize)
{
    int h = mpCreate(2);
    ASSERT_NE(nullptr, mpAlloc(h, 10));
    void *big = mpAlloc(h, 3000);
    ASSERT_NE(nullptr, big);
    std::vector<mpChunk_t *> v = Chunks(h);
    ASSERT_EQ(2u, v.size());
    mpChunk_t *own = InChunk(v[0], big) ? v[0] : v[1];
    EXPECT_TRUE(InChunk(own, big));
    EXPECT_EQ(3000, own->used);
    EXPECT_EQ(0, own->remaining);
    EXPECT_EQ(own, v[1]) << "a chunk with no room goes to the back";
}

TEST_F(MemPool, PieceComesFromTheTightestChunkThatFits)
{
    int h = mpCreate(2);                       // ordinary chunks of 2024 bytes
    void *p1 = mpAlloc(h, 1496);               // chunk A: 528 left
    void *p2 = mpAlloc(h, 1000);               // does not fit A: chunk B, 1024 left
    std::vector<mpChunk_t *> v = Chunks(h);
    ASSERT_EQ(2u, v.size());
    mpChunk_t *a = InChunk(v[0], p1) ? v[0] : v[1];
    mpChunk_t *b = a == v[0] ? v[1] : v[0];
    ASSERT_TRUE(InChunk(b, p2));
    EXPECT_EQ(b, v[0]) << "most room first";
    ExpectDescending(h);

    void *p3 = mpAlloc(h, 500);                // fits both: A is tighter
    EXPECT_TRUE(InChunk(a, p3));
    void *p4 = mpAlloc(h, 100);                // A has 28 left: only B fits
    EXPECT_TRUE(InChunk(b, p4));
    ExpectDescending(h);

    // Drain B below A: B must move behind A.
    void *p5 = mpAlloc(h, 920);                // B: 1024 - 104 - 920 = 0
    EXPECT_TRUE(InChunk(b, p5));
    EXPECT_EQ(a, Chunks(h)[0]);
    ExpectDescending(h);
    void *p6 = mpAlloc(h, 24);                 // exactly what A has left
    EXPECT_TRUE(InChunk(a, p6));
    EXPECT_EQ(2u, Chunks(h).size());
}

TEST_F(MemPool, OrderHoldsUnderManyMixedRequests)
{
    int h = mpCreate(4);
    std::vector<std::pair<char *, int32>> pieces;
    unsigned seed = 7;
    for (int i = 0; i < 3000; i++) {
        seed = seed * 1103515245 + 12345;
        int32 size = 1 + (int32)((seed >> 8) % (i % 50 == 0 ? 9000 : 700));
        char *p = static_cast<char *>(mpAlloc(h, size));
        ASSERT_NE(nullptr, p);
        memset(p, i & 0xFF, size);
        pieces.emplace_back(p, size);
    }
    ExpectDescending(h);
    // No two pieces overlap: every piece still holds the byte it was filled with.
    for (size_t i = 0; i < pieces.size(); i++)
        for (int32 k = 0; k < pieces[i].second; k++)
            ASSERT_EQ((char)(i & 0xFF), pieces[i].first[k]) << "piece " << i;
}

// The chunk each piece comes from and the list's order, over pools large enough to be indexed,
// are those of a plain walk of the list in descending order of room: the tightest chunk that
// fits (the last of equals), moved behind every chunk with more room and before its equals.
TEST_F(MemPool, PlacementMatchesAWalkOfTheList)
{
    struct Model {
        const mpChunk_t *chunk;
        int32 remaining;
    };
    for (int kb : {2, 3, 4, 8, 64}) {
        SCOPED_TRACE(kb);
        int h = mpCreate(kb);
        std::vector<Model> list;        // the model's list, front first
        unsigned seed = 11u + (unsigned)kb;
        for (int i = 0; i < (kb >= 64 ? 30000 : 6000); i++) {
            seed = seed * 1103515245 + 12345;
            unsigned r = (seed >> 8) % 1000;
            int32 size = r < 600 ? 1 + (int32)(r % 40) : r < 950 ? 40 + (int32)(r * 7 % 400)
                                                         : 500 + (int32)(r * 13 % 3000);
            int32 n = (size + 7) & ~7;
            // The model: the last chunk with room for n, or a new one at the front.
            int at = -1;
            for (size_t k = 0; k < list.size() && list[k].remaining >= n; k++)
                at = (int)k;
            char *p = static_cast<char *>(mpAlloc(h, size));
            ASSERT_NE(nullptr, p);
            if (at < 0) {
                std::vector<mpChunk_t *> v = Chunks(h);
                mpChunk_t *made = nullptr;
                for (mpChunk_t *c : v)
                    if (InChunk(c, p))
                        made = c;
                ASSERT_NE(nullptr, made);
                list.insert(list.begin(), Model{made, made->remaining + n});
                at = 0;
            }
            ASSERT_TRUE(InChunk(list[at].chunk, p)) << "request " << i;
            Model m = list[at];
            m.remaining -= n;
            list.erase(list.begin() + at);
            size_t k = 0;
            while (k < list.size() && list[k].remaining > m.remaining)
                k++;
            list.insert(list.begin() + (long)k, m);
        }
        std::vector<mpChunk_t *> v = Chunks(h);
        ASSERT_EQ(list.size(), v.size());
        EXPECT_GT(v.size(), 40u);
        for (size_t k = 0; k < v.size(); k++) {
            EXPECT_EQ(list[k].chunk, v[k]) << "chunk " << k;
            EXPECT_EQ(list[k].remaining, v[k]->remaining) << "chunk " << k;
        }
        mpDestroy(h);
    }
}

TEST_F(MemPool, EmptyCopyIsTheSharedEmptyString)
{
    int h1 = mpCreate(1), h2 = mpCreate(1);
    char *e1 = mpStrDup(h1, "");
    EXPECT_EQ(e1, mpStrDup(h2, ""));
    EXPECT_STREQ("", e1);
    EXPECT_EQ(nullptr, mpGetShmPoolAddr(h1)) << "nothing allocated for an empty copy";

    char *copy = mpStrDup(h1, "/home/user/file.txt");
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("/home/user/file.txt", copy);
    EXPECT_TRUE(InChunk(FirstChunk(h1), copy));
    EXPECT_EQ(nullptr, mpStrDup(h1, nullptr));
}

TEST_F(MemPool, FailedChunkMakesPoolFullUntilAnyPoolIsDestroyed)
{
    int h = mpCreate(4), other = mpCreate(4), bystander = mpCreate(4);
    ASSERT_NE(nullptr, mpAlloc(h, 100));
    EXPECT_EQ(0, mpStatus(h));
    EXPECT_EQ(nullptr, mpAlloc(h, INT32_MAX)) << "no chunk can hold it";
    EXPECT_EQ(1, mpStatus(h));
    EXPECT_EQ(nullptr, mpAlloc(h, 8)) << "a full pool refuses even what would fit";
    EXPECT_EQ(nullptr, mpStrDup(h, "name"));
    EXPECT_EQ(0, mpStatus(bystander));
    EXPECT_NE(nullptr, mpAlloc(bystander, 8));

    mpDestroy(other);
    EXPECT_EQ(0, mpStatus(h));
    EXPECT_NE(nullptr, mpAlloc(h, 8));
}

TEST_F(MemPool, BadArgumentsAreRefused)
{
    int h = mpCreate(4);
    EXPECT_EQ(nullptr, mpAlloc(h, 0));
    EXPECT_EQ(nullptr, mpAlloc(h, -5));
    EXPECT_EQ(0, mpStatus(h));
    for (int bad : {0, -1, (int)MP_MAX_POOLS, 100000})
        EXPECT_EQ(-1, mpStatus(bad)) << bad;
    // Destroying what is not a pool changes nothing.
    mpDestroy(0);
    mpDestroy(MP_MAX_POOLS);
    mpDestroy(h + 1);
    mpDestroy(h);
    mpDestroy(h);
    EXPECT_EQ(h, mpCreate(4));
    EXPECT_EQ(h + 1, mpCreate(4));
    EXPECT_EQ(-1, mpCreate(INT_MAX)) << "chunk size would not fit 32 bits";
}

TEST_F(MemPool, AllocatingFromADestroyedPoolIsCaught)
{
    int h = mpCreate(4);
    mpDestroy(h);
    EXPECT_DEATH(mpAlloc(h, 8), "");
    EXPECT_DEATH(mpStrDup(h, "x"), "");
}

TEST_F(MemPool, OverrideGivesEveryRequestItsOwnChunk)
{
    int h = mpCreate(4);
    mpPoolOverride();
    for (int32 size : {1, 10, 5000})
        ASSERT_NE(nullptr, mpAlloc(h, size));
    std::vector<mpChunk_t *> v = Chunks(h);
    ASSERT_EQ(3u, v.size());
    int32 total = 0;
    for (mpChunk_t *c : v) {
        EXPECT_EQ(0, c->remaining);
        total += c->used;
    }
    EXPECT_EQ(8 + 16 + 5000, total);
}

TEST_F(MemPool, SharedPoolLivesInOneSegment)
{
    int h = mpCreate(4);                        // a 4096-byte segment: 4064 usable as payload
    ASSERT_EQ(0, mpSetShmPoolBit(h));
    EXPECT_EQ(-1, mpGetShmPoolID(h));
    char *p = static_cast<char *>(mpAlloc(h, 100));
    ASSERT_NE(nullptr, p);
    int id = mpGetShmPoolID(h);
    ASSERT_NE(-1, id);
    char *base = static_cast<char *>(mpGetShmPoolAddr(h));
    EXPECT_EQ(base + MP_CHUNK_HEAD, p) << "the chunk header starts the segment";

    struct shmid_ds ds;
    ASSERT_EQ(0, shmctl(id, IPC_STAT, &ds));
    EXPECT_EQ(4096u, ds.shm_segsz);

    // Another process attaching the segment sees what the pool wrote.
    strcpy(p, "session");
    void *view = shmat(id, nullptr, SHM_RDONLY);
    ASSERT_NE((void *)-1, view);
    EXPECT_STREQ("session", static_cast<char *>(view) + MP_CHUNK_HEAD);
    shmdt(view);

    // 3960 bytes are left: more is refused (no second segment), less still fits.
    EXPECT_EQ(nullptr, mpAlloc(h, 3961));
    EXPECT_EQ(nullptr, mpAlloc(h, 100000));
    EXPECT_EQ(0, mpStatus(h)) << "a refused request does not block the rest of the segment";
    EXPECT_NE(nullptr, mpAlloc(h, 3960));
    EXPECT_EQ(nullptr, mpAlloc(h, 1));
    EXPECT_EQ(1u, Chunks(h).size());
    EXPECT_EQ(id, mpGetShmPoolID(h));

    mpDestroy(h);
    EXPECT_FALSE(SegmentExists(id)) << "destroying the pool removes the segment";
}

TEST_F(MemPool, SharedPoolTakesOneRequestUpToTheWholeSegment)
{
    int h = mpCreate(4);
    ASSERT_EQ(0, mpSetShmPoolBit(h));
    EXPECT_EQ(nullptr, mpAlloc(h, 4096 - MP_CHUNK_HEAD + 1)) << "larger than the segment";
    EXPECT_EQ(nullptr, mpGetShmPoolAddr(h));
    char *p = static_cast<char *>(mpAlloc(h, 4096 - MP_CHUNK_HEAD));
    ASSERT_NE(nullptr, p);
    memset(p, 1, 4096 - MP_CHUNK_HEAD);        // faults if the piece ran past the segment
    int id = mpGetShmPoolID(h);
    EXPECT_TRUE(SegmentExists(id));

    // A shared pool that never got its segment releases nothing on destroy.
    int unused = mpCreate(4);
    ASSERT_EQ(0, mpSetShmPoolBit(unused));
    mpDestroy(unused);

    mpDestroyAll();
    EXPECT_FALSE(SegmentExists(id)) << "destroying all pools removes the segment";
}

TEST_F(MemPool, SharedBitIsRefusedOnceThePoolHasHeapChunks)
{
    int h = mpCreate(4);
    ASSERT_NE(nullptr, mpAlloc(h, 8));
    EXPECT_EQ(-1, mpSetShmPoolBit(h));
    EXPECT_EQ(-1, mpGetShmPoolID(h));
    EXPECT_NE(nullptr, mpAlloc(h, 8));
}
