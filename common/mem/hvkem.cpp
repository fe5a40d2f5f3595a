// Tracking heap: segments carved through a table of size buckets, direct blocks for large requests.
#include "common/mem/hvkemi.h"
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "common/ut/trace.h"

// Hands out small blocks cut from segments and takes large ones straight from system memory. Each
// allocating or freeing call runs between OpEnter, which notes the caller's place and the nesting
// depth, and OpLeave, which may check the whole heap. Free segment blocks are filed by size in
// fbTable, with fbMask showing which buckets are filled, and free neighbours are merged, so two
// free blocks never adjoin. A block's header leads to both neighbours: bSize to the next, prevFree
// to a free one before. While a walk runs, new blocks go to HvkSideList and releases wait in
// DeferredFree until HvkWalkEnd settles both.
static const char trSrcFile[] = "hvkem.cpp";

// The lists are circular with the list head as a member, so linking and unlinking need no test for
// an empty list.
HvkSeg   SegList = { &SegList, &SegList };
DBlk     DirBlockList = { 0, 0, &DirBlockList, &DirBlockList, { CB_MAGVAL, 0, 0, 0 } };
// Holds the blocks allocated during a walk, so that the lists being walked do not change.
DBlk     HvkSideList = { 0, 0, &HvkSideList, &HvkSideList, { CB_MAGVAL, 0, 0, 0 } };
FBlk     fbTable[HV_BUCKETS];
// One bit per bucket in words 0 to 3. Word 4 stays 0 and word 5 stays all ones, which stops the
// search in fbHashScan without a bounds test.
uint32   fbMask[6] = { 0, 0, 0, 0, 0, 0xFFFFFFFFu };
// Stands in when there is no victim: its size of 0 loses every comparison, so Victim never needs a
// null test.
FBlk     NoVictim = { { 0, 0, 0, 0 }, nullptr, nullptr };
FBlk    *Victim = &NoVictim;
uint32   TotalAlloced, TotalFree, SegCount, DirBlockCount, MaxSegments, MaxDirBlocks;
uint32   SegMinCount = 2;
const char *SrcFile = "";
int      SrcLine;
int    (*pfnCallIfNoMem)();
void   (*pfnCallIfAbort)();

static void *SysGet(size_t n) { return malloc(n); }
static void *SysResize(void *p, size_t n) { return realloc(p, n); }
static void  SysRelease(void *p) { free(p); }
// All segments and direct blocks are obtained, resized and released through this table, so a
// replacement must supply three functions that belong together.
HvkSysAlloc_t hvkSys = { SysGet, SysResize, SysRelease };

static void OutPrint(const char *text) { trPrintf(trSrcFile, __LINE__, "%s", text); }
static void OutLog(const char *text) { trLogPrintf(trSrcFile, __LINE__, TR_MEMORY, "%s", text); }
HvkOut_t hvkOut = { OutPrint, OutLog };

static int    HeapReadyFlag;
static int    HeapDepth;     // public operations in progress (the trace may nest one)
static int    WalkDepth;     // walks in progress that print
static void  *DeferredFree;  // releases asked for during a walk, chained through the blocks
static uint32 ReportCount;
static char   LastReport[512];
static int    CheckLevel, CheckCounter;

// ---- output ----

// Texts are written only by the outermost operation: output of a nested one
// would come from the trace calling the heap and could recurse without end.
void HvkPrint(const char *fmt, ...)
{
    // Depth 1 is the outermost operation itself, whose texts still go out.
    if (HeapDepth > 1) return;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    hvkOut.print(text);
}

// The count and the last text are kept even for a nested operation; only the output is held back.
void HvkLog(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(LastReport, sizeof LastReport, fmt, ap);
    va_end(ap);
    ReportCount++;
    if (HeapDepth > 1) return;
    // The output works on a copy, because it may call the heap and a report made there would
    // overwrite LastReport.
    char text[sizeof LastReport];
    memcpy(text, LastReport, sizeof text);
    hvkOut.log(text);
}

#define MEMTRACE(...) do { if (Trace[TR_MEMORY]) HvkPrint(__VA_ARGS__); } while (0)

uint32 hvkReportCount() { return ReportCount; }
const char *hvkLastReport() { return LastReport; }

static const char *Nz(const char *file) { return file ? file : ""; }

// ---- state ----

void HvkReady()
{
    // The bucket heads must be linked to themselves before the first search, which zeroed storage
    // does not provide.
    if (HeapReadyFlag) return;
    fbHashReset();
    HeapReadyFlag = 1;
}

static hvBool_t HeapEmpty()
{
    return SegList.next == &SegList && DirBlockList.next == &DirBlockList;
}

// Requests round up to the grain; the smallest block can hold a free block's links.
static size_t RoundReq(size_t size)
{
    // The second step lifts tiny requests, since a released block must have room for its list
    // links.
    size_t r = (size + HV_GRAIN - 1) / HV_GRAIN * HV_GRAIN;
    return r < HV_MIN_BLOCK - HV_HDR ? HV_MIN_BLOCK - HV_HDR : r;
}

// A header that may stand in a segment: a busy or free block of a possible size, or the end mark.
hvBool_t HvkHeaderSane(const CBlkHead *b)
{
    if (b->magic == CB_MAGVAL && b->bSize == EMark) return bTrue;
    // Negated in 64 bits, as the most negative 32-bit value has no positive counterpart.
    int64 s = b->bSize;
    if (b->magic == CB_MAGVAL && s < 0) s = -s;
    else if (b->magic != FB_MAGVAL || s <= 0) return bFalse;
    return s >= HV_MIN_BLOCK && s <= HV_SEG_AREA && s % HV_GRAIN == 0;
}

// Null for an address outside the segments, such as a direct block. The end mark's own address
// does not count as inside either.
HvkSeg *HvkSegOf(const void *addr)
{
    for (HvkSeg *s = SegList.next; s != &SegList; s = s->next)
        if ((const char *)addr >= (const char *)SEG_FIRST(s) && (const char *)addr < (const char *)SEG_END(s))
            return s;
    return nullptr;
}

// A bSize of 0 marks a direct block, whose length is in its larger header. In a segment a busy
// block has its size negated, header included.
size_t HvkUsableSize(void *ptr)
{
    CBlkHead *b = BLK_OF(ptr);
    if (b->bSize == 0) return DB_OF(ptr)->totalLen - HV_DIR_HDR;
    return (size_t)(-(int64)b->bSize) - HV_HDR;
}

// ---- size buckets ----

// Buckets below 96 hold one size each; above, each holds 2048 bytes of sizes.
int fbBucket(uint32 size)
{
    if (size < HV_GRAIN) return 0;
    // One grain gives bucket 0, two grains bucket 1. Beyond the single-size buckets, a size 5000
    // bytes above one grain gives 96 + 5000 / 2048 = 98, and bucket 127 takes everything larger.
    uint32 i = (size - HV_GRAIN) / HV_GRAIN;
    if (i < 96) return (int)i;
    i = 96 + (size - HV_GRAIN) / 2048;
    return i > 127 ? 127 : (int)i;
}

// Each head holds its bucket number in prevFree and a size meant to top every block's, which ends
// sorted walks and lets fbHashDel find the bucket. Blocks filed before are simply forgotten.
void fbHashReset()
{
    for (int i = 0; i < HV_BUCKETS; i++) {
        FBlk *h = &fbTable[i];
        h->h.magic = 0;
        h->h.prevFree = (uint16)i;
        h->h.bSize = HV_BUCKET_TOP;
        h->h.reserved = 0;
        h->next = h->prev = h;
    }
    fbMask[0] = fbMask[1] = fbMask[2] = fbMask[3] = fbMask[4] = 0;
    fbMask[5] = 0xFFFFFFFFu;
    Victim = &NoVictim;
}

// Keeps each bucket in ascending order, so head->next is its smallest block and head->prev its
// largest. The size must be final before the call.
void fbHashAdd(FBlk *block)
{
    int i = fbBucket((uint32)block->h.bSize);
    FBlk *head = &fbTable[i];
    FBlk *q = head->next;
    while (q->h.bSize < block->h.bSize) q = q->next;  // the head's size stops the walk
    block->next = q;
    block->prev = q->prev;
    q->prev->next = block;
    q->prev = block;
    // Bucket 70 is bit 6 of word 2.
    fbMask[i >> 5] |= 1u << (i & 31);
    if (block->h.bSize > Victim->h.bSize) Victim = block;
}

// Takes a block out of its bucket; callers do this before they change its size, because the bucket
// order depends on it.
void fbHashDel(FBlk *block)
{
    assert(block->next->prev == block && block->prev->next == block);
    // Both links are equal only when they point at the head, so the block is the last one and the
    // bucket's bit must go.
    if (block->next == block->prev) {
        FBlk *head = block->next;
        assert(head->h.magic == 0 && head->h.bSize == HV_BUCKET_TOP);
        int i = head->h.prevFree;
        fbMask[i >> 5] &= ~(1u << (i & 31));
    }
    block->prev->next = block->next;
    block->next->prev = block->prev;
    block->next = block->prev = nullptr;
    // The removed block might be the victim. Dropping the victim every time costs no more than a
    // shortcut in the next search.
    Victim = &NoVictim;
}

// Looks first in the size's own bucket for the tightest fit, then at the victim, then in the next
// filled bucket above. Null means that a new segment is needed.
FBlk *fbHashScan(uint32 size)
{
    int i = fbBucket(size);
    FBlk *head = &fbTable[i];
    // The largest block decides whether the bucket can serve at all; from there the walk goes down
    // to the smallest that still fits.
    if ((fbMask[i >> 5] >> (i & 31) & 1) && (uint32)head->prev->h.bSize >= size) {
        FBlk *f = head->prev;
        while (f->prev != head && (uint32)f->prev->h.bSize >= size) f = f->prev;
        return f;
    }
    if (Victim->h.bSize > 0 && (uint32)Victim->h.bSize >= size) return Victim;
    int w = i >> 5;
    // Keeps only the buckets above i: for i = 37 that is bits 6 to 31 of word 1, buckets 38 to 63.
    // Bit 31 is handled apart because a shift by 32 is undefined.
    uint32 m = (i & 31) == 31 ? 0 : fbMask[w] & (0xFFFFFFFFu << ((i & 31) + 1));
    while (m == 0) m = fbMask[++w];  // word 5 is all ones
    if (w >= 4) return nullptr;
    // Every block in a higher bucket is larger than the request, and the first in the list is the
    // smallest of them.
    return fbTable[w * 32 + __builtin_ctz(m)].next;
}

// ---- system memory ----

// On exhaustion the registered routine decides: 1 gives up, 2 aborts (when an
// abort routine exists) and retries, anything else retries.
static hvBool_t NoMemRetry()
{
    // Without a routine the request fails at once.
    if (!pfnCallIfNoMem) return bFalse;
    int r = pfnCallIfNoMem();
    if (r == 1) return bFalse;
    if (r == 2 && pfnCallIfAbort) pfnCallIfAbort();
    return bTrue;
}

static void *SysAlloc(size_t n)
{
    for (;;) {
        void *m = hvkSys.get(n);
        if (m || !NoMemRetry()) return m;
    }
}

// A failed resize leaves the old memory untouched, so the same pointer can be tried again.
static void *SysRealloc(void *p, size_t n)
{
    for (;;) {
        void *m = hvkSys.resize(p, n);
        if (m || !NoMemRetry()) return m;
    }
}

// ---- segments ----

FBlk *HvkSegAlloc()
{
    HvkSeg *seg = (HvkSeg *)SysAlloc(HV_SEG_ALLOC);
    if (!seg) return nullptr;
    seg->next = SegList.next;
    seg->prev = &SegList;
    SegList.next->prev = seg;
    SegList.next = seg;
    if (++SegCount > MaxSegments) MaxSegments = SegCount;
    FBlk *f = (FBlk *)SEG_FIRST(seg);
    // The new segment is one free block followed by the end mark, whose prevFree already records
    // that free block. The mark carries the busy magic, so merging cannot run past it.
    f->h = { FB_MAGVAL, 0, (int32)HV_SEG_AREA, 0 };
    *SEG_END(seg) = { CB_MAGVAL, (uint16)HV_SEG_AREA, EMark, 0 };
    fbHashAdd(f);
    return f;
}

static hvBool_t SegWhollyFree(HvkSeg *seg)
{
    CBlkHead *b = SEG_FIRST(seg);
    return b->magic == FB_MAGVAL && b->bSize == (int32)HV_SEG_AREA;
}

// Only the first segment goes back, and only while more than SegMinCount exist,
// so a program that frees and allocates in turn keeps its segments.
void HvkSegFree(FBlk *block)
{
    // Valid only for the first block of a segment; the caller guarantees this by passing a block
    // that fills the whole area.
    HvkSeg *seg = (HvkSeg *)((char *)block - sizeof(HvkSeg));
    while (seg != &SegList && seg->prev == &SegList && SegCount > SegMinCount && SegWhollyFree(seg)) {
        assert(SEG_NEXTPREV(seg) == seg);
        // The block must leave its bucket before the memory goes, or the bucket would point into
        // released storage.
        fbHashDel((FBlk *)SEG_FIRST(seg));
        SegList.next = seg->next;
        seg->next->prev = &SegList;
        hvkSys.release(seg);
        SegCount--;
        // The next segment is now first and may be wholly free from earlier, so it is tried too.
        seg = SegList.next;
    }
}

// ---- direct blocks ----

static void DirLink(DBlk *list, DBlk *d)
{
    d->next = list->next;
    d->prev = list;
    list->next->prev = d;
    list->next = d;
}

// The size 0 in the header is what tells a direct block from a segment block. Blocks on either
// list share one count, so HvkWalkEnd can move them without adjusting it.
static void *DirAllocOn(DBlk *list, int32 size)
{
    size_t r = RoundReq((size_t)size);
    DBlk *d = (DBlk *)SysAlloc(r + HV_DIR_HDR);
    if (!d) return nullptr;
    d->totalLen = r + HV_DIR_HDR;
    d->h = { CB_MAGVAL, 0, 0, 0 };
    DirLink(list, d);
    if (++DirBlockCount > MaxDirBlocks) MaxDirBlocks = DirBlockCount;
    return DB_USER(d);
}

void *HvkDirAlloc(int32 size) { return DirAllocOn(&DirBlockList, size); }

// Unlinks through the neighbours, so it works for whichever list holds the block.
void HvkDirFree(void *ptr)
{
    DBlk *d = DB_OF(ptr);
    assert(DB_NEXTPREV(d) == d && d->prev->next == d);
    d->prev->next = d->next;
    d->next->prev = d->prev;
    d->h.magic = HV_DEAD_MAGVAL;
    DirBlockCount--;
    hvkSys.release(d);
}

// A moved direct block: its list neighbours must point at the new place.
static void DirRelink(DBlk *d)
{
    d->next->prev = d;
    d->prev->next = d;
}

// ---- blocks ----

void *HvkBlockAlloc(int32 size)
{
    if (size > HV_SEG_SIZE) return HvkDirAlloc(size);
    uint32 t = (uint32)RoundReq((size_t)size) + HV_HDR;
    FBlk *f = fbHashScan(t);
    if (!f && !(f = HvkSegAlloc())) return nullptr;
    assert(f->h.magic == FB_MAGVAL && (uint32)f->h.bSize >= t);
    uint32 s = (uint32)f->h.bSize;
    fbHashDel(f);
    CBlkHead *b;
    // A rest this small is not split off but handed out with the block, so the usable size can
    // exceed the request.
    if (s - t <= HV_MIN_BLOCK) {
        b = &f->h;
        b->magic = CB_MAGVAL;
        b->bSize = -(int32)s;
    } else {
        // Cut from the end: the remainder keeps its place and becomes the victim.
        f->h.bSize = (int32)(s - t);
        fbHashAdd(f);
        // The new block records the free remainder before it in prevFree, so a later release can
        // merge the two again.
        b = BLK_NEXT(&f->h, s - t);
        *b = { CB_MAGVAL, (uint16)(s - t), -(int32)t, 0 };
    }
    // The block before the next header is now busy, and prevFree must say so, or a release there
    // would merge into memory in use.
    BLK_NEXT(b, -(int64)b->bSize)->prevFree = 0;
    assert(((uintptr_t)BLK_USER(b) & (HV_GRAIN - 1)) == 0);
    return BLK_USER(b);
}

void *HvkBlock0Alloc(int32 size)
{
    void *p = HvkBlockAlloc(size);
    // Clears all usable bytes, including any beyond the requested size.
    if (p) memset(p, 0, HvkUsableSize(p));
    return p;
}

// The header of a block handed out: busy with a possible size, or a direct block.
static hvBool_t BusyHeader(const CBlkHead *b)
{
    if (b->magic != CB_MAGVAL) return bFalse;
    if (b->bSize == 0) return bTrue;
    return b->bSize < 0 && b->bSize != EMark && HvkHeaderSane(b);
}

// The block after one about to be released must be intact; an overrun of the
// end mark is mended, any other damage leaves the block busy.
static hvBool_t NextIntact(CBlkHead *b, CBlkHead *n)
{
    // The block before n is still busy, so any prevFree other than 0 is damage.
    if (HvkHeaderSane(n) && n->prevFree == 0) return bTrue;
    HvkSeg *seg = HvkSegOf(b);
    hvBool_t mended = seg && n == SEG_END(seg);
    // The end mark's contents are known and can be rewritten; the size in another damaged header
    // could not be restored.
    if (mended) *n = { CB_MAGVAL, 0, EMark, 0 };
    HvkLog("(Magic value overwritten)\n");
    return mended;
}

// Checks the headers involved, then merges with free neighbours and files the result. With 640
// bytes free before, 480 released and 320 free after, one block of 1440 is filed. False means
// refused: the block stays as it was.
hvBool_t HvkBlockFree(void *ptr)
{
    CBlkHead *b = BLK_OF(ptr);
    if (((uintptr_t)ptr & (HV_GRAIN - 1)) || !BusyHeader(b)) {
        HvkLog("Attempt to free unknown pointer. Addr %p, File %s, Line %d\n", ptr, SrcFile, SrcLine);
        return bFalse;
    }
    if (b->bSize == 0) {
        HvkDirFree(ptr);
        return bTrue;
    }
    uint32 s = (uint32)-b->bSize;
    CBlkHead *n = BLK_NEXT(b, s);
    if (!NextIntact(b, n)) return bFalse;
    if (b->prevFree) {
        CBlkHead *p = (CBlkHead *)((char *)b - b->prevFree);
        // Both headers must agree on the size before anything is merged.
        if (p->magic != FB_MAGVAL || p->bSize != b->prevFree) {
            HvkLog("(Magic value overwritten)\n");
            return bFalse;
        }
        fbHashDel((FBlk *)p);
        p->bSize += (int32)s;
        // This header now lies inside the merged block; the dead magic makes a second release of
        // the same pointer fail the header test while it stands.
        b->magic = HV_DEAD_MAGVAL;
        b = p;
    } else {
        b->magic = FB_MAGVAL;
        b->bSize = (int32)s;
    }
    if (n->magic == FB_MAGVAL && n->bSize > 0) {
        fbHashDel((FBlk *)n);
        b->bSize += n->bSize;
        n->magic = HV_DEAD_MAGVAL;
    }
    // The header after the merged block must know its size, since this is the only way back to its
    // start.
    BLK_NEXT(b, b->bSize)->prevFree = (uint16)b->bSize;
    fbHashAdd((FBlk *)b);
    if (b->bSize == (int32)HV_SEG_AREA) HvkSegFree((FBlk *)b);
    return bTrue;
}

// The caller must pass a copy length that fits both blocks. If no new block can be had, the old
// one stays valid.
static void *MoveBlock(void *ptr, int32 size, size_t copy)
{
    void *np = HvkBlockAlloc(size);
    if (!np) return nullptr;
    memcpy(np, ptr, copy);
    HvkBlockFree(ptr);
    return np;
}

static void *DirRealloc(void *ptr, int32 size)
{
    DBlk *d = DB_OF(ptr);
    size_t u = d->totalLen - HV_DIR_HDR;
    size_t n = RoundReq((size_t)size);
    // The system resizes the block when it must grow, or when it stays large and gives back at
    // least HV_DIR_SHRINK bytes. A smaller shrink returns the same block, and a size that fits a
    // segment moves there.
    if (n > u || (size > HV_SEG_SIZE && u - n >= HV_DIR_SHRINK)) {
        DBlk *nd = (DBlk *)SysRealloc(d, n + HV_DIR_HDR);
        if (!nd) return n > u ? nullptr : ptr;  // a refused shrink leaves a block that is big enough
        nd->totalLen = n + HV_DIR_HDR;
        DirRelink(nd);
        return DB_USER(nd);
    }
    if (size > HV_SEG_SIZE) return ptr;
    return MoveBlock(ptr, size, n);
}

// Tries to keep the address: it splits off a tail when shrinking and takes in a free next block
// when growing, and copies only when neither serves. On null the old block is untouched.
void *HvkBlockRealloc(void *ptr, int32 size)
{
    CBlkHead *b = BLK_OF(ptr);
    if (b->bSize == 0) return DirRealloc(ptr, size);
    uint32 s = (uint32)-b->bSize;
    uint32 u = s - HV_HDR;
    size_t n = RoundReq((size_t)size);
    CBlkHead *next = BLK_NEXT(b, s);
    hvBool_t nextFree = next->magic == FB_MAGVAL && next->bSize > 0 && HvkHeaderSane(next);
    if (n <= u) {
        // A tail too small to be a block of its own stays with the caller.
        if (u - n >= HV_MIN_BLOCK) {
            uint32 fs = u - (uint32)n;
            b->bSize = -(int32)(n + HV_HDR);
            CBlkHead *f = BLK_NEXT(b, n + HV_HDR);
            // A free block behind the tail is joined to it, as two free blocks must not adjoin.
            if (nextFree) {
                fbHashDel((FBlk *)next);
                fs += (uint32)next->bSize;
                next->magic = HV_DEAD_MAGVAL;
            }
            *f = { FB_MAGVAL, 0, (int32)fs, 0 };
            fbHashAdd((FBlk *)f);
            BLK_NEXT(f, fs)->prevFree = (uint16)fs;
        }
        return ptr;
    }
    if (size > HV_SEG_SIZE) {
        void *np = HvkDirAlloc(size);
        if (!np) return nullptr;
        memcpy(np, ptr, u);
        HvkBlockFree(ptr);
        return np;
    }
    // The next block's header becomes usable too, so its full size counts. With 96 usable bytes,
    // 160 wanted and 128 free behind, 64 are left over, which are split off only if that exceeds
    // HV_MIN_BLOCK.
    if (nextFree && u + (uint32)next->bSize >= n) {
        uint32 ns = (uint32)next->bSize;
        uint32 left = ns + u - (uint32)n;
        CBlkHead *after = BLK_NEXT(next, ns);
        fbHashDel((FBlk *)next);
        next->magic = HV_DEAD_MAGVAL;
        if (left <= HV_MIN_BLOCK) {
            // Busy sizes are negative, so subtracting makes the block larger.
            b->bSize -= (int32)ns;
            after->prevFree = 0;
        } else {
            b->bSize = -(int32)(n + HV_HDR);
            CBlkHead *f = BLK_NEXT(b, n + HV_HDR);
            *f = { FB_MAGVAL, 0, (int32)left, 0 };
            fbHashAdd((FBlk *)f);
            after->prevFree = (uint16)left;
        }
        return ptr;
    }
    return MoveBlock(ptr, size, u);
}

// Header test alone: 0 busy, 2 free, 1 anything else.
int HvkQuickCheck(void *ptr)
{
    // Null and misaligned addresses are refused before any header is read.
    if (!ptr || ((uintptr_t)ptr & (HV_GRAIN - 1))) return 1;
    CBlkHead *b = BLK_OF(ptr);
    if (BusyHeader(b)) return 0;
    if (b->magic == FB_MAGVAL && b->bSize > 0) return 2;
    return 1;
}

// With either trace class on, the pointer is looked up by a walk; otherwise its header alone
// decides.
int HvkCheckPtr(void *ptr)
{
    if (Trace[TR_MEMORY] || Trace[TR_ERROR]) return HvkWalkPtr(ptr);
    return HvkQuickCheck(ptr);
}

// Releases everything whether in use or not, so every pointer handed out before becomes invalid.
// The buckets and the deferred chain lead into the released memory and are reset for that reason.
void HvkFreeAll()
{
    for (HvkSeg *s = SegList.next; s != &SegList;) {
        HvkSeg *next = s->next;
        hvkSys.release(s);
        s = next;
    }
    fbHashReset();
    for (DBlk *d = DirBlockList.next; d != &DirBlockList;) {
        DBlk *next = d->next;
        hvkSys.release(d);
        d = next;
    }
    for (DBlk *d = HvkSideList.next; d != &HvkSideList;) {
        DBlk *next = d->next;
        hvkSys.release(d);
        d = next;
    }
    TotalAlloced = TotalFree = SegCount = DirBlockCount = MaxSegments = MaxDirBlocks = 0;
    SegList.next = SegList.prev = &SegList;
    DirBlockList.next = DirBlockList.prev = &DirBlockList;
    HvkSideList.next = HvkSideList.prev = &HvkSideList;
    DeferredFree = nullptr;
    SegMinCount = 2;
}

// ---- walks ----

void HvkWalkBegin() { HvkReady(); WalkDepth++; }

void HvkWalkEnd()
{
    // Only the end of the outermost walk settles the waiting work.
    if (--WalkDepth > 0) return;
    while (HvkSideList.next != &HvkSideList) {
        DBlk *d = HvkSideList.next;
        d->prev->next = d->next;
        d->next->prev = d->prev;
        DirLink(&DirBlockList, d);
    }
    while (DeferredFree) {
        void *p = DeferredFree;
        // The link is stored in the block itself and must be read before the block is released.
        memcpy(&DeferredFree, p, sizeof(void *));
        HvkBlockFree(p);
    }
}

static void *SideAlloc(int32 size) { return DirAllocOn(&HvkSideList, size); }

// The block stays busy until the walk ends, but its first bytes now hold the chain link, so its
// contents are lost at once.
static void DeferFree(void *ptr)
{
    if (HvkQuickCheck(ptr) != 0) {
        HvkLog("Attempt to free unknown pointer. Addr %p, File %s, Line %d\n", ptr, SrcFile, SrcLine);
        return;
    }
    memcpy(ptr, &DeferredFree, sizeof(void *));
    DeferredFree = ptr;
}

// Takes a new block even when shrinking, because changing the old one in place could upset the
// walk.
static void *SideRealloc(void *ptr, int32 size)
{
    void *np = SideAlloc(size);
    if (!np) return nullptr;
    size_t u = HvkUsableSize(ptr), nu = HvkUsableSize(np);
    memcpy(np, ptr, u < nu ? u : nu);
    DeferFree(ptr);
    return np;
}

// ---- public operations ----

struct OpSave {
    // The place of the enclosing operation, put back by OpLeave because a nested call overwrites
    // SrcFile and SrcLine.
    const char *file;
    int line;
};

// Each call needs its OpLeave on every path, or HeapDepth stays raised and later output is
// suppressed.
static void OpEnter(OpSave *save, const char *file, unsigned line)
{
    HvkReady();
    save->file = SrcFile;
    save->line = SrcLine;
    SrcFile = Nz(file);
    SrcLine = (int)line;
    HeapDepth++;
}

static void OpLeave(const OpSave *save)
{
    SrcFile = save->file;
    SrcLine = save->line;
    // The check runs while the depth is still 1, so heap calls made by its output count as nested
    // and start no check of their own.
    if (HeapDepth == 1 && WalkDepth == 0 && Trace[TR_MEMORY]) HvkPoolCheck();
    HeapDepth--;
}

// During a walk a request of any size becomes a direct block on the side list.
static void *AllocWork(int32 size, hvBool_t zero)
{
    if (WalkDepth) {
        void *p = SideAlloc(size);
        if (p && zero) memset(p, 0, HvkUsableSize(p));
        return p;
    }
    return zero ? HvkBlock0Alloc(size) : HvkBlockAlloc(size);
}

static void *MallocWork(int32 size, const char *file, unsigned line)
{
    if (size <= 0) {
        HvkLog("Wrong Alloc call: Size %ld File %s Line %d\n", (long)size, Nz(file), (int)line);
        return nullptr;
    }
    void *p = AllocWork(size, bFalse);
    if (!p) MEMTRACE("Alloc failed: Size %ld File %s Line %d\n", (long)size, Nz(file), (int)line);
    else MEMTRACE("HVKEM(+) Addr %p Size %ld File %s Line %d\n", p, (long)size, Nz(file), (int)line);
    return p;
}

static void FreeWork(void *ptr, const char *file, unsigned line)
{
    if (!ptr) {
        HvkLog("Attempt to free NULL pointer. File %s Line %d\n", Nz(file), (int)line);
        return;
    }
    if (WalkDepth) {
        DeferFree(ptr);
        return;
    }
    // The costly search for the pointer is made only for an outermost call with tracing on;
    // otherwise HvkBlockFree relies on the headers.
    if (HeapDepth == 1 && (Trace[TR_MEMORY] || Trace[TR_ERROR])) {
        int rc = HvkWalkPtr(ptr);
        if (rc == 1) {
            HvkLog("Attempt to free unknown pointer. Addr %p, File %s, Line %d\n", ptr, Nz(file), (int)line);
            return;
        }
        if (rc == 2) {
            HvkLog("Attempt to free pointer to a free block. Addr %p, File %s, Line %d\n", ptr, Nz(file), (int)line);
            return;
        }
    }
    if (HvkBlockFree(ptr)) MEMTRACE("HVKEM(-) Addr %p File %s Line %d\n", ptr, Nz(file), (int)line);
}

void *hvkMalloc(int32 size, const char *file, unsigned line)
{
    OpSave save;
    OpEnter(&save, file, line);
    void *p = MallocWork(size, file, line);
    OpLeave(&save);
    return p;
}

void *hvkCalloc(int32 count, int32 size, const char *file, unsigned line)
{
    OpSave save;
    OpEnter(&save, file, line);
    int32 product;
    void *p = nullptr;
    // The product must fit 32 bits: 65536 times 65536 is refused instead of yielding a block that
    // is too small.
    if (count <= 0 || size <= 0 || __builtin_mul_overflow(count, size, &product)) {
        HvkLog("Wrong Calloc call: Size %ld Count %ld File %s Line %d\n", (long)size, (long)count, Nz(file), (int)line);
    } else if (!(p = AllocWork(product, bTrue))) {
        HvkLog("Calloc failed: Size %ld File %s Line %d\n", (long)product, Nz(file), (int)line);
    } else {
        MEMTRACE("HVKEM(c+) Addr %p Size %ld Count %ld File %s Line %d\n", p, (long)size, (long)count, Nz(file), (int)line);
    }
    OpLeave(&save);
    return p;
}

char *hvkStrdup(const char *str, const char *file, unsigned line)
{
    OpSave save;
    OpEnter(&save, file, line);
    char *p = nullptr;
    if (!str) {
        HvkLog("Wrong Strdup call: NULL string. File %s Line %d\n", Nz(file), (int)line);
    } else {
        size_t len = strlen(str);
        if (len == 0 && Trace[TR_MEMORY])
            HvkLog("Wrong Strdup call: String length is 0. File %s Line %d\n", Nz(file), (int)line);
        // The length plus terminator must fit the 32-bit size. An empty string still gets a copy
        // of one byte.
        if (len < (size_t)INT32_MAX) p = (char *)AllocWork((int32)(len + 1), bFalse);
        if (!p) {
            if (Trace[TR_MEMORY] || Trace[TR_ERROR])
                HvkLog("Strdup fail. Old addr %p Size %ld File %s Line %d\n", (const void *)str, (long)(len + 1), Nz(file), (int)line);
        } else {
            memcpy(p, str, len + 1);
            MEMTRACE("HVKEM(s+) addr %p oaddr %p Size %ld File %s Line %d\n", (void *)p, (const void *)str, (long)(len + 1), Nz(file), (int)line);
        }
    }
    OpLeave(&save);
    return p;
}

// Size 0 releases the block and returns null, while a negative size leaves it alone. A null
// pointer acts as a plain allocation. When resizing fails the result is null and the old block is
// still the caller's.
void *hvkRealloc(void *ptr, int32 size, const char *file, unsigned line)
{
    OpSave save;
    OpEnter(&save, file, line);
    void *np = nullptr;
    if (size <= 0) {
        HvkLog("Wrong Realloc call: Size %ld File %s Line %d\n", (long)size, Nz(file), (int)line);
        if (size == 0 && ptr) FreeWork(ptr, file, line);
    } else if (!ptr) {
        HvkLog("Attempt to realloc NULL pointer. File %s Line %d\n", Nz(file), (int)line);
        np = MallocWork(size, file, line);
    } else if (WalkDepth) {
        np = HvkQuickCheck(ptr) == 0 ? SideRealloc(ptr, size) : nullptr;
    } else {
        int rc = HeapDepth == 1 ? HvkCheckPtr(ptr) : HvkQuickCheck(ptr);
        if (rc == 1) {
            HvkLog("Attempt to realloc unknown pointer. Addr %p, File %s, Line %d\n", ptr, Nz(file), (int)line);
        } else if (rc == 2) {
            // The contents of a released block are not carried over; the caller gets a fresh
            // block.
            HvkLog("Attempt to realloc free pointer. Addr %p, File %s, Line %d\n", ptr, Nz(file), (int)line);
            np = MallocWork(size, file, line);
        } else {
            np = HvkBlockRealloc(ptr, size);
            if (!np)
                HvkLog("Realloc failed: Old addr %p New Size %ld File %s Line %d\n", ptr, (long)size, Nz(file), (int)line);
            MEMTRACE("HVKEM(r+) naddr %p oaddr %p nsize %ld File %s Line %d\n", np, ptr, (long)size, Nz(file), (int)line);
        }
    }
    OpLeave(&save);
    return np;
}

void hvkFree(void *ptr, const char *file, unsigned line)
{
    OpSave save;
    OpEnter(&save, file, line);
    FreeWork(ptr, file, line);
    OpLeave(&save);
}

void hvkCheckMemory()
{
    OpSave save;
    // Passes the current place on again, so reports made by the check still name the last known
    // caller.
    OpEnter(&save, SrcFile, (unsigned)SrcLine);
    if (WalkDepth == 0 && !Trace[TR_MEMORY]) HvkPoolCheck();  // with MEMORY on, leaving checks
    OpLeave(&save);
}

// Null removes the routine, after which exhausted memory makes a request fail without a retry.
void hvkSetNoMemHandler(int (*routine)()) { pfnCallIfNoMem = routine; }
void hvkSetAbortHandler(void (*routine)()) { pfnCallIfAbort = routine; }

void hvkFreeMemoryList()
{
    HvkReady();
    HvkFreeAll();
}

// Only an empty heap is set up afresh: blocks handed out before must stay valid.
void hvkInitMemStatics()
{
    HvkReady();
    // Waiting work of a walk also counts as use, since the side list is not part of the emptiness
    // test.
    if (!HeapEmpty() || WalkDepth) return;
    TotalAlloced = TotalFree = SegCount = DirBlockCount = MaxSegments = MaxDirBlocks = 0;
    fbHashReset();
    DirBlockList.next = DirBlockList.prev = &DirBlockList;
    SegMinCount = 2;
}

void hvkInitMemCheck(int level)
{
    CheckLevel = level;
    CheckCounter = 1;
    (void)CheckLevel;
    (void)CheckCounter;
}

// These blocks bypass the heap and have no header of it, so they must go back through
// hvkNativeFree and not through hvkFree.
void *hvkNativeMalloc(size_t size) { return malloc(size); }
void  hvkNativeFree(void *ptr) { if (ptr) free(ptr); }
