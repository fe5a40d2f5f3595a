// The client correlation table: the local file spaces of the kinds asked for, with their facts and kinds.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;
struct fsInfo_t;
struct LinkedList_t;
struct llNode_t;

// Kinds of an entry; the low byte becomes fsKind of each Attrib read in its file space.
enum { CT_KIND_LOCAL = 0, CT_KIND_NFS = 2, CT_KIND_CDROM = 5 };
// Selection bits of ctGetNextItem.
enum { CT_SEL_LOCAL = 1, CT_SEL_REMOTE = 2, CT_SEL_REMOVABLE = 4 };

// One local file space, made from the file-system information record.
typedef struct CorrCInfo_t {
    llNode_t *node;                // the entry's node in the table's list
    void *id;                      // the entry's own address
    char *name;                    // the mount point, or a message text when it has no name
    char *type;                    // type text of the record ("Unknown" for types not known)
    char rootChar;                 // '/'
    uint16 word;
    char driveLetter;              // 0 here
    uint64 capacity;               // bytes
    uint64 occupancy;
    double capacityKB;
    uint32 blockSize;
    uint32 percentUsed;
    uint32 remote;                 // 1 for NFS and unknown types
    uint32 removable;              // 1 for CD-ROM
    uint32 hasName;
    uint32 available;
    uint32 recordWord;
    uint32 duplicate;              // another entry has the same name and another access name
    uint32 inodeHi, inode;         // of the file-space root
    uint32 deviceHi, device;
    uint32 isVirtual;
    uint32 kind;                   // CT_KIND_*
    uint32 associatedFsID;         // server file-space id, 0 until set
    char *accessName;              // the file space as the adding specification named it
    char *serverName;
    char *agentName;
    char *label;                   // null when the record has no name
} CorrCInfo_t;

typedef struct ctCPrivate_t {
    LinkedList_t *list;            // data: CorrCInfo_t*
    int32 pool;                    // entries and their texts
} ctCPrivate_t;

typedef struct CorrCTable CorrCTable;
struct CorrCTable {
    // Adds an entry for every local file system of the kinds (FS_KIND_* mask): 0 at the end of
    // the list, RC_NO_MEMORY when the list or a working specification cannot be made, or the
    // first error of adding an entry.
    RetCode (*ctGetTable)(CorrCTable *table, uint32 kinds);                             // 0
    // Empties the table (a fresh pool): 0.
    RetCode (*ctRemTable)(CorrCTable *table);                                           // 1
    // The id of the entry of spec's file space, added when missing: 0, RC_PATH_INVALID when
    // the file system cannot be measured, RC_NO_MEMORY. spec's corrEntry is set.
    RetCode (*ctCheckAddFileSpace)(CorrCTable *table, fileSpec_t *spec, void **id);     // 2
    uint32 (*ctGetNumEntries)(CorrCTable *table);                                       // 3
    // The first entry after previous (null: from the start) of the CT_SEL_* selection.
    CorrCInfo_t *(*ctGetNextItem)(CorrCTable *table, CorrCInfo_t *previous, uint32 selection); // 4
    // By id, else by name, else by access name; null when none (message 20630 when no key).
    CorrCInfo_t *(*ctFindItem)(CorrCTable *table, void *id, const char *name,
                               const char *accessName);                                 // 5
    void *(*ctGetcorrCID)(CorrCTable *table, CorrCInfo_t *entry);                       // 6
    char *(*ctGetFilespaceName)(CorrCTable *table, CorrCInfo_t *entry);                 // 7
    char *(*ctGetFilespaceAccess)(CorrCTable *table, CorrCInfo_t *entry);               // 8
    char *(*ctGetFilespaceType)(CorrCTable *table, CorrCInfo_t *entry);                 // 9
    // The drive letter, ':' and a NUL into out (3 bytes).
    void (*ctGetDriveLetter)(CorrCTable *table, CorrCInfo_t *entry, char *out);         // 10
    uint32 (*ctGetAssociatedFsID)(CorrCTable *table, CorrCInfo_t *entry);               // 11
    void (*ctSetAssociatedFsID)(CorrCTable *table, CorrCInfo_t *entry, uint32 fsID);    // 12
    ctCPrivate_t *priv;
};

// An empty table; null when memory runs out.
CorrCTable *new_CorrCTable();
void delete_CorrCTable(CorrCTable *table);
// Adds the entry made from record for spec's file space: 0 or RC_NO_MEMORY (what was copied
// before stays). spec's corrEntry and *id are the new entry.
RetCode AddCorrItem(CorrCTable *table, fileSpec_t *spec, const fsInfo_t *record, void **id);
