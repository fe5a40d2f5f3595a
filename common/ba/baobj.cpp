// The backup object: its transaction list, notify answers, the Ping of long walks and the default specification.
#include "common/ba/baobj.h"

#include <cstring>

#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cucvt.h"
#include "common/cu/cusignon.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Ties a session, a notify callback and a transaction list into one object. baResetBAObj swaps in
// a fresh list for the next operation but keeps the session and the pattern. The callback data is
// handed to both the object, where baNotify reads it, and the list made by newList, so the two
// must change together.
static const char trSrcFile[] = "baobj.cpp";


static Transaction *newList(Sess_o *sess, txnNotify_t notifyFunc, void *cbData)
{
    Transaction *txn = tlNewTransaction(sess, notifyFunc, 0, cbData);
    if (txn == nullptr)
        return nullptr;
    clientOptions *o = sessGetOptions(sess);
    uint32 byteLimit = o != nullptr ? (uint32)o->txnbytelimit : 0;
    uint8 verbose = o != nullptr ? (uint8)(o->verbose & 0xFF) : 0;
    tlInitialzeEx(txn, byteLimit, sessGetUint16(sess, SATTR_ITEMLIMIT), verbose);
    return txn;
}

BackupObj *baNewBackupObj(Sess_o *sess, txnNotify_t notifyFunc, void *cbData)
{
    BackupObj *ba = (BackupObj *)HV_CALLOC(1, sizeof(BackupObj));
    if (ba == nullptr)
        return nullptr;
    ba->sess = sess;
    ba->notifyFunc = notifyFunc;
    ba->cbData = cbData;
    ba->txn = newList(sess, notifyFunc, cbData);
    // An object without its list is given back at once, so the caller gets either a complete
    // object or null.
    if (ba->txn == nullptr) {
        HV_FREE(ba);
        return nullptr;
    }
    return ba;
}

void baDeleteBackupObj(BackupObj *ba)
{
    if (ba == nullptr)
        return;
    if (ba->pattern != nullptr)
        HV_FREE(ba->pattern);
    if (ba->txn != nullptr)
        tlDeleteTransaction(ba->txn);
    HV_FREE(ba);
}

void baResetBAObj(BackupObj *ba, void *cbData)
{
    ba->pingCount = 0;
    // Only the pointer is cleared; nothing here frees the tree.
    ba->dirTree = nullptr;
    if (ba->txn != nullptr)
        tlDeleteTransaction(ba->txn);
    ba->txn = newList(ba->sess, ba->notifyFunc, cbData);
    if (ba->txn == nullptr)
        TRACE(TR_GENERAL, "baResetBAObj: no memory for a new transaction list\n");
    ba->cbData = cbData;
}

void *baGetCallbackDataP(BackupObj *ba)
{
    return ba->cbData;
}

backupSpec_t *baInitDefaultSpec(backupSpec_t *spec, fileSpec_t *fileSpec, int32 func)
{
    memset(spec, 0, sizeof(*spec));
    spec->fileSpec = fileSpec;
    spec->func = func;
    spec->sparseFill = 1;
    spec->invMode = BA_INV_PERDIR;
    return spec;
}

void baSetCompressStates(BackupObj *ba, uint8 flag, int compressAlways)
{
    if (ba->txn != nullptr)
        tlSetCompressStates(ba->txn, flag, compressAlways);
}

RetCode baSetPattern(BackupObj *ba, const char *name)
{
    size_t len = strlen(name);
    char *copy = (char *)HV_MALLOC(len + 1);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    memcpy(copy, name, len + 1);
    // The length leaves out the closing zero byte, which was copied above but is not encoded.
    EncodePattern((uint8 *)copy, (int32)len);
    // The old pattern goes only once the new copy is ready, so running out of memory leaves the
    // previous pattern in force.
    if (ba->pattern != nullptr)
        HV_FREE(ba->pattern);
    ba->pattern = copy;
    return 0;
}

int baNotify(BackupObj *ba, int id, void *data)
{
    if (ba->notifyFunc == nullptr)
        return BA_NOTIFY_GO_ON;
    return ba->notifyFunc(id, data, ba->cbData);
}

RetCode baCountExamined(BackupObj *ba)
{
    // Counting from 0, calls 1 to 500 return here; call 501 clears the counter and pings, and the
    // count starts over even if that Ping fails.
    if (++ba->pingCount <= BA_PING_EVERY)
        return 0;
    ba->pingCount = 0;
    return cuPing(ba->sess);
}
