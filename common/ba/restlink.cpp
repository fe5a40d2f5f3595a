// Links on restore: hard-link groups completed by link or from their own data, symbolic links fetched with their own retrieve and created under a temporary name, and the registration of hard-linked objects.
#include "common/ba/restlink.h"
#include <cstring>
#include "common/ba/restbld.h"
#include "common/ba/restdtime.h"
#include "common/ba/restwrite.h"
#include "common/com/sessobj.h"
#include "common/cu/curestvb.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/fio/fiohandle.h"
#include "common/mem/hashtab.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restlink.cpp";

// Copy type of backup copies in ObjRtrv.
enum { RTRV_BACKUP = 11, RTRV_MOUNT_WAIT = 2, RTRV_NO_MOUNT_WAIT = 1 };
// EndObjData status: the server has no data for the object.
enum { STATUS_NO_DATA = 5 };
// Room of a link target (the system's longest path).
enum { TARGET_SIZE = 4096 };

fileSpec_t *GetDestName(restEntry_t *e)
{
    return fmNewFileSpec(e->destFs, e->destPath != nullptr ? e->destPath : e->path,
                         e->destName != nullptr ? e->destName : e->name);
}

int rpCreateSymlink(const char *target, const char *linkName, uint32 mode, size_t trustedLen)
{
    return psSymlinkBeneath(target, linkName, trustedLen, mode & 0777);
}

// ---- hard links ----

static RetCode restoreFromData(RestoreObj *obj, restSpec_t *spec, restEntry_t *m)
{
    RetCode rc;
    do
        rc = obj->runOps->processFile(obj, spec, m);
    while (rc == RR_RETRY || rc == MOUNT_RETRY);
    rcSetOverWrite(spec);
    m->done = 1;
    return rc;
}

// Restoring and Restored for a member that is a link now.
static RetCode reportLinked(RestoreObj *obj, restEntry_t *m)
{
    if (m->done)
        return RC_OK;
    int ans = rmNotify(obj, RN_RESTORING, 0);
    if (ans == RR_CONTINUE)
        ans = rmNotify(obj, RN_RESTORED, 0);
    m->done = 1;
    return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
}

// Makes mSpec another name of sSpec's file. The member's directory is made when the list has
// not restored it yet; an existing member is replaced only by renaming a complete link over
// it, never by removing it first. 0, or the error of the last step (the caller then falls back
// to the member's own data).
static RetCode linkMember(fileSpec_t *sSpec, const char *sName, fileSpec_t *mSpec,
                          const char *mName, int replace)
{
    size_t sTrust = fioFileSpacePartLen(sSpec, sName), mTrust = fioFileSpacePartLen(mSpec, mName);
    if (!replace) {
        int err = psLinkBeneath(sName, sTrust, mName, mTrust);
        if (err == 0)
            return RC_OK;
        if (TransErrno(err, "HardLinkRestore:link") != RC_FILE_NOT_FOUND)
            return RC_UNKNOWN_ERROR;
        fileSpec_t *dir = fmFileSpecDup(mSpec);
        if (dir == nullptr)
            return RC_NO_MEMORY;
        RetCode rc = fmSetFileName(dir, "");
        if (rc == RC_OK)
            rc = fioMkDirPath(dir, nullptr);
        fmDeleteFileSpec(dir);
        if (rc != RC_OK)
            return rc;
        return psLinkBeneath(sName, sTrust, mName, mTrust) == 0 ? RC_OK : RC_UNKNOWN_ERROR;
    }
    fileSpec_t *temp = rcNewTempSpec(mSpec);
    const char *tName = temp != nullptr ? fmGetFullName(temp) : nullptr;
    RetCode rc = tName == nullptr ? RC_NO_MEMORY : RC_OK;
    if (rc == RC_OK && psLinkBeneath(sName, sTrust, tName, mTrust) != 0)
        rc = RC_UNKNOWN_ERROR;
    if (rc == RC_OK && psRenameBeneath(tName, mName, mTrust, 0) != 0) {
        psUnlinkBeneath(tName, mTrust);
        rc = RC_UNKNOWN_ERROR;
    }
    fmDeleteFileSpec(temp);
    return rc;
}

RetCode HardLinkRestore(RestoreObj *obj, restSpec_t *spec, restEntry_t *first, RetCode firstResult)
{
    if (obj->runOps == nullptr || first == nullptr)
        return RC_INVALID_PARM;
    // The links change their directories as any new name does; times due go back before, as
    // they did after each object.
    rcFlushParentTimes();
    restEntry_t *source = first;
    RetCode result = firstResult;
    restEntry_t *m = first->nextLink;
    if (result != RC_OK) {
        // The first member restored from its own data becomes the link source.
        for (; m != nullptr; m = m->nextLink) {
            if (m->done)
                continue;
            result = restoreFromData(obj, spec, m);
            if (result == RC_OK) {
                source = m;
                m = m->nextLink;
                break;
            }
        }
        if (result != RC_OK)
            return result;
    }
    for (; m != nullptr; m = m->nextLink) {
        if (m == source)
            continue;
        obj->runOps->setupCallback(obj, spec, m);
        fileSpec_t *mSpec = GetDestName(m);
        fileSpec_t *sSpec = GetDestName(source);
        const char *mName = mSpec != nullptr ? fmGetFullName(mSpec) : nullptr;
        const char *sName = sSpec != nullptr ? fmGetFullName(sSpec) : nullptr;
        bool endGroup = false;
        Attrib ma, sa;
        if (mName == nullptr || sName == nullptr) {
            result = RC_NO_MEMORY;
        } else if (!rcIsSafeDestName(mSpec) || !rcIsSafeDestName(sSpec)) {
            result = rcCheckDestName(obj, rcIsSafeDestName(mSpec) ? sSpec : mSpec);
            m->done = 1;
        } else if (fioGetAttrib(mSpec, &ma, 0) == RC_OK && fioGetAttrib(sSpec, &sa, 0) == RC_OK) {
            if (!(ma.objType & OBJ_HARDLINKED) || ma.dep.inode != sa.dep.inode) {
                // Another file is there: with replacing allowed it becomes a name of the
                // group's file again, so the group keeps its links.
                if (spec->replaceMode != RM_OVERWRITE_NO && strcmp(mSpec->fs, sSpec->fs) == 0 &&
                    linkMember(sSpec, sName, mSpec, mName, 1) == RC_OK)
                    result = reportLinked(obj, m);
                else
                    result = restoreFromData(obj, spec, m);
            } else if (spec->replaceMode != RM_OVERWRITE_NO || m->done) {
                result = reportLinked(obj, m);
            } else if (spec->replace == RM_REPLACE_NO) {
                result = RC_OK;
            } else {
                obj->cbData->destSpec = mSpec;
                int ans = rmNotify(obj, RN_FILE_EXISTS, 0);
                switch (ans) {
                case RR_REPLACE:
                    result = reportLinked(obj, m);
                    break;
                case RR_REPLACE_ALL:
                    spec->replaceMode = RM_OVERWRITE_YES;
                    result = reportLinked(obj, m);
                    break;
                case RR_SKIP:
                    result = RC_OK;
                    break;
                case RR_SKIP_ALL:
                    result = RC_OK;
                    endGroup = true;
                    break;
                default:
                    result = (RetCode)ans;
                    break;
                }
            }
        } else if (strcmp(mSpec->fs, sSpec->fs) == 0 &&
                   linkMember(sSpec, sName, mSpec, mName, 0) == RC_OK) {
            result = reportLinked(obj, m);
        } else {
            result = restoreFromData(obj, spec, m);
        }
        fmDeleteFileSpec(mSpec);
        fmDeleteFileSpec(sSpec);
        if (endGroup)
            break;
    }
    return result;
}

// ---- symbolic links ----

// Makes the link under a temporary name beside linkSpec; a missing directory is made once.
static RetCode makeTempLink(const char *target, fileSpec_t *linkSpec, uint32 mode,
                            fileSpec_t **tempOut)
{
    *tempOut = nullptr;
    for (int attempt = 0; attempt < 2; attempt++) {
        fileSpec_t *temp = rcNewTempSpec(linkSpec);
        const char *name = temp != nullptr ? fmGetFullName(temp) : nullptr;
        if (name == nullptr) {
            fmDeleteFileSpec(temp);
            return RC_NO_MEMORY;
        }
        int err = rpCreateSymlink(target, name, mode, fioFileSpacePartLen(temp, name));
        if (err == 0) {
            *tempOut = temp;
            return RC_OK;
        }
        fmDeleteFileSpec(temp);
        RetCode rc = psSymlinkErrorCode(err, target);
        TRACE(TR_FILEOPS, "RestoreSymLink: symlink failed, errno = %d, rc = %u\n", err, (unsigned)rc);
        if (rc != RC_PATH_NOT_FOUND || attempt > 0)
            return rc;
        fileSpec_t *dir = fmFileSpecDup(linkSpec);
        if (dir == nullptr)
            return RC_NO_MEMORY;
        fmSetFileName(dir, "");
        RetCode mrc = fioMkDirPath(dir, nullptr);
        fmDeleteFileSpec(dir);
        if (mrc != RC_OK)
            return rc;
    }
    return RC_PATH_NOT_FOUND;
}

static RetCode commitLink(fileSpec_t *temp, fileSpec_t *linkSpec, int noReplace)
{
    const char *from = fmGetFullName(temp);
    const char *to = fmGetFullName(linkSpec);
    if (from == nullptr || to == nullptr)
        return RC_NO_MEMORY;
    int err = psRenameBeneath(from, to, fioFileSpacePartLen(linkSpec, to), noReplace);
    if (err == 0)
        return RC_OK;
    const char *tname = fmGetFullName(temp);
    if (tname != nullptr)
        psUnlinkBeneath(tname, fioFileSpacePartLen(temp, tname));
    return TransErrno(err, "rename");
}

static void dropTemp(fileSpec_t **temp)
{
    if (*temp == nullptr)
        return;
    const char *name = fmGetFullName(*temp);
    if (name != nullptr)
        psUnlinkBeneath(name, fioFileSpacePartLen(*temp, name));
    fmDeleteFileSpec(*temp);
    *temp = nullptr;
}

RetCode rpPlaceSymlink(const char *target, fileSpec_t *linkSpec, uint32 mode, int noReplace)
{
    fileSpec_t *temp = nullptr;
    RetCode rc = makeTempLink(target, linkSpec, mode, &temp);
    if (rc == RC_OK)
        rc = commitLink(temp, linkSpec, noReplace);
    if (rc != RC_OK)
        dropTemp(&temp);
    else
        fmDeleteFileSpec(temp);
    return rc;
}

// The data of the first Data verb, as the link's target.
static RetCode takeTarget(cuVerbReader *r, char *target)
{
    uint32 len = r->length - r->headerSize;
    const uint8 *data = nullptr;
    if (cuGetBytes(r, r->headerSize, len, &data) != 0)
        return RC_UNKNOWN_ERROR;
    if (len > 0 && data[len - 1] == 0)
        len--;
    if (len >= TARGET_SIZE)
        return RC_NAME_TOO_LONG;
    // A NUL inside would make another link than the one stored.
    if (memchr(data, 0, len) != nullptr)
        return RC_REST_UNSAFE_NAME;
    memcpy(target, data, len);
    target[len] = '\0';
    return RC_OK;
}

// Fetches the target: 0 with *got set when a Data verb carried it; or the code that ended the
// retrieve. *open stays 1 while the server's stream still has to be read to its end.
static RetCode fetchTarget(RestoreObj *obj, restEntry_t *entry, char *target, bool *got,
                           bool *open)
{
    Sess_o *sess = obj->sess;
    *got = false;
    *open = false;
    RetCode rc = cuBeginTxn(sess);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20340, (unsigned)rc);
        return rc;
    }
    uint64 id = entry->versId;
    rc = cuObjRtrv(sess, &id, 1, RTRV_BACKUP, entry->mountWait ? RTRV_MOUNT_WAIT : RTRV_NO_MOUNT_WAIT);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 20341, (unsigned)rc);
        return rc;
    }
    *open = true;
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    for (;;) {
        rc = sess->sessRecvVerb(sess, buffer, capacity);
        if (rc != RC_OK) {
            TRACE_NLS(TR_GENERAL, 20342, (unsigned)rc);
            *open = false;
            return rc;
        }
        cuVerbReader r;
        if (cuReaderInit(&r, buffer, capacity) != 0) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, 0u);
            return RC_UNKNOWN_ERROR;
        }
        switch (r.code) {
        case VB_BeginObjData:
            if (cuGetU64(&r, 4) != entry->versId || r.rc != 0) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
                return RC_UNKNOWN_ERROR;
            }
            break;
        case VB_Confirm:
            rc = cuConfirmResp(sess, VB_ANSWER_YES);
            if (rc != RC_OK) {
                TRACE_NLS(TR_GENERAL, 20334, (unsigned)rc);
                *open = false;
                return rc;
            }
            break;
        case VB_Data:
        case VB_ExtendedData:
            if (*got) {
                TRACE_NLS(TR_GENERAL, 20343);
                break;
            }
            rc = takeTarget(&r, target);
            if (rc != RC_OK)
                return rc;
            *got = true;
            break;
        case VB_EndObjData: {
            uint8 status = cuGetU8(&r, 12);
            if (cuGetU64(&r, 4) != entry->versId || r.rc != 0) {
                trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
                return RC_UNKNOWN_ERROR;
            }
            if (status != 0) {
                TRACE_NLS(TR_GENERAL, 20344, (unsigned)status);
                RetCode drc = cuFlushServerStream(sess);
                *open = false;
                if (drc != RC_OK)
                    return drc;
                // No data is no link: the caller reports it.
                if (status == VB_ENDOBJ_DAMAGED)
                    return RC_SERVER_COPY_DAMAGED;
                return status == STATUS_NO_DATA ? (RetCode)RC_OK : (RetCode)status;
            }
            break;
        }
        case VB_EndTxn: {
            *open = false;
            uint8 vote = cuGetU8(&r, 4);
            uint8 reason = cuGetU8(&r, 5);
            if (vote == VB_VOTE_ABORT) {
                TRACE_NLS(TR_GENERAL, 20344, (unsigned)reason);
                return reason != 0 ? (RetCode)reason : (RetCode)RC_UNKNOWN_ERROR;
            }
            return RC_OK;
        }
        default:
            trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 20345, (unsigned)r.code);
            return RC_UNKNOWN_ERROR;
        }
    }
}

RetCode RestoreSymLink(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry, fileSpec_t *dest)
{
    RetCode rc = rcCheckDestName(obj, dest);
    if (rc != RC_OK)
        return rc;
    const char *linkName = fmGetFullName(dest);
    if (linkName == nullptr)
        return RC_NO_MEMORY;
    Sess_o *sess = obj->sess;
    Attrib cur;
    bool exists = fioGetAttrib(dest, &cur, 0) == RC_OK;
    if (exists && spec->replaceMode == RM_OVERWRITE_NO) {
        obj->cbData->destSpec = dest;
        int ans = rmNotify(obj, RN_FILE_EXISTS, RC_FILE_EXISTS);
        switch (ans) {
        case RR_REPLACE_ALL:
            // This link only: the next object starts again from the replace value.
            spec->replaceMode = RM_OVERWRITE_YES;
            obj->cbData->replaceShown = RM_REPLACE_YES;
            break;
        case RR_SKIP_ALL:
            spec->replaceMode = RM_OVERWRITE_NO;
            obj->cbData->replaceShown = RM_REPLACE_NO;
            return RC_OK;
        case RR_REPLACE:
            break;
        case RR_SKIP:
            return RC_OK;
        default:
            return (RetCode)ans;
        }
    }
    if (exists && OBJ_KIND(cur.objType) == OBJ_KIND_DIR)
        return RC_ACCESS_DENIED;        // a directory is never replaced by a link
    rcSweepStaleTemps(obj, dest);

    char *target = static_cast<char *>(HV_MALLOC(TARGET_SIZE));
    if (target == nullptr)
        return RC_NO_MEMORY;
    target[0] = '\0';
    fileSpec_t *temp = nullptr;
    bool open = false;
    bool reported = false;
    if (entry->attrib.size != 0) {
        bool got = false;
        rc = fetchTarget(obj, entry, target, &got, &open);
        if (rc == RC_OK && !got) {
            // The server delivered nothing: the link is not there, and that is said.
            int ans = rmNotify(obj, RN_FAILED, STATUS_NO_DATA);
            rc = ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
            reported = true;
        } else if (rc == RC_OK) {
            int ans = rmNotify(obj, RN_RESTORING, 0);
            if (ans != RR_CONTINUE)
                rc = (RetCode)ans;
            else
                rc = makeTempLink(target, dest, entry->attrib.dep.mode, &temp);
        }
        if ((rc == RC_REST_UNSAFE_NAME || rc == RC_SERVER_COPY_DAMAGED) && !reported) {
            rmNotify(obj, RN_FAILED, (int)rc);
            reported = true;
        }
    } else {
        rmNotify(obj, RN_RESTORING, 0);
        rc = makeTempLink("", dest, entry->attrib.dep.mode, &temp);
    }
    if (open) {
        RetCode drc = cuFlushServerStream(sess);
        if (rc == RC_OK)
            rc = drc;
    }
    if (rc == RC_OK && temp != nullptr)
        rc = commitLink(temp, dest, exists ? 0 : 1);
    if (rc != RC_OK)
        dropTemp(&temp);
    else if (temp != nullptr)
        fmDeleteFileSpec(temp);
    HV_FREE(target);

    if (rc == RC_OK && !reported) {
        if (psGetEuid() == 0 && entry->attrib.dep.uid != 0)
            psSetOwnerBeneath(linkName, fioFileSpacePartLen(dest, linkName),
                              entry->attrib.dep.uid, entry->attrib.dep.gid);
        int ans = rmNotify(obj, RN_RESTORED, 0);
        if (ans != RR_CONTINUE)
            return (RetCode)ans;
        return RC_OK;
    }
    if (rc == RC_NO_SPACE) {
        rmNotify(obj, RN_DISK_FULL, RC_NO_SPACE);
        return RC_OK;
    }
    // A damaged copy loses this link only; it has been said.
    return rc == RC_SERVER_COPY_DAMAGED ? (RetCode)RC_OK : rc;
}

// ---- registration of hard-linked objects ----

static RetCode firstUse(RestoreObj *obj)
{
    if (obj->pool == -1) {
        obj->pool = mpCreate(RM_POOL_KB);
        if (obj->pool == -1)
            return RC_NO_MEMORY;
        obj->entries = static_cast<restEntry_t **>(
            HV_CALLOC(RM_ENTRY_STEP, (int32)sizeof(restEntry_t *)));
        obj->hashTable = hsCreateHashTable(0);
        if (obj->entries == nullptr || obj->hashTable == nullptr) {
            if (obj->entries != nullptr)
                HV_FREE(obj->entries);
            obj->entries = nullptr;
            rmDestroyMemPool(obj);
            return RC_NO_MEMORY;
        }
        obj->capacity = RM_ENTRY_STEP;
        obj->numEntries = 0;
        obj->numChained = 0;
        obj->linkBuckets = nullptr;
        obj->linkBucketCount = 0;
        obj->numLinkGroups = 0;
    }
    if (obj->numEntries + obj->numChained >= obj->capacity) {
        uint32 room = obj->capacity + RM_ENTRY_STEP;
        restEntry_t **grown = static_cast<restEntry_t **>(
            HV_REALLOC(obj->entries, (int32)(room * sizeof(restEntry_t *))));
        if (grown == nullptr)
            return RC_NO_MEMORY;
        obj->entries = grown;
        obj->capacity = room;
    }
    return RC_OK;
}

RetCode rpAddHL(RestoreObj *obj, restSpec_t *spec, uint32 fsID, const char *path, const char *name,
                fileSpec_t *dest, Attrib *attrib, ServerAttrib *sAttr, int *found,
                fileSpec_t **groupDest, restEntry_t **entry)
{
    *found = 0;
    if (groupDest != nullptr)
        *groupDest = nullptr;
    if (entry != nullptr)
        *entry = nullptr;
    if (obj->runOps == nullptr)
        return RC_INVALID_PARM;
    RetCode rc = firstUse(obj);
    if (rc != RC_OK)
        return rc;
    hlGroup_t *match = rpFindLinkGroup(obj, attrib, fsID, obj->runOps->sameLink);
    restEntry_t *first = match != nullptr ? obj->entries[match->index] : nullptr;
    // Only a file this restore has written can take a further name: a first member cut off
    // with its stream, refused or failed leaves the next one to come from its own data.
    restEntry_t *source = first;
    while (source != nullptr && !source->done)
        source = source->nextLink;
    if (source != nullptr) {
        // The name is linked to the written file at once (or, on another file space, comes
        // from its own data): a later member finds the same source, so it needs no entry.
        *found = 1;
        if (groupDest != nullptr)
            *groupDest = GetDestName(source);
        return RC_OK;
    }
    restEntry_t *e = nullptr;
    rc = obj->runOps->makeRestList(obj, spec, fsID, path, name, (uint32)dest->connection,
                                   (uint8)dest->tsaType, (uint8)dest->nameSpace, dest->fs,
                                   dest->hl, dest->ll, attrib, sAttr, &e);
    if (rc != RC_OK || e == nullptr) {
        rmDestroyMemPool(obj);
        return rc != RC_OK ? rc : (RetCode)RC_NO_MEMORY;
    }
    if (entry != nullptr)
        *entry = e;
    if (first != nullptr) {
        e->nextLink = first->nextLink;
        first->nextLink = e;
        obj->numChained++;
        return RC_OK;
    }
    if ((rc = rpAppendLinkGroup(obj, attrib, fsID)) != RC_OK)
        return rc;
    obj->entries[obj->numEntries++] = e;
    return RC_OK;
}

void rpLinkSourceWritten(restEntry_t *entry)
{
    if (entry != nullptr)
        entry->done = 1;
}
