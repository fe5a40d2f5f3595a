// The main anchor: a registry of 64 pointer slots reached through GAnchorP (no program makes one).
#pragma once
#include "common/ut/hvtypes.h"

enum { ANCHOR_SLOTS = 64 };

struct MainAnchor {
    int (*store)(MainAnchor *anchor, unsigned index, void *value);
    void *(*get)(MainAnchor *anchor, unsigned index);
    uint32 reserved;
    void **slots;                      // the slot array behind the object, same allocation
};

// Null unless a program made an anchor; every reader has a fallback for null.
extern MainAnchor *GAnchorP;

// The anchor with its slots cleared, also stored in GAnchorP; null without memory (GAnchorP
// unchanged).
MainAnchor *new_MainAnchor();
// Frees the anchor; GAnchorP is cleared when it names this anchor. Nothing for null.
void delete_MainAnchor(MainAnchor *anchor);
// 0, or -1 for an index of 64 or more (a negative index converts to a large one).
int anchorStore(MainAnchor *anchor, unsigned index, void *value);
// The slot's value; null for an index of 64 or more.
void *anchorGet(MainAnchor *anchor, unsigned index);
