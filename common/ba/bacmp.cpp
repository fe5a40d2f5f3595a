// Incremental, by-date and selective comparisons of one name, and the queueing of backups, expiries and directory expiries.
#include "common/ba/bacmp.h"

#include <cstring>

#include "common/ba/baobj.h"
#include "common/ba/dirtree.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cubackvb.h"
#include "common/cu/cuqryresp.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/filem/fmspec.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/pol/polobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/veqmatch.h"

// Decides name by name what a backup sends to the server and what it expires there, and puts the
// resulting items on the transaction list of the backup object. Each Compare routine handles one
// step of a directory merge and sets *advance to say which side moves on. The incremental form
// weighs the local object against the server's copy, the by-date form weighs it against a date,
// and the selective form asks only for the pattern and a fitting object type. Names found only on
// the server lead to expiries, which may first need a query for a directory's files on the same
// session.
static const char trSrcFile[] = "bacmp.cpp";

enum { MATCH_BUF = 260, DIRLIST_POOL_KB = 32, DIRLIST_REPORT_EVERY = 100 };

// Name types of file spaces another kind of client made (directory-service names among them):
// their attribute records do not compare with ours, so such an object is always sent again.
// This platform makes none of them.
static bool attribsNotComparable(uint32 nameSpace)
{
    static const uint32 foreign[] = {6, FM_NAMESPACE_NDS, 9};
    for (uint32 ns : foreign)
        if (nameSpace == ns)
            return true;
    return false;
}

// With caseFlag 0 only the name is raised to upper case: "Notes.txt" is matched as "NOTES.TXT".
// The pattern is passed as it is stored, so a caseless match needs a pattern already in upper
// case.
int IsMatch(BackupObj *ba, const char *name, int caseFlag)
{
    if (ba->pattern == nullptr)
        return 1;
    if (caseFlag == 0) {
        char upper[MATCH_BUF];
        snprintf(upper, sizeof(upper), "%s", name);
        nls.StrUpper(upper);
        return Match(upper, strlen(upper), ba->pattern, strlen(ba->pattern));
    }
    return Match(name, strlen(name), ba->pattern, strlen(ba->pattern));
}

// The pattern counts only for a partial operand; in a full incremental every name passes, whatever
// pattern is still set in ba.
static int matchFor(BackupObj *ba, backupSpec_t *spec, const char *name, int caseFlag)
{
    if (spec->fullIncr == 0 && !IsMatch(ba, name, caseFlag))
        return 0;
    return 1;
}

// Null when the object has no class entry or its class has no backup copy group. Callers must test
// for it before they read frequency, mode or cgId.
static bcgEntry_t *backupGroup(const Attrib *attr)
{
    return attr->mcEntry != nullptr ? attr->mcEntry->bcg : nullptr;
}

// The class id the policy set names as its default.
static uint32 defaultClassId(BackupObj *ba)
{
    PolicyObject *pol = sessGetPolicy(ba->sess);
    polHdr_t *hdr = pol != nullptr ? psqGetPolHdr(pol, PSQ_PRIMARY) : nullptr;
    return hdr != nullptr ? hdr->defaultMCId : 0;
}

// The walk names the local object in the backup specification's file specification before it
// compares, so queueing takes that one (the transaction list copies it).
static fileSpec_t *objectSpec(backupSpec_t *spec, const char *)
{
    return spec->fileSpec;
}

// The sign drives the merge, so both lists must be sorted the way this compares: with local "b"
// against server "a" the result is positive and "a" is taken as gone locally. A null name stands
// for a side that has run out.
static int compareNames(const char *lName, const char *sName, int caseFlag)
{
    if (lName == nullptr)
        return 1;                  // server only
    if (sName == nullptr)
        return -1;                 // local only
    return caseFlag == 1 ? nls.StrCmp(lName, sName) : nls.StriCmp(lName, sName);
}

// Handles a name the server has and the local directory has not. The tree's entries are expired by
// the callback chosen here: one object at a time when files are in the tree too, else each
// directory together with the files the server lists for it.
static int expireVanished(BackupObj *ba, backupSpec_t *spec, const char *sName, Attrib *sAttr,
                          int kind, int match)
{
    fileSpec_t *fs = spec->fileSpec;
    // Files loaded up front are in the tree; otherwise each directory's are asked for.
    const bool upFront = spec->invMode == BA_INV_FILESPACE || spec->invMode == BA_INV_SUBTREE;
    dtWalkCallback_t expire = upFront ? baDeleteObjOnServer : DeleteDirOnServer;
    if (kind == CMP_KIND_DIR) {
        int rc = 0;
        // The walk below the directory does not ask for match; match guards only the directory's
        // own expiry. That one is queued last, and not at all when the walk fails.
        if (ba->dirTree != nullptr)
            rc = dtWalk(ba->dirTree, fs->hl, sName, expire, ba);
        if (rc == 0 && match)
            rc = expire(ba, fs->fsID, fs->fs, fs->hl, sName, sAttr);
        return rc;
    }
    return match ? baDeleteObjOnServer(ba, fs->fsID, fs->fs, fs->hl, sName, sAttr) : 0;
}

// The name exists on both sides: send it again, update its attributes, rebind it to another class,
// or leave it alone.
static int bothSides(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                     const char *sName, Attrib *sAttr, int caseFlag, int kind)
{
    // Without local attributes nothing can be compared. Returning 0 queues nothing, so the
    // server's copy stays and the merge goes on.
    if (lAttr == nullptr) {
        TRACE_NLS(TR_INCR, 21811, kind == CMP_KIND_DIR ? "DIR" : "FILE", lName);
        return 0;
    }
    fileSpec_t *obj = objectSpec(spec, lName);
    int rc = 0;
    bcgEntry_t *bcg = backupGroup(lAttr);
    // This case is settled before the pattern is looked at. A server copy with neither a class
    // entry nor a class id is left as it is.
    if (bcg == nullptr) {
        // No backup copy group for the local class: keep the server's copy under the default.
        if (sAttr->mcEntry != nullptr || sAttr->mcId != 0)
            rc = (int)tlBackRebind(ba->txn, obj, sAttr, defaultClassId(ba));
        return rc;
    }
    int match = matchFor(ba, spec, lName, caseFlag);
    int attrs = fioCmpAttribs(sAttr, lAttr, nullptr);
    uint32 ns = spec->fileSpec->nameSpace;
    if (attribsNotComparable(ns))
        attrs = ATTRIBS_BACKUP;
    // A caseless comparison pairs "Readme" with "README". The spelling differs, so the object is
    // sent again even when its attributes agree.
    if (caseFlag == 0 && strcmp(lName, sName) != 0) {
        TRACE(TR_FIOATTRIBS, "File names don't compare!, client= %s, server= %s \n", lName, sName);
        attrs = ATTRIBS_BACKUP;
    }
    lAttr->cgId = bcg->cgId;
    nfDate today;
    // The age of the copy is counted from the server's date, not from the local clock.
    sessGetDate(&today, ba->sess, SATTR_SERVERDATE);
    uint16 days = dateSub(&today, &sAttr->date);
    // Mode 2 sends even unchanged objects, but the frequency holds for both modes. With frequency
    // 3 and a copy 2 days old, changed content waits: 2 >= 3 fails, and the branch below can then
    // only rebind the class.
    if (days >= bcg->frequency && (attrs == ATTRIBS_BACKUP || bcg->mode == 2) && match) {
        rc = BackupObjToServer(ba, obj, 0, lAttr);
    } else if (match) {
        // Both items can be queued for one object: with changed attributes and class 5 locally
        // against 3 on the server, an attribute update goes first, then a rebind to 5. A failed
        // update leaves out the rebind.
        if (attrs == ATTRIBS_UPDATE)
            rc = (int)tlBackObj(ba->txn, TXN_KIND_UPDATTR, obj, lAttr);
        if (rc == 0 && lAttr->mcId != sAttr->mcId)
            rc = (int)tlBackRebind(ba->txn, obj, lAttr, lAttr->mcId);
    }
    return rc;
}

// *advance is set on every path, also when nothing is queued or a code is returned, so the merge
// can tell which side was dealt with.
int CompareIncr(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                const char *sName, Attrib *sAttr, int caseFlag, int kind, int *advance)
{
    int order = compareNames(lName, sName, caseFlag);
    TRACE_NLS(TR_INCR, 21810, lName != nullptr ? lName : "", sName != nullptr ? sName : "",
              order);
    if (order == 0) {
        *advance = CMP_ADV_BOTH;
        return bothSides(ba, spec, lName, lAttr, sName, sAttr, caseFlag, kind);
    }
    if (order < 0) {
        *advance = CMP_ADV_LOCAL;
        int match = matchFor(ba, spec, lName, caseFlag);
        if (lAttr == nullptr) {
            TRACE_NLS(TR_INCR, 21813, lName);
            return 0;
        }
        if (!match)
            return 0;
        // There is no server copy to measure an age from, so neither frequency nor attributes are
        // weighed for a new object.
        return BackupObjToServer(ba, objectSpec(spec, lName), 0, lAttr);
    }
    *advance = CMP_ADV_SERVER;
    return expireVanished(ba, spec, sName, sAttr, kind, matchFor(ba, spec, sName, caseFlag));
}

// Works without the server's side: nothing is expired or rebound here and the copy group's
// frequency is not asked. Only the local list advances.
int ComparePartIncr(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                    const char *, Attrib *, int caseFlag, int, const nfDate *lastIncr,
                    int *advance)
{
    *advance = CMP_ADV_LOCAL;
    if (lAttr == nullptr) {
        TRACE_NLS(TR_INCR, 21813, lName);
        return 0;
    }
    bcgEntry_t *bcg = backupGroup(lAttr);
    if (bcg == nullptr)
        return 0;
    if (!matchFor(ba, spec, lName, caseFlag))
        return 0;
    int send = bcg->mode == 2;
    if (!send) {
        nfDate mtime;
        fioAttrToNfdate(lAttr, &mtime, 1);
        // Without a date everything is sent. Otherwise the modification time must be strictly
        // later than lastIncr; an equal one is skipped.
        send = lastIncr == nullptr || dateCmp(&mtime, lastIncr) > 0;
        TRACE(TR_INCR, "Compare last incr %s %s vs. date of %s %s %s", spec->fileSpec->hl, lName,
              "", "", send ? " = send\n" : " = skip\n");
    }
    if (!send)
        return 0;
    lAttr->cgId = bcg->cgId;
    fileSpec_t *obj = objectSpec(spec, lName);
    return BackupObjToServer(ba, obj, 0, lAttr);
}

// For a selective backup the subkind is tested before the kind, so a link or mount object keeps
// its own item kind even if its type also says directory. An archive makes no such distinction:
// whatever is not a directory becomes a file item, and deleteFiles picks which of the two.
static int selectedKind(backupSpec_t *spec, uint16 type)
{
    uint16 sub = OBJ_SUBKIND(type);
    if (spec->func == BA_FUNC_SELECTIVE) {
        if (sub == OBJ_SUB_LINK)
            return TXN_KIND_SYMLINK;
        if (sub == OBJ_SUB_MOUNT_OBJ)
            return TXN_KIND_MOUNTPOINT;
        if (OBJ_KIND(type) == OBJ_KIND_DIR)
            return TXN_KIND_DIR;
        return TXN_KIND_FILE;
    }
    if (OBJ_KIND(type) == OBJ_KIND_DIR)
        return TXN_KIND_ARCHDIR;
    return spec->deleteFiles ? TXN_KIND_ARCHFILE2 : TXN_KIND_ARCHFILE;
}

int CompareSel(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr, const char *,
               Attrib *, int caseFlag, int, const nfDate *, int *advance)
{
    *advance = CMP_ADV_LOCAL;
    // Calls IsMatch directly, not matchFor, so the pattern applies here whatever fullIncr says.
    if (!IsMatch(ba, lName, caseFlag)) {
        TRACE_NLS(TR_GENERAL, 21963, lName);
        return 0;
    }
    if (lAttr == nullptr) {
        TRACE_NLS(TR_INCR, 21813, lName);
        return 0;
    }
    uint16 type = lAttr->objType;
    uint16 sub = OBJ_SUBKIND(type);
    int selectable = (sub == OBJ_SUB_PLAIN || sub == OBJ_SUB_MOUNT_OBJ || sub == OBJ_SUB_LINK) &&
                     OBJ_KIND(type) != OBJ_KIND_OTHER && (type & OBJ_MARK_OTHER) == 0;
    fileSpec_t *obj = objectSpec(spec, lName);
    int rc = 0;
    if (selectable) {
        // Set before queueing, so the operand counts as processed even when the list then refuses
        // the item.
        spec->processed = 1;
        int kind = selectedKind(spec, type);
        if (spec->func == BA_FUNC_ARCHIVE)
            rc = (int)tlArchFile(ba->txn, kind, obj, lAttr, spec->descr);
        else
            rc = (int)tlBackObj(ba->txn, kind, obj, lAttr);
        // RC_TXN_NOT_QUEUED is returned like other codes but leaves out this trace.
        if (rc != 0 && rc != RC_TXN_NOT_QUEUED)
            TRACE_NLS(TR_GENERAL, 21965, spec->func == BA_FUNC_ARCHIVE ? "Archive" : "Backup",
                      lName);
    } else {
        TRACE_NLS(TR_GENERAL, 21964, lName);
        // A link loop is reported as a failed file, while other unfit types are only traced. rc
        // stays 0 either way. The block lives on this stack, so the receiver may use it only
        // during the call.
        if (sub == OBJ_SUB_LOOP) {
            TxnBlock block;
            memset(&block, 0, sizeof(block));
            block.kind = TXN_KIND_FILE;
            block.fileSpec = obj;
            block.attrib = *lAttr;
            block.rc = RC_TOO_MANY_LINKS;
            baNotify(ba, TXN_NOTIFY_FAILED, &block);
        }
    }
    return rc;
}

// The owner of a directory when the server cannot tell owners apart itself.
static int ownedBySession(BackupObj *ba, const Attrib *attrib)
{
    const char *owner = sessGetString(ba->sess, SATTR_OWNER);
    // A session without an owner name counts every directory as its own.
    if (owner == nullptr || owner[0] == '\0')
        return 1;
    // If no lookup fills the name it stays empty, which cannot equal the non-empty owner, so the
    // directory counts as someone else's.
    char name[256] = "";
    idObject *ids = tlGetIdObject(ba->txn);
    if (attrib->fsKind == ATTR_FSKIND_DFS)
        fioUnixNumToName(attrib->dep.uid, name);
    else if (ids != nullptr)
        ids->idObjGetName(ids, attrib->dep.uid, name, sizeof(name), 0);
    return strcmp(name, owner) == 0;
}

int BackupObjToServer(BackupObj *ba, fileSpec_t *fileSpec, int, Attrib *attrib)
{
    uint16 type = attrib->objType;
    uint16 sub = OBJ_SUBKIND(type);
    uint16 kind = OBJ_KIND(type);
    // A directory of another owner is passed over with 0, the same code as for a queued one. Links
    // and mount objects are not held to this test.
    if (!sessTestFuncMap(ba->sess, 6) && kind == OBJ_KIND_DIR && sub != OBJ_SUB_LINK &&
        sub != OBJ_SUB_MOUNT_OBJ && !ownedBySession(ba, attrib))
        return 0;
    switch (sub) {
    case OBJ_SUB_PLAIN:
        if (kind == OBJ_KIND_DIR)
            return (int)tlBackObj(ba->txn, TXN_KIND_DIR, fileSpec, attrib);
        if (kind == OBJ_KIND_FILE || kind == OBJ_KIND_SPECIAL)
            return (int)tlBackObj(ba->txn, TXN_KIND_FILE, fileSpec, attrib);
        // A plain object of some other kind leaves the switch, is traced and ends in RC_MORE_DATA
        // with nothing queued.
        break;
    case OBJ_SUB_LINK:
        return (int)tlBackObj(ba->txn, TXN_KIND_SYMLINK, fileSpec, attrib);
    case OBJ_SUB_MOUNT_OBJ:
        return (int)tlBackObj(ba->txn, TXN_KIND_MOUNTPOINT, fileSpec, attrib);
    case OBJ_SUB_MOUNT:
    case OBJ_SUB_AUTOMOUNT: {
        // The mount point's directory is queued, yet success is turned into RC_MORE_DATA. That
        // code therefore does not tell a caller that nothing was queued.
        int rc = (int)tlBackObj(ba->txn, TXN_KIND_DIR, fileSpec, attrib);
        return rc == 0 ? (int)RC_MORE_DATA : rc;
    }
    default:
        break;
    }
    TRACE_NLS(TR_INCR, 21809, fmGetFullName(fileSpec));
    return RC_MORE_DATA;
}

int baDeleteObjOnServer(void *data, uint32 fsID, const char *fs, const char *hl, const char *ll,
                        Attrib *attrib)
{
    BackupObj *ba = (BackupObj *)data;
    if (attrib->mcId == 0)
        return 0;                  // the server keeps objects without a class forever
    fileSpec_t *obj = fmNewFileSpec(fs, hl, ll);
    if (obj == nullptr)
        return RC_NO_MEMORY;
    // The specification is built from names alone, so the file space id has to be set before
    // queueing.
    obj->fsID = fsID;
    int rc = (int)tlBackObj(ba->txn, TXN_KIND_EXPIRE, obj, attrib);
    fmDeleteFileSpec(obj);
    return rc;
}

// Expires the files the server lists for the directory, then the directory itself. The first
// failure ends it, so a directory is not expired after one of its files failed.
int DeleteDirOnServer(void *data, uint32 fsID, const char *fs, const char *hl, const char *ll,
                      Attrib *attrib)
{
    BackupObj *ba = (BackupObj *)data;
    int32 pool = mpCreate(DIRLIST_POOL_KB);
    if (pool < 0)
        return RC_NO_MEMORY;
    // The directory's full path is hl followed by ll: "/home" and "/ann" need 5 + 4 + 1 = 10 bytes
    // with the terminator.
    size_t pathLen = strlen(hl) + strlen(ll) + 1;
    char *path = (char *)mpAlloc(pool, (int32)pathLen);
    fileSpec_t *dir = path != nullptr ? fmMPNewFileSpec(pool, nullptr, fs, "", "") : nullptr;
    if (dir == nullptr) {
        mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    snprintf(path, pathLen, "%s%s", hl, ll);
    int rc = (int)fmSetPathName(dir, path);
    dir->fsID = fsID;
    dirEntry_t *list = nullptr;
    if (rc == 0)
        rc = (int)GetServerDirList(ba, pool, dir, &list);
    for (dirEntry_t *e = list; rc == 0 && e != nullptr; e = (dirEntry_t *)e->link.next)
        rc = baDeleteObjOnServer(ba, fsID, fs, path, e->name, &e->attrib);
    // This frees path, dir and the whole list at once, which is why the last expiry uses the
    // caller's hl and ll.
    mpDestroy(pool);
    if (rc != 0)
        return rc;
    return baDeleteObjOnServer(ba, fsID, fs, hl, ll, attrib);
}

// On failure *list may hold the entries read so far, so look at the code before using it. Entries
// belong to pool and are not freed one by one.
RetCode GetServerDirList(BackupObj *ba, int32 pool, fileSpec_t *dir, dirEntry_t **list)
{
    *list = nullptr;
    Sess_o *sess = ba->sess;
    const char *owner = sessGetString(sess, SATTR_OWNER);
    if (owner == nullptr || owner[0] == '\0')
        owner = "*";
    RetCode rc = cuBeginTxn(sess);
    if (rc != 0) {
        TRACE_NLS(TR_TXN, 21814, (int)rc);
        return rc;
    }
    const char *hl = dir->hl;
    if (hl != nullptr && hl[0] == dir->dirDelimiter && hl[1] == '\0')
        hl = "";
    fileSpec_t *query = fmMPNewFileSpec(pool, nullptr, dir->fs, hl, "/*");
    if (query == nullptr)
        return RC_NO_MEMORY;
    query->fsID = dir->fsID;
    rc = cuBackQry(sess, sessGetString(sess, SATTR_NODENAME), query, 1, 0, 0, owner, 1, 2,
                   nullptr);
    if (rc != 0) {
        TRACE_NLS(TR_GENERAL, 21815, (int)rc);
        return rc;
    }
    uint32 count = 0;
    for (;;) {
        char path[FIO_MAX_PATH + 2];
        char name[FIO_ENTRY_NAME_SIZE];
        Attrib attrib;
        ServerAttrib sAttr;
        uint32 fsID = 0;
        memset(&attrib, 0, sizeof(attrib));
        rc = cuGetBackQryResp(sess, &fsID, path, sizeof(path), name, sizeof(name), &attrib,
                              &sAttr);
        if (rc != 0)
            break;
        // Asks before entries 0, 100, 200 and so on whether to go on. Another answer becomes the
        // return code, after the rest of the reply is flushed so that it is not taken for the
        // answer to a later request.
        if (count % DIRLIST_REPORT_EVERY == 0) {
            txnTimerReport_t report;
            memset(&report, 0, sizeof(report));
            report.kind = TXN_REPORT_READ;
            int answer = baNotify(ba, TXN_NOTIFY_TIMER, &report);
            if (answer != BA_NOTIFY_GO_ON) {
                TRACE_NLS(TR_GENERAL, 21805, answer);
                cuFlushServerStream(sess);
                return (RetCode)answer;
            }
        }
        count++;
        size_t nameLen = strlen(name);
        // The name is stored inside the entry, so each one is sized for its own name.
        uint32 len = dirEntryLength(nameLen);
        dirEntry_t *e = (dirEntry_t *)mpAlloc(pool, (int32)len);
        if (e == nullptr) {
            cuFlushServerStream(sess);
            return RC_NO_MEMORY;
        }
        memset(e, 0, len);
        e->attrib = attrib;
        memcpy(e->name, name, nameLen + 1);
        e->link.next = (ChainLink *)*list;
        *list = e;
    }
    // Both codes are a normal end. A directory without files on the server gives 0 and a null
    // list.
    if (rc == RC_FINISHED || rc == RC_NOTHING_FOUND) {
        TRACE_NLS(TR_INCR, 21817, count);
        return 0;
    }
    return rc;
}
