// Layout and state of the tracking heap, shared by the allocator, its checks and their tests.
#pragma once
#include <cstddef>
#include "common/mem/hvkem.h"

// Magics. A header that was absorbed into a merged free block gets HV_DEAD_MAGVAL,
// so a second release of it reads as an unknown pointer.
enum : uint16 { CB_MAGVAL = 0x3917, FB_MAGVAL = 0x5386, HV_DEAD_MAGVAL = 0 };
constexpr int32 EMark = INT32_MIN;          // bSize of the end mark of every segment
constexpr int32 HV_BUCKET_TOP = 0x7FFFFFFF; // bSize of a bucket head: every walk stops there

// Block header in front of every block. 16 bytes so that user addresses stay
// 16-byte aligned; prevFree fits 16 bits because no segment block exceeds 65408.
struct CBlkHead {
    uint16 magic;
    uint16 prevFree;  // size of the free block just before, else 0
    int32  bSize;     // >0 free, <0 busy, 0 direct block, EMark end mark
    uint64 reserved;
};
// A free block: header and the two links of its size bucket.
struct FBlk {
    CBlkHead h;
    FBlk    *next;
    FBlk    *prev;
};
// Segment links in front of a segment's block area.
struct HvkSeg {
    HvkSeg *next;
    HvkSeg *prev;
};
// Prefix of a direct block; the caller's bytes follow it.
struct DBlk {
    uint64   reserved;  // never written
    uint64   totalLen;  // whole system allocation
    DBlk    *next;      // away from the list head
    DBlk    *prev;      // towards the list head
    CBlkHead h;         // magic CB_MAGVAL, prevFree 0, bSize 0
};

constexpr uint32 HV_GRAIN      = 16;                 // sizes are multiples of this
constexpr uint32 HV_HDR        = sizeof(CBlkHead);   // 16
constexpr uint32 HV_MIN_BLOCK  = sizeof(FBlk);       // 32: smallest block that can be free
constexpr uint32 HV_SEG_AREA   = ((HV_SEG_SIZE + HV_GRAIN - 1) / HV_GRAIN) * HV_GRAIN + HV_HDR;  // 65408
constexpr size_t HV_SEG_ALLOC  = sizeof(HvkSeg) + HV_SEG_AREA + HV_HDR;  // links, blocks, end mark
constexpr size_t HV_DIR_HDR    = sizeof(DBlk);       // 48
constexpr int    HV_BUCKETS    = 128;
constexpr uint32 HV_DIR_SHRINK = 1024;  // a direct block shrinks only when it frees this much

static_assert(sizeof(CBlkHead) == 16 && sizeof(FBlk) == 32 && sizeof(HvkSeg) == 16);
static_assert(sizeof(DBlk) == 48 && HV_SEG_AREA == 65408 && HV_SEG_AREA <= 0xFFFF);

#define SEG_FIRST(s)      ((CBlkHead *)((char *)(s) + sizeof(HvkSeg)))
#define SEG_END(s)        ((CBlkHead *)((char *)SEG_FIRST(s) + HV_SEG_AREA))
#define SEG_NEXTPREV(s)   ((s)->next->prev)
#define DB_NEXTPREV(d)    ((d)->next->prev)
#define DB_USER(d)        ((void *)((char *)(d) + HV_DIR_HDR))
#define DB_OF(p)          ((DBlk *)((char *)(p) - HV_DIR_HDR))
#define BLK_USER(b)       ((void *)((char *)(b) + HV_HDR))
#define BLK_OF(p)         ((CBlkHead *)((char *)(p) - HV_HDR))
#define BLK_NEXT(b, size) ((CBlkHead *)((char *)(b) + (size)))
#define FB_SIZE(b)        ((b)->bSize)

// Process-wide state of the heap.
extern HvkSeg    SegList;
extern DBlk      DirBlockList;
extern DBlk      HvkSideList;   // direct blocks made while a walk prints
extern FBlk      fbTable[HV_BUCKETS];
extern uint32    fbMask[6];
extern FBlk     *Victim;
extern FBlk      NoVictim;
extern uint32    TotalAlloced, TotalFree, SegCount, DirBlockCount, MaxSegments, MaxDirBlocks;
extern uint32    SegMinCount;
extern const char *SrcFile;
extern int       SrcLine;
extern int     (*pfnCallIfNoMem)();
extern void    (*pfnCallIfAbort)();

// The system allocator, as a table so that a test can make it fail.
struct HvkSysAlloc_t {
    void *(*get)(size_t size);
    void *(*resize)(void *ptr, size_t size);
    void  (*release)(void *ptr);
};
extern HvkSysAlloc_t hvkSys;

// Where the heap's texts go: print = trace only, log = error log and trace.
// A test puts its own table here to see the texts without the trace.
struct HvkOut_t {
    void (*print)(const char *text);
    void (*log)(const char *text);
};
extern HvkOut_t hvkOut;

// Allocator internals.
void     HvkReady();
int      fbBucket(uint32 size);
void     fbHashAdd(FBlk *block);
void     fbHashDel(FBlk *block);
FBlk    *fbHashScan(uint32 size);
void     fbHashReset();
void    *HvkBlockAlloc(int32 size);
void    *HvkBlock0Alloc(int32 size);
void    *HvkBlockRealloc(void *ptr, int32 size);
hvBool_t HvkBlockFree(void *ptr);
FBlk    *HvkSegAlloc();
void     HvkSegFree(FBlk *block);
void    *HvkDirAlloc(int32 size);
void     HvkDirFree(void *ptr);
int      HvkCheckPtr(void *ptr);
int      HvkQuickCheck(void *ptr);
void     HvkFreeAll();
size_t   HvkUsableSize(void *ptr);
hvBool_t HvkHeaderSane(const CBlkHead *b);
HvkSeg  *HvkSegOf(const void *addr);

// Output of the heap; HvkLog also counts the report.
void HvkPrint(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void HvkLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// While a walk prints, the trace may call the heap: such calls are served from
// direct blocks kept aside and releases are deferred until the walk ends.
void HvkWalkBegin();
void HvkWalkEnd();

// Validation and dumps.
int  HvkWalkPtr(void *ptr);
int  HvkPoolCheck();
void HvkSegDump(CBlkHead *firstBlock, int dumpBusy, int dumpFree);
void HvkBlockDump(CBlkHead *block);
int  fbCheckTable();
