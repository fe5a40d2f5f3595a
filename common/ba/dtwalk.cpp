// Directory tree: the walk, the process-wide subdirectory listing, counting, the missing-directory search and the trace print.
#include <cstring>
#include "common/ba/dirtree.h"
#include "common/ba/dtpriv.h"
#include "common/filem/fmparse.h"
#include "common/mem/mempool.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dtwalk.cpp";

// Files of node first, then each subdirectory after everything below it.
static int WalkNode(dirTree_t *tree, dirNode_t *node, char *path, size_t len,
                    dtWalkCallback_t callback, void *data)
{
    for (fileNode_t *file = node->fileHead; file; file = file->next) {
        int rc = callback(data, tree->fsID, tree->fsName, path, file->fName, &file->attrib);
        if (rc)
            return rc;
    }
    for (dirNode_t *dir = node->firstChild; dir; dir = dir->next) {
        size_t n = strlen(dir->dName);
        if (len + n >= DT_WALK_BUF) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20482, (int)(len + n), DT_WALK_BUF - 1);
            return (int)RC_PATH_TOO_LONG;
        }
        memcpy(path + len, dir->dName, n + 1);
        int rc = WalkNode(tree, dir, path, len + n, callback, data);
        path[len] = '\0';
        if (rc)
            return rc;
        if (dir->hasAttrib) {
            rc = callback(data, tree->fsID, tree->fsName, path, dir->dName, &dir->attrib);
            if (rc)
                return rc;
        }
    }
    return 0;
}

int dtWalk(dirTree_t *tree, const char *dirPath, const char *name, dtWalkCallback_t callback,
           void *data)
{
    TRACE_NLS(TR_DIRDETAIL, 20474, dirPath ? dirPath : "", name ? name : "");
    size_t dl = dirPath ? strlen(dirPath) : 0;
    size_t nl = name ? strlen(name) : 0;
    if (dl + nl >= DT_WALK_BUF) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20482, (int)(dl + nl), DT_WALK_BUF - 1);
        return (int)RC_PATH_TOO_LONG;
    }
    char path[DT_WALK_BUF];
    if (dl)
        memcpy(path, dirPath, dl);
    if (nl)
        memcpy(path + dl, name, nl);
    path[dl + nl] = '\0';
    dirNode_t *target = nullptr;
    RetCode rc = PrivFindDir(tree, path, &target, DT_FIND, 0);
    if (rc == 1)
        return 0;
    if (rc)
        return (int)rc;
    return WalkNode(tree, target, path, dl + nl, callback, data);
}

// The listing's process-wide state. Its buffers live in the listed tree's pool; the tree's
// destruction forgets them.
static struct {
    dirTree_t  *tree;       // NULL: no listing running
    dirNode_t **stack;      // DT_STACK_SLOTS slots; slot k holds the current node of depth k
    char       *path;       // path of the node returned last
    char       *outPath;    // the parent path handed out
    size_t      len;
    int         cur;        // current slot; DT_STACK_SLOTS stands for an empty slot past the end
} gsd;

void dtListingForget(dirTree_t *tree)
{
    if (gsd.tree == tree)
        gsd.tree = nullptr;
}

static RetCode EmitNode(dirNode_t *node, int k, const char **path, const char **name,
                        Attrib **attrib, ServerAttrib **sAttr, int *depth, int *lastSibling)
{
    size_t n = strlen(node->dName);
    if ((k + 1 >= DT_STACK_SLOTS && node->firstChild) || gsd.len + n >= DT_WALK_BUF) {
        // The stack cannot hold the next level: the listing ends here instead of overrunning.
        trNlsLogPrintf(trSrcFile, __LINE__, TR_DIRDETAIL, 20481, DT_STACK_SLOTS - 1, gsd.path);
        gsd.tree = nullptr;
        return RC_PATH_TOO_LONG;
    }
    memcpy(gsd.outPath, gsd.path, gsd.len + 1);
    if (path)
        *path = gsd.outPath;
    if (name)
        *name = node->dName;
    if (attrib)
        *attrib = node->hasAttrib ? &node->attrib : nullptr;
    if (sAttr)
        *sAttr = node->hasAttrib ? node->srvAttrP : nullptr;
    if (depth)
        *depth = k;
    if (lastSibling)
        *lastSibling = node->next ? 0 : 1;
    memcpy(gsd.path + gsd.len, node->dName, n + 1);
    gsd.len += n;
    if (k + 1 < DT_STACK_SLOTS)
        gsd.stack[k + 1] = node->firstChild;
    gsd.cur = k + 1;
    return 0;
}

RetCode dtGetSubDir(dirTree_t *tree, const char **path, const char **name, Attrib **attrib,
                    ServerAttrib **sAttr, int *depth, int *lastSibling)
{
    if (tree) {
        gsd.tree = nullptr;
        gsd.stack = static_cast<dirNode_t **>(mpAlloc(tree->treePool, sizeof(dirNode_t *) * DT_STACK_SLOTS));
        gsd.path = static_cast<char *>(mpAlloc(tree->treePool, DT_WALK_BUF));
        gsd.outPath = static_cast<char *>(mpAlloc(tree->treePool, DT_WALK_BUF));
        if (!gsd.stack || !gsd.path || !gsd.outPath) {
            TRACE_NLS(TR_DIRDETAIL, 20475);
            return RC_NO_MEMORY;
        }
        gsd.tree = tree;
        gsd.path[0] = '\0';
        gsd.len = 0;
        gsd.stack[0] = tree->root;
        return EmitNode(tree->root, 0, path, name, attrib, sAttr, depth, lastSibling);
    }
    if (!gsd.tree)
        return RC_FINISHED;
    int k = gsd.cur;
    if (k < DT_STACK_SLOTS && gsd.stack[k])
        return EmitNode(gsd.stack[k], k, path, name, attrib, sAttr, depth, lastSibling);
    // Up: cut the finished node's name off the path until a level has a next sibling.
    for (;;) {
        k--;
        if (k < 0) {
            gsd.tree = nullptr;
            return RC_FINISHED;
        }
        gsd.len -= strlen(gsd.stack[k]->dName);
        gsd.path[gsd.len] = '\0';
        if (gsd.stack[k]->next)
            break;
    }
    gsd.stack[k] = gsd.stack[k]->next;
    return EmitNode(gsd.stack[k], k, path, name, attrib, sAttr, depth, lastSibling);
}

static uint32 CountNodes(const dirNode_t *node)
{
    uint32 count = 0;
    for (; node; node = node->next)
        count += 1 + CountNodes(node->firstChild);
    return count;
}

uint32 dtCountSubDirs(dirTree_t *tree)
{
    return tree ? CountNodes(tree->root) : 0;
}

RetCode dtFindMissingDir(dirTree_t *tree, const char *path, char *out, size_t outSize)
{
    if (!out || outSize == 0)
        return RC_INVALID_PARM;
    out[0] = '\0';
    if (!path || strlen(path) <= 1)
        return 0;
    parsePathState_t state;
    parsePath(&state, path);
    if (state.tooLong)
        return RC_PATH_TOO_LONG;
    size_t len = 0;
    dirNode_t *node = tree->root;
    const char *comp;
    while ((comp = parsePath(&state, nullptr)) != nullptr) {
        size_t n = strlen(comp);
        if (len + n >= outSize) {
            out[0] = '\0';
            return RC_PATH_TOO_LONG;
        }
        memcpy(out + len, comp, n + 1);
        len += n;
        dirNode_t *child = node->firstChild;
        int c = 1;
        for (; child; child = child->next) {
            c = dtNameCmp(child->dName, comp);
            TRACE_NLS(TR_DIRDETAIL, 22140, child->dName, comp, c);
            if (c >= 0)
                break;
        }
        if (!child || c > 0 || !child->hasAttrib)
            return RC_PATH_NOT_FOUND;
        node = child;
    }
    out[0] = '\0';
    return 0;
}

static void PrintNode(const dirNode_t *node, int level)
{
    for (; node; node = node->next) {
        TRACE(TR_DIRDETAIL, "%*s%s\n", level * 3, "", node->dName);
        PrintNode(node->firstChild, level + 1);
    }
}

void dtPrintDirTree(dirTree_t *tree)
{
    if (tree)
        PrintNode(tree->root, 0);
}
