// INCREMENTAL, SELECTIVE and ARCHIVE of hvkc, and the file-space preparation they share.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct CorrCTable;
struct CorrSTable;
struct fileSpec_t;

// Size of the file-system type text PrepareFilespace fills.
enum { CLC_FSTYPE_SIZE = 1024 };

// 0 when the operand's file space is local and registered with the server (spec then carries
// the server's id and the client entry); -1 when a message was printed; or the server table's
// result.
int PrepareFilespace(Sess_o *sess, CorrCTable *clientTable, CorrSTable *serverTable,
                     fileSpec_t *spec, char *fsType, const char *operand);
int HvcIncrBack(Sess_o *sess);
int HvcSelBack(Sess_o *sess);
int HvcArchive(Sess_o *sess);
