// Tracking heap diagnostics: the pointer walk, the pool check and the block dumps.
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include "common/mem/hvkemi.h"
#include "common/ut/trace.h"

// Checks the tracking heap's segments, direct blocks and free lists against their own headers and
// links, and writes what it finds to the trace or log. HvkWalkPtr classifies one pointer, while
// HvkPoolCheck goes through the whole heap, using HvkSegDump for each segment, DirDump for the
// direct lists and fbCheckTable for the buckets. Both bracket their work with HvkWalkBegin and
// HvkWalkEnd, because printing may itself call the heap. The dump routines add to the shared
// TotalAlloced and TotalFree, which HvkPoolCheck zeroes first.
static const char trSrcFile[] = "hvkemchk.cpp";

// The do/while makes this one statement, so it can stand as an unbraced else branch; the arguments
// are evaluated only while TR_MEMDETAIL is on.
#define DETAIL(...) do { if (Trace[TR_MEMDETAIL]) HvkPrint(__VA_ARGS__); } while (0)

// A link of a free block may only lead to a bucket head or into a segment; a damaged
// one is never followed.
static hvBool_t LinkPlausible(const FBlk *link)
{
    if (link >= &fbTable[0] && link < &fbTable[HV_BUCKETS]) return bTrue;
    return HvkSegOf(link) != nullptr && ((uintptr_t)link & (HV_GRAIN - 1)) == 0;
}

// The walk trusts no size: a header that cannot be a block ends it, so a damaged
// heap is reported instead of being read beyond its segments.
int HvkWalkPtr(void *ptr)
{
    // Result codes: 0 for a live block, 2 for a block that is free, 1 for an address where no
    // block was found.
    int rc = 1;
    HvkWalkBegin();
    HvkSeg *seg = HvkSegOf(ptr);
    if (seg) {
        CBlkHead *end = SEG_END(seg);
        for (CBlkHead *b = SEG_FIRST(seg); b < end;) {
            int32 bs = b->bSize;
            hvBool_t busy = bs < 0 && bs != EMark;
            // A wrong magic is printed but does not stop the walk; only the size decides whether
            // the next header can be reached.
            if ((busy && b->magic != CB_MAGVAL) || (!busy && b->magic != FB_MAGVAL))
                HvkPrint("(Magic value overwritten)\n");
            int64 size = busy ? -(int64)bs : bs;
            // An end mark met too early stays negative in size and so stops here as well. The
            // minimum of 32 also guarantees that each step advances.
            if (size < HV_MIN_BLOCK || size % HV_GRAIN || (char *)b + size > (char *)end) break;
            if (BLK_USER(b) == ptr) {
                rc = busy ? 0 : 2;
                break;
            }
            // Blocks are visited in ascending address order, so once past ptr it can only point
            // inside an earlier block, and rc stays 1.
            if ((char *)BLK_USER(b) > (char *)ptr) break;
            b = BLK_NEXT(b, size);
        }
    } else {
        for (DBlk *d = DirBlockList.next; d != &DirBlockList; d = d->next)
            if (DB_USER(d) == ptr) {
                rc = 0;
                break;
            }
    }
    HvkWalkEnd();
    return rc;
}

// firstBlock must be the first block of a segment, since the end mark is located HV_SEG_AREA bytes
// after it.
void HvkSegDump(CBlkHead *firstBlock, int dumpBusy, int dumpFree)
{
    CBlkHead *end = BLK_NEXT(firstBlock, HV_SEG_AREA);
    // Size of the free block just passed, or 0 after a busy one. After a free block of 96 bytes,
    // the next header must hold prevFree 96.
    uint32 expectPrev = 0;
    CBlkHead *b = firstBlock;
    while (b < end) {
        int32 bs = b->bSize;
        hvBool_t busy = bs < 0 && bs != EMark;
        int64 size = busy ? -(int64)bs : bs;
        // A size that cannot be a block here ends the walk: it cannot be stepped over.
        if (size < HV_MIN_BLOCK || size % HV_GRAIN || (char *)b + size > (char *)end) {
            HvkLog("(Magic value overwritten)\n");
            // The end mark is not checked on this path, and the totals cover only the blocks
            // passed so far.
            return;
        }
        if (b->prevFree != expectPrev) HvkLog("(Magic value overwritten)\n");
        if (busy) {
            if (b->magic != CB_MAGVAL) HvkLog("(Magic value overwritten)\n");
            DETAIL("\t\tBusy block at %p(%p): size %6ld bytes.\n", BLK_USER(b), (void *)b, (long)size);
            if (dumpBusy) HvkBlockDump(b);
            // Totals count whole blocks, headers included, not the bytes callers asked for.
            TotalAlloced += (uint32)size;
            expectPrev = 0;
        } else {
            FBlk *f = (FBlk *)b;
            DETAIL("\t\tFree block at %p(%p): size %6ld bytes.%s\n", (void *)(f + 1), (void *)b, (long)size, "");
            if (b->magic != FB_MAGVAL) HvkLog("(Magic value overwritten)\n");
            if (expectPrev != 0) HvkLog("(Magic value overwritten)\n");  // two free blocks side by side
            // The order matters: both links must pass LinkPlausible before the short-circuit lets
            // them be dereferenced.
            if (!LinkPlausible(f->next) || !LinkPlausible(f->prev) || f->next->prev != f || f->prev->next != f)
                HvkLog("%s\n", "  (Bad free list links)");
            if (dumpFree) HvkBlockDump(b);
            TotalFree += (uint32)size;
            expectPrev = (uint32)size;
        }
        b = BLK_NEXT(b, size);
    }
    // The loop leaves b exactly on the end mark, as no accepted size crosses it. Its prevFree must
    // match a free last block.
    if (b->magic != CB_MAGVAL || b->bSize != EMark || b->prevFree != expectPrev)
        HvkLog("(Magic value overwritten)\n");
}

static void DumpLine(const unsigned char *p, size_t n)
{
    // Room for 16 groups of three characters and one terminator; each snprintf overwrites the
    // previous terminator. n must therefore not exceed 16.
    char hex[16 * 3 + 1] = "";
    char chr[16 + 1];
    for (size_t i = 0; i < n; i++) {
        snprintf(hex + 3 * i, sizeof hex - 3 * i, "%02X ", p[i]);
        chr[i] = isalnum(p[i]) || ispunct(p[i]) || p[i] == ' ' ? (char)p[i] : ' ';
    }
    chr[n] = '\0';
    DETAIL("%-48s   %s\n", hex, chr);
}

void HvkBlockDump(CBlkHead *block)
{
    // A zero size marks a direct block, whose length is not in this header, so such a block must
    // not be passed in.
    assert(FB_SIZE(block) != 0);
    const unsigned char *data;
    size_t len;
    if (block->bSize < 0) {
        data = (const unsigned char *)BLK_USER(block);
        len = (size_t)-(int64)block->bSize - HV_HDR;
    } else {
        // The two list links are left out of the dump; a free block of the minimum 32 bytes has
        // nothing left to show.
        data = (const unsigned char *)((FBlk *)block + 1);
        len = (size_t)block->bSize - sizeof(FBlk);
    }
    size_t pos = 0;
    while (pos < len) {
        size_t n = len - pos < 16 ? len - pos : 16;
        DumpLine(data + pos, n);
        const unsigned char *line = data + pos;
        pos += n;
        // Runs of lines equal to this one are skipped, but the block's last line always shows.
        int skipped = 0;
        // The strict comparison keeps the last line out of the run and ensures 16 readable bytes
        // for memcmp. With 64 equal bytes, the first line prints, two are skipped and the fourth
        // prints.
        while (len - pos > 16 && memcmp(data + pos, line, 16) == 0) {
            pos += 16;
            skipped++;
        }
        // A single repeat is printed in full, since a notice would take up a line as well.
        if (skipped == 1) DumpLine(line, 16);
        else if (skipped > 1) DETAIL(" (%d lines [%d bytes] identical to above line skipped)\n", skipped, skipped * 16);
    }
}

int fbCheckTable()
{
    for (int i = 0; i < HV_BUCKETS; i++) {
        // An empty bucket's head links to itself. Its mask bit must agree: bucket 70, for example,
        // is bit 6 of word 2.
        hvBool_t full = fbTable[i].next != &fbTable[i];
        hvBool_t marked = (fbMask[i >> 5] >> (i & 31)) & 1;
        if (full && !marked) HvkLog("Hash table error: bit %d not marked\n", i);
        if (!full && marked) HvkLog("Hash table error: bit %d marked\n", i);
    }
    return 0;
}

// Walks a circular list until it is back at the head, which is not itself a block. The sizes added
// include the 48-byte prefix.
static uint32 DirDump(DBlk *list)
{
    uint32 count = 0;
    for (DBlk *dirBlockP = list->next; dirBlockP != list; dirBlockP = dirBlockP->next) {
        DETAIL("Direct block at %p(%p),prev %p,next %p,Size %ld\n", DB_USER(dirBlockP), (void *)dirBlockP,
               (void *)dirBlockP->next, (void *)dirBlockP->prev, (long)dirBlockP->totalLen);
        assert(DB_NEXTPREV(dirBlockP) == dirBlockP);
        TotalAlloced += (uint32)dirBlockP->totalLen;
        count++;
    }
    return count;
}

int HvkPoolCheck()
{
    HvkWalkBegin();
    // HvkSegDump and DirDump only add to these totals, so without the reset a second check would
    // count on top of the first.
    TotalAlloced = TotalFree = 0;
    uint32 segs = 0;
    DETAIL("HVKEM(v) Pool validation started\n");
    DETAIL("****    Memory Dump    ****\n");
    DETAIL("\t\t---- Segments dump ----\n");
    for (HvkSeg *seg = SegList.next; seg != &SegList; seg = seg->next) {
        DETAIL("\tSegment at %p\n", (void *)seg);
        assert(SEG_NEXTPREV(seg) == seg);
        HvkSegDump(SEG_FIRST(seg), 0, 0);
        segs++;
    }
    DETAIL("\t\t---- Direct allocated blocks dump ----\n");
    uint32 dirs = DirDump(&DirBlockList) + DirDump(&HvkSideList);
    DETAIL("****    End of memory dump    ****\n\n");
    // The counts found by walking replace the stored ones; the maxima below are only ever raised.
    SegCount = segs;
    DirBlockCount = dirs;
    if (SegCount > MaxSegments) MaxSegments = SegCount;
    if (DirBlockCount > MaxDirBlocks) MaxDirBlocks = DirBlockCount;
    // Mismatches are logged even when detail tracing is off, unlike the statistics that follow.
    fbCheckTable();
    DETAIL("HVKEM(v) Pool validation finished. RC = %d\n", 0);
    DETAIL("HVKEM(v) Memory statistics\n");
    DETAIL("  Total memory allocated: %ld\n", (long)TotalAlloced);
    DETAIL("  Total memory free     : %ld\n", (long)TotalFree);
    DETAIL("  Segments count        : %ld\n", (long)SegCount);
    DETAIL("  Direct blocks count   : %ld\n", (long)DirBlockCount);
    DETAIL("Max of segments         : %ld\n", (long)MaxSegments);
    DETAIL("Max of direct blocks    : %ld\n", (long)MaxDirBlocks);
    HvkWalkEnd();
    return 0;
}
