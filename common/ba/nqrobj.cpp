// Restore without query, one object: its insert verb with the decisions taken before any data, the end of its data, symbolic and hard links, destinations and the media-mount requests of the stream.
#include <cstdio>
#include <cstring>
#include "common/ba/nqr.h"
#include "common/ba/restdtime.h"
#include "common/ba/restlink.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cutxn.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/cu/cuattrib.h"
#include "common/pol/polobj.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psrestlnk.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "nqrobj.cpp";

// The delimiter between path and name travels at the end of the path.
static const uint32 slashHack = 1;

// Offsets into the fixed part of the verb. An item is described there by a four-byte pair, its
// offset and its length, while the bytes themselves lie in the data that starts at INSNORM_DATA.
// So the path pair takes bytes 22 to 25 and the name pair follows at 26.
enum { INSNORM_DATA = 66, INSNORM_PATH = 22, INSNORM_NAME = 26, INSNORM_CLASS = 34,
       INSNORM_ATTR = 42, INSNORM_ATTRLEN = 44 };
enum { MOUNT_DATA = 36, MOUNT_VOLUME = 4, MOUNT_DEVICE = 8, MOUNT_PATH = 12, MOUNT_NAME = 16 };
// STATUS_NO_DATA has a second use: makeWithoutData and symLinkEnd report it as the failure code of
// an object whose data never came, and the end handlers then turn it into RC_OK.
enum { ENDOBJ_STATUS = 12, STATUS_COMPLETE = 0, STATUS_NO_DATA = 5 };
// MediaMountResp answers.
enum { MOUNT_GO = 1, MOUNT_STOP = 2, MOUNT_SKIP = 3, MOUNT_NO_WAIT = 4 };
enum { XFER_SKIPPED = 3 };
// Room for a link target, as the classic link restore keeps it.
enum { LINK_TARGET_SIZE = 1025 };

// A null specification and one without a delimiter both give '/', so callers can pass an optional
// specification and use the result for comparing and joining.
static char delimOf(const fileSpec_t *spec)
{
    return spec != nullptr && spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/';
}

// The object's specifications go; the callback data must not keep pointing at them.
static void dropSpecs(RestoreObj *obj, RestData_t *rd)
{
    // The comparison has to come before the deletes, while both pointers still name live
    // specifications. The three texts point into the specification (see SetupCallBack), so they go
    // to an empty string together with destSpec; a notification sent between two objects then
    // still finds readable texts.
    rCallBackData *cb = obj->cbData;
    if (cb->destSpec == rd->destSpec || cb->destSpec == rd->parentSpec) {
        cb->destSpec = nullptr;
        cb->destFs = cb->destPath = cb->destName = "";
    }
    fmDeleteFileSpec(rd->parentSpec);
    rd->parentSpec = nullptr;
    fmDeleteFileSpec(rd->destSpec);
    rd->destSpec = nullptr;
}

// ---- names in the verbs ----

RetCode nqrTakeObjectNames(RestData_t *rd, uint32 pathPairAt, uint32 namePairAt, uint32 dataStart)
{
    // On failure the RestData_t texts may already be partly changed, because the test for an
    // embedded NUL runs after the copies. Callers therefore treat path, name and fullName as
    // unusable unless the result is RC_OK.
    cuVerbReader r;
    if (cuReaderInit(&r, rd->verbBuf, rd->verbLen) != 0 || cuReaderFixed(&r, dataStart) != 0)
        return RC_PROTOCOL_ERROR;
    uint32 pOff = 0, pLen = 0, nOff = 0, nLen = 0;
    if (cuGetPair(&r, pathPairAt, &pOff, &pLen) != 0 || cuGetPair(&r, namePairAt, &nOff, &nLen) != 0)
        return RC_PROTOCOL_ERROR;
    // The delimiter moves from the end of the path to the front of the name: both must have it,
    // and each text must fit its field whole.
    if (pLen < slashHack || nOff < slashHack || pLen - slashHack >= sizeof rd->path ||
        nLen + slashHack >= sizeof rd->name)
        return RC_PROTOCOL_ERROR;
    // The name is fetched from one byte before its stated offset, which is where the closing
    // delimiter of the path lies. Path "/home/u/" (length 8) and name "a.txt" (length 5) become
    // "/home/u" and "/a.txt", and joined they give "/home/u/a.txt". A path of just "/" leaves an
    // empty path and the name "/a.txt".
    const uint8 *path = nullptr;
    const uint8 *name = nullptr;
    if (cuGetDataBytes(&r, pOff, pLen, &path) != 0 ||
        cuGetDataBytes(&r, nOff - slashHack, nLen + slashHack, &name) != 0)
        return RC_PROTOCOL_ERROR;
    memcpy(rd->path, path, pLen - slashHack);
    rd->path[pLen - slashHack] = '\0';
    memcpy(rd->name, name, nLen + slashHack);
    rd->name[nLen + slashHack] = '\0';
    // A NUL inside either would name another object than the one sent.
    if (strlen(rd->path) != pLen - slashHack || strlen(rd->name) != nLen + slashHack)
        return RC_PROTOCOL_ERROR;
    snprintf(rd->fullName, sizeof rd->fullName, "%s%s", rd->path, rd->name);
    return RC_OK;
}

// ---- destinations ----

static void carryOver(fileSpec_t *to, const fileSpec_t *from)
{
    // The directory delimiter is set after the name space's delimiters, so that the value of the
    // specification being copied is the one that stays.
    fmSetfsID(to, from->fsID);
    fmSetTsaType(to, from->tsaType);
    fmSetNameSpace(to, from->nameSpace);
    fmSetDelimiters(to, from->nameSpace);
    fmSetDirDelimiter(to, delimOf(from));
    fmSetConnection(to, from->connection);
}

// Without a destination the object goes back to its own file space and path. With one, the file
// space, server and volume come from the destination, and the path is the destination's path plus
// the part of the object's path that preservePath keeps. The caller owns the result. destFlag
// records which case applied, and SetupCallBack and the directory test in ProcessInsNormVerb read
// it.
fileSpec_t *SetDestination(restSpec_t *spec, const char *path, const char *name)
{
    fileSpec_t *src = spec->source;
    fileSpec_t *dest = spec->dest;
    fileSpec_t *out = nullptr;
    if (dest == nullptr) {
        out = fmNewFileSpec(src->fs, path, name);
        if (out == nullptr)
            return nullptr;
        carryOver(out, src);
        fmSetnwremoteSrv(out, src->nwremoteSrv);
        if (fmSetVolume(out, src->volume) != RC_OK || fmSetNTWServer(out, src->serverName) != RC_OK) {
            fmDeleteFileSpec(out);
            return nullptr;
        }
        if (src->driveLetter != '\0')
            fmSetDriveLetter(out, src->driveLetter);
        fmSetFsIsUncName(out, src->fsIsUncName);
        fmSetFsIsLocal(out, src->fsIsLocal);
        out->destFlag = 0;
        return out;
    }
    char d = delimOf(dest);
    // The destination's own path without a trailing delimiter: the object's path brings one.
    size_t dl = strlen(dest->hl);
    // A destination path of just the delimiter shrinks to length 0, so "/" joined with "/docs"
    // gives "/docs" and not "//docs".
    while (dl > 0 && dest->hl[dl - 1] == d)
        dl--;
    size_t cut = 0;
    size_t pathLen = strlen(path);
    // cut is the number of leading characters dropped from the object's path. Take source path
    // "/home/u", destination "/tmp/r" and object path "/home/u/docs". COMPLETE cuts 0 and gives
    // "/tmp/r/home/u/docs"; SUBTREE cuts 5, up to the last delimiter, and gives "/tmp/r/u/docs";
    // NOBASE cuts 7 and gives "/tmp/r/docs"; the default cuts everything and gives "/tmp/r". An
    // object with an empty name also lands on the destination path itself.
    if (name[0] != '\0') {
        switch (spec->preservePath) {
        case RM_PRESERVE_COMPLETE:
            cut = 0;
            break;
        case RM_PRESERVE_SUBTREE: {
            const char *last = strrchr(src->hl, d);
            cut = last != nullptr ? (size_t)(last - src->hl) : 0;
            break;
        }
        case RM_PRESERVE_NOBASE:
            cut = strlen(src->hl);
            break;
        default:
            cut = pathLen;
            break;
        }
    } else {
        cut = pathLen;
    }
    // The object's path can be shorter than the source path the cut was measured on: a cut of 7
    // against "/home" is held to 5. Without the limit the unsigned subtraction below would wrap to
    // a huge length.
    if (cut > pathLen)
        cut = pathLen;
    size_t total = dl + (pathLen - cut);
    char *hl = new char[total + 1];
    memcpy(hl, dest->hl, dl);
    memcpy(hl + dl, path + cut, pathLen - cut);
    hl[total] = '\0';
    // A path cut in the middle of a component would glue names together.
    if (total > dl && hl[dl] != d) {
        // Source path "/home" with NOBASE cuts 5 from "/homes/x" and leaves "s/x". Joined directly
        // to "/tmp/r" that would be "/tmp/rs/x"; with the delimiter put in it is "/tmp/r/s/x". The
        // new buffer has two bytes more than total, one for the delimiter and one for the NUL.
        delete[] hl;
        char *fixed = new char[total + 2];
        memcpy(fixed, dest->hl, dl);
        fixed[dl] = d;
        memcpy(fixed + dl + 1, path + cut, pathLen - cut);
        fixed[total + 1] = '\0';
        hl = fixed;
    }
    out = fmNewFileSpec(dest->fs, hl, name);
    delete[] hl;
    if (out == nullptr)
        return nullptr;
    carryOver(out, dest);
    fmSetnwremoteSrv(out, dest->nwremoteSrv);
    if (fmSetVolume(out, dest->volume) != RC_OK || fmSetNTWServer(out, dest->serverName) != RC_OK) {
        fmDeleteFileSpec(out);
        return nullptr;
    }
    if (dest->driveLetter != '\0')
        fmSetDriveLetter(out, dest->driveLetter);
    fmSetFsIsUncName(out, dest->fsIsUncName);
    fmSetFsIsLocal(out, dest->fsIsLocal);
    out->destFlag = 1;
    return out;
}

// The parent is the destination's path with an empty name. It is built from destSpec, so it must
// be made again after destSpec changes. The old parent is freed and cleared first, so a failure
// leaves parentSpec null and not stale. A null destSpec is answered like a failed allocation.
RetCode SetupParentFileSpec(RestData_t *rd)
{
    fmDeleteFileSpec(rd->parentSpec);
    rd->parentSpec = nullptr;
    if (rd->destSpec == nullptr)
        return RC_NO_MEMORY;
    fileSpec_t *p = fmNewFileSpec(rd->destSpec->fs, rd->destSpec->hl, "");
    if (p == nullptr)
        return RC_NO_MEMORY;
    carryOver(p, rd->destSpec);
    rd->parentSpec = p;
    return RC_OK;
}

// The callback data gets pointers into rd and its destSpec, not copies. It must therefore be
// filled again when destSpec is replaced, and dropSpecs clears it before the specification goes.
// volume and devClass are reset here, which is why mediaWait sets them after this call.
void SetupCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    rCallBackData *cb = obj->cbData;
    cb->fsID = spec->source != nullptr ? spec->source->fsID : 0;
    cb->path = rd->path;
    cb->name = rd->name;
    cb->destFs = rd->destSpec != nullptr ? rd->destSpec->fs : "";
    cb->destPath = rd->destSpec != nullptr ? rd->destSpec->hl : "";
    cb->destName = rd->destSpec != nullptr ? rd->destSpec->ll : "";
    cb->attrib = &rd->attrib;
    cb->replaceShown = spec->replace;
    cb->destGiven = rd->destSpec != nullptr ? rd->destSpec->destFlag : 0;
    cb->destSpec = rd->destSpec;
    cb->volSkipAllowed = 1;
    cb->flagWord = 1;
    cb->volume = nullptr;
    cb->devClass = nullptr;
}

// ---- the insert verb ----

// What the verb's path and name pairs hold, as far as they lie inside the verb, for a message:
// a NUL is written \x00 and a text too long for fullName is cut.
static void shownRawNames(RestData_t *rd, uint32 pathPairAt, uint32 namePairAt, uint32 dataStart)
{
    size_t o = 0;
    rd->fullName[0] = '\0';
    cuVerbReader r;
    if (cuReaderInit(&r, rd->verbBuf, rd->verbLen) != 0 || cuReaderFixed(&r, dataStart) != 0)
        return;
    const uint32 pairs[] = {pathPairAt, namePairAt};
    // Each pair is tried on its own, so a bad path pair does not keep a readable name out of the
    // message. The bytes are taken as sent, without moving the delimiter.
    for (uint32 at : pairs) {
        uint32 off = 0, len = 0;
        const uint8 *p = nullptr;
        if (cuGetPair(&r, at, &off, &len) != 0 || cuGetDataBytes(&r, off, len, &p) != 0)
            continue;
        for (uint32 i = 0; i < len; i++) {
            // The five bytes are the longest single addition, the four characters of \x00 and the
            // closing NUL. The bytes 'A', 0, 'B' come out as A\x00B.
            if (o + 5 >= sizeof rd->fullName)
                break;
            if (p[i] == '\0')
                o += (size_t)snprintf(rd->fullName + o, sizeof rd->fullName - o, "\\x00");
            else
                rd->fullName[o++] = (char)p[i];
        }
    }
    rd->fullName[o] = '\0';
}

// A verb whose names the client cannot take: the object is refused, named as far as it can be,
// and the stream goes on.
static RetCode refuseObject(RestoreObj *obj, RestData_t *rd, const char *what, uint32 pathPairAt,
                            uint32 namePairAt, uint32 dataStart)
{
    trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22261, what);
    // With inProgress off and no link target set, the end verb of this object makes nothing. The
    // raw text is put in fullName and shown as both name and destination name, since path and name
    // themselves are emptied.
    rd->inProgress = bFalse;
    rd->path[0] = rd->name[0] = '\0';
    shownRawNames(rd, pathPairAt, namePairAt, dataStart);
    rCallBackData *cb = obj->cbData;
    cb->path = rd->path;
    cb->name = rd->fullName;
    cb->destFs = "";
    cb->destPath = "";
    cb->destName = rd->fullName;
    cb->destSpec = nullptr;
    int ans = rmNotify(obj, RN_FAILED, (int)RC_UNUSABLE_SERVER_NAME);
    return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_UNUSABLE_SERVER_NAME;
}

// Skipped at the user's rule before any data (if-newer, REPLACE=NO).
static RetCode skipExisting(RestoreObj *obj, RestData_t *rd)
{
    // skipped is set besides clearing inProgress because ProcessEndObjDataVerb tests it before
    // making a hard link. An answer other than cancel comes back as RC_OK: a skip by rule is not a
    // failure of the object.
    rd->inProgress = bFalse;
    rd->skipped = bTrue;
    obj->cbData->replaceShown = RM_REPLACE_NO;
    obj->cbData->destSpec = rd->destSpec;
    int ans = rmNotify(obj, RN_FILE_EXISTS, RR_ABANDON);
    return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_OK;
}

// A plain file at the destination that holds what the object restores to: its size and
// modification time, which a restore sets last. Not for a hard-linked object, whose group is
// made as its names come.
static bool restoredBefore(const RestData_t *rd, const Attrib *cur)
{
    return OBJ_KIND(rd->attrib.objType) == OBJ_KIND_FILE &&
           OBJ_SUBKIND(rd->attrib.objType) == OBJ_SUB_PLAIN &&
           !(rd->attrib.objType & OBJ_HARDLINKED) && OBJ_KIND(cur->objType) == OBJ_KIND_FILE &&
           OBJ_SUBKIND(cur->objType) == OBJ_SUB_PLAIN && cur->size == rd->attrib.size &&
           cur->dep.mtime == rd->attrib.dep.mtime;
}

static void takeClassAndAttributes(RestoreObj *obj, RestData_t *rd, RetCode *netRc)
{
    // The result starts as RC_BAD_ATTRIB_BLOCK, so an early return for an unreadable verb or a
    // missing or empty attribute block already reports the right code. A management class that
    // cannot be read or looked up is no error; mcEntry then stays null.
    memset(&rd->attrib, 0, sizeof rd->attrib);
    cuVerbReader r;
    *netRc = RC_BAD_ATTRIB_BLOCK;
    if (cuReaderInit(&r, rd->verbBuf, rd->verbLen) != 0 || cuReaderFixed(&r, INSNORM_DATA) != 0)
        return;
    char mcName[65];
    if (cuCopyItem(&r, INSNORM_CLASS, mcName, sizeof mcName, nullptr) == 0 && obj->sess != nullptr) {
        PolicyObject *pol = obj->sess->sessGetPolicy != nullptr ? obj->sess->sessGetPolicy(obj->sess)
                                                                : nullptr;
        if (pol != nullptr && pol->psqGetMC != nullptr)
            rd->attrib.mcEntry = pol->psqGetMC(pol, mcName, 1);
    }
    const uint8 *block = nullptr;
    uint32 blockLen = 0;
    if (cuGetItem(&r, INSNORM_ATTR, &block, &blockLen) != 0 || blockLen == 0)
        return;
    // The class entry is held aside and put back, so that the lookup above stands whatever
    // NetToAttrib writes into the record.
    mcEntry_t *mc = rd->attrib.mcEntry;
    *netRc = NetToAttrib(&rd->attrib, block, blockLen);
    rd->attrib.mcEntry = mc;
}

// Decides what becomes of the announced object before its data comes. An RC_OK result does not
// mean that it will be written: inProgress tells. When inProgress is false, ProcessEndObjDataVerb
// later makes at most a pending hard link. The order matters: names first, then the restart
// position, destination and name checks, what already exists, and the link cases last.
RetCode ProcessInsNormVerb(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    // What the previous object left (a stream cut short at its end) is never put in place.
    if (rd->handle != nullptr || rd->tempSpec != nullptr)
        rcAbandonFile(rd);
    // linkTargetSpec belongs to rd and is freed, while linkEntry, which rpAddHL hands out, is just
    // forgotten. Both must be empty before the first early return, or the end verb could link this
    // object to the previous object's group.
    fmDeleteFileSpec(rd->linkTargetSpec);
    rd->linkTargetSpec = nullptr;
    rd->linkEntry = nullptr;
    rd->inProgress = bTrue;
    rd->firstDataPending = bFalse;
    rd->skipped = bFalse;
    rd->failed = bFalse;
    rd->compressed = bFalse;
    rd->flush = 0;
    rcSetOverWrite(spec);
    if (nqrTakeObjectNames(rd, INSNORM_PATH, INSNORM_NAME, INSNORM_DATA) != RC_OK)
        return refuseObject(obj, rd, "BackInsNorm", INSNORM_PATH, INSNORM_NAME, INSNORM_DATA);
    if (rd->restartSkipping && !IsThisTheRestartItem(obj, rd)) {
        rd->inProgress = bFalse;
        return RC_OK;
    }
    // Recorded after the restart skip, so objects passed over on the way to the restart item do
    // not overwrite the name. If the session is lost again during the skipping, the earlier
    // restart point is still the one known.
    snprintf(rd->lastObjName, sizeof rd->lastObjName, "%s", rd->fullName);
    rd->lastObjDone = bFalse;
    RetCode netRc;
    // The outcome is held in netRc and judged further down, once the destination and the callback
    // data exist, so that the notification about a bad block can show which object it concerns.
    takeClassAndAttributes(obj, rd, &netRc);

    // The old specifications are freed before destSpec is assigned, since the assignment would
    // otherwise lose the last pointer to the previous one.
    dropSpecs(obj, rd);
    rd->nameFree = 0;
    rd->destSpec = SetDestination(spec, rd->path, rd->name);
    if (rd->destSpec == nullptr) {
        rd->inProgress = bFalse;
        return RC_NO_MEMORY;
    }
    // Must follow SetDestination and come before the first notification, because rmNotify is
    // called without the names and the front end is shown them through this data.
    SetupCallBack(obj, spec, rd);
    // Nothing is made where the server's names would lead outside the destination.
    if (!rcIsSafeServerName(rd->path, (uint32)strlen(rd->path), rd->name, (uint32)strlen(rd->name),
                            delimOf(spec->source))) {
        rd->inProgress = bFalse;
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22247, rd->fullName);
        int ans = rmNotify(obj, RN_FAILED, (int)RC_REST_UNSAFE_NAME);
        return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_REST_UNSAFE_NAME;
    }
    RetCode rc = rcCheckDestName(obj, rd->destSpec);
    if (rc != RC_OK) {
        rd->inProgress = bFalse;
        return rc;
    }
    if (netRc == RC_BAD_ATTRIB_BLOCK) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 22204, spec->source->fsID, rd->path, rd->name);
        int ans = rmNotify(obj, RN_RESTORING, 0);
        rd->inProgress = bFalse;
        return ans != RR_CONTINUE ? (RetCode)ans : (RetCode)RC_BAD_ATTRIB_BLOCK;
    }
    // For attribute origin 2 a size with all 32 or all 64 bits set means that the size is not
    // known. 0xFFFFFFFF is then not taken as 4294967295 bytes, and the object is not refused for a
    // size it may not have.
    bool unknownSize = rd->attrib.attrOrigin == 2 &&
                       (rd->attrib.size == 0xFFFFFFFFull || rd->attrib.size == ~(uint64)0);
    if (!unknownSize && !fioIsFilesizeSupported(&rd->attrib)) {
        rd->inProgress = bFalse;
        int ans = rmNotify(obj, RN_SIZE_EXCEEDED, (int)RC_FILE_TOO_BIG);
        return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
    }
    uint32 kind = OBJ_KIND(rd->attrib.objType);
    if (kind == OBJ_KIND_FILE || kind == OBJ_KIND_SPECIAL || (rd->attrib.objType & OBJ_HARDLINKED)) {
        // Only if-newer and REPLACE=NO decide here on what exists; the open looks for itself.
        Attrib cur;
        // cur is filled only when exists is true, and the uses below test exists first. nameFree
        // is 1 only when a look was made and found nothing; 0 covers both a name that is taken and
        // one that was not looked at.
        bool looked = spec->ifNewer || spec->replaceMode == RM_OVERWRITE_NO;
        bool exists = looked && fioGetAttrib(rd->destSpec, &cur, 0) == RC_OK;
        rd->nameFree = looked && !exists ? 1 : 0;
        if (spec->ifNewer && exists) {
            Attrib seen;
            int follow = spec->kind == RM_KIND_RETRIEVE ? 1 : 0;
            // The attributes are read a second time because a retrieve passes 1 for the last
            // argument while cur was read with 0. If this read fails, the object is not skipped
            // here and goes on to the replace rules below.
            if (fioGetAttrib(rd->destSpec, &seen, follow) == RC_OK &&
                fioCmpforNewer(&rd->attrib, &seen) == 0) {
                rd->inProgress = bFalse;
                rd->skipped = bTrue;
                obj->cbData->replaceShown = RM_REPLACE_NO;
                int ans = rmNotify(obj, RN_FILE_EXISTS, RR_ABANDON);
                return ans == RR_CANCEL ? (RetCode)RR_CANCEL : (RetCode)RC_OK;
            }
        }
        // Comes after the if-newer test and before the replace question, so that a restarted run
        // does not ask about files it put there itself. skipped stays false and no notification is
        // sent, as this is not a skip at the user's rule.
        if (rd->inProgress && exists && spec->restart && restoredBefore(rd, &cur)) {
            // Put in place by the interrupted run (the server restarts from its last kept
            // position, which may lie before it): nothing to ask, nothing to write.
            TRACE(TR_GENERAL, "Restart: %s is in place already\n", rd->fullName);
            rd->inProgress = bFalse;
            return RC_OK;
        }
        if (rd->inProgress && exists && spec->replaceMode == RM_OVERWRITE_NO) {
            // REPLACE=NO is settled without a question; the other settings go to the callback. An
            // RC_OK from it is not taken as consent by itself, because inProgress is tested again
            // before anything is prepared.
            if (spec->replace == RM_REPLACE_NO)
                return skipExisting(obj, rd);
            rc = rcHandleFileExistsCallBack(obj, spec, rd);
            if (rc != RC_OK)
                return rc;
        }
    }
    // A directory that is not needed is dropped, except when only directories are being restored.
    // given is null when the object goes back to its own place, so the check can tell a chosen
    // destination from the original one.
    if (kind == OBJ_KIND_DIR && rd->inProgress) {
        fileSpec_t *given = rd->destSpec->destFlag ? rd->destSpec : nullptr;
        if (!rcIsDirectoryNeeded(spec, given, rd->destSpec, rd->path, rd->name))
            rd->inProgress = spec->dirsOnly ? bTrue : bFalse;
    }
    if (!rd->inProgress)
        return RC_OK;
    rc = SetupParentFileSpec(rd);
    if (rc != RC_OK)
        return rc;
    if (OBJ_SUBKIND(rd->attrib.objType) == OBJ_SUB_LINK && kind != OBJ_KIND_DIR) {
        // Set before the call because HandleSymLink clears it again for an empty link. Links
        // branch off ahead of the hard-link test, so a symbolic link that also carries
        // OBJ_HARDLINKED is still made from its target text.
        rd->firstDataPending = bTrue;
        return HandleSymLink(obj, spec, rd);
    }
    if ((rd->attrib.objType & OBJ_HARDLINKED) && obj->runOps != nullptr) {
        ServerAttrib sAttr;
        memset(&sAttr, 0, sizeof sAttr);
        int found = 0;
        fileSpec_t *groupDest = nullptr;
        rc = rpAddHL(obj, spec, spec->source->fsID, rd->path, rd->name, rd->destSpec, &rd->attrib,
                     &sAttr, &found, &groupDest, &rd->linkEntry);
        if (rc != RC_OK)
            return rc;
        // A hard link cannot cross file systems, so the group's file serves as the target only
        // when it lies in the same file space. In that case rd takes over groupDest, no data is
        // written, and the link is made when the end verb arrives. Otherwise groupDest is freed
        // and the object is restored from its data as a file of its own.
        if (found && groupDest != nullptr) {
            if (strcmp(rd->destSpec->fs, groupDest->fs) == 0) {
                rd->linkTargetSpec = groupDest;
                rd->inProgress = bFalse;
                return RC_OK;
            }
            const char *t = fmGetFullName(groupDest);
            trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 22222, t != nullptr ? t : "",
                           rd->fullName);
            fmDeleteFileSpec(groupDest);
        }
    }
    // Read before anything is created in the directory, because creating an entry changes the
    // directory's modification time. A failure does not stop the object; it is marked in objType
    // instead.
    if (rcReadParentTimes(rd->parentSpec, &rd->parentAttrib) != RC_OK)
        rd->parentAttrib.objType = OBJ_TYPE_UNREADABLE;
    rd->firstDataPending = bTrue;
    return RC_OK;
}

// ---- the end of an object ----

static uint8 endStatus(RestData_t *rd, bool *ok)
{
    cuVerbReader r;
    *ok = false;
    // A verb too short to hold the status gives 0, the same value as STATUS_COMPLETE. Callers must
    // therefore look at ok before they use the status.
    if (cuReaderInit(&r, rd->verbBuf, rd->verbLen) != 0)
        return 0;
    uint8 s = cuGetU8(&r, ENDOBJ_STATUS);
    *ok = r.rc == 0;
    return s;
}

static RetCode reportFailed(RestoreObj *obj, RetCode code)
{
    // When the user lets the run go on, the failure code itself comes back, not RC_OK, so the
    // caller can still tell what happened. Other answers, such as cancel, take its place.
    int ans = rmNotify(obj, RN_FAILED, (int)code);
    return ans == RR_CONTINUE ? code : (RetCode)ans;
}

static RetCode reportRestored(RestoreObj *obj)
{
    int ans = rmNotify(obj, RN_RESTORED, 0);
    return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
}

static bool noOutput(const RestData_t *rd)
{
    return rd->handle == nullptr && rd->tempSpec == nullptr;
}

// Status 0 or 5 of an object without an open output: it is made from its attributes when it
// has no data; one whose data never came is not there, and is said to have failed.
static RetCode makeWithoutData(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    uint32 kind = OBJ_KIND(rd->attrib.objType);
    // A file of size 0 without data is complete and is created from its attributes. A file
    // announced with 4096 bytes for which no data came is reported as failed with 5. The size of a
    // directory is not looked at.
    if (kind != OBJ_KIND_DIR && rd->attrib.size > 0)
        return reportFailed(obj, STATUS_NO_DATA);
    RetCode rc = rcCreateZeroLengthFile(obj, spec, rd);
    // The link entry is marked as written only after the file has been made, here and after a good
    // close in ProcessEndObjDataVerb, so a group is not marked on the strength of a file that
    // failed.
    if (rc == RR_CONTINUE || rc == RC_OK) {
        rpLinkSourceWritten(rd->linkEntry);
        return reportRestored(obj);
    }
    if (rc == RR_CANCEL)
        return rc;
    if (rc == RR_SKIPPED || rc == RR_ABANDON) {
        int ans = rmNotify(obj, RN_FAILED, (int)rc);
        return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
    }
    return reportFailed(obj, rc);
}

// Finishes the object according to inProgress and the status byte. An object not in progress gets
// at most its hard link; one in progress is flushed, closed and reported, or abandoned. On each
// path inProgress ends false, no output stays open and the specifications are gone, which is the
// state the next insert verb starts from.
RetCode ProcessEndObjDataVerb(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    RetCode rc = RC_OK;
    bool ok = false;
    uint8 status = endStatus(rd, &ok);
    if (!rd->inProgress) {
        if (!rd->skipped && (rd->attrib.objType & OBJ_HARDLINKED) && rd->linkTargetSpec != nullptr)
            rc = HandleHardLink(obj, spec, rd);
        fmDeleteFileSpec(rd->linkTargetSpec);
        rd->linkTargetSpec = nullptr;
    } else if (!ok) {
        rd->inProgress = bFalse;
        rcAbandonFile(rd);
        rc = reportFailed(obj, RC_PROTOCOL_ERROR);
    } else {
        bool drained = true;
        if (rd->compressed && rd->handle != nullptr) {
            // Compressed data may leave output that has not been written yet, so the writer is
            // called once more with flush set before the file is closed. RC_FINISHED counts as
            // success here. After another code the close and its report are skipped and rc stays
            // RC_OK, so the object is not reported twice.
            rd->flush = 1;
            RetCode frc = rcWriteFile(obj, spec, rd);
            rd->flush = 0;
            if (frc == RC_FINISHED)
                frc = RC_OK;
            if (frc != RC_OK) {
                // The writer has reported it and removed the partial file.
                TRACE_NLS(TR_GENERAL, 22209, (unsigned)frc, rd->fullName);
                drained = false;
            }
        }
        if (drained && rd->inProgress) {
            rd->inProgress = bFalse;
            if (status == STATUS_COMPLETE) {
                if (noOutput(rd)) {
                    rc = makeWithoutData(obj, spec, rd);
                } else {
                    // The close can still fail, so the object is reported as restored only after
                    // it has returned RC_OK.
                    RetCode crc = rcCloseFileHandle(rd);
                    if (crc == RC_OK)
                        rpLinkSourceWritten(rd->linkEntry);
                    rc = crc == RC_OK ? reportRestored(obj) : reportFailed(obj, crc);
                }
            } else if (status == STATUS_NO_DATA) {
                TRACE_NLS(TR_GENERAL, 22210, (unsigned)status);
                if (noOutput(rd)) {
                    rc = makeWithoutData(obj, spec, rd);
                } else {
                    // Data came for an object the server says has none: no sound copy.
                    rcAbandonFile(rd);
                    rc = reportFailed(obj, STATUS_NO_DATA);
                }
                if (rc == RC_OK || rc == RR_CONTINUE)
                    rc = RC_OK;
            } else {
                TRACE_NLS(TR_GENERAL, 22210, (unsigned)status);
                // With a status other than 0 or 5 the data received so far is given up. A damaged
                // server copy gets a code of its own; other values are passed on unchanged.
                rcAbandonFile(rd);
                rc = reportFailed(obj, status == VB_ENDOBJ_DAMAGED ? (RetCode)RC_SERVER_COPY_DAMAGED
                                                                   : (RetCode)status);
            }
        }
    }
    rd->inProgress = bFalse;
    if (!noOutput(rd))
        rcAbandonFile(rd);
    // Comes after the notifications above, because the callback data still points into destSpec
    // while they are sent.
    dropSpecs(obj, rd);
    // 5 is the object's own report, already made: the stream goes on.
    return rc == STATUS_NO_DATA ? (RetCode)RC_OK : rc;
}

// ---- symbolic links ----

// Makes the link under a temporary name beside dest, a missing directory path once, and puts it
// in place (over what is there only when exists allows it). 0 or the mapped code.
static RetCode placeLink(RestoreObj *obj, RestData_t *rd, const char *target, bool replace)
{
    rcSweepStaleTemps(obj, rd->destSpec);
    return rpPlaceSymlink(target, rd->destSpec, rd->attrib.dep.mode, replace ? 0 : 1);
}

static RetCode linkFailed(RestoreObj *obj, RestData_t *rd, RetCode code)
{
    // Clearing inProgress here makes symLinkEnd drop the specifications without a second report
    // when the link has already failed at its announcement or its data.
    rd->inProgress = bFalse;
    rd->failed = bTrue;
    int ans = rmNotify(obj, RN_FAILED, (int)code);
    return ans != RR_CONTINUE ? (RetCode)ans : code;
}

// A link the server announced: the decisions on what exists, and an empty link at once.
static RetCode symLinkAnnounced(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    // The front end is told of the link before the existing name is examined, and an answer other
    // than continue ends the object before anything has been touched.
    int ans = rmNotify(obj, RN_RESTORING, 0);
    if (ans != RR_CONTINUE) {
        rd->inProgress = bFalse;
        return (RetCode)ans;
    }
    Attrib cur;
    bool exists = fioGetAttrib(rd->destSpec, &cur, 0) == RC_OK;
    if (exists) {
        if (OBJ_KIND(cur.objType) == OBJ_KIND_DIR)
            return linkFailed(obj, rd, RC_ACCESS_DENIED);  // a directory is never replaced by a link
        if (spec->replaceMode == RM_OVERWRITE_NO) {
            // REPLACE=NO keeps what is there; a prompt asks (an answer already given stands).
            if (spec->replace != RM_REPLACE_PROMPT)
                return skipExisting(obj, rd);
            RetCode rc = rcHandleFileExistsCallBack(obj, spec, rd);
            if (rc != RC_OK)
                return rc;
        }
    }
    if (rd->attrib.size != 0)
        return RC_OK;                       // waits for its target
    // A size of 0 means that no target text will follow, so the link is placed and reported now.
    // The end verb then finds inProgress false and does nothing but clean up.
    rd->firstDataPending = bFalse;
    RetCode rc = placeLink(obj, rd, "", true);
    if (rc != RC_OK)
        return linkFailed(obj, rd, rc);
    rd->inProgress = bFalse;
    return reportRestored(obj);
}

static RetCode symLinkData(RestoreObj *obj, RestData_t *rd)
{
    // The target has to arrive whole in the first data verb. Later ones for the same link are
    // traced and ignored, so they can neither extend nor replace it.
    if (!rd->firstDataPending) {
        TRACE_NLS(TR_GENERAL, 22220, rd->fullName);
        return RC_OK;
    }
    rd->firstDataPending = bFalse;
    // A verb no longer than its header gives length 0 instead of wrapping around. With a header of
    // 4 and a verb of 12, the eight bytes "../data" plus NUL give 8, and dropping the closing NUL
    // leaves 7.
    uint32 len = rd->verbLen > rd->hdrLen ? rd->verbLen - rd->hdrLen : 0;
    const uint8 *data = rd->verbBuf + rd->hdrLen;
    if (len > 0 && data[len - 1] == '\0')
        len--;
    // At most 1024 characters fit beside the closing NUL. A NUL inside the text is refused because
    // the link would then be made with a shortened target.
    if (len >= LINK_TARGET_SIZE || memchr(data, '\0', len) != nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22261, "link target");
        return linkFailed(obj, rd, RC_REST_UNSAFE_NAME);
    }
    char target[LINK_TARGET_SIZE];
    memcpy(target, data, len);
    target[len] = '\0';
    RetCode rc = placeLink(obj, rd, target, true);
    // On success inProgress stays true: the owner and the final report are left to symLinkEnd.
    return rc == RC_OK ? (RetCode)RC_OK : linkFailed(obj, rd, rc);
}

static RetCode symLinkEnd(RestoreObj *obj, RestData_t *rd)
{
    RetCode rc = RC_OK;
    if (rd->inProgress) {
        bool ok = false;
        uint8 status = endStatus(rd, &ok);
        rd->inProgress = bFalse;
        if (!ok) {
            rc = reportFailed(obj, RC_PROTOCOL_ERROR);
        } else if (status == STATUS_COMPLETE && !rd->firstDataPending) {
            const char *name = fmGetFullName(rd->destSpec);
            // Giving a file to another user takes root, and a link made by root already has uid 0,
            // so the call is made only when the recorded owner is a different one.
            if (name != nullptr && psGetEuid() == 0 && rd->attrib.dep.uid != 0)
                psSetOwnerBeneath(name, fioFileSpacePartLen(rd->destSpec, name), rd->attrib.dep.uid,
                                  rd->attrib.dep.gid);
            rc = reportRestored(obj);
        } else {
            // Status 0 with firstDataPending still set means that the target never came. It is
            // turned into 5, reported as a failure, and then returned as RC_OK so that the stream
            // goes on.
            TRACE_NLS(TR_GENERAL, 22221, (unsigned)status);
            // No target arrived: the link is not there.
            RetCode why = status == STATUS_COMPLETE    ? (RetCode)STATUS_NO_DATA
                          : status == VB_ENDOBJ_DAMAGED ? (RetCode)RC_SERVER_COPY_DAMAGED
                                                        : (RetCode)status;
            rc = reportFailed(obj, why);
            if (rc == STATUS_NO_DATA)
                rc = RC_OK;
        }
    }
    dropSpecs(obj, rd);
    return rc;
}

RetCode HandleSymLink(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    // One link passes through here up to three times, once per verb, and inProgress and
    // firstDataPending carry its state from one to the next. The announcement may end it at once,
    // the data verb places it, and the end verb sets the owner and reports.
    switch (rd->verbCode) {
    case VB_BackInsNorm:
        return symLinkAnnounced(obj, spec, rd);
    case VB_Data:
    case VB_ExtendedData:
        return symLinkData(obj, rd);
    case VB_EndObjData:
        return symLinkEnd(obj, rd);
    default:
        return RC_OK;
    }
}

// ---- hard links ----

// Links the new name (replace: in place of what holds it). With taken given, a name found
// taken is only told there (*taken), not reported.
static RetCode makeHardLink(RestoreObj *obj, RestData_t *rd, bool replace, bool *taken = nullptr)
{
    const char *target = fmGetFullName(rd->linkTargetSpec);
    const char *dest = fmGetFullName(rd->destSpec);
    if (target == nullptr || dest == nullptr)
        return RC_NO_MEMORY;
    int err = 0;
    size_t tTrust = fioFileSpacePartLen(rd->linkTargetSpec, target);
    size_t dTrust = fioFileSpacePartLen(rd->destSpec, dest);
    if (!replace) {
        // Linking fails by itself when the name exists, so no separate look is needed first and
        // nothing can slip in between a look and the link.
        err = psLinkBeneath(target, tTrust, dest, dTrust);
    } else {
        // The new name goes in beside the old object and replaces it whole.
        fileSpec_t *temp = rcNewTempSpec(rd->destSpec);
        const char *tname = temp != nullptr ? fmGetFullName(temp) : nullptr;
        if (tname == nullptr) {
            fmDeleteFileSpec(temp);
            return RC_NO_MEMORY;
        }
        err = psLinkBeneath(target, tTrust, tname, fioFileSpacePartLen(temp, tname));
        if (err == 0) {
            // The old object keeps its name until the rename takes it over, so a failure up to
            // this point leaves it as it was. If the rename fails, the temporary name is removed
            // again.
            err = psRenameBeneath(tname, dest, dTrust, 0);
            if (err != 0)
                psUnlinkBeneath(tname, fioFileSpacePartLen(temp, tname));
        }
        fmDeleteFileSpec(temp);
    }
    if (err == 0) {
        rcParentLinkedInto(rd->parentSpec);
        // The answer is not used, because the link is already in place when the notification goes
        // out.
        rmNotify(obj, RN_RESTORING, 0);
        return reportRestored(obj);
    }
    if (taken != nullptr && TransErrno(err, "link") == RC_FILE_EXISTS) {
        *taken = true;
        return RC_OK;
    }
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 22223, err, target, dest);
    int ans = rmNotify(obj, RN_FAILED, (int)TransErrno(err, "link"));
    // Unlike reportFailed, this gives RC_OK when the user continues: the failure has been reported
    // and the caller has nothing left to do about it.
    return ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
}

// 0 writable, RC_ACCESS_DENIED, or another failure (no link then).
static RetCode writable(RestData_t *rd)
{
    // A read-only result for root is folded into RC_ACCESS_DENIED, so that the retry question in
    // HandleHardLink covers both.
    RetCode rc = fioCheckFileAccess(rd->destSpec, PS_W_OK);
    return rc == RC_ROOT_READ_ONLY ? (RetCode)RC_ACCESS_DENIED : rc;
}

// Called from the end verb for an object whose group already has a file. It tries the plain link
// first and applies the replace settings only when the name is taken. Many outcomes return RC_OK
// without a link, so the result says whether the stream goes on and not whether the link exists.
RetCode HandleHardLink(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    if (rd->destSpec == nullptr || rd->linkTargetSpec == nullptr)
        return RC_OK;
    SetupCallBack(obj, spec, rd);
    // The link says itself whether the name is taken; only then is what holds it looked at.
    bool taken = false;
    RetCode rc = makeHardLink(obj, rd, false, &taken);
    if (!taken)
        return rc;
    Attrib cur;
    // taken is not passed this time, so a name that is taken once more is reported as a failure
    // and not looked at again.
    if (fioGetAttrib(rd->destSpec, &cur, 0) != RC_OK)
        return makeHardLink(obj, rd, false);     // gone meanwhile
    const char *t = fmGetFullName(rd->linkTargetSpec);
    const char *d = fmGetFullName(rd->destSpec);
    if (t != nullptr && d != nullptr && strcmp(t, d) == 0)
        return RC_OK;                        // the name is the group's own file
    obj->cbData->destSpec = rd->destSpec;
    // This mode replaces without asking about write access; RM_OVERWRITE_YES first checks that
    // what is there can be written.
    if (spec->replaceMode == RM_OVERWRITE_READONLY)
        return makeHardLink(obj, rd, true);
    if (spec->replaceMode == RM_OVERWRITE_YES) {
        for (;;) {
            RetCode w = writable(rd);
            if (w == RC_OK)
                return makeHardLink(obj, rd, true);
            if (w != RC_ACCESS_DENIED)
                return RC_OK;
            // Retry checks the access again, so the user can change the permissions meanwhile.
            // Abandon and continue leave the old object in place, and other answers are returned
            // to stop the restore.
            int ans = rmNotify(obj, RN_ACCESS_DENIED, RC_ACCESS_DENIED);
            if (ans == RR_RETRY)
                continue;
            return ans == RR_ABANDON || ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
        }
    }
    if (spec->replace == RM_REPLACE_PROMPT) {
        int ans = rmNotify(obj, RN_FILE_EXISTS, RC_FILE_EXISTS);
        switch (ans) {
        case RR_REPLACE_ALL:
            // The answer is written into spec, so it also holds for the objects that follow and
            // they are not asked about.
            spec->replaceMode = RM_OVERWRITE_YES;
            spec->replace = RM_REPLACE_YES;
            return makeHardLink(obj, rd, true);
        case RR_REPLACE:
            // A single replacement checks write access just once. When that fails the user is
            // told, without the retry loop used above.
            if (writable(rd) == RC_OK)
                return makeHardLink(obj, rd, true);
            rmNotify(obj, RN_ACCESS_DENIED, RC_ACCESS_DENIED);
            return RC_OK;
        case RR_SKIP_ALL:
            // With both fields set to NO, later objects that already exist are skipped by rule and
            // the question does not come up again.
            spec->replaceMode = RM_OVERWRITE_NO;
            spec->replace = RM_REPLACE_NO;
            obj->cbData->replaceShown = 0;
            return RC_OK;
        case RR_CANCEL:
            return RR_CANCEL;
        default:
            return RC_OK;
        }
    }
    rmNotify(obj, RN_FILE_EXISTS, 0);
    return RC_OK;
}

// ---- media mounts ----

static void mountAnswer(Sess_o *sess, bool prompts, uint8 answer, RetCode *sendRc)
{
    // When the session does not prompt, no answer is sent. sendRc is written only on failure, so
    // the caller must start it at RC_OK; with a null pointer a failed send is merely traced.
    if (!prompts)
        return;
    RetCode rc = cuMediaMountResp(sess, answer);
    if (rc != RC_OK) {
        TRACE_NLS(TR_GENERAL, 22219, (unsigned)rc);
        if (sendRc != nullptr)
            *sendRc = rc;
    }
}

static RetCode mediaWait(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    Sess_o *sess = obj->sess;
    bool prompts = sess->sessGetBool(sess, SATTR_NQRFLAG) != 0;
    uint32 state = obj->mountWaitMode;
    // Sized like the fields in obj, so the copies made for a volume skip below fit whole. The
    // callback data points at these local arrays, which is why the wrapper clears its pointers
    // after the call.
    char volume[sizeof obj->mountVolume];
    char device[sizeof obj->mountDevClass];
    cuVerbReader r;
    bool fits = cuReaderInit(&r, rd->verbBuf, rd->verbLen) == 0 && cuReaderFixed(&r, MOUNT_DATA) == 0 &&
                cuCopyItem(&r, MOUNT_VOLUME, volume, sizeof volume, nullptr) == 0 &&
                cuCopyItem(&r, MOUNT_DEVICE, device, sizeof device, nullptr) == 0 &&
                nqrTakeObjectNames(rd, MOUNT_PATH, MOUNT_NAME, MOUNT_DATA) == RC_OK;
    if (!fits) {
        // Texts that do not fit are refused with the object: it is skipped.
        trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22261, "MediaMount");
        mountAnswer(sess, prompts, MOUNT_SKIP, nullptr);
        return RC_OK;
    }
    // The new destination is built before the old one is dropped, so running out of memory leaves
    // rd with the specifications it had.
    fileSpec_t *dest = SetDestination(spec, rd->path, rd->name);
    if (dest == nullptr)
        return RC_NO_MEMORY;
    dropSpecs(obj, rd);
    rd->destSpec = dest;
    SetupCallBack(obj, spec, rd);
    obj->cbData->volume = volume;
    obj->cbData->devClass = device;
    if (rd->restartSkipping && !IsThisTheRestartItem(obj, rd)) {
        mountAnswer(sess, prompts, MOUNT_SKIP, nullptr);
        return RC_OK;
    }
    snprintf(rd->lastObjName, sizeof rd->lastObjName, "%s", rd->fullName);
    rd->lastObjDone = bFalse;
    // A volume skip holds for that volume and device class together. After VOL1 has been skipped,
    // a request for VOL2 falls back to MOUNT_ASK and the user is asked again.
    if (state == MOUNT_SKIP_VOLUME &&
        (strcmp(obj->mountVolume, volume) != 0 || strcmp(obj->mountDevClass, device) != 0))
        state = MOUNT_ASK;
    // Skipping one object covers only that object, so this state asks anew, while MOUNT_WAIT and
    // MOUNT_SKIP_ALL pass without a question. The answer of rmNotify is used directly as the new
    // state, so the front end must answer with mount values or RR_CANCEL.
    if ((state == MOUNT_ASK || state == MOUNT_SKIP_OBJECT) && prompts) {
        state = (uint32)rmNotify(obj, RN_WAIT, 0);
        if (state == MOUNT_SKIP_VOLUME) {
            snprintf(obj->mountVolume, sizeof obj->mountVolume, "%s", volume);
            snprintf(obj->mountDevClass, sizeof obj->mountDevClass, "%s", device);
        }
    }
    RetCode rc = RC_OK;
    switch (state) {
    case MOUNT_ASK:
    case MOUNT_WAIT: {
        RetCode sendRc = RC_OK;
        mountAnswer(sess, prompts, state == MOUNT_ASK ? MOUNT_GO : MOUNT_NO_WAIT, &sendRc);
        // After this answer the session no longer counts as prompting. Later requests find prompts
        // false, so they neither ask the user nor send an answer.
        if (state == MOUNT_WAIT)
            sess->sessSetBool(sess, SATTR_NQRFLAG, 0);
        TRACE_NLS(TR_GENERAL, 22202, volume, device);
        if (sendRc != RC_OK) {
            rc = sendRc;
        } else {
            // The waiting message is sent only when the server has received its answer; a failed
            // send ends the request with the send's code instead.
            int ans = rmNotify(obj, RN_WAIT_MSG, 0);
            rc = ans == RR_CONTINUE ? (RetCode)RC_OK : (RetCode)ans;
        }
        break;
    }
    case MOUNT_SKIP_OBJECT:
    case MOUNT_SKIP_ALL:
    case MOUNT_SKIP_VOLUME:
        mountAnswer(sess, prompts, MOUNT_SKIP, nullptr);
        rmNotify(obj, RN_FAILED, RR_SKIPPED);
        rmNotify(obj, RN_WAKEUP, 0, 0, rd->xferTime, XFER_SKIPPED);
        break;
    case RR_CANCEL:
        mountAnswer(sess, prompts, MOUNT_STOP, nullptr);
        rc = RR_CANCEL;
        break;
    default:
        // The front end gave no mount answer: the server still waits for one.
        mountAnswer(sess, prompts, MOUNT_SKIP, nullptr);
        state = MOUNT_ASK;
        break;
    }
    // Output already open for a skipped or cancelled object is given up, and with inProgress off
    // its end verb finds nothing to complete.
    if (state == RR_CANCEL || state == MOUNT_SKIP_OBJECT || state == MOUNT_SKIP_VOLUME ||
        state == MOUNT_SKIP_ALL) {
        if (!noOutput(rd))
            rcAbandonFile(rd);
        rd->inProgress = bFalse;
    }
    // The state is kept in obj for the next mount request, with RR_CONTINUE stored as MOUNT_ASK
    // because it is no standing choice.
    obj->mountWaitMode = state == RR_CONTINUE ? (uint32)MOUNT_ASK : state;
    return rc;
}

RetCode nqrHandleMediaWaitCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd)
{
    // mediaWait returns from several places, so the clearing is done here, once for all of them.
    RetCode rc = mediaWait(obj, spec, rd);
    // The texts the callback data was shown live only during the request.
    obj->cbData->volume = nullptr;
    obj->cbData->devClass = nullptr;
    return rc;
}
