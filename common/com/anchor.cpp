// The main anchor: construction, destruction and its two slot methods.
#include "common/com/anchor.h"
#include <cstring>
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "anchor.cpp";

MainAnchor *GAnchorP = nullptr;

MainAnchor *new_MainAnchor()
{
    size_t size = sizeof(MainAnchor) + ANCHOR_SLOTS * sizeof(void *);
    MainAnchor *anchor = static_cast<MainAnchor *>(HV_MALLOC((int32)size));
    if (anchor == nullptr)
        return nullptr;
    anchor->store = anchorStore;
    anchor->get = anchorGet;
    anchor->reserved = 0;
    anchor->slots = reinterpret_cast<void **>(anchor + 1);
    for (unsigned i = 0; i < ANCHOR_SLOTS; i++)
        anchor->slots[i] = nullptr;
    GAnchorP = anchor;
    return anchor;
}

void delete_MainAnchor(MainAnchor *anchor)
{
    if (anchor == nullptr)
        return;
    // Readers find the anchor through the global: it must never name freed memory.
    if (GAnchorP == anchor)
        GAnchorP = nullptr;
    HV_FREE(anchor);
}

int anchorStore(MainAnchor *anchor, unsigned index, void *value)
{
    if (index >= ANCHOR_SLOTS)
        return -1;
    anchor->slots[index] = value;
    return 0;
}

void *anchorGet(MainAnchor *anchor, unsigned index)
{
    if (index >= ANCHOR_SLOTS)
        return nullptr;
    return anchor->slots[index];
}
