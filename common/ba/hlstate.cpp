// The high-level listings' process-wide state: the point in time and the tree of the listing in progress, with the steps both listings take on it.
#include "common/ba/hllist.h"
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ut/hvrc.h"

// Keeps one cut-off date and one directory tree for the whole process, so only one listing can run
// at a time. A listing starts with a new tree, which the caller fills and then reads with
// hlFirstListed followed by hlNextListed. A nonzero code from either reader destroys the tree, and
// a null theTree means that no listing is running.
[[maybe_unused]] static const char trSrcFile[] = "hlstate.cpp";

nfDate *toDateptr = nullptr;
dirTree_t *theTree = nullptr;
static nfDate toDate;

void hlSettoDate(const nfDate *date)
{
    if (!date) {
        toDateptr = nullptr;
        return;
    }
    // The date is copied, so toDateptr stays usable after the caller's nfDate is gone.
    toDate = *date;
    toDateptr = &toDate;
}

void hlResettoDate()
{
    toDateptr = nullptr;
}

void hlEndListing()
{
    dtDestroy(theTree);
    theTree = nullptr;
}

RetCode hlStartListing(uint32 fsID, const char *fs)
{
    if (theTree)
        hlEndListing();
    theTree = dtCreate(fsID, fs);
    return theTree ? 0 : (RetCode)RC_NO_MEMORY;
}

RetCode hlSetListingRoot(const Attrib *attrib, const ServerAttrib *sAttr)
{
    int ins = dtInsDir(theTree, "", attrib, sAttr);
    if (ins == -1 || ins == (int)RC_NO_MEMORY) {
        hlEndListing();
        return RC_NO_MEMORY;
    }
    return 0;
}

// Copies the listing's parent path into the caller's buffer.
static RetCode copyOut(char *path, size_t pathSize, const char *from)
{
    size_t n = strlen(from);
    // The terminating NUL needs a byte too: 1279 characters fit a 1280-byte buffer, 1280 do not.
    if (n >= pathSize) {
        if (pathSize)
            path[0] = '\0';
        return RC_PATH_TOO_LONG;
    }
    memcpy(path, from, n + 1);
    return 0;
}

RetCode hlFirstListed(char *path, size_t pathSize, const char **name, Attrib **attrib,
                      ServerAttrib **sAttr, uint32 *count)
{
    const char *from = nullptr;
    int depth = 0, last = 0;
    RetCode rc = dtGetSubDir(theTree, &from, name, attrib, sAttr, &depth, &last);
    if (!rc)
        rc = copyOut(path, pathSize, from);
    if (rc) {
        hlEndListing();
        return rc;
    }
    if (count)
        *count = dtCountSubDirs(theTree);
    return 0;
}

RetCode hlNextListed(char *path, size_t pathSize, const char **name, Attrib **attrib,
                     ServerAttrib **sAttr, int *depth, int *lastSibling)
{
    // A call after the end or a failure finds no tree and gets RC_FINISHED.
    if (!theTree)
        return RC_FINISHED;
    const char *from = nullptr;
    // The null tree continues the walk that hlFirstListed began by passing theTree.
    RetCode rc = dtGetSubDir(nullptr, &from, name, attrib, sAttr, depth, lastSibling);
    if (!rc)
        rc = copyOut(path, pathSize, from);
    if (rc)
        hlEndListing();
    return rc;
}
