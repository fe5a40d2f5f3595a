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

struct mpPoolEntry_t {
    int32          incSize;     // chunk size in bytes; 0 while the entry is free
    int32          minPayload;  // payload of an ordinary new chunk
    mpChunk_t     *chunkList;   // descending order of remaining space, ends at ListSentry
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
    entry->full = 0;
    entry->shared = 0;
    entry->shmId = -1;
    TRACE_NLS(TR_MEMORY, 21151, entry->handle, entry->incSize);
    return entry->handle;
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
    } else if (payload > (size_t)(INT32_MAX - MP_CHUNK_HEAD)) {
        chunk = nullptr;    // no heap block can be that large
    } else {
        chunk = static_cast<mpChunk_t *>(HV_MALLOC((int32)(payload + MP_CHUNK_HEAD)));
    }
    if (!chunk) {
        entry->full = 1;
        MemFull = 1;
        return nullptr;
    }
    chunk->used = 0;
    chunk->remaining = (int32)payload;
    chunk->next = entry->chunkList;
    entry->chunkList = chunk;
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

    // The chunk with the least room that still fits keeps the roomy chunks for large requests.
    mpChunk_t *prev = nullptr;
    mpChunk_t *chunk = entry->chunkList;
    if ((size_t)chunk->remaining >= n && !poolOverride) {
        while ((size_t)chunk->next->remaining >= n) {
            prev = chunk;
            chunk = chunk->next;
        }
    } else {
        chunk = NewChunk(entry, n);
        if (!chunk)
            return nullptr;
    }

    char *piece = reinterpret_cast<char *>(chunk) + MP_CHUNK_HEAD + chunk->used;
    chunk->used += (int32)n;
    chunk->remaining -= (int32)n;

    // Keep the list in descending order of remaining space (the sentinel's 0 ends the walk).
    if (chunk->remaining < chunk->next->remaining) {
        mpChunk_t *at = chunk->next;
        if (prev)
            prev->next = at;
        else
            entry->chunkList = at;
        while (at->next->remaining > chunk->remaining)
            at = at->next;
        chunk->next = at->next;
        at->next = chunk;
    }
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
            HV_FREE(chunk);
            chunk = next;
        }
    }
    entry->chunkList = &ListSentry;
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
