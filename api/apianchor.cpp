// API handles and the call-sequence table: creation, lookup and deletion of the handle, and the two-phase state check.
#include "api/apiint.h"
#include "api/apiget.h"
#include "api/apisend.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "apianchor.cpp";

Anchor *globalAnchor = nullptr;

struct StateRow {
    int16 state;
    int16 event;
    int16 next;
};

// Rows of one state stand together; the check scans only the run of the current state.
static const StateRow sTable[] = {
    {9, 3, 11}, {9, 21, 1}, {9, 17, 9}, {9, 18, 9}, {9, 6, 9}, {9, 22, 9}, {9, 5, 9},
    {9, 4, 10}, {9, 1, 2}, {9, 2, 6}, {9, 23, 9}, {9, 26, 9}, {9, 28, 9}, {9, 29, 9},
    {9, 30, 9}, {9, 31, 9},
    {10, 3, 12}, {10, 21, 1}, {10, 17, 10}, {10, 18, 10}, {10, 6, 10}, {10, 22, 10},
    {10, 5, 10}, {10, 4, 10}, {10, 1, 3}, {10, 2, 7}, {10, 23, 10}, {10, 26, 10},
    {10, 28, 10}, {10, 29, 10}, {10, 30, 10}, {10, 31, 10},
    {11, 4, 12}, {11, 12, 9}, {11, 7, 11}, {11, 21, 1}, {11, 23, 11}, {11, 24, 9},
    {12, 4, 12}, {12, 7, 12}, {12, 20, 8}, {12, 25, 12}, {12, 12, 10}, {12, 24, 10},
    {12, 21, 1}, {12, 23, 12},
    // Inside an object only the abort vote ends the transaction, and it returns to 9 even
    // though a class is bound.
    {8, 19, 8}, {8, 11, 12}, {8, 24, 9}, {8, 21, 1}, {8, 23, 8},
    {2, 15, 4}, {2, 8, 9}, {2, 21, 1}, {2, 23, 2},
    {3, 15, 5}, {3, 8, 10}, {3, 21, 1}, {3, 23, 3},
    {4, 13, 4}, {4, 9, 2}, {4, 8, 9}, {4, 21, 1}, {4, 23, 4},
    {5, 13, 5}, {5, 9, 3}, {5, 8, 10}, {5, 21, 1}, {5, 23, 5},
    {6, 14, 6}, {6, 10, 9}, {6, 21, 1}, {6, 23, 6},
    {7, 14, 7}, {7, 10, 10}, {7, 21, 1}, {7, 23, 7},
    {13, 5, 9}, {13, 21, 1},
    {(int16)0xFFFF, (int16)0xFFFF, (int16)0xFFFF},
};
static_assert(sizeof(sTable) / sizeof(sTable[0]) == 80, "79 rows and the end row");

int16 anCreateAnchor(Anchor **out)
{
    if (globalAnchor != nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    Anchor *anchor = static_cast<Anchor *>(HV_CALLOC(1, sizeof(Anchor)));
    if (anchor == nullptr)
        return (int16)RC_NO_MEMORY;
    globalAnchor = anchor;
    anchor->handle = 1;
    anchor->magic = AN_MAGIC;
    ApiSessBlock *blk = static_cast<ApiSessBlock *>(HV_CALLOC(1, sizeof(ApiSessBlock)));
    if (blk == nullptr) {
        HV_FREE(anchor);
        globalAnchor = nullptr;
        return (int16)RC_NO_MEMORY;
    }
    blk->magic = SB_MAGIC;
    blk->curState = ST_IDLE_NOMC;
    blk->pendState = 0;
    anchor->sessBlk = blk;
    if (out != nullptr)
        *out = anchor;
    return 0;
}

int16 anFindAnchor(uint32 handle, Anchor **out)
{
    Anchor *anchor = globalAnchor;
    while (anchor != nullptr && anchor->handle != handle)
        anchor = anchor->next;
    if (anchor == nullptr) {
        TRACE(TR_API, "anFindAnchor: Anchor not found. handle = %lu.\n", (unsigned long)handle);
        return (int16)RC_API_BAD_HANDLE;
    }
    if (anchor->magic != AN_MAGIC) {
        TRACE(TR_API, "anFindAnchor: Anchor's magic number does not match. magic = %lu.\n",
              (unsigned long)anchor->magic);
        return (int16)RC_API_BAD_HANDLE;
    }
    if (out != nullptr)
        *out = anchor;
    return 0;
}

int16 anEnterCall(uint32 handle, int16 event, Anchor **out)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    rc = anRunStateMachine(anchor, event);
    if (rc != 0)
        return rc;
    *out = anchor;
    return 0;
}

int16 anEnterSignedOn(uint32 handle, int16 event, Anchor **out)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, event, &anchor);
    if (rc != 0)
        return rc;
    rc = (int16)CheckSession(anchor->sessBlk->sess, 1);
    if (rc != 0)
        return rc;
    *out = anchor;
    return 0;
}

static void freeBindInfo(ApiBindInfo *bi)
{
    if (bi->cgEntry != nullptr) {
        if (bi->cgEntry->cgName != nullptr)
            HV_FREE(bi->cgEntry->cgName);
        if (bi->cgEntry->cgDest != nullptr)
            HV_FREE(bi->cgEntry->cgDest);
        HV_FREE(bi->cgEntry);
    }
    if (bi->mcName != nullptr)
        HV_FREE(bi->mcName);
    if (bi->boundObj != nullptr)
        HV_FREE(bi->boundObj);
    HV_FREE(bi);
}

int16 anDeleteAnchor(uint32 handle)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    if (blk != nullptr) {
        if (blk->password != nullptr) {
            hvWipe(blk->password, API_PSWD_SIZE);
            HV_FREE(blk->password);
            blk->password = nullptr;
        }
        apiFreeQueryInfo(blk);
        // A transaction still open when the session ends is released; nothing is sent.
        apiEndTxn(blk);
        if (blk->sess != nullptr) {
            delete_SessionObject(blk->sess);
            blk->sess = nullptr;
        }
        if (blk->corrTable != nullptr) {
            delete_CorrSTable(blk->corrTable);
            blk->corrTable = nullptr;
        }
        if (blk->bindInfo != nullptr) {
            freeBindInfo(blk->bindInfo);
            blk->bindInfo = nullptr;
        }
        apiFreeGetInfo(blk);
        if (blk->accQryInfo != nullptr) {
            HV_FREE(blk->accQryInfo);
            blk->accQryInfo = nullptr;
        }
        blk->magic = 0;
        HV_FREE(blk);
        anchor->sessBlk = nullptr;
    }
    if (anchor == globalAnchor) {
        globalAnchor = anchor->next;
        if (globalAnchor != nullptr)
            globalAnchor->prev = nullptr;
    } else {
        if (anchor->prev != nullptr)
            anchor->prev->next = anchor->next;
        if (anchor->next != nullptr)
            anchor->next->prev = anchor->prev;
    }
    TRACE(TR_API, "anDeleteAnchor: Free the space for myAnchor handle is %d\n",
          (int)anchor->handle);
    anchor->magic = 0;
    HV_FREE(anchor);
    return 0;
}

int16 anRunStateMachine(Anchor *anchor, int16 event)
{
    if (anchor == nullptr || anchor->sessBlk == nullptr) {
        TRACE(TR_API, "anRunStateMachine: Anchor is NULL\n");
        return (int16)RC_INVALID_PARM;
    }
    ApiSessBlock *blk = anchor->sessBlk;
    const int16 state = (int16)blk->curState;
    size_t i = 0;
    while (sTable[i].state != (int16)0xFFFF && sTable[i].state != state)
        i++;
    if (sTable[i].state == (int16)0xFFFF) {
        TRACE(TR_API, "anRunStateMachine: Session may not be initialized\n");
        return (int16)RC_API_OUT_OF_SEQ;
    }
    for (; sTable[i].state == state; i++) {
        if (sTable[i].event == event) {
            blk->pendState = (uint16)sTable[i].next;
            return 0;
        }
    }
    TRACE(TR_API, "anRunStateMachine: Bad sequence call, event = %d, state = %d.\n", (int)event,
          (int)state);
    return (int16)RC_API_OUT_OF_SEQ;
}

int16 anFinishStateMachine(Anchor *anchor)
{
    if (anchor == nullptr || anchor->sessBlk == nullptr) {
        TRACE(TR_API, "anFinishStateMachine: Anchor is NULL\n");
        return (int16)RC_INVALID_PARM;
    }
    ApiSessBlock *blk = anchor->sessBlk;
    if (blk->pendState == 0)
        return (int16)API_RC_NOTHING_PENDING;
    blk->curState = blk->pendState;
    blk->pendState = 0;
    return 0;
}

// The library runs in its caller's thread: there is nothing to lock.
void anMutexInit()
{
}

void anMutexDestroy()
{
}
