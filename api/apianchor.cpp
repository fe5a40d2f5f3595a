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

// Keeps the API handle and enforces the order in which API calls may be made. A handle number
// leads to an anchor, and the anchor to the session block that holds the session's resources and
// state. An entry point first has its event accepted, which records a pending state, does its
// work, and then finishes, which makes the pending state current. Deleting the handle releases all
// that the session block holds, whatever state the session is in.
static const char trSrcFile[] = "apianchor.cpp";

// Head of the anchor list. Lookup and removal follow next and prev, but anCreateAnchor refuses to
// add an anchor while one exists, so the list it builds holds a single entry.
Anchor *globalAnchor = nullptr;

struct StateRow {
    int16 state;
    int16 event;
    int16 next;
};

// Rows of one state stand together; the check scans only the run of the current state.
static const StateRow sTable[] = {
    {ST_IDLE_NOMC, EV_BEGIN_TXN, ST_TXN_NOMC},
    {ST_IDLE_NOMC, EV_TERMINATE, ST_TERMINATED},
    {ST_IDLE_NOMC, EV_NONE_17, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_REGISTER_FS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_DELETE_FS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_UPDATE_FS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_CHANGE_PW, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_BIND_MC, ST_IDLE_MC},
    {ST_IDLE_NOMC, EV_BEGIN_GET_DATA, ST_REST_NOMC},
    {ST_IDLE_NOMC, EV_BEGIN_QUERY, ST_QRY_NOMC},
    {ST_IDLE_NOMC, EV_NONE_23, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_LOG_EVENT, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_QUERY_SESS_OPTIONS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_SET_ACCESS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_QUERY_ACCESS, ST_IDLE_NOMC},
    {ST_IDLE_NOMC, EV_DELETE_ACCESS, ST_IDLE_NOMC},
    {ST_IDLE_MC, EV_BEGIN_TXN, ST_TXN_MC},
    {ST_IDLE_MC, EV_TERMINATE, ST_TERMINATED},
    {ST_IDLE_MC, EV_NONE_17, ST_IDLE_MC},
    {ST_IDLE_MC, EV_REGISTER_FS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_DELETE_FS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_UPDATE_FS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_CHANGE_PW, ST_IDLE_MC},
    {ST_IDLE_MC, EV_BIND_MC, ST_IDLE_MC},
    {ST_IDLE_MC, EV_BEGIN_GET_DATA, ST_REST_MC},
    {ST_IDLE_MC, EV_BEGIN_QUERY, ST_QRY_MC},
    {ST_IDLE_MC, EV_NONE_23, ST_IDLE_MC},
    {ST_IDLE_MC, EV_LOG_EVENT, ST_IDLE_MC},
    {ST_IDLE_MC, EV_QUERY_SESS_OPTIONS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_SET_ACCESS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_QUERY_ACCESS, ST_IDLE_MC},
    {ST_IDLE_MC, EV_DELETE_ACCESS, ST_IDLE_MC},
    {ST_TXN_NOMC, EV_BIND_MC, ST_TXN_MC},
    {ST_TXN_NOMC, EV_END_TXN_COMMIT, ST_IDLE_NOMC},
    {ST_TXN_NOMC, EV_DELETE_OBJ, ST_TXN_NOMC},
    {ST_TXN_NOMC, EV_TERMINATE, ST_TERMINATED},
    {ST_TXN_NOMC, EV_NONE_23, ST_TXN_NOMC},
    {ST_TXN_NOMC, EV_END_TXN_ABORT, ST_IDLE_NOMC},
    {ST_TXN_MC, EV_BIND_MC, ST_TXN_MC},
    {ST_TXN_MC, EV_DELETE_OBJ, ST_TXN_MC},
    {ST_TXN_MC, EV_SEND_OBJ, ST_IN_SEND},
    {ST_TXN_MC, EV_UPDATE_OBJ, ST_TXN_MC},
    {ST_TXN_MC, EV_END_TXN_COMMIT, ST_IDLE_MC},
    {ST_TXN_MC, EV_END_TXN_ABORT, ST_IDLE_MC},
    {ST_TXN_MC, EV_TERMINATE, ST_TERMINATED},
    {ST_TXN_MC, EV_NONE_23, ST_TXN_MC},
    // Inside an object only the abort vote ends the transaction, and it returns to ST_IDLE_NOMC
    // even though a class is bound.
    {ST_IN_SEND, EV_SEND_DATA, ST_IN_SEND},
    {ST_IN_SEND, EV_END_SEND_OBJ, ST_TXN_MC},
    {ST_IN_SEND, EV_END_TXN_ABORT, ST_IDLE_NOMC},
    {ST_IN_SEND, EV_TERMINATE, ST_TERMINATED},
    {ST_IN_SEND, EV_NONE_23, ST_IN_SEND},
    {ST_REST_NOMC, EV_GET_OBJ, ST_RESTOBJ_NOMC},
    {ST_REST_NOMC, EV_END_GET_DATA, ST_IDLE_NOMC},
    {ST_REST_NOMC, EV_TERMINATE, ST_TERMINATED},
    {ST_REST_NOMC, EV_NONE_23, ST_REST_NOMC},
    {ST_REST_MC, EV_GET_OBJ, ST_RESTOBJ_MC},
    {ST_REST_MC, EV_END_GET_DATA, ST_IDLE_MC},
    {ST_REST_MC, EV_TERMINATE, ST_TERMINATED},
    {ST_REST_MC, EV_NONE_23, ST_REST_MC},
    {ST_RESTOBJ_NOMC, EV_GET_DATA, ST_RESTOBJ_NOMC},
    {ST_RESTOBJ_NOMC, EV_END_GET_OBJ, ST_REST_NOMC},
    {ST_RESTOBJ_NOMC, EV_END_GET_DATA, ST_IDLE_NOMC},
    {ST_RESTOBJ_NOMC, EV_TERMINATE, ST_TERMINATED},
    {ST_RESTOBJ_NOMC, EV_NONE_23, ST_RESTOBJ_NOMC},
    {ST_RESTOBJ_MC, EV_GET_DATA, ST_RESTOBJ_MC},
    {ST_RESTOBJ_MC, EV_END_GET_OBJ, ST_REST_MC},
    {ST_RESTOBJ_MC, EV_END_GET_DATA, ST_IDLE_MC},
    {ST_RESTOBJ_MC, EV_TERMINATE, ST_TERMINATED},
    {ST_RESTOBJ_MC, EV_NONE_23, ST_RESTOBJ_MC},
    {ST_QRY_NOMC, EV_GET_NEXT_QOBJ, ST_QRY_NOMC},
    {ST_QRY_NOMC, EV_END_QUERY, ST_IDLE_NOMC},
    {ST_QRY_NOMC, EV_TERMINATE, ST_TERMINATED},
    {ST_QRY_NOMC, EV_NONE_23, ST_QRY_NOMC},
    {ST_QRY_MC, EV_GET_NEXT_QOBJ, ST_QRY_MC},
    {ST_QRY_MC, EV_END_QUERY, ST_IDLE_MC},
    {ST_QRY_MC, EV_TERMINATE, ST_TERMINATED},
    {ST_QRY_MC, EV_NONE_23, ST_QRY_MC},
    {ST_PSWD_EXPIRED, EV_CHANGE_PW, ST_IDLE_NOMC},
    {ST_PSWD_EXPIRED, EV_TERMINATE, ST_TERMINATED},
    {ST_TABLE_END, ST_TABLE_END, ST_TABLE_END},
};
// The scans in anRunStateMachine have no length limit and rely on the end row to stop, so it must
// stay last. Adding or removing a row means changing this count as well.
static_assert(sizeof(sTable) / sizeof(sTable[0]) == 80, "79 rows and the end row");

int16 anCreateAnchor(Anchor **out)
{
    if (globalAnchor != nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    // The zeroed memory matters: anDeleteAnchor tells by null pointers which resources were never
    // set up, and next and prev start out as the ends of the list.
    Anchor *anchor = static_cast<Anchor *>(HV_CALLOC(1, sizeof(Anchor)));
    if (anchor == nullptr)
        return (int16)RC_NO_MEMORY;
    globalAnchor = anchor;
    anchor->handle = 1;
    anchor->magic = AN_MAGIC;
    ApiSessBlock *blk = static_cast<ApiSessBlock *>(HV_CALLOC(1, sizeof(ApiSessBlock)));
    if (blk == nullptr) {
        // The anchor is already published in globalAnchor, so it must be withdrawn too; otherwise
        // lookups would reach freed memory and later creations would be refused.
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

// Succeeds when both the number and the magic match. out may be null for a caller that wants just
// the check, and it is left alone on failure.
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

// Success leaves a pending state behind, which the caller commits with anFinishStateMachine once
// its work is done. Unlike in anFindAnchor, out must not be null.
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
    // The sequence check has passed by now, which also proves that sessBlk is not null. If the
    // sign-on fails, the pending state remains but the current one is unchanged, and the next
    // accepted event overwrites the pending one.
    rc = (int16)CheckSession(anchor->sessBlk->sess, 1);
    if (rc != 0)
        return rc;
    *out = anchor;
    return 0;
}

// Frees the strings inside cgEntry before cgEntry itself, since they are reached through it. bi
// must not be null.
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

// Does not consult the state table, so it can clean up in the middle of a transaction or query.
// Parts that were never set up are skipped, and a missing session block still lets the anchor be
// unlinked and freed.
int16 anDeleteAnchor(uint32 handle)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    ApiSessBlock *blk = anchor->sessBlk;
    if (blk != nullptr) {
        if (blk->password != nullptr) {
            // Wipes the full buffer size rather than the text length, so the buffer must hold at
            // least API_PSWD_SIZE bytes. This has to come before the free, after which the memory
            // is no longer ours to write.
            hvWipe(blk->password, API_PSWD_SIZE);
            HV_FREE(blk->password);
            blk->password = nullptr;
        }
        apiFreeQueryInfo(blk);
        // A transaction still open when the session ends is released; nothing is sent.
        apiEndTxn(blk);
        // The query data and the open transaction are released before this, while the session
        // object, the file space table and the bind data still exist.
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
    // Removing the head moves globalAnchor on; with a single anchor it becomes null, which is what
    // allows anCreateAnchor to succeed again.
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

// Checks an event without moving the session. In ST_IDLE_NOMC, EV_BEGIN_TXN sets pendState to
// ST_TXN_NOMC while curState stays ST_IDLE_NOMC; if the operation then fails, the caller just
// skips anFinishStateMachine and the session is still idle. A refused event leaves both states
// untouched.
int16 anRunStateMachine(Anchor *anchor, int16 event)
{
    if (anchor == nullptr || anchor->sessBlk == nullptr) {
        TRACE(TR_API, "anRunStateMachine: Anchor is NULL\n");
        return (int16)RC_INVALID_PARM;
    }
    ApiSessBlock *blk = anchor->sessBlk;
    const int16 state = (int16)blk->curState;
    size_t i = 0;
    while (sTable[i].state != (int16)ST_TABLE_END && sTable[i].state != state)
        i++;
    // A state without rows of its own ends up here. ST_TERMINATED is one: rows lead to it, but
    // none start from it, so no event is accepted after it.
    if (sTable[i].state == (int16)ST_TABLE_END) {
        TRACE(TR_API, "anRunStateMachine: Session may not be initialized\n");
        return (int16)RC_API_OUT_OF_SEQ;
    }
    // Stops at the first row of another state, so a row placed away from its state's run would not
    // be found. For the last run, ST_PSWD_EXPIRED, the end row stops the loop.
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
    // Zero means that no step is pending, so a state a row leads to must not be numbered 0.
    // Finishing twice after one accepted event fails the second time and keeps the current state.
    if (blk->pendState == 0)
        return (int16)RC_BAD_FILE_NAME;
    blk->curState = blk->pendState;
    blk->pendState = 0;
    return 0;
}

// The library runs in its caller's thread: there is nothing to lock.
void anMutexInit()
{
}

// Has nothing to release, because anMutexInit creates nothing.
void anMutexDestroy()
{
}
