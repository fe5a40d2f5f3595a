// Directories a restore needs at the destination: the parents of the restore point, the walked directories that hold listed objects, and the file space's root directory.
#include <cstdio>
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/restbld.h"
#include "common/ba/restbldi.h"
#include "common/ba/restrun.h"
#include "common/ba/restwrite.h"
#include "common/cu/cubackvb.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/unx/psfile.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "restdirs.cpp";

static char delimOf(const fileSpec_t *s)
{
    return s != nullptr && s->dirDelimiter != '\0' ? s->dirDelimiter : '/';
}

RetCode GetTopLevelDir(fileSpec_t *source, dirTree_t *tree)
{
    if (source == nullptr || tree == nullptr || source->hl[0] == '\0')
        return RC_OK;
    int rc = dtInsDir(tree, source->hl, nullptr, nullptr);
    if (rc == 0 || rc == 1)
        return RC_OK;
    return rc < 0 ? (RetCode)RC_NO_MEMORY : (RetCode)rc;
}

// The destination of the directory path/name as a listed object would get it; 1 when the
// restore needs it and it is not there yet (or is there and evenIfThere), 0 when not, -1 when it
// is not needed (the walk up stops there), or a failure in *rc.
static int wantDir(restSpec_t *spec, const char *path, const char *name, fileSpec_t *dest,
                   fileSpec_t *out, RetCode *rc, bool evenIfThere = false)
{
    fileSpec_t *src = spec->source;
    char destBuf[RB_DEST_SIZE];
    destBuf[0] = '\0';
    if (dest != nullptr) {
        if (strlen(dest->hl) >= sizeof destBuf) {
            *rc = RC_PATH_TOO_LONG;
            return 0;
        }
        strcpy(destBuf, dest->hl);
    }
    *rc = MakePreservePath(spec, path, name, src, dest, out, rbTailOf(path, src->hl, delimOf(src)),
                           destBuf + strlen(destBuf), destBuf, sizeof destBuf);
    if (*rc != RC_OK)
        return 0;
    if (!rcIsDirectoryNeeded(spec, dest, out, path, name))
        return -1;
    if (!rcIsSafeDestName(out))
        return 0;      // the answer would be refused anyway
    if (evenIfThere)
        return 1;
    return fioCheckFileAccess(out, PS_F_OK) == RC_OK ? 0 : 1;
}

// Queries the directory object path/name itself and lists what comes back.
static RetCode queryDir(RestoreObj *obj, restSpec_t *spec, const char *path, const char *name,
                        fileSpec_t *dest)
{
    fileSpec_t *q = fmFileSpecDup(spec->source);
    if (q == nullptr)
        return RC_NO_MEMORY;
    RetCode rc = fmSetPathName(q, path);
    if (rc == RC_OK)
        rc = fmSetFileName(q, name);
    if (rc == RC_OK)
        rc = rbSendQuery(obj, spec, q, CU_OBJ_DIR, 1);
    if (rc == RC_OK)
        rc = GetFiles2RestoreRetrieve(obj, spec, spec->source, dest, nullptr, rbCopyKind(spec));
    fmDeleteFileSpec(q);
    return rc;
}

RetCode AddRemainingDirs(RestoreObj *obj, restSpec_t *spec, dirTree_t *tree)
{
    if (tree == nullptr || spec->filesOnly)
        return RC_OK;
    fileSpec_t *out = fmNewFileSpec("", "", "");
    if (out == nullptr)
        return RC_NO_MEMORY;
    // The directories are collected first: the walk's listing is one at a time in the process,
    // and reading the answers of a query must not disturb it.
    struct dirName { char *path; char *name; };
    dirName *dirs = nullptr;
    uint32 n = 0, room = 0;
    RetCode rc = RC_OK;
    const char *path = nullptr;
    const char *name = nullptr;
    Attrib *attrib = nullptr;
    int depth = 0, last = 0;
    bool first = true;
    for (RetCode wrc = dtGetSubDir(tree, &path, &name, &attrib, nullptr, &depth, &last);
         wrc == RC_OK; wrc = dtGetSubDir(nullptr, &path, &name, &attrib, nullptr, &depth, &last)) {
        if (first) {
            first = false;      // the tree's root
            continue;
        }
        if (attrib != nullptr)
            continue;
        if (n == room) {
            room = room == 0 ? 64 : room * 2;
            dirName *grown = static_cast<dirName *>(HV_REALLOC(dirs, (int32)(room * sizeof(dirName))));
            if (grown == nullptr) {
                rc = RC_NO_MEMORY;
                break;
            }
            dirs = grown;
        }
        dirs[n].path = HV_STRDUP(path);
        dirs[n].name = HV_STRDUP(name);
        if (dirs[n].path == nullptr || dirs[n].name == nullptr) {
            if (dirs[n].path != nullptr)
                HV_FREE(dirs[n].path);
            if (dirs[n].name != nullptr)
                HV_FREE(dirs[n].name);
            rc = RC_NO_MEMORY;
            break;
        }
        n++;
    }
    for (uint32 i = 0; rc == RC_OK && i < n; i++) {
        RetCode wrc = RC_OK;
        if (wantDir(spec, dirs[i].path, dirs[i].name, spec->dest, out, &wrc) != 1)
            continue;
        wrc = queryDir(obj, spec, dirs[i].path, dirs[i].name, spec->dest);
        if (wrc == RR_CANCEL) {
            rc = RR_CANCEL;
        } else if (wrc != RC_OK && wrc != RC_NOTHING_FOUND && wrc != RC_FINISHED) {
            // The directory is still made when an object goes into it, only without its stored
            // attributes: that is said, and the walk goes on.
            char full[RB_PATH_SIZE + RB_NAME_SIZE];
            snprintf(full, sizeof full, "%s%s", dirs[i].path, dirs[i].name);
            trNlsLogPrintf(trSrcFile, __LINE__, TR_GENERAL, 22250, full, (unsigned)wrc);
        }
    }
    for (uint32 i = 0; i < n; i++) {
        HV_FREE(dirs[i].path);
        HV_FREE(dirs[i].name);
    }
    if (dirs != nullptr)
        HV_FREE(dirs);
    fmDeleteFileSpec(out);
    return rc;
}

// Walks up from the restore point, listing each needed parent directory that is not there yet.
static RetCode topLevelDirs(RestoreObj *obj, restSpec_t *spec)
{
    if (spec->filesOnly || spec->source->hl[0] == '\0')
        return RC_OK;
    fileSpec_t *walk = fmFileSpecDup(spec->source);
    fileSpec_t *out = fmNewFileSpec("", "", "");
    if (walk == nullptr || out == nullptr) {
        fmDeleteFileSpec(walk);
        fmDeleteFileSpec(out);
        return RC_NO_MEMORY;
    }
    RetCode rc = RC_OK;
    while (rc == RC_OK && walk->hl[0] != '\0') {
        fmMoveHLtoLL(walk);
        RetCode wrc = RC_OK;
        int want = wantDir(spec, walk->hl, walk->ll, spec->dest, out, &wrc);
        if (wrc != RC_OK) {
            rc = wrc;
            break;
        }
        if (want < 0)
            break;
        if (want == 1) {
            rc = queryDir(obj, spec, walk->hl, walk->ll, spec->dest);
            if (rc == RC_NOTHING_FOUND || rc == RC_FINISHED)
                rc = RC_OK;
        }
        if (strchr(walk->hl, delimOf(walk)) == nullptr && walk->hl[0] != '\0')
            break;
    }
    fmDeleteFileSpec(walk);
    fmDeleteFileSpec(out);
    return rc;
}

RetCode rpBuildRestorePointDir(RestoreObj *obj, restSpec_t *spec)
{
    if (spec->source == nullptr || spec->filesOnly || spec->source->hl[0] == '\0')
        return RC_OK;
    rpInitRunOps(obj);
    fileSpec_t *walk = fmFileSpecDup(spec->source);
    fileSpec_t *out = fmNewFileSpec("", "", "");
    if (walk == nullptr || out == nullptr) {
        fmDeleteFileSpec(walk);
        fmDeleteFileSpec(out);
        return RC_NO_MEMORY;
    }
    fmMoveHLtoLL(walk);
    RetCode rc = RC_OK;
    // There already: the objects restored into it made it, without its stored attributes.
    if (wantDir(spec, walk->hl, walk->ll, spec->dest, out, &rc, true) == 1) {
        rc = queryDir(obj, spec, walk->hl, walk->ll, spec->dest);
        if (rc == RC_NOTHING_FOUND || rc == RC_FINISHED)
            rc = RC_OK;
    }
    fmDeleteFileSpec(walk);
    fmDeleteFileSpec(out);
    return rc;
}

RetCode GetTopLevelDir2Restore(RestoreObj *obj, restSpec_t *spec)
{
    return topLevelDirs(obj, spec);
}

RetCode GetTopLevelDir2Retrieve(RestoreObj *obj, restSpec_t *spec)
{
    return topLevelDirs(obj, spec);
}

RetCode GetVolInfo(RestoreObj *obj, restSpec_t *spec)
{
    if (spec->filesOnly)
        return RC_OK;
    fileSpec_t *src = fmFileSpecDup(spec->source);
    fileSpec_t *dest = spec->dest != nullptr ? fmFileSpecDup(spec->dest) : nullptr;
    RetCode rc = (src == nullptr || (spec->dest != nullptr && dest == nullptr)) ? RC_NO_MEMORY
                                                                                : RC_OK;
    const char *rootName = src != nullptr && src->dirDelimiterText[0] != '\0'
                               ? src->dirDelimiterText : "/";
    if (rc == RC_OK) {
        rc = fmSetPathName(src, "");
        if (rc == RC_OK)
            rc = fmSetFileName(src, rootName);
        fmSetNameSpace(src, 7);
        if (rc == RC_OK && dest != nullptr) {
            rc = fmSetPathName(dest, "");
            if (rc == RC_OK)
                rc = fmSetFileName(dest, rootName);
            fmSetNameSpace(dest, 7);
        }
    }
    if (rc == RC_OK) {
        uint32 keep = spec->preservePath;
        spec->preservePath = RM_PRESERVE_NOBASE;
        rc = rbSendQuery(obj, spec, src, CU_OBJ_DIR, 1);
        if (rc == RC_OK)
            rc = GetFiles2RestoreRetrieve(obj, spec, src, dest, nullptr, rbCopyKind(spec));
        spec->preservePath = keep;
        if (rc == RC_NOTHING_FOUND)
            rc = RC_OK;
    }
    fmDeleteFileSpec(src);
    fmDeleteFileSpec(dest);
    return rc;
}
