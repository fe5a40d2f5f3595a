// File-space verbs: FSAdd, FSUpd, FSDel, FSQry and the reader of the file-space answers.
#pragma once
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;

// Fixed parts (data areas start here) and the lengths of the verbs without a data area.
enum { CU_FSADD_DATA = 35, CU_FSUPD_DATA = 39, CU_FSDEL_LEN = 9, CU_FSQRY_DATA = 12,
       CU_FSQRYRESP_DATA = 53 };
// FSUpd action bits.
enum { FSUPD_NAME = 0x01, FSUPD_TYPE = 0x02, FSUPD_BACKSTART = 0x08, FSUPD_BACKEND = 0x10,
       FSUPD_SIZES = 0xE0 };
// FSDel data kinds (also the copy types of ObjRtrv).
enum { FSDEL_ALL = 1, FSDEL_ARCHIVE = 10, FSDEL_BACKUP = 11, FSDEL_ANYMATCH = 12,
       FSDEL_DISASTER = 13 };
// A file-space type is kept up to this many characters; the information item up to 8 bytes.
enum { CU_FSTYPE_MAX = 35, CU_FSINFO_KEEP = 8 };

// Each of the three updates runs in a transaction of its own: 0 on the server's commit, its
// reason byte on abort, RC_INVALID_PARM when the items do not fit the verb (nothing sent), or the
// failed step's code. The type is lower-cased in place on systems that want it (never here).
RetCode cuFSAdd(Sess_o *sess, const char *name, char *type, const uint8 *info, uint16 infoLen,
                uint8 delimiter, uint16 value, uint64 capacity, uint64 occupancy);
// Every argument but fsID and action may be null (not given: its field goes as zeros).
RetCode cuFSUpd(Sess_o *sess, uint32 fsID, uint16 action, const char *name, const char *type,
                const uint8 *info, uint16 infoLen, const uint64 *capacity,
                const uint64 *occupancy, const uint8 *delimiter);
RetCode cuFSDel(Sess_o *sess, uint32 fsID, uint8 kind);

// BeginTxn and FSQry for the file spaces of node (null: the server's choice) whose names match
// pattern: 0 or the failed step's code.
RetCode cuFSQry(Sess_o *sess, const char *node, const char *pattern);
// The next file space of the answer; every output may be null. name gets at most nameSize - 1
// characters, type at most typeSize - 1 (and never more than CU_FSTYPE_MAX); info gets
// min(length, infoSize, 8) bytes and *infoLen the length the server sent. Results: 0 one file
// space; 2 the answer ended without any (or an abort with reason 2); 121 the answer ended after
// at least one; the reason byte of another abort; 136 an unexpected verb, or an answer whose
// items leave the verb or do not fit the buffers; the code of a failed receive.
RetCode cuGetFSQryResp(Sess_o *sess, char *name, size_t nameSize, uint32 *fsID, char *type,
                       size_t typeSize, uint8 *info, size_t infoSize, uint16 *infoLen,
                       uint8 *delimiter, uint16 *value, nfDate *backupStart, nfDate *backupEnd);
