// File-space registration: registering a local file space on the server and keeping its record (sizes, backup dates, name, type) current.
#pragma once
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;
struct fsInfo_t;

// Update kinds of FSUpd (the server's bits): name, type, backup start, backup completion, and
// capacity, occupancy and root character together.
enum { FS_UPD_NAME = 0x01, FS_UPD_TYPE = 0x02, FS_UPD_BACKSTART = 0x08,
       FS_UPD_BACKCOMPLETE = 0x10, FS_UPD_SIZES = 0xE0 };
// Room for the type text of a record (the server keeps 35 characters) and its information.
enum { FS_REC_TYPE_SIZE = 36, FS_REC_INFO_SIZE = 8 };

// The file-space record exchanged with fsCheckAdd; clear it before use. The caller supplies
// name, the type and info buffers and rootChar (the file specification's delimiter); the rest is
// filled from the server's answer.
typedef struct fsRecord_t {
    const char *name;
    uint8 driveNum;                // 0 for file spaces of this client
    uint32 fsID;                   // filled
    char *type;                    // caller's FS_REC_TYPE_SIZE buffer, filled
    uint8 *info;                   // caller's FS_REC_INFO_SIZE buffer, filled
    nfDate backStartDate;          // filled
    nfDate backCompleteDate;       // filled
    uint8 rootChar;                // replaced by the server's answer
    uint16 word;                   // filled
    uint32 added;                  // 1 when fsCheckAdd registered the file space just now
} fsRecord_t;

// Makes sure record->name exists on the server for the session's node (registers it with the
// local file-system facts of spec when missing, else sends the current capacity, occupancy and
// root character), fills record and sets spec's fsID: 0, RC_PROTOCOL_ERROR (136) for an extra
// answer, or the failing step's code (logged once with its message). Here and below only
// server records of exactly the name asked for count: the query reads '*' and '?' as wildcards.
RetCode fsCheckAdd(Sess_o *sess, fsRecord_t *record, fileSpec_t *spec);
// Records the start (kind FS_UPD_BACKSTART) or completion (FS_UPD_BACKCOMPLETE) of an
// incremental backup of fsID; with date given, reads the server's stored start or completion
// date of fsName back into it. 0; 113 for another kind with a date (after sending the update);
// 136 when the query is not answered by exactly one record; or the verb error.
RetCode fsIncrDateUpdate(Sess_o *sess, uint32 fsID, const char *fsName, uint16 kind,
                         nfDate *date);
// Renames file space fsID to name once the server's record of name has that fsID: 0;
// RC_PATH_INVALID (124) when the fsID differs; 136 for more than one answer; or the verb error.
RetCode fsNameUpdate(Sess_o *sess, uint32 fsID, const char *name);
// Sets the type of the file space name: 0; RC_FS_NOT_KNOWN (133) when the server does not
// know it (nothing sent); 136 for more than one answer; or the verb error.
RetCode fsTypeUpdate(Sess_o *sess, const char *name, const char *type);
// Drive letters do not exist here: message 21626 and RC_UNKNOWN_ERROR (131).
RetCode fsDriveUpdate(Sess_o *sess, uint32 fsID, char driveLetter);
// Moves a file space registered under its former name (fsInfo's label) to spec's UNC name.
// Only for UNC file spaces that are not remote; on this platform records carry no label, so
// it finds nothing to move and returns 0. Otherwise 0 or the verb error (136 for an extra
// answer).
RetCode fsNameMigrate(Sess_o *sess, fileSpec_t *spec, const fsInfo_t *fsInfo);
// The steps of fsNameMigrate once the former name is known: localDriveNum is the number of the
// local drive letter (1 for A). 0, or the verb error (136 for an extra answer).
RetCode fsMigrateFormerName(Sess_o *sess, const char *formerName, const char *newName,
                            uint8 localDriveNum);

// Volume-label and name-entry hooks: nothing to do on this platform, each returns 0.
RetCode fsGetLabel(fileSpec_t *spec, char *label, size_t labelSize);   // label gets ""
RetCode fsCheckLabel(Sess_o *sess, fileSpec_t *spec);
RetCode fsCheckDupLabel(Sess_o *sess, fileSpec_t *spec);
RetCode fsUpdFSnameEntry(const char *fsName, const char *label);
RetCode fsDelFSnameEntry(const char *fsName);
