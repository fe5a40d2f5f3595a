// The classic restore run: duplicates removed, entries ordered by the server's restore-order key, batches cut by the object and byte limits, session re-open, and the list dropped at the end.
#pragma once
#include "common/ba/restobj.h"
#include "common/ut/hvtypes.h"

// Runs the built list. 0, 113 when the object is busy, RR_CANCEL, or the code that ended the
// run. The list is gone afterwards. An empty list gives 0 without notifications.
RetCode rpDoIt(RestoreObj *obj, restSpec_t *spec);
// Drops an unused list: 113 while the object is busy, else 0.
RetCode rpAbort(RestoreObj *obj, restSpec_t *spec);
// Points obj at the engine's own run table (ProcessFile, SetupCallback, SameLink,
// MakeRestList) unless it has one; the list builder and the run call it themselves.
void rpInitRunOps(RestoreObj *obj);
extern const rpRunOps_t rpDefaultRunOps;

// Sorts the entry array by file space, path, name, newest version first (the pick list's order).
void rpSortUnique(RestoreObj *obj);
// Sorts by the restore-order key.
void SortRestList(restEntry_t **entries, uint32 count);
// Directories first (the .SCHEMA one in front), then by key: for NetWare file spaces.
void nwSortRestList(restEntry_t **entries, uint32 count);
// qsort comparisons of restEntry_t * elements.
int SortCmp(const void *a, const void *b);
int SortCmpUnique(const void *a, const void *b);
// On an array sorted by SortCmpUnique: duplicates of a name are marked done, the first (newest)
// kept; mode 1 marks only directories.
void MakeUnique(restEntry_t **entries, uint32 count, uint32 mode);
// Trace aids.
void TestRestList(uint32 count, restEntry_t **entries);
void DebugRestEntry(restEntry_t *entry);

// Why a batch scan stopped.
enum { RP_SCAN_END = 0, RP_SCAN_FULL = 1, RP_SCAN_SYMLINK = 2, RP_SCAN_TOO_BIG = 3 };
// One batch scan from start over entries not done: at most objLimit entries (0 counts as 1)
// whose sizes sum to at most byteLimit; an entry meeting an empty batch goes alone whatever its
// size. symlinksAlone: a symbolic link stops the scan (it is restored on its own). batch has
// room for objLimit entries. *next is where the scan stopped: the symbolic link or the entry
// too big for the local file system (RP_SCAN_SYMLINK, RP_SCAN_TOO_BIG), the first entry not
// taken (RP_SCAN_FULL), or count. Returns RP_SCAN_*.
int rpScanBatch(restEntry_t **entries, uint32 count, uint32 start, uint32 objLimit,
                uint64 byteLimit, int symlinksAlone, restEntry_t **batch, uint32 *batchCount,
                uint32 *next);
