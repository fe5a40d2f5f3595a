// Counts the busy blocks of the tracking heap, so a test can see that an object frees all it took.
#pragma once
#include "common/mem/hvkemi.h"

inline uint32 HeapBusyBlocks()
{
    HvkReady();
    uint32 busy = 0;
    for (HvkSeg *s = SegList.next; s != &SegList; s = s->next) {
        CBlkHead *b = SEG_FIRST(s), *end = SEG_END(s);
        while (b < end) {
            bool isFree = b->magic == FB_MAGVAL;
            uint32 size = isFree ? (uint32)b->bSize : (uint32)-b->bSize;
            if (!isFree)
                busy++;
            b = BLK_NEXT(b, size);
        }
    }
    for (DBlk *d = DirBlockList.next; d != &DirBlockList; d = d->next)
        busy++;
    return busy;
}
