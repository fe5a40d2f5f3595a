// The root and base steps of a backup operand: the file space's root directory and the base directory of a path/* operand.
#include <cstring>

#include "common/ba/bacmp.h"
#include "common/ba/baobj.h"
#include "common/ba/bawalk.h"
#include "common/ba/dirtree.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/filem/fmspec.h"
#include "common/opt/optobj.h"
#include "common/pol/polbind.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Handles the two directories that stand above a walk's own listing: the file space's root and the
// directory holding the operand's entries. Both steps read the local attributes and let the kind
// of operation decide whether the object goes to the server. ProcBase passes a full incremental to
// baseIncremental, which asks the server first, and the other kinds straight to a compare
// function. The compare functions get their object through spec->fileSpec, so that field points at
// the base directory during the call and is put back afterwards.
static const char trSrcFile[] = "baroot.cpp";

enum { BIND_BACKUP = 0, BIND_INCR = 1, BIND_ARCHIVE = 3 };

RetCode ProcRoot(BackupObj *ba, fileSpec_t *fileSpec, int32 *processed, const nfDate *date,
                 int mode, const char *descr)
{
    *processed = 0;
    if (fileSpec->tsaType == FM_TSA_BINDERY || fileSpec->tsaType == FM_TSA_SSI)
        return 0;
    // The root directory object: empty path, the delimiter as its name.
    fileSpec_t *root = fmNewFileSpec(fileSpec->fs, "", "/");
    if (root == nullptr)
        return RC_NO_MEMORY;
    // fmNewFileSpec was given only the file space, path and name, so the operand's identifiers are
    // carried over by hand before the root is used.
    root->fsID = fileSpec->fsID;
    root->corrEntry = fileSpec->corrEntry;
    root->mountEntry = fileSpec->mountEntry;
    Attrib local;
    memset(&local, 0, sizeof(local));
    RetCode rc = fioGetAttrib(root, &local, 0);
    if (rc != 0) {
        fmDeleteFileSpec(root);
        // A root that is missing or may not be read is skipped, not failed: the answer is 0 with
        // *processed still 0, and the caller goes on with the operand.
        return (rc == RC_FILE_NOT_FOUND || rc == RC_ACCESS_DENIED) ? 0 : rc;
    }
    pbDirBind(sessGetPolicy(ba->sess), &local, mode == BA_MODE_ARCHIVE ? BIND_ARCHIVE : BIND_BACKUP);
    int answer = baNotifyExamined(ba, root, &local);
    if (answer != 0) {
        fmDeleteFileSpec(root);
        return (RetCode)answer;
    }
    int result = 0;
    switch (mode) {
    case BA_MODE_INCR: {
        Attrib server;
        memset(&server, 0, sizeof(server));
        // Without a tree, or with nothing to examine in it, the server attributes stay all zero
        // and the root is compared against those.
        if (ba->dirTree != nullptr && dtStrtExam(ba->dirTree, nullptr))
            dtGetNext(ba->dirTree, DT_NEXT_DIR, &server);
        if (fioCmpRoot(&server, &local, nullptr))
            result = BackupObjToServer(ba, root, 0, &local);
        break;
    }
    case BA_MODE_BYDATE:
        // The local attributes stand on both sides because no server copy is at hand here, which
        // leaves the date as the deciding input.
        if (fioCmpRoot(&local, &local, date))
            result = BackupObjToServer(ba, root, 0, &local);
        break;
    case BA_MODE_SELECTIVE:
        result = BackupObjToServer(ba, root, 0, &local);
        break;
    default: {
        // The archive case frees the root and returns by itself, so its answer skips the mapping
        // below and *processed stays 0.
        RetCode a = tlArchFile(ba->txn, TXN_KIND_ARCHDIR, root, &local, descr);
        fmDeleteFileSpec(root);
        return a;
    }
    }
    fmDeleteFileSpec(root);
    // A result of 0 also covers a root that compared as unchanged, so it counts as processed too;
    // RC_MORE_DATA becomes success without setting *processed.
    if (result == 0)
        *processed = 1;
    else if (result == RC_MORE_DATA)
        result = 0;
    return (RetCode)result;
}

// The directory-services schema object exists only for a target-service type this platform
// never produces.
RetCode ProcNDSSchema(BackupObj *, fileSpec_t *fileSpec, const nfDate *, int, const char *)
{
    if (fileSpec->tsaType != FM_TSA_NW_DIRECTORY)
        return 0;
    return 0;
}

static const char *nodeOption(BackupObj *ba)
{
    clientOptions *o = sessGetOptions(ba->sess);
    return o != nullptr ? o->nodeName : "";
}

// Incremental base step: the server's view of the base directory decides.
static RetCode baseIncremental(BackupObj *ba, backupSpec_t *spec, fileSpec_t *base, int local,
                               Attrib *lAttr, int *result)
{
    // The query works on its own copy, so base keeps its path and name for the insert and the
    // comparison below.
    fileSpec_t *query = fmFileSpecDup(base);
    if (query == nullptr)
        return RC_NO_MEMORY;
    Attrib sAttr;
    ServerAttrib srv;
    memset(&sAttr, 0, sizeof(sAttr));
    RetCode q = hlQryOneObj(ba->sess, LIST_KIND_BACKUP, query, 1, nodeOption(ba), "", 1, &sAttr,
                            &srv, spec->descr);
    fmDeleteFileSpec(query);
    int onServer = q == 0;
    // RC_NOTHING_FOUND is a valid answer meaning the server has no such directory; any other
    // failure ends the step before anything is compared.
    if (q != 0 && q != RC_NOTHING_FOUND)
        return q;
    if (onServer && !local) {
        // Gone locally: everything the server holds below it must be in the tree to be
        // expired, whether or not SUBDIR is on.
        spec->subdir = 1;
        // Unless sendFill can ask for the active directories in one query, subdir 1 makes it read
        // the operand's own directory first and then query everything below it.
        spec->invMode = BA_INV_PERDIR;
        FillDirTree(ba, BA_FILL_DIRS, spec);
    }
    if (onServer && ba->dirTree != nullptr) {
        char full[FIO_MAX_PATH + FIO_ENTRY_NAME_SIZE + 2];
        snprintf(full, sizeof(full), "%s%s", base->hl, base->ll);
        int ins = dtInsDir(ba->dirTree, full, &sAttr, nullptr);
        if (ins == -1 || ins == (int)RC_NO_MEMORY)
            return RC_NO_MEMORY;
    }
    // With the directory on neither side there is nothing to send or expire, so the comparison is
    // skipped.
    if (!onServer && !local) {
        *result = 1;
        return 0;
    }
    fileSpec_t *operand = spec->fileSpec;
    spec->fileSpec = base;
    int advance = CMP_ADV_BOTH;
    // A null name tells the comparison which side is missing: a directory held by the server but
    // gone here arrives with a null local name and base->ll as the server name.
    int rc = CompareIncr(ba, spec, local ? base->ll : nullptr, local ? lAttr : nullptr,
                         onServer ? base->ll : nullptr, &sAttr, 1, CMP_KIND_DIR, &advance);
    spec->fileSpec = operand;
    *result = advance;
    return rc == RC_MORE_DATA ? 0 : (RetCode)rc;
}

RetCode ProcBase(BackupObj *ba, backupSpec_t *spec, const nfDate *date, int *result)
{
    *result = 1;
    fileSpec_t *base = fmFileSpecDup(spec->fileSpec);
    if (base == nullptr)
        return RC_NO_MEMORY;
    fmMoveHLtoLL(base);
    Attrib lAttr;
    memset(&lAttr, 0, sizeof(lAttr));
    int local = fioGetAttrib(base, &lAttr, 0) == 0;
    int func = spec->func;
    // Selective and archive can only send what exists locally. The incremental kinds go on, since
    // a directory missing here may still matter to them.
    if (!local && (func == BA_FUNC_SELECTIVE || func == BA_FUNC_ARCHIVE)) {
        fmDeleteFileSpec(base);
        return 0;
    }
    RetCode rc = 0;
    if (func != BA_FUNC_ARCHIVE)
        rc = (RetCode)baNotifyExamined(ba, base, &lAttr);
    else
        rc = baCountExamined(ba);
    PolicyObject *policy = sessGetPolicy(ba->sess);
    if (rc == 0) {
        int advance = CMP_ADV_LOCAL;
        fileSpec_t *operand = spec->fileSpec;
        int c = 0;
        switch (func) {
        case BA_FUNC_INCR:
            if (local)
                pbDirBind(policy, &lAttr, BIND_INCR);
            rc = baseIncremental(ba, spec, base, local, &lAttr, result);
            break;
        case BA_FUNC_INCRBYDATE:
            if (local)
                pbDirBind(policy, &lAttr, BIND_INCR);
            spec->fileSpec = base;
            // The server side is passed as null, so this comparison has only the local attributes
            // and the date to work with.
            c = ComparePartIncr(ba, spec, base->ll, local ? &lAttr : nullptr, nullptr, nullptr, 1,
                                CMP_KIND_DIR, date, &advance);
            spec->fileSpec = operand;
            *result = advance;
            break;
        default:
            pbDirBind(policy, &lAttr, func == BA_FUNC_ARCHIVE ? BIND_ARCHIVE : BIND_BACKUP);
            spec->fileSpec = base;
            c = CompareSel(ba, spec, base->ll, &lAttr, nullptr, nullptr, 1, CMP_KIND_DIR, nullptr,
                           &advance);
            spec->fileSpec = operand;
            *result = advance;
            break;
        }
        // c carries the answer of the by-date and selective comparisons, where both 0 and
        // RC_MORE_DATA mean success. The full incremental leaves it 0, as baseIncremental has
        // already mapped its own answer into rc.
        if (c != 0 && c != RC_MORE_DATA)
            rc = (RetCode)c;
    }
    fmDeleteFileSpec(base);
    return rc;
}
