// The server correlation table: the file spaces the server keeps for one node, with its 14 operations.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"

struct Sess_o;
struct fileSpec_t;

// Stand-in: only the object, its node switch and the lookups are here yet; slots 2 and 10 to 13
// are null. The engine completes the loading from the server (the file-space query), the
// registration of file spaces and the remaining slots.

// One file space of the server.
typedef struct corrSInfo_t {
    corrSInfo_t *next;
    uint32 fsID;
    char *name;
    char *accessName;              // the same text as name
    char *fsType;
    char rootChar;                 // '/' for file spaces of this kind of client
    uint16 word;
    nfDate backStartDate;
    nfDate backCompleteDate;
    uint8 fsInfo[8];
    uint32 reserved;
} corrSInfo_t;

typedef struct ctSPrivate_t {
    Sess_o *sess;
    char *nodeName;                // heap copy (nls StrDup)
    corrSInfo_t *entries;
    uint32 numEntries;
    int32 pool;                    // entries and their texts
} ctSPrivate_t;

typedef struct CorrSTable CorrSTable;
struct CorrSTable {
    RetCode (*ctGetTable)(CorrSTable *table);                                        // 0
    RetCode (*ctRemTable)(CorrSTable *table);                                        // 1
    RetCode (*ctCheckAddFileSpace)(CorrSTable *table, const char *name, void *reserved,
                                   uint32 *fsID, fileSpec_t *spec);                  // 2
    uint32 (*ctGetNumEntries)(CorrSTable *table);                                    // 3
    corrSInfo_t *(*ctGetNextItem)(CorrSTable *table, corrSInfo_t *previous);         // 4
    // With fsID not 0 the entry of that id, else the entry named name; null when none.
    corrSInfo_t *(*ctFindItem)(CorrSTable *table, uint32 fsID, const char *name);    // 5
    uint32 (*ctGetfsID)(CorrSTable *table, corrSInfo_t *entry);                      // 6
    char *(*ctGetFilespaceName)(CorrSTable *table, corrSInfo_t *entry);              // 7
    char *(*ctGetFsAccess)(CorrSTable *table, corrSInfo_t *entry);                   // 8
    char *(*ctGetFilespaceType)(CorrSTable *table, corrSInfo_t *entry);              // 9
    void (*ctGetDriveLetter)(CorrSTable *table, corrSInfo_t *entry, char *out);      // 10
    nfDate (*ctGetBackStartDate)(CorrSTable *table, corrSInfo_t *entry);             // 11
    nfDate (*ctGetBackCompleteDate)(CorrSTable *table, corrSInfo_t *entry);          // 12
    corrSInfo_t **(*ctMakeIndexArray)(CorrSTable *table);                            // 13
    ctSPrivate_t *priv;
};

// An empty table for the session and node; null without memory.
CorrSTable *new_CorrSTable(Sess_o *sess, const char *nodeName);
void delete_CorrSTable(CorrSTable *table);
// Points the table at another session and node; the next ctGetTable lists that node's file
// spaces. 0, or RC_NO_MEMORY (the table keeps its old node then).
RetCode ctTempSetFromNode(CorrSTable *table, Sess_o *sess, const char *nodeName);
