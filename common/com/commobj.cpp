// The communication object: construction, the generic vector, end routines and option blocks.
#include "common/com/commobj.h"
#include <cstring>
#include "common/com/commopts.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Builds communication objects and forwards each generic call to the routine the loaded method
// installed, with a fixed default where there is none. An object and its option block are two pool
// pieces joined by infoRef, whose form depends on whether the object has a session. A table of end
// routines, shared by the whole process, records which methods have been loaded and is run down at
// process end. setCommInfo fills the option block from the client's option values.
static const char trSrcFile[] = "commobj.cpp";

// Indexed directly by method number. A null entry means that the method has not registered an end
// routine, which commLoad takes as a first load.
commEndRoutine_t commTerminateFunctionTable[COMM_TERM_ENTRIES];

static_assert(alignof(commObj) <= MP_ALIGN && alignof(commInfo) <= MP_ALIGN,
              "pool pieces are aligned enough for the object and its block");

commObj *commNewCommMethod(int pool, Sess_o *session)
{
    commObj *obj = static_cast<commObj *>(mpAlloc(pool, (int32)sizeof(commObj)));
    if (obj == nullptr)
        return nullptr;
    // Clearing leaves method 0, which commInstallTermFunction refuses, and an empty option block.
    memset(obj, 0, sizeof(*obj));
    obj->poolHandle = (uint32)pool;
    commInfo *info = static_cast<commInfo *>(mpAlloc(pool, (int32)sizeofCommInfo()));
    if (info == nullptr)
        return nullptr;
    memset(info, 0, sizeof(*info));
    // A session's pool may be mapped by another process at another address: keep a distance
    // that holds wherever the pool lies.
    if (session != nullptr)
        obj->infoRef = reinterpret_cast<intptr_t>(info) - reinterpret_cast<intptr_t>(obj);
    else
        obj->infoRef = reinterpret_cast<intptr_t>(info);
    obj->sess = session;
    commNewCommLoad(obj);
    return obj;
}

// Touches only the two tables of addresses. The connection state, owner, option block and method
// number survive, so a process that has mapped an existing object can refill it; commLoad must
// follow before the method's routines can be reached.
void commNewCommLoad(commObj *obj)
{
    memset(&obj->meth, 0, sizeof(obj->meth));
    obj->func.commLoad = commLoad;
    obj->func.commInit = commInit;
    obj->func.commOpen = commOpen;
    obj->func.commRead = commRead;
    obj->func.commReadAvailable = commReadAvailable;
    obj->func.commWrite = commWrite;
    obj->func.commFlush = commFlush;
    obj->func.commClose = commClose;
    obj->func.commAbort = commAbort;
    obj->func.commTerminate = commTerminate;
    obj->func.commInitInbound = commInitInbound;
    obj->func.commAcceptInbound = commAcceptInbound;
    obj->func.commTerminateInbound = commTerminateInbound;
    obj->func.commGetValue = commGetValue;
    obj->func.commLoadCommOptions = commLoadCommOptions;
    obj->func.commSetCommOption = commSetCommOption;
    obj->func.commGetCommOption = commGetCommOption;
    obj->func.commGetLastError = commGetLastError;
    obj->func.commHeld = commHeld;
    obj->func.commQueued = commQueued;
}

RetCode commDestroyCommMethod()
{
    return 0;
}

// Only connection state and options move. The target keeps its own owner, tables, method number
// and infoRef, so its block is still found in its own place.
void commCopyComm(commObj *src, commObj *dst)
{
    memcpy(dst->priv, src->priv, sizeof(dst->priv));
    commInfo *from = commGetCommInfo(src);
    commInfo *to = commGetCommInfo(dst);
    // Two objects may refer to the same block, and memcpy must not be given overlapping areas.
    if (from != nullptr && to != nullptr && from != to)
        memcpy(to, from, sizeof(*to));
}

// The owner decides how infoRef is read. With a session, an object at 0x10000 and a block at
// 0x10600 give the distance 0x600; mapped at 0x90000 the same object finds its block at 0x90600.
// Without a session, infoRef is the address itself. Changing sess directly would therefore make
// this return a wrong pointer; use commSetSessPtr.
commInfo *commGetCommInfo(commObj *obj)
{
    if (obj == nullptr)
        return nullptr;
    if (obj->sess == nullptr)
        return reinterpret_cast<commInfo *>(obj->infoRef);
    // A distance of 0 would name the object itself, so it is free to mean that there is no block.
    if (obj->infoRef == 0)
        return nullptr;
    return reinterpret_cast<commInfo *>(reinterpret_cast<intptr_t>(obj) + obj->infoRef);
}

void commSetSessPtr(commObj *obj, Sess_o *session)
{
    // The reference changes form with the owner, so the block stays found.
    commInfo *info = commGetCommInfo(obj);
    // The block was looked up above, before this assignment, because the lookup reads infoRef in
    // the form that belongs to the old owner.
    obj->sess = session;
    if (info == nullptr)
        obj->infoRef = 0;
    else if (session != nullptr)
        obj->infoRef = reinterpret_cast<intptr_t>(info) - reinterpret_cast<intptr_t>(obj);
    else
        obj->infoRef = reinterpret_cast<intptr_t>(info);
}

void commMutexInit()
{
}

void commMutexDestroy()
{
}

RetCode commInit(commObj *obj)
{
    return obj->meth.init ? obj->meth.init(obj) : 0;
}

RetCode commOpen(commObj *obj)
{
    return obj->meth.open ? obj->meth.open(obj) : RC_NO_COMM_METHOD;
}

RetCode commRead(commObj *obj, uint8 *buffer, uint32 length)
{
    return obj->meth.read ? obj->meth.read(obj, buffer, length) : RC_NO_COMM_METHOD;
}

int32 commReadAvailable(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc)
{
    RetCode ignored;
    // A caller that does not want the code may pass null; the local gives the method routine a
    // place to write to.
    if (rc == nullptr)
        rc = &ignored;
    *rc = (RetCode)-1;
    return obj->meth.readAvailable ? obj->meth.readAvailable(obj, buffer, length, rc) : -1;
}

int32 commHeld(commObj *obj, uint8 *copy, uint32 length)
{
    return obj->meth.held ? obj->meth.held(obj, copy, length) : 0;
}

int32 commQueued(commObj *obj)
{
    return obj->meth.queued ? obj->meth.queued(obj) : 0;
}

RetCode commWrite(commObj *obj, const uint8 *buffer, uint32 length)
{
    return obj->meth.write ? obj->meth.write(obj, buffer, length) : RC_NO_COMM_METHOD;
}

RetCode commFlush(commObj *obj)
{
    return obj->meth.flush ? obj->meth.flush(obj) : RC_NO_COMM_METHOD;
}

RetCode commClose(commObj *obj)
{
    return obj->meth.close ? obj->meth.close(obj) : 0;
}

void commAbort(commObj *obj)
{
    if (obj->meth.abort)
        obj->meth.abort(obj);
}

RetCode commTerminate(commObj *obj)
{
    return obj->meth.end ? obj->meth.end(obj) : 0;
}

RetCode commInitInbound(commObj *obj)
{
    return obj->meth.initInbound ? obj->meth.initInbound(obj) : 0;
}

RetCode commAcceptInbound(commObj *listenObj, commObj *newObj, int nonBlocking)
{
    return listenObj->meth.acceptInbound ? listenObj->meth.acceptInbound(listenObj, newObj, nonBlocking)
                                         : 0;
}

RetCode commTerminateInbound(commObj *obj)
{
    return obj->meth.terminateInbound ? obj->meth.terminateInbound(obj) : 0;
}

int commGetValue(commObj *obj, uint32 selector, char *out)
{
    // The selector is narrowed to 8 bits for the method, so 257 arrives as 1. The option index of
    // the two routines below is narrowed in the same way.
    return obj->meth.getValue ? obj->meth.getValue(obj, (uint8)selector, out) : 1;
}

void commLoadCommOptions(commObj *obj, const commInfo *block)
{
    if (obj->meth.loadCommObjOptions)
        obj->meth.loadCommObjOptions(obj, block);
}

int commSetCommOption(commObj *obj, uint32 index, const void *value)
{
    return obj->meth.setCommObjOption ? obj->meth.setCommObjOption(obj, (uint8)index, value) : 1;
}

int commGetCommOption(commObj *obj, uint32 index, void *out)
{
    return obj->meth.getCommObjOption ? obj->meth.getCommObjOption(obj, (uint8)index, out) : 1;
}

int32 commGetLastError(commObj *obj)
{
    return obj->meth.getLastError ? obj->meth.getLastError(obj) : 0;
}

// Entry 0 is left out because no method has that number. Calling this after methods were loaded
// forgets their end routines, and their next load counts as a first one.
void initGlobalTerminateTable()
{
    for (int m = 1; m < COMM_TERM_ENTRIES; m++)
        commTerminateFunctionTable[m] = nullptr;
}

// The first object of a method registers for the whole process; later ones find the entry taken
// and get 0. Numbers 1 to 14 are accepted, which keeps the index inside the table.
int commInstallTermFunction(commObj *obj)
{
    if (obj->method == 0 || obj->method >= COMM_TERM_ENTRIES)
        return 0;
    if (commTerminateFunctionTable[obj->method] != nullptr)
        return 0;
    commTerminateFunctionTable[obj->method] = obj->meth.end;
    return 1;
}

void commGlobalTerminate()
{
    // Runs in ascending method number. The end routines get a null object, so they may rely only
    // on process-wide state. With the entries cleared, a later load registers and initializes
    // again.
    for (int m = 1; m < COMM_TERM_ENTRIES; m++) {
        commEndRoutine_t end = commTerminateFunctionTable[m];
        // Cleared first, so that an end routine that ends up here again runs only once.
        commTerminateFunctionTable[m] = nullptr;
        if (end)
            end(nullptr);
    }
}

uint32 sizeofCommInfo()
{
    return COMM_INFO_SIZE;
}

RetCode setCommInfo(commObj *obj, const clientOptions *options, uint32 method)
{
    TRACE(TR_COMMDETAIL, "setCommInfo: Entry: Getting information for communication method %d.\n",
          (int)method);
    commInfo *info = commGetCommInfo(obj);
    // Checked before anything is written, so a refusal leaves the block unchanged. The limit is
    // 12, so method 13 is refused here; unused numbers such as 2 or 10 fall to the default case.
    if (method == 0 || method > COMM_TCPIP_ALT || info == nullptr || options == nullptr)
        return RC_NO_COMM_METHOD;
    switch (method) {
    case COMM_TCPIP:
    case COMM_TCPIP_ALT:
        // The loader writes straight into the object's own block. The call after it is given that
        // same block, which targetBlock recognizes, so nothing is copied a second time.
        TcpLoadOptions(info, options);
        TcpLoadCommObjOptions(obj, info);
        break;
    case COMM_CPIC:
        CpicLoadOptions(info, options);
        CpicLoadCommObjOptions(obj, info);
        break;
    case COMM_IPXSPX:
        IpxLoadOptions(info, options);
        IpxLoadCommObjOptions(obj, info);
        break;
    case COMM_NETBIOS:
        NbLoadOptions(info, options);
        NbLoadCommObjOptions(obj, info);
        break;
    case COMM_NAMEDPIPE:
        NpLoadOptions(info, options);
        NpLoadCommObjOptions(obj, info);
        break;
    case COMM_SHM:
        ShmLoadOptions(info, options);
        ShmLoadCommObjOptions(obj, info);
        break;
    default:
        return RC_NO_COMM_METHOD;
    }
    TRACE(TR_COMMDETAIL, "setCommInfo: Exit.\n");
    return 0;
}
