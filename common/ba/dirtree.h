// The directory tree: one file space's directories as a tree of nodes, each with a sorted list of its files.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/fio/fioattr.h"

// Longest path a lookup takes (its working buffer holds this plus the NUL and slack).
#define DT_MAX_PATH 1026
// Working buffer of the walk and of the subdirectory listing.
#define DT_WALK_BUF 1280
// Slots of the subdirectory listing's stack: trees deeper than DT_STACK_SLOTS - 1 levels below
// the root end the listing with RC_PATH_TOO_LONG (message 20481) instead of overrunning it.
#define DT_STACK_SLOTS 512

struct fileNode_t {
    fileNode_t *next;              // ascending name order
    Attrib      attrib;
    char        fName[1];          // allocated with the name
};

struct dirNode_t {
    dirNode_t    *next;            // next sibling, ascending name order
    dirNode_t    *firstChild;
    // Search fingers, meaningful only in the first node of a sibling list.
    dirNode_t    *tailP;
    dirNode_t    *tailPrevP;
    dirNode_t    *lastP;
    dirNode_t    *lastPrevP;       // for the first node of a list: the parent
    const char   *lastName;
    const char   *tailName;
    fileNode_t   *fileHead;
    fileNode_t   *fileTail;
    Attrib        attrib;          // valid when hasAttrib is set
    ServerAttrib *srvAttrP;
    unsigned      hasAttrib : 1;   // clear for a node made only as an ancestor of another path
    char          dName[1];        // the component with its leading delimiter, NUL-terminated
};

struct dirTree_t {
    dirNode_t  *root;              // dName empty
    int32       filePool;          // file entries come from here (dtChgMemPool)
    int32       treePool;          // everything else of the tree
    dirNode_t  *curDir;            // last cached lookup's node; examination cursor
    fileNode_t *curFile;           // file-list cursor
    char       *cachePath;
    dirNode_t  *cacheParent;
    uint32      fsID;
    char       *fsName;
    char       *cacheBuf;          // DT_MAX_PATH + 2 bytes that cachePath points into when set
};

// Walk callback: data, the tree's fsID and fsName, the directory holding the object, the object's
// name and attributes. Non-zero stops the walk.
typedef int (*dtWalkCallback_t)(void *data, uint32 fsID, const char *fsName, const char *path,
                                const char *name, Attrib *attrib);

// Kinds of dtGetNext.
enum { DT_NEXT_DIR = 1, DT_NEXT_FILE = 2 };
// Modes of dtSetCompare.
enum { DT_CMP_CASE = 1, DT_CMP_NOCASE = 2 };

// A new tree (pool of 32 KB chunks), or NULL. fsName may be NULL.
dirTree_t *dtCreate(uint32 fsID, const char *fsName);
// Releases the tree's pool: every node, entry and copy, and the header. NULL is ignored.
void dtDestroy(dirTree_t *tree);
// Inserts or updates a directory (missing ancestors are made without attributes). 0; 1 the
// directory already has attributes and no sAttr was given; -1 no memory for the sAttr copy;
// RC_NO_MEMORY for a node; RC_PATH_TOO_LONG for a path longer than DT_MAX_PATH.
int dtInsDir(dirTree_t *tree, const char *path, const Attrib *attrib, const ServerAttrib *sAttr);
// Inserts a file or replaces its attributes. 0; -1 no memory for the entry; RC_NO_MEMORY for a
// directory node; RC_PATH_TOO_LONG for an over-long directory path.
int dtInsFile(dirTree_t *tree, const char *dirPath, const char *name, const Attrib *attrib);
// 1 examination of the directory started; 0 it is not in the tree. NULL: the root alone.
int dtStrtExam(dirTree_t *tree, const char *path);
// The next subdirectory (DT_NEXT_DIR) or file (DT_NEXT_FILE) name of the examined directory, its
// attributes copied to out (zero for a node without); NULL at the end.
const char *dtGetNext(dirTree_t *tree, int kind, Attrib *out);
void dtInitFindFile(dirTree_t *tree);
// 1 found (attributes to out, which may be NULL); 0 not found.
int dtFindFile(dirTree_t *tree, const char *dirPath, const char *name, Attrib *out, int cacheFlag);
// Reports dirPath + name's files, then each subdirectory after its own contents. 0 (also when
// the target is missing), the first non-zero callback result, or RC_PATH_TOO_LONG when the
// target or a path below it does not fit DT_WALK_BUF.
int dtWalk(dirTree_t *tree, const char *dirPath, const char *name, dtWalkCallback_t callback,
           void *data);
// Pre-order listing of every directory, the root first. tree starts a listing; NULL continues
// it. *path gets the parent's path, *name the node's dName (both point into the tree, valid
// until the next call); attrib and sAttr (either may be NULL) get the node's records or NULL
// without attributes. 0 one directory; RC_FINISHED at the end; RC_NO_MEMORY; RC_PATH_TOO_LONG
// for a tree too deep for the stack (the listing ends). One listing at a time in the process.
RetCode dtGetSubDir(dirTree_t *tree, const char **path, const char **name, Attrib **attrib,
                    ServerAttrib **sAttr, int *depth, int *lastSibling);
// Directory nodes, the root included.
uint32 dtCountSubDirs(dirTree_t *tree);
// Points file entries at pool; returns the previous file pool.
int32 dtChgMemPool(dirTree_t *tree, int32 pool);
// 0 every directory of path is in the tree with attributes (out empty); RC_PATH_NOT_FOUND (105)
// with out holding path up to and including the first directory that is missing or lacks
// attributes; RC_PATH_TOO_LONG when that does not fit outSize (out then empty).
RetCode dtFindMissingDir(dirTree_t *tree, const char *path, char *out, size_t outSize);
// DT_CMP_CASE or DT_CMP_NOCASE for every tree; returns the previous mode (1 or 2).
int dtSetCompare(int mode);
void dtPrintDirTree(dirTree_t *tree);
