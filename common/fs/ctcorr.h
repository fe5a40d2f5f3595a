// The server correlation table: the file spaces the server keeps for one node, with its 14 operations.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

struct Sess_o;
struct fileSpec_t;
struct LinkedList_t;
struct llNode_t;

// A file-space name is kept up to this many bytes (longer answers are cut).
enum { CT_FSNAME_MAX = 1025 };

// One file space of the server, built from one file-space query answer.
typedef struct corrSInfo_t {
    llNode_t *node;                // the entry's node in the table's list
    uint32 fsID;
    char *name;                    // at most CT_FSNAME_MAX bytes
    char *accessName;              // the same text as name
    char *fsType;
    char rootChar;                 // '/' for file spaces of this kind of client
    uint16 word;
    nfDate backStartDate;          // all zero: never
    nfDate backCompleteDate;
    uint8 fsInfo[8];               // eighth byte: drive number (1 means A)
    uint32 reserved;               // 0
} corrSInfo_t;

typedef struct ctSPrivate_t {
    Sess_o *sess;
    char *nodeName;                // heap copy (nls StrDup)
    LinkedList_t *list;            // data: corrSInfo_t*
    int32 pool;                    // entries and their texts
} ctSPrivate_t;

typedef struct CorrSTable CorrSTable;
struct CorrSTable {
    // Reloads the table with the node's file spaces (FSQry "*"), keeping only those of this
    // kind of client ('/' or NUL root character, no NetWare type): 0 (also for a node without
    // file spaces), RC_NO_MEMORY, or the query's error; a failed reload leaves the table empty.
    RetCode (*ctGetTable)(CorrSTable *table);                                        // 0
    // Empties the table (a fresh pool): 0, or RC_NO_MEMORY when no pool can be made.
    RetCode (*ctRemTable)(CorrSTable *table);                                        // 1
    // Makes sure the file space name (null: spec's fs; reserved unused) is registered on the
    // server and in the table (fsCheckAdd): 0; RC_FS_NOT_REGISTERED when the server says it
    // does not exist; or fsCheckAdd's error. *fsID (when given) gets the record's fsID in
    // every case.
    RetCode (*ctCheckAddFileSpace)(CorrSTable *table, const char *name, void *reserved,
                                   uint32 *fsID, fileSpec_t *spec);                  // 2
    uint32 (*ctGetNumEntries)(CorrSTable *table);                                    // 3
    // The entry after previous (the first when null); null at the end.
    corrSInfo_t *(*ctGetNextItem)(CorrSTable *table, corrSInfo_t *previous);         // 4
    // With fsID not 0 the entry of that id, else the entry named name; null when none (with
    // neither key message 20630 is logged).
    corrSInfo_t *(*ctFindItem)(CorrSTable *table, uint32 fsID, const char *name);    // 5
    // The entry's fields; 0 or null for a null entry.
    uint32 (*ctGetfsID)(CorrSTable *table, corrSInfo_t *entry);                      // 6
    char *(*ctGetFilespaceName)(CorrSTable *table, corrSInfo_t *entry);              // 7
    char *(*ctGetFsAccess)(CorrSTable *table, corrSInfo_t *entry);                   // 8
    char *(*ctGetFilespaceType)(CorrSTable *table, corrSInfo_t *entry);              // 9
    // The letter of the entry's drive number (1 gives A), ':' and a NUL into out (3 bytes);
    // drive number 0 gives "" (no drive). entry must not be null.
    void (*ctGetDriveLetter)(CorrSTable *table, corrSInfo_t *entry, char *out);      // 10
    // The 7-byte dates by value; entry must not be null.
    nfDate (*ctGetBackStartDate)(CorrSTable *table, corrSInfo_t *entry);             // 11
    nfDate (*ctGetBackCompleteDate)(CorrSTable *table, corrSInfo_t *entry);          // 12
    // A new array (HV_MALLOC, the caller frees it with HV_FREE) of the ctGetNumEntries entries
    // sorted by name ascending, followed by a null; null when the table is empty or memory
    // runs out.
    corrSInfo_t **(*ctMakeIndexArray)(CorrSTable *table);                            // 13
    ctSPrivate_t *priv;
};

// An empty table for the session and node; null without memory.
CorrSTable *new_CorrSTable(Sess_o *sess, const char *nodeName);
void delete_CorrSTable(CorrSTable *table);
// Points the table at another session and node; the next ctGetTable lists that node's file
// spaces. The client checks no right here: the server answers another node's query only as
// far as that node's access rules allow. 0, or RC_NO_MEMORY (the table keeps its old node then).
RetCode ctTempSetFromNode(CorrSTable *table, Sess_o *sess, const char *nodeName);
