// High-level listings of local and server directories, the point in time, the archive-description lists and the access-rule check.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

struct Sess_o;
struct fileSpec_t;
struct Attrib;
struct ServerAttrib;
struct PolicyObject;
struct LinkedList_t;
struct dirTree_t;
struct CorrSTable;

// Query kinds.
enum { LIST_KIND_ARCHIVE = 10, LIST_KIND_BACKUP = 11 };
// Function-map bit of the server's description listing.
enum { LIST_FUNC_ARCHDESC = 6 };
// Results of buValidateAccess.
enum { LIST_ACCESS_VALID = 0, LIST_ACCESS_NO_FS = 1, LIST_ACCESS_NOTHING = 2,
       LIST_ACCESS_QRY_FAILED = 3, LIST_ACCESS_BAD_OPERAND = 4 };
// Path buffers of the listings hold at least this many bytes.
#define LIST_PATH_SIZE 1280

// One archive description as the description answer gives it (texts in the caller's pool).
struct hlArchDescr_t {
    char  *description;
    char  *second;
    uint32 value;
    char  *third;
    nfDate date;
    uint8  flag;
};

// Point in time: answers inserted after *toDateptr are skipped by these queries; NULL: none.
extern nfDate *toDateptr;
// The tree of the listing in progress.
extern dirTree_t *theTree;

// Copies date (NULL clears the point in time).
void hlSettoDate(const nfDate *date);
void hlResettoDate();

// Name type of ordinary file-system names in the listings' file specifications.
enum { LIST_NAMESPACE_FS = 7 };

// The steps both listings take on theTree. Ends the listing in progress, releasing its tree.
void hlEndListing();
// A new tree for a listing (any listing in progress ends first): 0 or RC_NO_MEMORY.
RetCode hlStartListing(uint32 fsID, const char *fs);
// Records the file space's root directory on the tree: 0, or RC_NO_MEMORY (the listing ends).
RetCode hlSetListingRoot(const Attrib *attrib, const ServerAttrib *sAttr);
// The tree's first directory (its parent path into path, pathSize bytes) and, when count is
// given, the number of directories; the next one with hlNextListed (RC_FINISHED at the end).
// The end or a failure ends the listing. sAttr may be null.
RetCode hlFirstListed(char *path, size_t pathSize, const char **name, Attrib **attrib,
                      ServerAttrib **sAttr, uint32 *count);
RetCode hlNextListed(char *path, size_t pathSize, const char **name, Attrib **attrib,
                     ServerAttrib **sAttr, int *depth, int *lastSibling);

// The newest stored version (not after the point in time) of the directory spec names: kind
// LIST_KIND_BACKUP or LIST_KIND_ARCHIVE; its hl and ll as stored go back into spec, its records to
// attrib and sAttr. 0 found; 2 the server has no such directory; a query or memory code.
RetCode hlQryOneObj(Sess_o *sess, int kind, fileSpec_t *spec, uint8 state, const char *node,
                    const char *owner, uint8 flag, Attrib *attrib, ServerAttrib *sAttr,
                    const char *descr);

// Local listing of file space fs: the root first (empty path and name), then every directory
// in pre-order. path is a buffer of pathSize (>= LIST_PATH_SIZE) bytes. 0, RC_NO_MEMORY,
// RC_PATH_TOO_LONG or a listing code; a failure ends the listing.
RetCode hlGetFirstClntSubDir(PolicyObject *policy, const char *fs, char *path, size_t pathSize,
                             const char **name, Attrib **attrib, uint32 *count);
// 0 the next directory; RC_FINISHED at the end (the tree is released).
RetCode hlGetNextClntSubDir(char *path, size_t pathSize, const char **name, Attrib **attrib,
                            int *depth, int *lastSibling);
// Fills tree with the directories below fs + path (path: LIST_PATH_SIZE bytes, restored on return).
RetCode hlGetClntSubDir(PolicyObject *policy, dirTree_t *tree, const char *fs, char *path);

// Server listing of file space fsID from path (in: where to start; out: each directory's
// parent path; pathSize >= LIST_PATH_SIZE). 0, 2 nothing found, RC_NO_MEMORY or a query code; a
// failure ends the listing. Directories known only from their contents have NULL records.
RetCode hlGetFirstServSubDir(Sess_o *sess, int kind, uint32 fsID, uint8 state, char *path,
                             size_t pathSize, const char **name, Attrib **attrib,
                             ServerAttrib **sAttr, uint32 *count, const char *node,
                             const char *owner, const nfDate *date);
RetCode hlGetNextServSubDir(char *path, size_t pathSize, const char **name, Attrib **attrib,
                            ServerAttrib **sAttr, int *depth, int *lastSibling);
RetCode hlGetServSubDir(dirTree_t *tree, Sess_o *sess, int kind, uint32 fsID, const char *path,
                        uint8 state, const char *node, const char *owner, const nfDate *date);

// Appends an hlArchDescr_t (in pool) per description and file space matching pattern to list,
// in the server's order (by description, then file-space id): second is the file space's name,
// value its id, third the owner of its newest copy there.
// 0, RC_NO_ARCHDESC, RC_NO_MEMORY, RC_ROOT_READ_ONLY (a Confirm declined with confirmMode 0;
// the records before it stay in list) or a query code.
RetCode hlQryUniqueArchDescr(Sess_o *sess, LinkedList_t *list, int32 pool, const char *owner,
                             const char *node, const char *pattern, uint32 confirmMode);
// *unique = 1 when exactly one description matches pattern.
RetCode hlIsDescriptionUnique(Sess_o *sess, const char *owner, const char *node,
                              const char *pattern, uint32 confirmMode, int *unique);

// Whether an access rule's path names something the server holds: kind LIST_KIND_BACKUP or
// archive; the path is parsed as a restore operand against serverTable for the node of session
// attribute 38. *spec is made here (the caller deletes it with fmDeleteFileSpec; it stays NULL
// for LIST_ACCESS_BAD_OPERAND) unless the program is the API client, which passes its own.
// LIST_ACCESS_*.
int buValidateAccess(Sess_o *sess, int kind, fileSpec_t **spec, CorrSTable *serverTable,
                     const char *path);
