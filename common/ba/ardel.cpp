// Archive delete: one ArchDel item per listed archive copy, in transactions bounded like a backup's.
#include "common/ba/ardel.h"
#include "common/ba/restrun.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/mem/hashtab.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "ardel.cpp";

// One ArchDel item for entry, named as the entry's copy is named on the server.
static RetCode queueEntry(Transaction *txn, const char *fsName, restEntry_t *entry)
{
    fileSpec_t *fs = fmNewFileSpec(fsName, entry->path, entry->name);
    if (fs == nullptr)
        return RC_NO_MEMORY;
    fmSetfsID(fs, entry->fsID);
    RetCode rc = tlArchDel(txn, fs, &entry->attrib, entry->versId);
    fmDeleteFileSpec(fs);
    return rc;
}

RetCode rpDoArDel(RestoreObj *obj, restSpec_t *spec, txnNotify_t notify, void *cbData)
{
    if (obj->busy)  // in another run
        return RC_BAD_PSWD_LENGTH;
    if (obj->numEntries == 0)
        return RC_OK;
    obj->busy = 1;
    if (obj->hashTable != nullptr) {
        hsDestroyTable(obj->hashTable);
        obj->hashTable = nullptr;
    }
    TRACE_NLS(TR_GENERAL, 20326, (unsigned)obj->numEntries);

    RetCode rc = RC_OK;
    Sess_o *sess = obj->sess;
    Transaction *txn = tlNewTransaction(sess, notify, 0, cbData);
    if (txn == nullptr) {
        rc = RC_NO_MEMORY;
    } else {
        clientOptions *o = sess != nullptr ? sess->sessGetOptions(sess) : nullptr;
        uint32 byteLimit = o != nullptr ? (uint32)o->txnbytelimit : 0;
        uint8 verbose = o != nullptr ? (uint8)(o->verbose & 0xFF) : 0;
        // No item room (a sign-on that allowed no items per transaction) is no list at all.
        if (tlInitialzeEx(txn, byteLimit, sessGetUint16(sess, SATTR_ITEMLIMIT), verbose) ==
            nullptr) {
            rc = RC_NO_MEMORY;
        } else {
            tlSetTxnType(txn, TXN_TYPE_ARCHDEL);
            rc = tlInit(txn);
        }
    }
    const char *fsName = spec != nullptr && spec->source != nullptr ? spec->source->fs : "";
    for (uint32 i = 0; rc == RC_OK && i < obj->numEntries; i++) {
        // Each member of a hard-link group is an archive copy of its own on the server.
        for (restEntry_t *e = obj->entries[i]; e != nullptr && rc == RC_OK; e = e->nextLink)
            if (!e->done)
                rc = queueEntry(txn, fsName, e);
    }
    if (rc == RC_OK && txn != nullptr)
        rc = tlEnd(txn);

    obj->busy = 0;
    rpAbort(obj, spec);
    if (txn != nullptr)
        tlDeleteTransaction(txn);
    obj->numEntries = 0;
    obj->capacity = 0;
    if (rc != RC_OK && (Trace[TR_GENERAL] || Trace[TR_TXN]))
        trNlsPrintf(trSrcFile, __LINE__, 20327, (int)rc);
    return rc;
}
