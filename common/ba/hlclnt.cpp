// High-level listing of a local file system's directories as a tree, one directory at a time.
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/dtpriv.h"
#include "common/ba/hllist.h"
#include "common/filem/fmspec.h"
#include "common/fio/fioattr.h"
#include "common/fio/fiodir.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "hlclnt.cpp";

// Local paths of this many bytes or more are not listed.
enum { LIST_LOCAL_PATH_MAX = 1023 };

RetCode hlGetClntSubDir(PolicyObject *policy, dirTree_t *tree, const char *fs, char *path)
{
    size_t len = strlen(path);
    int32 pool = mpCreate(8);
    if (pool < 0)
        return RC_NO_MEMORY;
    fileSpec_t *dirSpec = fmNewFileSpec(fs, path, "");
    if (!dirSpec) {
        mpDestroy(pool);
        return RC_NO_MEMORY;
    }
    dirEntry_t *dirs = nullptr;
    RetCode rc = fioGetDirEntries2(policy, pool, pool, dirSpec, &dirs, nullptr, FIO_FUNC_UNBOUND,
                                   1, 0, 1, 0);
    fmDeleteFileSpec(dirSpec);
    // The subdirectories go into the tree first and the list's pool is released before the
    // descent, so that a deep tree holds one pool at a time, not one per level.
    for (dirEntry_t *e = dirs; rc == 0 && e; e = reinterpret_cast<dirEntry_t *>(e->link.next)) {
        SwitchProcess(0);
        size_t n = strlen(e->name);
        if (len + n > LIST_LOCAL_PATH_MAX) {
            rc = RC_PATH_TOO_LONG;
            break;
        }
        memcpy(path + len, e->name, n + 1);
        int ins = dtInsDir(tree, path, &e->attrib, nullptr);
        path[len] = '\0';
        if (ins == -1 || ins == (int)RC_NO_MEMORY)
            rc = RC_NO_MEMORY;
    }
    mpDestroy(pool);
    if (rc)
        return rc;
    dirNode_t *dir = nullptr;
    if (PrivFindDir(tree, path, &dir, DT_FIND, 0) != 0)
        return 0;
    for (dirNode_t *child = dir->firstChild; child; child = child->next) {
        size_t n = strlen(child->dName);
        if (len + n > LIST_LOCAL_PATH_MAX) {
            rc = RC_PATH_TOO_LONG;
            break;
        }
        memcpy(path + len, child->dName, n + 1);
        RetCode sub = hlGetClntSubDir(policy, tree, fs, path);
        if (sub && sub != RC_PATH_NOT_FOUND && sub != RC_ACCESS_DENIED) {
            TRACE_NLS(TR_DIROPS, 21908, path, (int)sub);
            rc = sub;
            break;
        }
        path[len] = '\0';
    }
    path[len] = '\0';
    return rc;
}

RetCode hlGetFirstClntSubDir(PolicyObject *policy, const char *fs, char *path, size_t pathSize,
                             const char **name, Attrib **attrib, uint32 *count)
{
    if (!fs || !path || pathSize == 0)
        return RC_INVALID_PARM;
    RetCode rc = hlStartListing(0, fs);
    if (rc)
        return rc;
    char work[LIST_PATH_SIZE];
    work[0] = '\0';
    rc = hlGetClntSubDir(policy, theTree, fs, work);
    if (rc) {
        hlEndListing();
        return rc;
    }
    fileSpec_t *rootSpec = fmNewFileSpec(fs, "", "/");
    if (!rootSpec) {
        hlEndListing();
        return RC_NO_MEMORY;
    }
    fmSetNameSpace(rootSpec, LIST_NAMESPACE_FS);
    Attrib a;
    if (fioGetAttrib(rootSpec, &a, 0) == 0)
        rc = hlSetListingRoot(&a, nullptr);
    fmDeleteFileSpec(rootSpec);
    if (rc)
        return rc;
    return hlFirstListed(path, pathSize, name, attrib, nullptr, count);
}

RetCode hlGetNextClntSubDir(char *path, size_t pathSize, const char **name, Attrib **attrib,
                            int *depth, int *lastSibling)
{
    return hlNextListed(path, pathSize, name, attrib, nullptr, depth, lastSibling);
}
