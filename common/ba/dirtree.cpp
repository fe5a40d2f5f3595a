// Directory tree: creation and release, path lookup with its search fingers and cache, insertion, examination and file lookup.
#include "common/ba/dirtree.h"
#include <cstddef>
#include <cstring>
#include "common/ba/dtpriv.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Keeps directories as a tree of sibling lists and each directory's files as a list, in ascending
// name order, with memory taken from pools and not released piece by piece. PrivFindDir turns a
// path into a node by settling one component per level, and insertion, examination and file lookup
// go through it. Shared fields tie the calls together: cachePath names the last cached path,
// curDir its node and curFile a position among its files. dtStrtExam turns curDir into a cursor
// for dtGetNext and clears cachePath so the two uses do not mix. An insertion or file lookup
// during an examination therefore disturbs it.
static const char trSrcFile[] = "dirtree.cpp";

// 1: names compare with their case. One flag for every tree of the process.
static int caseSensitive = 1;

int dtNameCmp(const char *a, const char *b)
{
    return caseSensitive ? nls.StrCmp(a, b) : nls.StriCmp(a, b);
}

// Change the mode only while no tree holds names: the lists are sorted by this comparison and
// scans stop at the first greater name, so entries placed under one rule can be missed under the
// other. An unknown mode changes nothing, and the mode in force before the call is returned either
// way.
int dtSetCompare(int mode)
{
    int previous = caseSensitive ? DT_CMP_CASE : DT_CMP_NOCASE;
    if (mode == DT_CMP_CASE) {
        caseSensitive = 1;
        TRACE_NLS(TR_DIRDETAIL, 20476);
    } else if (mode == DT_CMP_NOCASE) {
        caseSensitive = 0;
        TRACE_NLS(TR_DIRDETAIL, 20477);
    } else {
        TRACE_NLS(TR_DIRDETAIL, 20478, mode);
    }
    return previous;
}

// A zero-filled node carrying name, from the tree's own pool; NULL when it has no room.
static dirNode_t *NewDirNode(dirTree_t *tree, const char *name)
{
    size_t len = strlen(name);
    // The name is stored behind the fixed fields in one allocation: "/usr" takes
    // offsetof(dirNode_t, dName) plus 5 bytes, terminator included.
    dirNode_t *node = static_cast<dirNode_t *>(
        mpAlloc(tree->treePool, (int32)(offsetof(dirNode_t, dName) + len + 1)));
    if (!node)
        return nullptr;
    memset(node, 0, offsetof(dirNode_t, dName));
    memcpy(node->dName, name, len + 1);
    return node;
}

dirTree_t *dtCreate(uint32 fsID, const char *fsName)
{
    int32 pool = mpCreate(32);
    if (pool < 0) {
        TRACE_NLS(TR_DIRDETAIL, 20465);
        return nullptr;
    }
    // The tree structure sits in its own pool, so destroying the pool releases it together with
    // its nodes, and each failure below needs just that one call.
    dirTree_t *tree = static_cast<dirTree_t *>(mpAlloc(pool, sizeof(dirTree_t)));
    if (!tree) {
        TRACE_NLS(TR_DIRDETAIL, 20466);
        mpDestroy(pool);
        return nullptr;
    }
    memset(tree, 0, sizeof *tree);
    // Files share the tree's pool until dtChgMemPool points them elsewhere; directory nodes stay
    // with treePool.
    tree->treePool = tree->filePool = pool;
    tree->fsID = fsID;
    tree->cacheBuf = static_cast<char *>(mpAlloc(pool, DT_MAX_PATH + 2));
    if (!tree->cacheBuf) {
        TRACE_NLS(TR_DIRDETAIL, 20466);
        mpDestroy(pool);
        return nullptr;
    }
    tree->root = NewDirNode(tree, "");
    if (!tree->root) {
        TRACE_NLS(TR_DIRDETAIL, 20467);
        mpDestroy(pool);
        return nullptr;
    }
    // Failing to store the file space name is only traced; the tree is then returned with fsName
    // null.
    if (fsName) {
        tree->fsName = mpStrDup(pool, fsName);
        if (!tree->fsName)
            TRACE_NLS(TR_DIRDETAIL, 20468, fsName);
    }
    TRACE_NLS(TR_DIRDETAIL, 20464, fsID, fsName ? fsName : "");
    return tree;
}

void dtDestroy(dirTree_t *tree)
{
    if (!tree)
        return;
    TRACE_NLS(TR_DIRDETAIL, 20473, tree->fsID);
    // Has to come before mpDestroy, as the tree itself disappears with its pool. A separate pool
    // set through dtChgMemPool is not destroyed here and stays the caller's.
    dtListingForget(tree);
    mpDestroy(tree->treePool);
}

// Affects later file insertions only; entries already in the tree stay where they are. A caller
// lending a short-lived pool must put the returned one back, and cut the entries off the tree,
// before destroying its own.
int32 dtChgMemPool(dirTree_t *tree, int32 pool)
{
    int32 previous = tree->filePool;
    tree->filePool = pool;
    return previous;
}

// Settles one component in parent's list of subdirectories. The list's first node carries the
// fingers: a set tailP is always the real tail (every append updates it) and lastP is always a
// member, so they only shorten the scan; the list stays strictly ascending either way.
static RetCode SettleLevel(dirTree_t *tree, dirNode_t *parent, const char *comp, int mode,
                           dirNode_t **out)
{
    dirNode_t *first = parent->firstChild;
    if (!first) {
        if (mode != DT_CREATE)
            return 1;
        dirNode_t *node = NewDirNode(tree, comp);
        if (!node) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20480, comp);
            return RC_NO_MEMORY;
        }
        // A sole node is its own tail and last hit. Its predecessor is recorded as the parent,
        // which stands for having no sibling in front.
        node->tailP = node->lastP = node;
        node->tailName = node->lastName = node->dName;
        node->tailPrevP = node->lastPrevP = parent;
        parent->firstChild = node;
        *out = node;
        return 0;
    }

    dirNode_t *found = nullptr;
    dirNode_t *foundPrev = nullptr;   // predecessor of found; the parent for the first node
    dirNode_t *prev = nullptr;        // a new node goes after this one; NULL: in front
    dirNode_t *start = first;
    dirNode_t *stop = nullptr;
    bool scan = true;
    // Take /a, /c, /f, /k with /c as the last hit. /b scans from /a and stops at /c; /e starts at
    // /f with /c as its predecessor; /m goes straight behind the tail /k. Unless both fingers are
    // set, the scan starts at the first node and has no early stop.
    if (first->lastP && first->tailP) {
        int c = dtNameCmp(comp, first->lastName);
        if (c == 0) {
            found = first->lastP;
            foundPrev = first->lastPrevP;
            scan = false;
        } else if (c < 0) {
            stop = first->lastP;
        } else if (first->lastP == first->tailP) {
            prev = first->tailP;
            scan = false;
        } else {
            int t = dtNameCmp(comp, first->tailName);
            if (t < 0) {
                prev = first->lastP;
                start = first->lastP->next;
                stop = first->tailP;
            } else if (t == 0) {
                found = first->tailP;
                foundPrev = first->tailPrevP;
                scan = false;
            } else {
                prev = first->tailP;
                scan = false;
            }
        }
    }
    if (scan) {
        dirNode_t *cur = start;
        while (cur && cur != stop) {
            int c = dtNameCmp(comp, cur->dName);
            if (c == 0) {
                found = cur;
                foundPrev = prev ? prev : parent;
                break;
            }
            // In ascending order the name cannot come later, and prev is now the node it would
            // follow.
            if (c < 0)
                break;
            prev = cur;
            cur = cur->next;
        }
        if (!found && !cur && prev && !first->tailP) {
            // The scan reached the end of a list whose tail was not known yet.
            first->tailP = prev;
            first->tailName = prev->dName;
        }
    }
    if (!found) {
        if (mode != DT_CREATE)
            return 1;
        dirNode_t *node = NewDirNode(tree, comp);
        if (!node) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20480, comp);
            return RC_NO_MEMORY;
        }
        if (!prev) {
            // In front of the first node: the new first node starts without fingers.
            node->next = first;
            parent->firstChild = node;
            // The old first node's fingers are no longer consulted. The new one gets its last-hit
            // finger below but no tail, so the next lookup at this level cannot use the shortcuts.
            first = node;
            foundPrev = parent;
        } else {
            node->next = prev->next;
            prev->next = node;
            foundPrev = prev;
            if (!node->next) {
                first->tailP = node;
                first->tailName = node->dName;
                first->tailPrevP = prev;
            } else {
                // The new node may have slipped in directly before the tail or the last hit, whose
                // recorded predecessor would then be out of date.
                if (node->next == first->tailP)
                    first->tailPrevP = node;
                if (node->next == first->lastP)
                    first->lastPrevP = node;
            }
        }
        found = node;
    }
    // Done for a plain find too, so even a DT_FIND lookup writes to the tree.
    first->lastP = found;
    first->lastName = found->dName;
    first->lastPrevP = foundPrev;
    *out = found;
    return 0;
}

RetCode PrivFindDir(dirTree_t *tree, const char *path, dirNode_t **out, int mode, int cacheFlag)
{
    size_t len = path ? strlen(path) : 0;
    // A null path, an empty one and a lone delimiter all mean the root. The cache and both cursors
    // are cleared here even when cacheFlag is 0.
    if (len <= 1) {
        *out = tree->root;
        tree->cachePath = nullptr;
        tree->cacheParent = nullptr;
        tree->curDir = nullptr;
        tree->curFile = nullptr;
        return 0;
    }
    // Checked before the copy into work, which has room for DT_MAX_PATH characters and the
    // terminator.
    if (len > DT_MAX_PATH) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20482, (int)len, DT_MAX_PATH);
        return RC_PATH_TOO_LONG;
    }
    // The path's first character serves as its delimiter, so a path has to begin with one.
    char delim = path[0];
    if (cacheFlag && tree->cachePath && tree->cacheParent) {
        // A lookup of the previous path's parent is answered without descending.
        const char *cut = strrchr(tree->cachePath, delim);
        // After "/a/b" was cached, asking for "/a" matches its first two characters and yields
        // cacheParent. cachePath and curDir are left as they are, still describing "/a/b".
        if (cut && (size_t)(cut - tree->cachePath) == len && memcmp(tree->cachePath, path, len) == 0) {
            *out = tree->cacheParent;
            return 0;
        }
    }

    char work[DT_MAX_PATH + 2];
    memcpy(work, path, len + 1);
    dirNode_t *node = tree->root;
    dirNode_t *parent = nullptr;
    bool plain = true;   // no empty components: the cache's parent rule holds for it
    char *p = work;
    for (;;) {
        // The copy is cut at one delimiter after another and mended afterwards. Components keep
        // their leading delimiter: "/a/b" is settled as "/a", then "/b".
        char *end = strchr(p + 1, delim);
        if (end)
            *end = '\0';
        if (p[1] != '\0') {
            dirNode_t *child = nullptr;
            // A failure leaves the path cache untouched, and in DT_CREATE mode the components
            // created so far stay in the tree.
            RetCode rc = SettleLevel(tree, node, p, mode, &child);
            if (rc)
                return rc;
            parent = node;
            node = child;
        } else {
            plain = false;
        }
        if (!end)
            break;
        *end = delim;
        p = end;
    }
    if (cacheFlag) {
        // "/a/" ends in an empty component: its node is /a and the parent is the root, yet cutting
        // at the last delimiter would give "/a" as the parent's path. Such paths are therefore not
        // cached.
        if (plain && parent) {
            memcpy(tree->cacheBuf, path, len + 1);
            tree->cachePath = tree->cacheBuf;
            tree->cacheParent = parent;
        } else {
            tree->cachePath = nullptr;
            tree->cacheParent = nullptr;
        }
        tree->curDir = node;
        // The file cursor belongs to the directory it was set in.
        tree->curFile = nullptr;
    }
    *out = node;
    return 0;
}

int dtInsDir(dirTree_t *tree, const char *path, const Attrib *attrib, const ServerAttrib *sAttr)
{
    TRACE_NLS(TR_DIRDETAIL, 20469, path ? path : "");
    dirNode_t *node = nullptr;
    RetCode rc = PrivFindDir(tree, path, &node, DT_CREATE, 1);
    if (rc)
        return (int)rc;
    // A node made just to carry a deeper path has no attributes yet and is filled in further down.
    // One that has them keeps them, and without server attributes the result is 1.
    if (node->hasAttrib) {
        if (!sAttr)
            return 1;
        // Of two sets of server attributes the one with the greater insDate, compared byte by
        // byte, is kept; on a tie the stored set stays.
        if (!node->srvAttrP) {
            ServerAttrib *copy = static_cast<ServerAttrib *>(mpAlloc(tree->treePool, sizeof(ServerAttrib)));
            if (!copy)
                return -1;
            *copy = *sAttr;
            node->srvAttrP = copy;
        } else if (memcmp(&sAttr->insDate, &node->srvAttrP->insDate, sizeof(nfDate)) > 0) {
            *node->srvAttrP = *sAttr;
        }
        return 0;
    }
    // Allocated before the node's fields are changed, so running out of memory returns -1 with its
    // attributes as they were.
    ServerAttrib *copy = nullptr;
    if (sAttr) {
        copy = static_cast<ServerAttrib *>(mpAlloc(tree->treePool, sizeof(ServerAttrib)));
        if (!copy)
            return -1;
        *copy = *sAttr;
    }
    node->srvAttrP = copy;
    if (attrib) {
        node->attrib = *attrib;
        node->hasAttrib = 1;
    } else {
        node->hasAttrib = 0;
    }
    return 0;
}

// Adds name to dir's file list, or replaces the attributes of the entry of that name.
static int AddFN(dirTree_t *tree, dirNode_t *dir, const char *name, const Attrib *attrib)
{
    fileNode_t *prev = nullptr;
    fileNode_t *cur = nullptr;
    if (dir->fileTail) {
        // Names arriving in ascending order need no scan: with tail d, e is appended at once,
        // while b is searched from the head.
        int c = dtNameCmp(name, dir->fileTail->fName);
        if (c == 0) {
            if (attrib)
                dir->fileTail->attrib = *attrib;
            return 0;
        }
        if (c > 0) {
            prev = dir->fileTail;
        } else {
            for (cur = dir->fileHead; cur; prev = cur, cur = cur->next) {
                int d = dtNameCmp(name, cur->fName);
                if (d == 0) {
                    if (attrib)
                        cur->attrib = *attrib;
                    return 0;
                }
                if (d < 0)
                    break;
            }
        }
    }
    size_t len = strlen(name);
    // Taken from filePool, so the entry lives only as long as the pool that was set at the time of
    // insertion.
    fileNode_t *entry = static_cast<fileNode_t *>(
        mpAlloc(tree->filePool, (int32)(offsetof(fileNode_t, fName) + len + 1)));
    if (!entry)
        return -1;
    entry->next = cur;
    if (attrib)
        entry->attrib = *attrib;
    else
        memset(&entry->attrib, 0, sizeof entry->attrib);
    memcpy(entry->fName, name, len + 1);
    if (prev)
        prev->next = entry;
    else
        dir->fileHead = entry;
    // Having no successor makes the entry the new tail, which covers the empty list too.
    if (!cur)
        dir->fileTail = entry;
    return 0;
}

int dtInsFile(dirTree_t *tree, const char *dirPath, const char *name, const Attrib *attrib)
{
    TRACE_NLS(TR_DIRDETAIL, 20471, name ? name : "", dirPath ? dirPath : "");
    if (!name)
        return (int)RC_INVALID_PARM;
    dirNode_t *dir = nullptr;
    // Consecutive files of one directory reuse its node without a descent; this holds only while
    // curDir is still the node of cachePath.
    if (tree->cachePath && tree->curDir && dirPath && strcmp(tree->cachePath, dirPath) == 0) {
        dir = tree->curDir;
    } else {
        // Clearing the path first keeps PrivFindDir from taking its parent shortcut, which would
        // return without setting curDir.
        tree->cachePath = nullptr;
        tree->curDir = nullptr;
        RetCode rc = PrivFindDir(tree, dirPath, &dir, DT_CREATE, 1);
        if (rc)
            return (int)rc;
    }
    return AddFN(tree, dir, name, attrib);
}

int dtStrtExam(dirTree_t *tree, const char *path)
{
    // curDir becomes the examination cursor: it no longer names the cached path's node.
    if (!path) {
        // A null path puts the root itself under the cursor, so the first DT_NEXT_DIR returns the
        // root. The path "/" starts at the root's children instead.
        tree->cachePath = nullptr;
        tree->curDir = tree->root;
        tree->curFile = nullptr;
        return 1;
    }
    dirNode_t *dir = nullptr;
    if (PrivFindDir(tree, path, &dir, DT_FIND, 1) != 0) {
        // With both cursors empty, a caller that ignores the 0 simply gets no names from
        // dtGetNext, as if the directory were empty.
        tree->curDir = nullptr;
        tree->curFile = nullptr;
        return 0;
    }
    tree->cachePath = nullptr;
    tree->curDir = dir->firstChild;
    tree->curFile = dir->fileHead;
    return 1;
}

const char *dtGetNext(dirTree_t *tree, int kind, Attrib *out)
{
    if (kind == DT_NEXT_DIR) {
        dirNode_t *dir = tree->curDir;
        if (!dir)
            return nullptr;
        if (out) {
            // A node without attributes yields zeros, so a buffer reused between calls does not
            // keep the previous entry's values.
            if (dir->hasAttrib)
                *out = dir->attrib;
            else
                memset(out, 0, sizeof *out);
        }
        tree->curDir = dir->next;
        tree->cachePath = nullptr;
        return dir->dName;
    }
    if (kind == DT_NEXT_FILE) {
        fileNode_t *file = tree->curFile;
        if (!file)
            return nullptr;
        if (out)
            *out = file->attrib;
        tree->curFile = file->next;
        // The name is not copied: it points into the file entry and is valid only while the pool
        // holding that entry exists.
        return file->fName;
    }
    TRACE_NLS(TR_DIRDETAIL, 20472, kind);
    return nullptr;
}

void dtInitFindFile(dirTree_t *tree)
{
    // With curDir null the next dtFindFile cannot resume and looks the directory up afresh, even
    // though cachePath is left set.
    tree->curDir = nullptr;
    tree->curFile = nullptr;
}

int dtFindFile(dirTree_t *tree, const char *dirPath, const char *name, Attrib *out, int cacheFlag)
{
    TRACE(TR_DIROPS, "dtFindFile: '%s' in '%s'\n", name ? name : "", dirPath ? dirPath : "");
    if (!name)
        return 0;
    dirNode_t *dir = nullptr;
    bool same = false;
    if (tree->cachePath && tree->curDir && dirPath && strcmp(tree->cachePath, dirPath) == 0) {
        dir = tree->curDir;
        same = true;
    } else {
        tree->cachePath = nullptr;
        tree->curDir = nullptr;
        tree->curFile = nullptr;
        if (!dirPath)
            dir = tree->root;
        else if (PrivFindDir(tree, dirPath, &dir, DT_FIND, cacheFlag) != 0)
            return 0;
    }
    fileNode_t *file = dir->fileHead;
    // Resumes behind the last hit when names are asked for in ascending order: after c, a search
    // for e starts with c's successor, while c again or a starts at the head.
    if (same && tree->curFile && dtNameCmp(name, tree->curFile->fName) > 0)
        file = tree->curFile->next;
    // Set on the null-path route too, where PrivFindDir was not called.
    tree->curDir = dir;
    for (; file; file = file->next) {
        int c = dtNameCmp(name, file->fName);
        if (c == 0)
            break;
        if (c < 0) {
            file = nullptr;
            break;
        }
    }
    // A miss clears the position, so the following lookup in this directory starts at the head.
    tree->curFile = file;
    if (!file)
        return 0;
    if (out)
        *out = file->attrib;
    return 1;
}
