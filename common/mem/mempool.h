// Memory pools: many small pieces carved from large chunks, all released together by handle.
#pragma once
#include "common/ut/hvtypes.h"

// Header at the front of every chunk; a piece is handed out at header + MP_CHUNK_HEAD + used.
// For a shared pool the header is the first 16 bytes of the segment, read by the agent too.
struct mpChunk_t {
    int32      used;        // bytes handed out so far
    int32      remaining;   // bytes still free
    mpChunk_t *next;        // chunk with the next most room; the list ends at a sentinel with
                            // remaining 0 and next NULL
};
static_assert(sizeof(mpChunk_t) == 16, "chunk header is 16 bytes");

enum {
    MP_CHUNK_HEAD = 16,     // bytes of the chunk header
    MP_ALIGN      = 8,      // every piece is a multiple of this and aligned to it
    MP_MAX_POOLS  = 512     // table entries; handles run 1 to 511
};

void mpPoolInit();
// A new pool with chunks of kb KB (2 KB at least): its handle, or -1.
int  mpCreate(int kb);
// A piece of at least size bytes, 8-byte aligned, or NULL. Pieces are never freed singly.
void *mpAlloc(int handle, int32 size);
// A copy of str in the pool, or NULL. Every empty copy is the same static empty string: it is
// shared by all pools and must never be written.
char *mpStrDup(int handle, const char *str);
void mpDestroy(int handle);
void mpDestroyAll();
// Marks the pool shared: its one chunk is a shared-memory segment of exactly the pool's chunk
// size, and a request that does not fit in what is left of it fails. Must be called before the
// first allocation: 0, or -1 when the pool already has a chunk.
int  mpSetShmPoolBit(int handle);
// The segment id of a shared pool (-1 before its chunk exists).
int32 mpGetShmPoolID(int handle);
// The pool's first chunk (for a shared pool, the attached segment's base); NULL before any.
void *mpGetShmPoolAddr(int handle);
// -1 for a handle outside 1 to 511, 1 when the pool is full, else 0.
int  mpStatus(int handle);
// The bytes a pool holds (its chunks, headers included) and the bytes it handed out: 0, or -1
// for a handle that names no pool (both then 0). For measurements.
int  mpUsage(int handle, int64 *chunkBytes, int64 *usedBytes);
// From now on every request gets a chunk of its own, exactly its size.
void mpPoolOverride();
