// Memory pools: the pool table, piece allocation from chunks kept in order of free space, release.
#include "common/mem/mempool.h"
#include <cassert>
#include <climits>
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psshm.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "mempool.cpp";

namespace {

// The tightest chunk that fits is found without a walk over the chunks that have room: for
// every remaining size below the index's limit, the last chunk of the list with exactly that
// size, and a bit per size that has one. Chunks with more room stand at the front of the list
// (usually the one being filled) and are walked. Made once a pool has many chunks.
struct mpIndex_t {
    int32       limit;          // sizes below it are indexed (a multiple of 4)
    uint64     *bits;           // limit / 4 bits
    mpChunk_t **last;           // limit / 4 entries
};

// What a heap chunk carries in front of its header: its predecessor in the list, so that the
// chunk a piece came from moves to its new place without a walk.
struct mpLink_t {
    mpChunk_t *prev;            // NULL for the first chunk
    void      *pad;             // keeps the header 16-byte aligned
};
static_assert(sizeof(mpLink_t) == 16, "chunk link is 16 bytes");

struct mpPoolEntry_t {
    int32          incSize;     // chunk size in bytes; 0 while the entry is free
    int32          minPayload;  // payload of an ordinary new chunk
    mpChunk_t     *chunkList;   // descending order of remaining space, ends at ListSentry
    int32          chunks;      // chunks in the list
    mpIndex_t     *index;       // NULL until the pool has many chunks (never for shared ones)
    mpPoolEntry_t *freeLink;    // next free entry while this one is free
    int32          shared;      // 1: the one chunk is a shared-memory segment
    int32          shmId;       // that segment's id, -1 while there is none
    int32          full;        // 1: a chunk could not be had; every request is refused
    int32          handle;      // the entry's own index
};

// Largest creation argument whose chunk size still fits the signed 32-bit size.
const int MP_MAX_KB = INT32_MAX / 1024;

} // namespace

static mpPoolEntry_t *PoolTable;
static mpPoolEntry_t *FreeEntryList;
static int            PoolEntryCount;
static mpChunk_t      ListSentry;      // remaining 0 and next NULL end every walk
static char           EmptyString[1];  // shared by every pool; never written
static int            MemFull;
static int            poolOverride;

void mpPoolInit()
{
    PoolTable = nullptr;
    FreeEntryList = nullptr;
    PoolEntryCount = 0;
    ListSentry.used = 0;
    ListSentry.remaining = 0;
    ListSentry.next = nullptr;
    MemFull = 0;
    poolOverride = 0;
}

// The entry of a pool in use, or NULL.
static mpPoolEntry_t *PoolInUse(int handle)
{
    if (!PoolTable || handle < 1 || handle >= MP_MAX_POOLS || PoolTable[handle].incSize <= 0)
        return nullptr;
    return &PoolTable[handle];
}

// A pool handle that names no pool is a programming error: logged, then asserted.
static mpPoolEntry_t *CheckedPool(int handle)
{
    mpPoolEntry_t *entry = PoolInUse(handle);
    if (!entry) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_MEMORY, 21156, handle);
        assert(!"memory pool handle names no pool");
    }
    return entry;
}

int mpCreate(int kb)
{
    if (kb > MP_MAX_KB) {
        trLogPrintf(trSrcFile, __LINE__, TR_MEMORY,
                    "mpCreate: a chunk of %d KB is too large\n", kb);
        return -1;
    }
    if (!FreeEntryList) {
        if (PoolTable) {
            TRACE_NLS(TR_MEMORY, 21152);
            return -1;
        }
        PoolTable = static_cast<mpPoolEntry_t *>(HV_CALLOC(MP_MAX_POOLS, sizeof(mpPoolEntry_t)));
        if (!PoolTable) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_MEMORY, 21150);
            return -1;
        }
        for (int i = 0; i < MP_MAX_POOLS; i++) {
            PoolTable[i].chunkList = &ListSentry;
            PoolTable[i].shmId = -1;
            PoolTable[i].handle = i;
            PoolTable[i].freeLink = (i >= 1 && i + 1 < MP_MAX_POOLS) ? &PoolTable[i + 1] : nullptr;
        }
        PoolEntryCount = MP_MAX_POOLS;
        FreeEntryList = &PoolTable[1];      // entry 0 is never handed out
    }

    mpPoolEntry_t *entry = FreeEntryList;
    FreeEntryList = entry->freeLink;
    entry->freeLink = nullptr;
    if (kb < 0)
        kb = 0;     // a negative argument must not raise the payload past the chunk
    entry->incSize = kb < 2 ? 2048 : kb * 1024;
    entry->minPayload = ((entry->incSize - 13) & ~3) - 4 * kb;
    entry->chunkList = &ListSentry;
    entry->chunks = 0;
    entry->index = nullptr;
    entry->full = 0;
    entry->shared = 0;
    entry->shmId = -1;
    TRACE_NLS(TR_MEMORY, 21151, entry->handle, entry->incSize);
    return entry->handle;
}

// ---- the chunk list and its index ----

enum {
    MP_INDEX_CHUNKS = 32,       // chunks a pool has when its index is made
    MP_INDEX_LIMIT  = 8192      // most bytes of the sizes indexed
};

static mpLink_t *LinkOf(mpChunk_t *chunk)
{
    return reinterpret_cast<mpLink_t *>(chunk) - 1;
}

// Sizes are multiples of 4 (payloads and pieces are): one slot per multiple.
static bool Indexed(const mpIndex_t *ix, int32 remaining)
{
    return ix != nullptr && remaining < ix->limit;
}

static void IndexSet(mpIndex_t *ix, int32 remaining, mpChunk_t *chunk)
{
    int32 slot = remaining / 4;
    ix->last[slot] = chunk;
    if (chunk)
        ix->bits[slot / 64] |= (uint64)1 << (slot % 64);
    else
        ix->bits[slot / 64] &= ~((uint64)1 << (slot % 64));
}

// The last chunk of the smallest indexed size of at least n bytes, or NULL.
static mpChunk_t *IndexFirstFrom(const mpIndex_t *ix, size_t n)
{
    if (n >= (size_t)ix->limit)
        return nullptr;
    int32 slot = (int32)((n + 3) / 4);
    int32 slots = ix->limit / 4;
    int32 word = slot / 64;
    uint64 w = ix->bits[word] & (~(uint64)0 << (slot % 64));
    for (;;) {
        if (w != 0)
            return ix->last[word * 64 + __builtin_ctzll(w)];
        if (++word * 64 >= slots)
            return nullptr;
        w = ix->bits[word];
    }
}

// The last chunk of the list with more room than the index holds, or NULL.
static mpChunk_t *LastUnindexed(const mpPoolEntry_t *entry)
{
    mpChunk_t *at = nullptr;
    for (mpChunk_t *c = entry->chunkList; c != &ListSentry && !Indexed(entry->index, c->remaining);
         c = c->next)
        at = c;
    return at;
}

static void Unlink(mpPoolEntry_t *entry, mpChunk_t *chunk)
{
    mpChunk_t *prev = LinkOf(chunk)->prev;
    mpIndex_t *ix = entry->index;
    if (Indexed(ix, chunk->remaining) && ix->last[chunk->remaining / 4] == chunk)
        IndexSet(ix, chunk->remaining,
                 prev && prev->remaining == chunk->remaining ? prev : nullptr);
    if (prev)
        prev->next = chunk->next;
    else
        entry->chunkList = chunk->next;
    if (chunk->next != &ListSentry)
        LinkOf(chunk->next)->prev = prev;
}

// Puts the chunk after at (at the front when at is NULL).
static void LinkAfter(mpPoolEntry_t *entry, mpChunk_t *at, mpChunk_t *chunk)
{
    mpChunk_t **slot = at ? &at->next : &entry->chunkList;
    chunk->next = *slot;
    LinkOf(chunk)->prev = at;
    if (chunk->next != &ListSentry)
        LinkOf(chunk->next)->prev = chunk;
    *slot = chunk;
    mpIndex_t *ix = entry->index;
    if (Indexed(ix, chunk->remaining) && ix->last[chunk->remaining / 4] == nullptr)
        IndexSet(ix, chunk->remaining, chunk);
}

// Puts the chunk first among those with as much room as it has, behind every one with more:
// the place the list's order asks for.
static void Place(mpPoolEntry_t *entry, mpChunk_t *chunk)
{
    mpChunk_t *at;
    if (Indexed(entry->index, chunk->remaining)) {
        at = IndexFirstFrom(entry->index, (size_t)chunk->remaining + 1);
        if (at == nullptr)
            at = LastUnindexed(entry);
    } else {
        at = nullptr;
        for (mpChunk_t *c = entry->chunkList; c->remaining > chunk->remaining; c = c->next)
            at = c;
    }
    LinkAfter(entry, at, chunk);
}

// Made once, from the list as it stands.
static void MakeIndex(mpPoolEntry_t *entry)
{
    int32 limit = entry->incSize < MP_INDEX_LIMIT ? entry->incSize : MP_INDEX_LIMIT;
    limit = (limit + 255) & ~255;                   // whole words of bits
    int32 slots = limit / 4;
    mpIndex_t *ix = static_cast<mpIndex_t *>(HV_MALLOC((int32)sizeof(mpIndex_t)));
    uint64 *bits = static_cast<uint64 *>(HV_CALLOC(slots / 64, sizeof(uint64)));
    mpChunk_t **last = static_cast<mpChunk_t **>(HV_CALLOC(slots, sizeof(mpChunk_t *)));
    if (!ix || !bits || !last) {
        // Without it the walk finds the same chunks, only slower.
        if (ix)
            HV_FREE(ix);
        if (bits)
            HV_FREE(bits);
        if (last)
            HV_FREE(last);
        return;
    }
    ix->limit = limit;
    ix->bits = bits;
    ix->last = last;
    for (mpChunk_t *c = entry->chunkList; c != &ListSentry; c = c->next)
        if (c->remaining < limit)
            IndexSet(ix, c->remaining, c);          // the later ones of a size overwrite
    entry->index = ix;
}

static void FreeIndex(mpPoolEntry_t *entry)
{
    if (!entry->index)
        return;
    HV_FREE(entry->index->bits);
    HV_FREE(entry->index->last);
    HV_FREE(entry->index);
    entry->index = nullptr;
}

// Makes a chunk for a piece of n bytes and puts it at the front of the list; NULL when none.
static mpChunk_t *NewChunk(mpPoolEntry_t *entry, size_t n)
{
    size_t payload = n;
    if (!poolOverride && payload < (size_t)entry->minPayload)
        payload = entry->minPayload;

    mpChunk_t *chunk;
    if (entry->shared) {
        // The agent sees only the one segment, and its id is the only one kept: a shared pool
        // never grows. What does not fit is refused; smaller requests may still fit.
        if (entry->chunkList != &ListSentry || n > (size_t)(entry->incSize - MP_CHUNK_HEAD))
            return nullptr;
        chunk = static_cast<mpChunk_t *>(pkShmMalloc(entry->incSize, &entry->shmId));
    } else if (payload > (size_t)(INT32_MAX - MP_CHUNK_HEAD - (int32)sizeof(mpLink_t))) {
        chunk = nullptr;    // no heap block can be that large
    } else {
        mpLink_t *link = static_cast<mpLink_t *>(
            HV_MALLOC((int32)(payload + MP_CHUNK_HEAD + sizeof(mpLink_t))));
        chunk = link ? reinterpret_cast<mpChunk_t *>(link + 1) : nullptr;
    }
    if (!chunk) {
        entry->full = 1;
        MemFull = 1;
        return nullptr;
    }
    chunk->used = 0;
    chunk->remaining = (int32)payload;
    entry->chunks++;
    if (entry->shared) {
        chunk->next = entry->chunkList;
        entry->chunkList = chunk;
    } else {
        // It has more room than any chunk of the list (none had enough).
        LinkAfter(entry, nullptr, chunk);
    }
    return chunk;
}

static void *PoolGet(mpPoolEntry_t *entry, size_t size)
{
    if (entry->full)
        return nullptr;
    if (size > (size_t)INT32_MAX)
        size = (size_t)INT32_MAX;       // still too large for any chunk, without wrapping
    const size_t align = MP_ALIGN;
    size_t n = size < align ? align : (size + align - 1) & ~(align - 1);

    // The chunk with the least room that still fits keeps the roomy chunks for large requests:
    // the last of the list (in descending order of room) that fits.
    mpChunk_t *chunk = entry->chunkList;
    if ((size_t)chunk->remaining >= n && !poolOverride) {
        mpChunk_t *found = entry->index ? IndexFirstFrom(entry->index, n) : nullptr;
        if (found) {
            chunk = found;
        } else if (entry->index && n < (size_t)entry->index->limit) {
            chunk = LastUnindexed(entry);   // only chunks with more room than is indexed fit
        } else {
            while ((size_t)chunk->next->remaining >= n)
                chunk = chunk->next;
        }
    } else {
        chunk = NewChunk(entry, n);
        if (!chunk)
            return nullptr;
    }

    char *piece = reinterpret_cast<char *>(chunk) + MP_CHUNK_HEAD + chunk->used;
    if (entry->shared) {
        chunk->used += (int32)n;
        chunk->remaining -= (int32)n;
        return piece;                   // its one chunk has no list to keep in order
    }
    // Keep the list in descending order of remaining space (the sentinel's 0 ends it).
    Unlink(entry, chunk);
    chunk->used += (int32)n;
    chunk->remaining -= (int32)n;
    Place(entry, chunk);
    if (!entry->index && entry->chunks >= MP_INDEX_CHUNKS)
        MakeIndex(entry);
    return piece;
}

void *mpAlloc(int handle, int32 size)
{
    mpPoolEntry_t *entry = CheckedPool(handle);
    if (!entry)
        return nullptr;
    if (size < 1) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_MEMORY, 21155, handle);
        return nullptr;
    }
    void *piece = PoolGet(entry, (size_t)size);
    if (!piece) {
        if (Trace[TR_MEMORY] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 21157, handle, size);
    } else {
        TRACE_NLS(TR_MEMORY, 21158, size, handle);
    }
    return piece;
}

char *mpStrDup(int handle, const char *str)
{
    mpPoolEntry_t *entry = CheckedPool(handle);
    if (!entry || !str)
        return nullptr;
    size_t length = nls.StrLen(str);
    if (length == 0)
        return EmptyString;
    char *copy = static_cast<char *>(PoolGet(entry, length + 1));
    if (!copy) {
        if (Trace[TR_MEMORY] || Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 21159, str, handle);
        return nullptr;
    }
    nls.StrCpy(copy, str);
    return copy;
}

static void DisplayStats(mpPoolEntry_t *entry)
{
    trNlsPrintf(trSrcFile, __LINE__, 21161, entry->incSize, 45);
    long chunks = 0, payloads = 0, remaining = 0, used = 0;
    for (mpChunk_t *chunk = entry->chunkList; chunk != &ListSentry; chunk = chunk->next) {
        chunks++;
        long payload = (long)chunk->used + chunk->remaining;
        trNlsPrintf(trSrcFile, __LINE__, 21162, chunks, payload, (long)chunk->remaining);
        payloads += payload;
        remaining += chunk->remaining;
        used += chunk->used;
    }
    trNlsPrintf(trSrcFile, __LINE__, 21163, payloads + MP_CHUNK_HEAD * chunks, payloads,
                remaining, used);
}

static void PoolDestroy(mpPoolEntry_t *entry)
{
    if (entry->shared) {
        if (entry->chunkList != &ListSentry)
            pkReleaseShrMem(entry->shmId, entry->chunkList);
        entry->shmId = -1;
    } else {
        mpChunk_t *chunk = entry->chunkList;
        while (chunk != &ListSentry) {
            mpChunk_t *next = chunk->next;
            HV_FREE(LinkOf(chunk));
            chunk = next;
        }
        FreeIndex(entry);
    }
    entry->chunkList = &ListSentry;
    entry->chunks = 0;
    entry->incSize = 0;
    entry->minPayload = 0;
    entry->shared = 0;
    // The freed handle is the next one handed out.
    entry->freeLink = FreeEntryList;
    FreeEntryList = entry;

    // Memory came back: every pool that was refused a chunk may try again.
    if (MemFull) {
        for (int i = 0; i < MP_MAX_POOLS; i++)
            PoolTable[i].full = 0;
        MemFull = 0;
    }
}

void mpDestroy(int handle)
{
    mpPoolEntry_t *entry = PoolInUse(handle);
    if (!entry) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_MEMORY, 21153, handle);
        return;
    }
    if (Trace[TR_MEMORY]) {
        trNlsPrintf(trSrcFile, __LINE__, 21154, handle, 32);
        DisplayStats(entry);
    }
    PoolDestroy(entry);
}

void mpDestroyAll()
{
    if (!PoolTable)
        return;
    for (int i = 1; i < MP_MAX_POOLS; i++)
        if (PoolTable[i].incSize > 0)
            PoolDestroy(&PoolTable[i]);
    HV_FREE(PoolTable);
    PoolTable = nullptr;
    FreeEntryList = nullptr;
    PoolEntryCount = 0;
}

// The entry for the shared-pool calls: the handle must be in range (asserted), the pool in use.
static mpPoolEntry_t *ShmPoolEntry(int handle)
{
    assert(handle >= 1 && handle < MP_MAX_POOLS);
    return CheckedPool(handle);
}

int mpSetShmPoolBit(int handle)
{
    mpPoolEntry_t *entry = ShmPoolEntry(handle);
    if (!entry)
        return -1;
    if (entry->chunkList != &ListSentry) {
        // Heap chunks would later be handed to the shared-memory release.
        trLogPrintf(trSrcFile, __LINE__, TR_MEMORY,
                    "mpSetShmPoolBit: pool %d already has a chunk\n", handle);
        return -1;
    }
    entry->shared = 1;
    return 0;
}

int32 mpGetShmPoolID(int handle)
{
    mpPoolEntry_t *entry = ShmPoolEntry(handle);
    return entry ? entry->shmId : -1;
}

void *mpGetShmPoolAddr(int handle)
{
    mpPoolEntry_t *entry = ShmPoolEntry(handle);
    if (!entry || entry->chunkList == &ListSentry)
        return nullptr;
    return entry->chunkList;
}

int mpUsage(int handle, int64 *chunkBytes, int64 *usedBytes)
{
    int64 chunks = 0, used = 0;
    mpPoolEntry_t *entry = PoolInUse(handle);
    if (entry != nullptr)
        for (mpChunk_t *chunk = entry->chunkList; chunk != &ListSentry; chunk = chunk->next) {
            chunks += (int64)chunk->used + chunk->remaining + MP_CHUNK_HEAD;
            used += chunk->used;
        }
    if (chunkBytes != nullptr)
        *chunkBytes = chunks;
    if (usedBytes != nullptr)
        *usedBytes = used;
    return entry != nullptr ? 0 : -1;
}

int mpStatus(int handle)
{
    if (handle < 1 || handle >= MP_MAX_POOLS)
        return -1;
    return PoolTable && PoolTable[handle].full ? 1 : 0;
}

void mpPoolOverride()
{
    poolOverride = 1;
}
