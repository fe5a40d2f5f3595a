// Management-class binding: include/exclude decision and class, copy-group ids for files and directories.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/unx/psattrib.h"

struct PolicyObject;
struct mcEntry_t;

// Binding kinds, kept in bits 5 to 7 of the attribute record's first flag word.
enum {
    PB_KIND_EXCLUDED = 0,              // an exclude statement; a directory without a class
    PB_KIND_INCLUDED = 1,              // an include statement's class
    PB_KIND_DEFAULT = 2,               // no statement: the default (or directory) class
    PB_KIND_SERVER = 3,                // as a query answer reports it
    PB_KIND_HSM_EXCLUDED = 4           // excluded from space management (function 5)
};
#define PB_KIND_SHIFT 5
#define PB_KIND_MASK (0x7u << PB_KIND_SHIFT)

// Operation codes of the callers.
enum {
    PB_OP_BACKUP = 0,                  // selective files, the API's backup, client listings
    PB_OP_INCREMENTAL = 1,
    PB_OP_SELDIRS = 2,                 // the directories of a selective backup
    PB_OP_ARCHIVE = 3,
    PB_OP_ARCHIVE2 = 4,
    PB_OP_SPACEMGMT = 7
};

// File-system kind whose objects are matched against the second statement list.
#define PB_FSKIND_DFS 7

inline uint32 pbGetBindKind(const Attrib *attrib)
{
    return (attrib->attrFlags & PB_KIND_MASK) >> PB_KIND_SHIFT;
}
inline void pbSetBindKind(Attrib *attrib, uint32 kind)
{
    attrib->attrFlags = (attrib->attrFlags & ~PB_KIND_MASK) | ((kind & 0x7u) << PB_KIND_SHIFT);
}

// The binding kind of name (the full name the patterns expect: file space, path and name) for
// the operation, from the first statement that decides, tried from the head of the list. The
// class goes to *classOut: the include statement's, the DEFAULT record when none decides, null
// when excluded. Names of any length are matched as they are.
int IncludeObj(PolicyObject *policy, const char *name, mcEntry_t **classOut, int operation,
               uint8 fileSystemKind);
// Binds a file: kind, class and ids into attrib.
void pbFileBind(PolicyObject *policy, const char *name, Attrib *attrib, int operation);
// Binds a directory to the directory class (archive operations: the archive-directory class).
void pbDirBind(PolicyObject *policy, Attrib *attrib, int operation);
// The same; name is not used.
void pbDirBindWithName(PolicyObject *policy, const char *name, Attrib *attrib, int operation);
// Binds to a named class (null, "" or "DEFAULT": the DEFAULT record) without statements; a name
// not in the primary set binds to the DEFAULT record. The binding kind is left as it is.
void pbSetMgmtClass(PolicyObject *policy, Attrib *attrib, const char *className, int operation);
// 1 when the bound object counts as excluded for the operation, else 0.
int pbIsConsideredExcluded(const Attrib *attrib, int operation);
