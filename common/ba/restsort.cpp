// Orders of the restore list: by the server's restore-order key, by name and version for duplicates and the pick list, the NetWare order, and the trace aids that check them.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "common/ba/restrun.h"
#include "common/ut/strutils.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

// Rearranges an array of entry pointers with qsort, so the entries themselves never move and their
// nextLink chains stay valid. In rpDoIt, rpSortUnique must run before MakeUnique, which compares
// neighbours only; SortRestList or nwSortRestList then puts the array in restore order. Duplicates
// are not taken out: they get the done flag, which rpScanBatch later skips, so the count stays the
// same throughout.
static const char trSrcFile[] = "restsort.cpp";

// qsort passes the address of an array element, and the element is itself a pointer, hence the
// double indirection.
static const restEntry_t *entryOf(const void *p)
{
    return *static_cast<restEntry_t *const *>(p);
}

// The first differing word decides, word 0 weighing most: {0,0,0,2,9} sorts before {0,0,0,3,1}.
// Comparing rather than subtracting keeps the sign right for large unsigned values.
static int keyCmp(const restEntry_t *x, const restEntry_t *y)
{
    for (int i = 0; i < 5; i++) {
        if (x->sortKey[i] != y->sortKey[i])
            return x->sortKey[i] < y->sortKey[i] ? -1 : 1;
    }
    return 0;
}

int SortCmp(const void *a, const void *b)
{
    SwitchProcess(0);
    return keyCmp(entryOf(a), entryOf(b));
}

int SortCmpUnique(const void *a, const void *b)
{
    SwitchProcess(0);
    const restEntry_t *x = entryOf(a);
    const restEntry_t *y = entryOf(b);
    if (x->fsID != y->fsID)
        return x->fsID < y->fsID ? -1 : 1;
    int c = strcoll(x->path, y->path);
    if (c != 0)
        return c;
    c = strcoll(x->name, y->name);
    if (c != 0)
        return c;
    // Newest version first.
    return -memcmp(&x->attrib.date, &y->attrib.date, sizeof(nfDate));
}

// Only splits directories from the rest; order inside either group is left undefined, so
// nwSortRestList sorts each group afterwards.
static int nwDirCmp(const void *a, const void *b)
{
    SwitchProcess(0);
    bool x = OBJ_KIND(entryOf(a)->attrib.objType) == OBJ_KIND_DIR;
    bool y = OBJ_KIND(entryOf(b)->attrib.objType) == OBJ_KIND_DIR;
    return x == y ? 0 : (x ? -1 : 1);
}

static int nwDirSort(const void *a, const void *b)
{
    SwitchProcess(0);
    const restEntry_t *x = entryOf(a);
    const restEntry_t *y = entryOf(b);
    int c = strcoll(x->path, y->path);
    return c != 0 ? c : strcoll(x->name, y->name);
}

void SortRestList(restEntry_t **entries, uint32 count)
{
    if (count > 1)
        qsort(entries, count, sizeof(restEntry_t *), SortCmp);
}

void nwSortRestList(restEntry_t **entries, uint32 count)
{
    if (count < 2)
        return;
    qsort(entries, count, sizeof(restEntry_t *), nwDirCmp);
    // After the split the directories form a prefix, so this count is also the index of the first
    // other entry.
    uint32 dirs = 0;
    while (dirs < count && OBJ_KIND(entries[dirs]->attrib.objType) == OBJ_KIND_DIR)
        dirs++;
    if (dirs > 1)
        qsort(entries, dirs, sizeof(restEntry_t *), nwDirSort);
    // Searches from the last directory down; testing before the decrement ends the unsigned loop
    // at 0, also when there are no directories.
    for (uint32 i = dirs; i-- > 0;) {
        const char *n = entries[i]->destName;
        if (n != nullptr && (*n == '/' || *n == '\\'))
            n++;
        if (n != nullptr && strcasecmp(n, ".SCHEMA") == 0) {
            restEntry_t *e = entries[i];
            // Shifts the i entries before the match one place right: A, B, .SCHEMA becomes
            // .SCHEMA, A, B, with the others still in order.
            memmove(entries + 1, entries, i * sizeof(restEntry_t *));
            entries[0] = e;
            break;
        }
    }
    SortRestList(entries + dirs, count - dirs);
}

void rpSortUnique(RestoreObj *obj)
{
    if (obj->numEntries > 1)
        qsort(obj->entries, obj->numEntries, sizeof(restEntry_t *), SortCmpUnique);
}

static bool sameName(const restEntry_t *x, const restEntry_t *y)
{
    return x->fsID == y->fsID && strStrCmpFS(x->path, y->path) == 0 &&
           strStrCmpFS(x->name, y->name) == 0;
}

// The chain pass runs in both modes and uses exact strcmp; it never marks the chain's head.
void MakeUnique(restEntry_t **entries, uint32 count, uint32 mode)
{
    // Within a hard-link chain, a member naming the same object as an earlier one goes.
    for (uint32 i = 0; i < count; i++) {
        for (restEntry_t *m = entries[i]->nextLink; m != nullptr; m = m->nextLink) {
            for (restEntry_t *p = entries[i]; p != m; p = p->nextLink) {
                if (p->fsID == m->fsID && strcmp(p->path, m->path) == 0 &&
                    strcmp(p->name, m->name) == 0) {
                    m->done = 1;
                    break;
                }
            }
        }
    }
    uint32 i = 0;
    while (i < count) {
        uint32 j = i + 1;
        // An entry already done cannot be the survivor. With done flags 1, 0, 0 in one group, the
        // second entry is kept and mode 0 marks the third.
        bool kept = !entries[i]->done;
        while (j < count && sameName(entries[i], entries[j])) {
            SwitchProcess(0);
            restEntry_t *e = entries[j];
            if (!kept) {
                kept = !e->done;
            } else if (mode != 1 || OBJ_KIND(e->attrib.objType) == OBJ_KIND_DIR) {
                e->done = 1;
            }
            j++;
        }
        i = j;
    }
}

void DebugRestEntry(restEntry_t *e)
{
    trNlsPrintf(trSrcFile, __LINE__, 21760, e->name, e->sortKey[0], e->sortKey[1], e->sortKey[2],
                e->sortKey[3], e->sortKey[4]);
}

void TestRestList(uint32 count, restEntry_t **entries)
{
    if (!Trace[TR_TXN] && !Trace[TR_GENERAL])
        return;
    if (count > 16384) {
        const uint32 *a = entries[0]->sortKey;
        const uint32 *b = entries[16384]->sortKey;
        trNlsPrintf(trSrcFile, __LINE__, 21753, a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2],
                    b[3], b[4]);
        if (keyCmp(entries[0], entries[16384]) == 0)
            trNlsPrintf(trSrcFile, __LINE__, 21754);
    }
    // The value count means no misplaced pair found yet, so only the first is reported.
    uint32 bad = count;
    for (uint32 i = 0; i < count; i++) {
        const restEntry_t *e = entries[i];
        trNlsPrintf(trSrcFile, __LINE__, 21756, i, e->path, e->name);
        trNlsPrintf(trSrcFile, __LINE__, 21757, e->sortKey[0], e->sortKey[1], e->sortKey[2],
                    e->sortKey[3], e->sortKey[4], e->done);
        bool keyZero = e->sortKey[0] == 0 && e->sortKey[1] == 0 && e->sortKey[2] == 0 &&
                       e->sortKey[3] == 0 && e->sortKey[4] == 0;
        // Equal neighbouring keys count as misplaced too, but an all-zero key is not held against
        // its successor. Keys 1, 3, 2 report positions 1 and 2.
        if (bad == count && i + 1 < count && !keyZero && keyCmp(e, entries[i + 1]) >= 0)
            bad = i;
    }
    if (bad < count)
        trNlsPrintf(trSrcFile, __LINE__, 21758, bad, bad + 1);
    else
        trNlsPrintf(trSrcFile, __LINE__, 21759, count);
}
